"""report.html: one self-contained file for the reviewer, rendered with
Jinja2 from the templates beside this module, autoescaping on for every
template. The figures go in as inline SVG, each with its ids prefixed so
that several in one page cannot collide."""

import re
from pathlib import Path

import jinja2
from markupsafe import Markup

from rateseries import comparison_view, messages, verdicts

TEMPLATES = Path(__file__).resolve().parent / "templates"
# A text report longer than this is collapsed; past LISTING_LIMIT lines only
# its head and tail are shown, the whole is in the test's .txt file.
COLLAPSE_LINES = 30
LISTING_HEAD = 800
LISTING_TAIL = 200
SYMBOLS = {verdicts.PASSED: "✔", verdicts.BELOW: "▼", verdicts.REGRESSED: "↘", verdicts.NO_VALUES: "∅",
           verdicts.FAILED: "✘"}

_ID = re.compile(r'\bid="([^"]+)"')
_REFERENCE = re.compile(r'(url\(#|href="#)([^)"]+)')


def inline_svg(data, prefix):
    """An SVG file's <svg> element for an HTML page, its ids prefixed."""
    text = data.decode("utf-8")
    text = text[text.index("<svg"):]
    text = _ID.sub(lambda m: 'id="%s-%s"' % (prefix, m.group(1)), text)
    text = _REFERENCE.sub(lambda m: "%s%s-%s" % (m.group(1), prefix, m.group(2)), text)
    return Markup(text)


def percent(rate):
    return "%.0f" % rate


def _windrate_cells(figures):
    cells = []
    for c, score in figures["components"].items():
        if score["compared"] > 0:
            cells.append("%s %s %% (%d)" % (c, percent(score["hit_rate"]), score["compared"]))
        else:
            cells.append("%s –" % c)
    return cells


def figure_cells(result):
    """The test's figures in the report's rounding, one short text each."""
    if result.figures is None:
        return []
    if result.test.program == "windrate":
        return _windrate_cells(result.figures)
    if result.test.program == "peakrate":
        return ["%s %s" % (case["name"], "%.2f" % case["ratio"] if case["ratio"] is not None else "–")
                for case in result.figures["cases"]]
    return ["X = %g m: %d Schichten mit Messwert" % (p["x"], p["measured_layers"])
            for p in result.figures["profiles"]]


def _text_report(result):
    if result.text is None:
        return None
    lines = result.text.decode("latin-1").splitlines()
    omitted = 0
    if len(lines) > LISTING_HEAD + LISTING_TAIL:
        omitted = len(lines) - LISTING_HEAD - LISTING_TAIL
        lines = lines[:LISTING_HEAD] + ["…"] + lines[-LISTING_TAIL:]
    return {"text": "\n".join(messages.visible(line) for line in lines), "lines": len(lines) - (1 if omitted else 0)
            + omitted, "omitted": omitted, "collapsed": len(lines) > COLLAPSE_LINES}


def _test_view(result, compared):
    return {
        **comparison_view.test(result, compared),
        "anchor": "test-%d" % result.number,
        "number": result.number,
        "name": messages.visible(result.test.name),
        "program": result.test.program,
        "folder": messages.shown(result.test.folder),
        "command": " ".join(messages.shown(a) for a in result.command),
        "threshold": result.test.threshold,
        "exit_code": result.exit_code,
        "verdict": result.verdict,
        "verdict_words": verdicts.WORDS[result.verdict],
        "symbol": SYMBOLS[result.verdict],
        "message": messages.visible(result.message) if result.message else None,
        "cells": figure_cells(result),
        "figure": inline_svg(result.svg, "f%d" % result.number) if result.svg is not None else None,
        "report": _text_report(result),
        "stem": result.stem,
    }


def environment():
    # autoescape=True, not select_autoescape: every template, whatever its name, escapes.
    return jinja2.Environment(loader=jinja2.FileSystemLoader(str(TEMPLATES)), autoescape=True,
                              undefined=jinja2.StrictUndefined, keep_trailing_newline=True, trim_blocks=True,
                              lstrip_blocks=True)


def render(run, date_shown):
    counts = run.counts
    comparison = comparison_view.page(run)
    if comparison["baseline"] is not None:
        comparison["baseline"]["pages"] = [inline_svg(svg, "c%d" % n)
                                           for n, svg in enumerate(comparison["baseline"]["pages"], 1)]
    page = environment().get_template("report.html").render(
        title=messages.visible(run.title),
        date=date_shown,
        versions=run.versions,
        counts=counts,
        total=len(run.results),
        words=verdicts.WORDS,
        tests=[_test_view(r, run.baseline is not None) for r in run.results],
        summary_pages=[inline_svg(svg, "s%d" % n) for n, svg in enumerate(run.summary_svgs, 1)],
        exit_code=run.exit_code,
        **comparison,
    )
    return page.encode("utf-8")
