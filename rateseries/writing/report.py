"""report.html: one self-contained file for the reviewer, rendered with
Jinja2 from the templates beside this module, autoescaping on for every
template. The figures go in as inline SVG, each with its ids prefixed so
that several in one page cannot collide.

A long series (more than LONG_SERIES tests) would make a page of a hundred
megabytes that a browser takes minutes to show: there each test's figure
is shown from its file in tests/ (the summary's and comparison's pages
from theirs in figures/), a collapsed text report is linked to its file there rather than held
twice, and a test's inputs and text report are held once, in the appendix,
which the screen shows too; the page needs its folder then, which it lies
in."""

import decimal
import re
from pathlib import Path

import jinja2
from markupsafe import Markup

from rateseries.common import messages
from rateseries.judging import criteria, nullmodel, rates, verdicts
from rateseries.writing import comparison_view, identity as identity_, names, tabs, wrapping

TEMPLATES = Path(__file__).resolve().parent / "templates"
# A text report longer than this is collapsed; past LISTING_HEAD + LISTING_TAIL
# lines only its head and tail are shown, the whole is in the test's .txt file.
COLLAPSE_LINES = 30
LISTING_HEAD = 800
LISTING_TAIL = 200
# Past this many tests a series' report shows figures and long text reports from their files.
LONG_SERIES = 100
# A shown line is cut here: so the page stays bounded in bytes too (a 30 MB
# line of output stays some hundred bytes of it). The programs' own lines
# are a few dozen characters.
LINE_LIMIT = 500
# Each verdict its own symbol: "nicht bewertet" must never read as a pass.
SYMBOLS = {verdicts.PASSED: "✔", verdicts.BELOW: "▼", verdicts.CRITERIA_MISSED: "▽", verdicts.REGRESSED: "↘",
           verdicts.NO_VALUES: "∅", verdicts.NOT_JUDGED: "○", verdicts.EXPECTED_FAILURE: "⊘",
           verdicts.UNEXPECTEDLY_PASSED: "‼", verdicts.FAILED: "✘"}
# A check met or missed, in words and by mark.
CHECK_WORDS = {True: ("✔", "erfüllt"), False: ("✘", "verfehlt")}
# What a CSS string may hold as it stands; everything else is a hex escape.
_CSS_PLAIN = re.compile(r"[A-Za-z0-9 ,.:;!?()_+-]")

_ID = re.compile(r'\bid="([^"]+)"')
# The size an SVG of matplotlib's gives itself, in points.
_SIZE = re.compile(rb'<svg[^>]*?\swidth="([0-9.]+)pt"\s+height="([0-9.]+)pt"')
_REFERENCE = re.compile(r'(url\(#|href="#)([^)"]+)')


def inline_svg(data, prefix):
    """An SVG file's <svg> element for an HTML page, its ids prefixed."""
    text = data.decode("utf-8")
    text = text[text.index("<svg"):]
    text = _ID.sub(lambda m: 'id="%s-%s"' % (prefix, m.group(1)), text)
    text = _REFERENCE.sub(lambda m: "%s%s-%s" % (m.group(1), prefix, m.group(2)), text)
    return Markup(text)


def file_image(src, svg, alt):
    """An <img> of the SVG file `src` (whose bytes are `svg`), with its size,
    so that the page keeps its place while it loads. Loaded with the page,
    never lazily: a browser that loads a lazy image only as the page is
    printed, and prints without waiting for it, leaves the figure off the
    paper."""
    match = _SIZE.search(svg[:2000])
    size = Markup(' width="%d" height="%d"') % tuple(round(float(v) * 4 / 3) for v in match.groups()) if match else ""
    return Markup('<img src="%s" alt="%s"%s>') % (src, alt, size)


def long_series(run):
    return len(run.results) > LONG_SERIES


def page_files(run):
    """The summary and comparison figures' pages that a long series' report
    shows from files of its own: {path in the report: SVG}; none otherwise."""
    if not long_series(run):
        return {}
    files = {_page_file("summary", n, len(run.summary_svgs)): svg for n, svg in enumerate(run.summary_svgs, 1)}
    files.update((_page_file("comparison", n, len(run.comparison_svgs)), svg)
                 for n, svg in enumerate(run.comparison_svgs, 1))
    return files


def _page_file(kind, number, count):
    # At least two digits, as many as the last page needs: the files sort in page order.
    return "figures/%s-%0*d.svg" % (kind, max(2, len(str(count))), number)


def _pages(svgs, kind, prefix, long, alt):
    if long:
        return [file_image(_page_file(kind, n, len(svgs)), svg, "%s, Seite %d" % (alt, n))
                for n, svg in enumerate(svgs, 1)]
    return [inline_svg(svg, "%s%d" % (prefix, n)) for n, svg in enumerate(svgs, 1)]


def css_string(text):
    """`text` as the inside of a CSS string in the page's <style>: every
    character but a few plain ones escaped (a hex escape ends at its blank),
    so that no quote, backslash, line break or "</style>" can end the
    string or the element."""
    return Markup("".join(c if _CSS_PLAIN.fullmatch(c) else "\\%X " % ord(c) for c in text))


def _windrate_cells(figures, threshold):
    cells = []
    for c, score in figures["components"].items():
        if score["compared"] > 0:
            cells.append("%s %s %% (%d)" % (c, rates.rate_text(score["hit_rate"], threshold), score["compared"]))
        else:
            cells.append("%s –" % c)
    return cells


def ratio_text(ratio):
    """A peakrate ratio with two decimals; one past a million in three
    significant digits (1.00e+300), as no column holds its every digit."""
    if abs(ratio) < 1e6:
        return "%.2f" % ratio
    return format(decimal.Decimal(ratio), ".3g")


def speed_cell(figures):
    """The normalisation speed, as windrate's report rounds it."""
    speed = figures.get("normalisation_speed")
    return "Normierung %s m/s" % ("%.2f" % speed if speed is not None else "–")


def null_cells(figures, threshold):
    """The null model's hit rate of each compared component."""
    return ["%s %s %%" % (c, rates.rate_text(score["null_hit_rate"], threshold))
            for c, score in figures["components"].items() if score["compared"] > 0]


def figure_cells(result):
    """The test's figures in the report's rounding, one short text each."""
    if result.figures is None:
        return []
    if result.test.program == "windrate":
        return _windrate_cells(result.figures, result.test.threshold) + [speed_cell(result.figures)]
    if result.test.program == "peakrate":
        return ["%s %s" % (messages.visible(case["name"]),
                           ratio_text(case["ratio"]) if case["ratio"] is not None else "–")
                for case in result.figures["cases"]]
    return ["X = %g m: %d Schichten mit Messwert" % (p["x"], p["measured_layers"])
            for p in result.figures["profiles"]]


def judged_cells(result):
    """The overview's cells of a profrate test: each judged figure in short
    ("FAC2 0.79", "Trefferquote 71.4 %"); its layer counts where nothing is
    judged or no layer has a measured value."""
    if result.test.program != "profrate" or not result.checks or not result.figures["metrics"]["count"]:
        return figure_cells(result)
    return ["%s %s" % (names.short(c["figure"]), criteria.short_text(c)) for c in result.checks]


def text_report(result):
    """The text report as the page and junit.xml show it, bounded in lines
    and in bytes whatever the program printed: past LISTING_HEAD +
    LISTING_TAIL lines the middle is left out, a line past LINE_LIMIT
    characters is cut. Either comes with a note; the whole report lies in
    tests/."""
    if result.text is None:
        return None
    lines = result.text.decode("latin-1").splitlines()
    total = len(lines)
    omitted = 0
    if total > LISTING_HEAD + LISTING_TAIL:
        omitted = total - LISTING_HEAD - LISTING_TAIL
        lines = lines[:LISTING_HEAD] + ["…"] + lines[-LISTING_TAIL:]
    cut = sum(1 for line in lines if len(line) > LINE_LIMIT)
    # Cut before the escapes, which at most quadruple what is left.
    shown = [messages.visible(line[:LINE_LIMIT]) + ("…" if len(line) > LINE_LIMIT else "") for line in lines]
    notes = []
    if omitted:
        notes.append("%d Zeilen ausgelassen" % omitted)
    if cut:
        notes.append("%d %s nach %d Zeichen gekürzt" % (cut, "Zeile" if cut == 1 else "Zeilen", LINE_LIMIT))
    note = "%s; der ganze Bericht steht in tests/%s.txt." % (", ".join(notes), result.stem) if notes else None
    return {"text": "\n".join(shown), "lines": total, "note": note,
            "collapsed": len(lines) > COLLAPSE_LINES or note is not None, "file": None, "tabbed": None}


def _interval(result, figure):
    intervals = (result.figures or {}).get("intervals") or {}
    return intervals.get(figure)


def interval_text(check, interval):
    """A figure's interval as the checks show it, each limit as its value is
    written (on its own side of the check's bound): "[80.0; 93.3]"; None without one."""
    if interval is None:
        return None
    return "[%s; %s]" % tuple(criteria.number_text(check["figure"], interval[limit], check["min"], check["max"])
                              for limit in ("low", "high"))


def close(check, interval):
    """Whether the interval reaches across the check's bound: the verdict stays
    on the figure itself, but the reviewer sees that it is a near thing."""
    return interval is not None and any(bound is not None and interval["low"] < bound < interval["high"]
                                        for bound in (check["min"], check["max"]))


def _checks_view(result):
    rows = []
    for check in result.checks:
        mark, words = CHECK_WORDS[check["met"]]
        interval = _interval(result, check["figure"])
        rows.append({"figure": names.labelled(check["figure"]), "value": criteria.value_text(check),
                     "interval": interval_text(check, interval), "close": close(check, interval),
                     "bound": criteria.bound_text(check), "source": check["source"], "met": check["met"],
                     "mark": mark, "words": words})
    return rows


def bootstrap_text(settings):
    """The header's line on the intervals."""
    if settings.resamples == 0:
        return "keine (--resamples 0)"
    return "%s %% (BCa, %d Stichproben je Test)" % (("%.2f" % (settings.confidence * 100)).rstrip("0").rstrip(".")
                                                   .replace(".", ","), settings.resamples)


def _literature(result):
    """(preset, its publication) of each preset a bound of the test came from, in the order of its checks."""
    presets = dict.fromkeys(c["source"] for c in result.checks if c["source"] in criteria.LITERATURE)
    return [{"preset": p, "source": criteria.LITERATURE[p]} for p in presets]


def _figure(result, long):
    if long:
        return file_image("tests/%s.svg" % result.stem, result.svg, "Figur von %s" % messages.visible(result.test.name))
    return inline_svg(result.svg, "f%d" % result.number)


def _test_view(result, compared, long):
    report = text_report(result)
    if long and report is not None:
        if report["collapsed"]:
            report["file"] = "tests/%s.txt" % result.stem
        # The appendix's copy, its padding in tabs: thousands of listings are most of a long page's bytes.
        report["tabbed"] = tabs.tabbed(report["text"])
    figure = result.svg is not None
    return {
        **comparison_view.test(result, compared),
        "anchor": "test-%d" % result.number,
        "number": result.number,
        "name": messages.visible(result.test.name),
        "program": result.test.program,
        "folder": messages.shown(result.test.folder),
        "command": " ".join(messages.shown(a) for a in result.command),
        "threshold": rates.threshold_text(result.test.threshold) if result.test.threshold is not None else None,
        "exit_code": result.exit_code,
        "verdict": result.verdict,
        "verdict_words": verdicts.WORDS[result.verdict],
        "symbol": SYMBOLS[result.verdict],
        "message": messages.visible(result.message) if result.message else None,
        "cells": figure_cells(result),
        "checks": _checks_view(result),
        "literature": _literature(result),
        "overview_cells": judged_cells(result),
        "figure": _figure(result, long) if figure else None,
        "report": report,
        "report_anchor": "report-%d" % result.number,
        "weak": nullmodel.weak_text(result),
        "null_cells": null_cells(result.figures, result.test.threshold)
        if result.test.program == "windrate" and result.figures else [],
        "stem": result.stem,
    }


def environment(*folders):
    """The templates' environment: the report's, and before them those in
    `folders` (another page's, which may include the report's CSS)."""
    # autoescape=True, not select_autoescape: every template, whatever its name, escapes.
    loader = jinja2.FileSystemLoader([str(f) for f in folders] + [str(TEMPLATES)])
    env = jinja2.Environment(loader=loader, autoescape=True,
                             undefined=jinja2.StrictUndefined, keep_trailing_newline=True, trim_blocks=True,
                             lstrip_blocks=True)
    env.filters["css_string"] = css_string
    env.filters["wrap"] = wrapping.wrapped
    return env


def _identity_view(identity, results):
    shown = messages.visible
    return {
        "model": shown(identity.model) if identity.model is not None else None,
        # A paragraph: its line breaks and runs of blanks read as one blank.
        "description": shown(" ".join(identity.description.split())) if identity.description is not None else None,
        "series_file": identity.series_file,
        "threshold": identity_.threshold_text(identity, any(r.test.program == "windrate" for r in results)),
        "host": shown(identity.host) if identity.host is not None else None,
        "user": shown(identity.user) if identity.user is not None else None,
    }


def render(run, date_shown):
    counts = run.counts
    long = long_series(run)
    comparison = comparison_view.page(run)
    if comparison["baseline"] is not None:
        comparison["baseline"]["pages"] = _pages(comparison["baseline"]["pages"], "comparison", "c", long,
                                                 "Trefferquoten gegen die Basis")
    tests = [_test_view(r, run.baseline is not None, long) for r in run.results]
    page = environment().get_template("report.html").render(
        title=messages.visible(run.title),
        date=date_shown,
        identity=_identity_view(run.identity, run.results),
        versions=run.versions,
        bootstrap=bootstrap_text(run.settings),
        tools=run.tools,
        shown_counts=verdicts.shown_counts(counts),
        total=len(run.results),
        words=verdicts.WORDS,
        tests=tests,
        long=long,
        appendix=any(t["report"] or t["inputs"] for t in tests),
        summary_pages=_pages(run.summary_svgs, "summary", "s", long, "Trefferquoten der windrate-Tests"),
        exit_code=run.exit_code,
        skipped=[messages.skipped_text(s) for s in run.skipped],
        **comparison,
    )
    return page.encode("utf-8")
