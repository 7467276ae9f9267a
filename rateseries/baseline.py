"""--baseline: an earlier run's summary.json (its output folder or the file
itself), read and checked before anything runs, and each test of this run
matched by name with the test of the earlier one: its verdict there, every
figure both runs have before and after, and whether its inputs are the
same. With --max-drop a test that would count as good but whose hit rate
(or FAC2, in points) fell by more than the allowed points is regressed."""

import json
import os
from dataclasses import dataclass
from pathlib import Path

from rateseries import criteria, domains, facts, messages, output, regular, seriesfile, verdicts

# The figures --max-drop watches, by program, and the factor that makes
# points of them.
WATCHED = {"windrate": {"u": 1.0, "v": 1.0, "w": 1.0}, "profrate": {"hit_rate": 1.0, "fac2": 100.0}}
# Drops are compared in this many decimals: a rate of thirds that fell by
# 10 points is 10.000000000000014 in binary and must not exceed a limit of 10.
DECIMALS = 9
# The verdicts a regression replaces: the test would otherwise count as good.
MAY_REGRESS = (verdicts.PASSED, verdicts.NOT_JUDGED)
DROP = "{figure} {after} statt {before}: {drop:.1f} Punkte gefallen, mehr als --max-drop {limit:g}"


@dataclass(frozen=True)
class Earlier:
    """A test of the baseline."""
    program: str
    verdict: str
    figures: dict  # facts.comparable of its figures
    inputs: tuple | None  # (path, bytes, sha256) each; None where the run did not record them


@dataclass(frozen=True)
class Baseline:
    path: str  # as given, shown
    title: str
    date: str
    tests: dict  # name -> Earlier, in the baseline's order
    max_drop: float | None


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
        _require((size is None or (criteria.real(size) and size >= 0)) and (digest is None or isinstance(digest, str)))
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
    _require(all(isinstance(k, str) and (v is None or criteria.real(v)) for k, v in values.items()))
    return values


def _earlier(entry):
    _require(isinstance(entry, dict))
    name, program, verdict = entry.get("name"), entry.get("program"), entry.get("verdict")
    _require(isinstance(name, str) and program in seriesfile.PROGRAMS and verdict in verdicts.ALL)
    return name, Earlier(program, verdict, _figures(program, entry.get("figures")), _inputs(entry))


def _summary_file(given):
    path = Path(given)
    return path / output.MARK if path.is_dir() else path


def read(given, max_drop):
    """The baseline at `given` (a folder or its summary.json); one Failure
    for one that cannot be read or is no summary of rateseries."""
    shown = messages.shown(os.fsdecode(given))
    try:
        data = regular.read_bytes(_summary_file(given))
    except OSError as e:
        raise messages.Failure(messages.BASELINE_UNREADABLE.format(path=shown, reason=e.strerror or e)) from None
    try:
        doc = json.loads(data.decode("utf-8"))
        _require(isinstance(doc, dict) and doc.get("program") == "rateseries")
        _require(isinstance(doc.get("title"), str) and isinstance(doc.get("date"), str))
        _require(isinstance(doc.get("tests"), list))
        tests = {}
        for n, entry in enumerate(doc["tests"]):
            name, earlier = _earlier(entry)
            # Checked as rateplot checks a document: no figure rateseries never writes is compared.
            domains.check_figures(earlier.program, entry.get("figures"), "tests[%d].figures" % n)
            tests.setdefault(name, earlier)
    except (ValueError, UnicodeDecodeError, RecursionError, _NotSummary):
        raise messages.Failure(messages.BASELINE_NOT_SUMMARY.format(path=shown)) from None
    except domains.Fault as e:
        field, value, rule = e.args
        raise messages.Failure(messages.BASELINE_BAD_FIGURE.format(path=shown, field=field, value=value,
                                                                   rule=rule)) from None
    return Baseline(shown, doc["title"], doc["date"], tests, max_drop)


def _inputs_changed(earlier, inputs):
    if earlier.inputs is None or inputs is None:
        return None
    return earlier.inputs != tuple((i["path"], i["bytes"], i["sha256"]) for i in inputs)


def changes(earlier, result):
    """figure -> {before, after} for every figure both runs have, in this run's order."""
    if earlier.program != result.test.program:
        return {}
    after = facts.comparable(result.test.program, result.figures)
    return {figure: {"before": earlier.figures[figure], "after": value}
            for figure, value in after.items() if figure in earlier.figures}


def drops(program, changed):
    """(figure, drop in points) of every watched figure that fell, largest first."""
    found = []
    for figure, scale in WATCHED.get(program, {}).items():
        pair = changed.get(figure)
        if pair and pair["before"] is not None and pair["after"] is not None and pair["after"] < pair["before"]:
            found.append((figure, round((pair["before"] - pair["after"]) * scale, DECIMALS)))
    return sorted(found, key=lambda item: -item[1])


def value_text(program, figure, value):
    """A figure's value as the comparison shows it."""
    if value is None:
        return "–"
    if figure in WATCHED.get(program, {}) and WATCHED[program][figure] == 1.0:
        return "%.1f %%" % value
    return "%.3g" % value


def judge(result, baseline):
    """Sets result.baseline from the earlier test of its name (None for a
    new test) and, with --max-drop, makes it regressed where a watched
    figure fell by more than the allowed points."""
    earlier = baseline.tests.get(result.test.name)
    if earlier is None:
        result.baseline = None
        return
    changed = changes(earlier, result)
    result.baseline = {"verdict": earlier.verdict, "inputs_changed": _inputs_changed(earlier, result.inputs),
                       "changes": changed}
    if baseline.max_drop is None or result.verdict not in MAY_REGRESS:
        return
    program = result.test.program
    over = [(figure, drop) for figure, drop in drops(program, changed) if drop > baseline.max_drop]
    if over:
        result.verdict = verdicts.REGRESSED
        result.message = "; ".join(
            DROP.format(figure=figure, drop=drop, limit=baseline.max_drop,
                        before=value_text(program, figure, changed[figure]["before"]),
                        after=value_text(program, figure, changed[figure]["after"]))
            for figure, drop in over)


def removed(baseline, results):
    """The baseline's tests that this run does not have, in its order."""
    names = {r.test.name for r in results}
    return [name for name in baseline.tests if name not in names]


def document(baseline, results):
    """summary.json's top-level "baseline"."""
    return {"path": baseline.path, "title": baseline.title, "date": baseline.date,
            "max_drop": baseline.max_drop, "removed": removed(baseline, results)}
