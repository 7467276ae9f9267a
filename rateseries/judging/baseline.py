"""--baseline: an earlier run's summary.json (its output folder or the file
itself), read and checked before anything runs, and each test of this run
matched by name with the test of the earlier one: its verdict there, every
figure both runs have before and after with their difference, and whether
its inputs are the same. The difference's interval and p-value come from
the bootstrap over both runs' documents (the baseline's in its tests/).
With --max-drop a test that would count as good is regressed where a gated
figure got worse by more than its margin and the worsening is significant
(Benjamini-Hochberg over every gated comparison of the series); without
resamples, or without the baseline's documents, the plain drop decides."""

import hashlib
import json
import os
import dataclasses
import math
from dataclasses import dataclass
from pathlib import Path

from rateseries.common import messages, output, regular
from rateseries.judging import bootstrap, criteria, directions, domains, facts, verdicts
from rateseries.running import programs

# The figures --max-drop watches, by program, and the factor that makes
# points of them.
WATCHED = {"windrate": {"u": 1.0, "v": 1.0, "w": 1.0}, "profrate": {"hit_rate": 1.0, "fac2": 100.0}}
# Drops are compared in this many decimals: a rate of thirds that fell by
# 10 points is 10.000000000000014 in binary and must not exceed a limit of 10.
DECIMALS = 9
# How near the figure the baseline's document gives must be to its summary's, to resample the document.
CONSISTENT = 1e-9
# The verdicts a regression replaces: the test would otherwise count as good.
MAY_REGRESS = (verdicts.PASSED, verdicts.NOT_JUDGED)
DROP = "{figure} {after} statt {before}: {drop:.1f} Punkte gefallen, mehr als --max-drop {limit:g}"
SIGNIFICANT_DROP = ("{figure} {after} statt {before}: {drop:.1f} Punkte gefallen, Differenz {difference} "
                    "[{low}; {high}], signifikant, mehr als --max-drop {limit:g}")
SIGNIFICANT_RISE = ("{figure} {after} statt {before}: um {drop} schlechter, Differenz {difference} [{low}; {high}], "
                    "signifikant, mehr als [max_drop] {figure} = {limit:g}")
PLAIN_RISE = "{figure} {after} statt {before}: um {drop} schlechter, mehr als [max_drop] {figure} = {limit:g}"


@dataclass(frozen=True)
class Earlier:
    """A test of the baseline."""
    program: str
    verdict: str
    figures: dict  # facts.comparable of its figures
    inputs: tuple | None  # (path, bytes, sha256) each; None where the run did not record them
    document: str | None = None  # its document in the baseline's tests/, where that is there
    counts: dict | None = None  # windrate: component -> (hits, compared)
    intervals: dict | None = None  # windrate: component -> (low, high) of its hit rate, where it has one


@dataclass(frozen=True)
class Baseline:
    path: str  # as given, shown; with --anonymous its folder's name only
    title: str
    date: str
    tests: dict  # name -> Earlier, in the baseline's order
    max_drop: float | None
    model: str | None  # the model it verified; None where it names none
    series_file_sha256: str | None  # of its series file; None where the version that wrote it did not record it
    summary_sha256: str  # of its summary.json, the bytes read
    margins: dict = dataclasses.field(default_factory=dict)  # [max_drop]: figure -> margin
    run: dict | None = None  # {id, model, date} of a history's run taken as the baseline


class _NotSummary(Exception):
    pass


def _require(condition):
    if not condition:
        raise _NotSummary


def _inputs(entry):
    inputs = entry.get("inputs")
    if inputs is None:
        return None
    _require(isinstance(inputs, list))
    seen = []
    for item in inputs:
        _require(isinstance(item, dict) and isinstance(item.get("path"), str))
        size, digest = item.get("bytes"), item.get("sha256")
        _require((size is None or (domains.real(size) and size >= 0)) and (digest is None or isinstance(digest, str)))
        seen.append((item["path"], size, digest))
    return tuple(seen)


def _figures(program, figures):
    # A summary another version wrote may lack a figure or hold it in an
    # other form: what cannot be read is not compared, but a figure that is
    # there must be a number or null.
    _require(figures is None or isinstance(figures, dict))
    try:
        values = facts.comparable(program, figures)
    except KeyError:  # e.g. profrate's metrics, which the version before did not write
        return {}
    except (TypeError, AttributeError, IndexError, ValueError):
        raise _NotSummary from None
    _require(isinstance(values, dict))
    _require(all(isinstance(k, str) and (v is None or domains.real(v)) for k, v in values.items()))
    return values


def _document(entry, folder):
    """The test's document in the baseline's folder, where it is a file there."""
    name = entry.get("document")
    if not isinstance(name, str) or not name.startswith("tests/") or ".." in name.split("/"):
        return None
    path = os.path.join(folder, *name.split("/"))
    return path if os.path.isfile(path) else None


def _counts(program, figures):
    # The hit rates' counts, for the comparison to show beside them; none where they cannot be read.
    if program != "windrate" or not isinstance(figures, dict) or not isinstance(figures.get("components"), dict):
        return None
    counts = {}
    for c, score in figures["components"].items():
        if isinstance(score, dict) and all(isinstance(score.get(k), int) and not isinstance(score.get(k), bool)
                                           for k in ("hits", "compared")):
            counts[c] = (score["hits"], score["compared"])
    return counts


def rate_intervals(program, figures):
    """component -> (low, high) of a windrate test's hit rates' intervals
    (for the comparison and summary figures); None where it has none, and
    none of those that cannot be read."""
    intervals = figures.get("intervals") if program == "windrate" and isinstance(figures, dict) else None
    if not isinstance(intervals, dict):
        return None
    return {c: (i["low"], i["high"]) for c, i in intervals.items()
            if isinstance(i, dict) and domains.real(i.get("low")) and domains.real(i.get("high"))}


def _earlier(entry, folder):
    _require(isinstance(entry, dict))
    name, program, verdict = entry.get("name"), entry.get("program"), entry.get("verdict")
    _require(isinstance(name, str) and program in programs.NAMES and verdict in verdicts.ALL)
    return name, Earlier(program, verdict, _figures(program, entry.get("figures")), _inputs(entry),
                         _document(entry, folder), _counts(program, entry.get("figures")),
                         rate_intervals(program, entry.get("figures")))


def _summary_file(given):
    path = Path(given)
    return path / output.MARK if path.is_dir() else path


def folder_name(given):
    """The baseline's folder by its last component alone (the folder given,
    or the one that holds the summary.json given), as --anonymous names it."""
    folder = os.path.abspath(os.fsdecode(given))
    if not os.path.isdir(folder):
        folder = os.path.dirname(folder)
    return messages.shown(os.path.basename(folder) or folder)


def _series_sha256(doc):
    # Written by every version that fingerprints; the version before has none.
    fingerprint = doc.get("series_file")
    digest = fingerprint.get("sha256") if isinstance(fingerprint, dict) else None
    return digest if isinstance(digest, str) else None


def read(given, max_drop, margins=None, anonymous=False, data=None):
    """The baseline at `given` (a folder or its summary.json); one Failure
    for one that cannot be read or is no summary of rateseries. `margins`:
    the series file's [max_drop]. With `anonymous` it is named by its
    folder's name alone. `data`: its summary.json's bytes where they were
    read already (a history's record)."""
    shown = messages.shown(os.fsdecode(given))
    summary_file = _summary_file(given)
    try:
        if data is None:
            data = regular.read_bytes(summary_file)
    except OSError as e:
        raise messages.Failure(messages.BASELINE_UNREADABLE.format(path=shown, reason=e.strerror or e)) from None
    try:
        doc = json.loads(data.decode("utf-8"))
        _require(isinstance(doc, dict) and doc.get("program") == "rateseries")
        _require(isinstance(doc.get("title"), str) and isinstance(doc.get("date"), str))
        _require(isinstance(doc.get("tests"), list))
        _require(doc.get("model") is None or isinstance(doc["model"], str))
        tests = {}
        for n, entry in enumerate(doc["tests"]):
            name, earlier = _earlier(entry, os.path.dirname(os.fsdecode(summary_file)) or ".")
            # Checked as rateplot checks a document: no figure rateseries never writes is compared.
            domains.check_figures(earlier.program, entry.get("figures"), "tests[%d].figures" % n)
            tests.setdefault(name, earlier)
    except (ValueError, UnicodeDecodeError, RecursionError, _NotSummary):
        raise messages.Failure(messages.BASELINE_NOT_SUMMARY.format(path=shown)) from None
    except domains.Fault as e:
        field, value, rule = e.args
        raise messages.Failure(messages.BASELINE_BAD_FIGURE.format(path=shown, field=field, value=value,
                                                                   rule=rule)) from None
    return Baseline(folder_name(given) if anonymous else shown, doc["title"], doc["date"], tests, max_drop,
                    doc.get("model"), _series_sha256(doc), hashlib.sha256(data).hexdigest(), dict(margins or {}))


def _inputs_changed(earlier, inputs):
    if earlier.inputs is None or inputs is None:
        return None
    return earlier.inputs != tuple((i["path"], i["bytes"], i["sha256"]) for i in inputs)


def document_of(baseline, test):
    """The baseline's document of `test` (its path), where the baseline has one of the same program."""
    earlier = baseline.tests.get(test.name)
    return earlier.document if earlier is not None and earlier.program == test.program else None


def _difference(before, after):
    if before is None or after is None or not (domains.real(before) and domains.real(after)):
        return None
    return float(after) - float(before)


def changes(earlier, result):
    """figure -> {before, after, difference, interval, paired, p,
    significant} for every figure both runs have, in this run's order; the
    interval, pairing and p from the bootstrap where it had both runs'
    points (else null), significant left null for gate() to decide."""
    if earlier.program != result.test.program:
        return {}
    after = facts.comparable(result.test.program, result.figures)
    resampled = result.differences or {}
    found = {}
    for figure, value in after.items():
        if figure not in earlier.figures:
            continue
        before = earlier.figures[figure]
        sampled = resampled.get(figure) if _difference(before, value) is not None else None
        if sampled is not None and not math.isclose(sampled["before"], before, rel_tol=CONSISTENT, abs_tol=CONSISTENT):
            # The document in the baseline's folder is not what its summary was made of: no points to resample.
            sampled = None
        found[figure] = {"before": before, "after": value, "difference": _difference(before, value),
                         "interval": sampled["interval"] if sampled else None,
                         "paired": sampled["paired"] if sampled else None,
                         "p": sampled["p"] if sampled else None, "significant": None}
    return found


def drops(program, changed):
    """(figure, drop in points) of every watched figure that fell, largest first."""
    found = []
    for figure, scale in WATCHED.get(program, {}).items():
        pair = changed.get(figure)
        if pair and pair["before"] is not None and pair["after"] is not None and pair["after"] < pair["before"]:
            found.append((figure, round((pair["before"] - pair["after"]) * scale, DECIMALS)))
    return sorted(found, key=lambda item: -item[1])


def difference_text(program, figure, value, signed=True):
    """A difference (or a limit of its interval) as the comparison shows it:
    points for the hit rates and fac2, significant digits for the others."""
    scale = WATCHED.get(program, {}).get(figure)
    if scale is not None:
        return ("%+.1f" if signed else "%.1f") % (value * scale)
    return ("%+.3g" if signed else "%.3g") % value


def judge(result, baseline):
    """Sets result.baseline from the earlier test of its name (None for a
    new test): its verdict there, whether its inputs changed, and the
    changes of its figures. The gate follows once every test is in."""
    earlier = baseline.tests.get(result.test.name)
    if earlier is None:
        result.baseline = None
        return
    result.baseline = {"verdict": earlier.verdict, "inputs_changed": _inputs_changed(earlier, result.inputs),
                       "changes": changes(earlier, result)}


def margin(test, figure, baseline):
    """(margin, scale) of a gated figure of `test`: the hit rates and fac2
    (times 100) by --max-drop in points; profrate's other figures that its
    criteria name by the series' [max_drop]; None for a figure not gated."""
    scale = WATCHED.get(test.program, {}).get(figure)
    if scale is not None:
        return baseline.max_drop, scale
    if test.program == "profrate" and figure in baseline.margins and \
            figure in {b.figure for b in test.judged.bounds}:
        return baseline.margins[figure], 1.0
    return None


def worsening(test, figure, pair, baseline):
    """How much a gated figure got worse, in its margin's units, to 9 decimals; None where not gated or not known."""
    found = margin(test, figure, baseline)
    if found is None or pair["difference"] is None:
        return None
    return round(float(directions.worsening(figure, pair["before"], pair["after"])) * found[1], DECIMALS)


def _families(results, baseline):
    """The comparisons with a p-value, as two families: the gated figures
    and the other figures with a worse direction; (result, figure) each."""
    gated, shown = [], []
    for result in results:
        if result.baseline is None:
            continue
        for figure, pair in result.baseline["changes"].items():
            if pair["p"] is None:
                continue
            if margin(result.test, figure, baseline) is not None:
                gated.append((result, figure))
            elif directions.has_direction(figure):
                shown.append((result, figure))
    return gated, shown


def _limits(program, figure, interval):
    return (difference_text(program, figure, interval["low"]), difference_text(program, figure, interval["high"])) \
        if interval else ("–", "–")


def _message(test, figure, pair, drop, limit):
    program = test.program
    before, after = criteria.figure_text(figure, pair["before"]), criteria.figure_text(figure, pair["after"])
    low, high = _limits(program, figure, pair["interval"])
    points = figure in WATCHED.get(program, {})
    if pair["significant"] is None:
        if points:
            return DROP.format(figure=figure, drop=drop, limit=limit, before=before, after=after)
        return PLAIN_RISE.format(figure=figure, drop="%.3g" % drop, limit=limit, before=before, after=after)
    template = SIGNIFICANT_DROP if points else SIGNIFICANT_RISE
    return template.format(figure=figure, drop=drop if points else "%.3g" % drop, limit=limit, before=before,
                           after=after, difference=difference_text(program, figure, pair["difference"]),
                           low=low, high=high)


def gate(results, baseline, settings):
    """Decides each compared figure's significance (Benjamini-Hochberg at
    1 - confidence within its family) and, with --max-drop, makes regressed
    each test that would count as good and has a gated figure worse by
    more than its margin: significantly so, or plainly where the figure has
    no p-value. Returns the tests it made regressed, in order."""
    level = 1 - settings.confidence
    for family in _families(results, baseline):
        for (result, figure), significant in zip(family, bootstrap.benjamini_hochberg(
                [result.baseline["changes"][figure]["p"] for result, figure in family], level)):
            result.baseline["changes"][figure]["significant"] = significant
    if baseline.max_drop is None:
        return []
    made = []
    for result in results:
        if result.baseline is None or result.verdict not in MAY_REGRESS:
            continue
        over = []
        for figure, pair in result.baseline["changes"].items():
            drop = worsening(result.test, figure, pair, baseline)
            limit = margin(result.test, figure, baseline)
            if drop is None or drop <= limit[0] or pair["significant"] is False:
                continue
            over.append((drop, figure, pair, limit[0]))
        if over:
            over.sort(key=lambda item: -item[0])
            result.verdict = verdicts.REGRESSED
            result.message = "; ".join(_message(result.test, figure, pair, drop, limit)
                                       for drop, figure, pair, limit in over)
            made.append(result)
    return made


def removed(baseline, results):
    """The baseline's tests that this run does not have, in its order."""
    names = {r.test.name for r in results}
    return [name for name in baseline.tests if name not in names]


def document(baseline, results):
    """summary.json's top-level "baseline"."""
    return {"path": baseline.path, "title": baseline.title, "date": baseline.date, "model": baseline.model,
            "series_file_sha256": baseline.series_file_sha256, "summary_sha256": baseline.summary_sha256,
            "max_drop": baseline.max_drop, "margins": dict(baseline.margins), "removed": removed(baseline, results),
            "run": baseline.run}
