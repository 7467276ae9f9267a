"""The history as the page and history.json show it, computed once from the
records: the runs as columns (oldest first), and per test its verdict in
each run, each judged figure's value, confidence interval and bound in
each, and the runs where something changed from the run before it that
had the test: its verdict, its reference data, a tool's version, or a
figure by more than chance (history.steps)."""

import fnmatch
from dataclasses import dataclass, field

from rateseries.history import steps
from rateseries.judging import domains

# A test's inputs from this position on are the reference, not the model's
# output (the order each program opens its files in): windrate's data set
# and its parameter file after the wind field, profrate's measured data
# after its two grids; peakrate reads the model's grids only.
REFERENCE_FROM = {"windrate": 1, "profrate": 2}


@dataclass(frozen=True)
class Column:
    id: str
    date: str  # ISO 8601, UTC, as summary.json holds it
    model: str | None
    title: str | None
    exit_code: int | None


@dataclass(frozen=True)
class Point:
    value: float | None
    low: float | None  # the confidence interval, where the run has one
    high: float | None
    min: float | None  # the criterion's bound in that run
    max: float | None
    verdict: str | None


@dataclass
class Line:
    figure: str
    points: list  # a Point or None (the test or the figure absent) per column
    steps: list = field(default_factory=list)  # columns where the figure changed significantly
    directions: dict = field(default_factory=dict)  # of each step: "better", "worse" or None (no direction)


@dataclass
class TestLine:
    name: str
    program: str | None
    verdicts: list  # the verdict or None per column
    lines: list
    flips: list = field(default_factory=list)  # columns whose verdict differs from the run before
    reference: list = field(default_factory=list)  # columns whose reference data changed
    tools: list = field(default_factory=list)  # columns where rateseries', rateplot's or the program's version changed


@dataclass
class Timeline:
    columns: list
    tests: list
    skipped: int = 0  # older runs left out (--last)


def _number(value):
    # An integer past the floats, or a NaN a summary was edited to hold, is no point to draw.
    return float(value) if domains.real(value) else None


def _intervals(entry):
    figures = entry.get("figures")
    intervals = figures.get("intervals") if isinstance(figures, dict) else None
    return intervals if isinstance(intervals, dict) else {}


def _interval(intervals, figure):
    found = intervals.get(figure)
    if not isinstance(found, dict):
        return None, None
    return _number(found.get("low")), _number(found.get("high"))


def _judged(entry):
    """figure -> Point of every check of a test's entry in summary.json."""
    points = {}
    checks = entry.get("checks")
    intervals = _intervals(entry)
    verdict = entry.get("verdict")
    for check in checks if isinstance(checks, list) else []:
        if isinstance(check, dict) and isinstance(check.get("figure"), str):
            low, high = _interval(intervals, check["figure"])
            points.setdefault(check["figure"], Point(_number(check.get("value")), low, high,
                                                     _number(check.get("min")), _number(check.get("max")), verdict))
    return points


def reference(entry):
    """The SHA-256 of each reference file a test read (not the model's output),
    or None where the run did not record them."""
    inputs = entry.get("inputs")
    start = REFERENCE_FROM.get(entry.get("program"))
    if not isinstance(inputs, list) or start is None:
        return None
    return tuple(i.get("sha256") if isinstance(i, dict) else None for i in inputs[start:])


def versions(summary, program):
    """What a test's figures were computed with: rateseries' and rateplot's
    versions and commit, and its program's version."""
    tools = summary.get("tools")
    programs = summary.get("programs")
    return (tuple(sorted(tools.items())) if isinstance(tools, dict) else None,
            programs.get(program) if isinstance(programs, dict) else None)


def _order(records):
    """Test names: the newest run's order, then those it lacks, newest first."""
    names = {}
    for record in reversed(records):
        for entry in record.summary["tests"]:
            names.setdefault(entry["name"], None)
    return list(names)


def _entries(record):
    entries = {}
    for entry in record.summary["tests"]:
        entries.setdefault(entry["name"], entry)
    return entries


def _changed(before, after):
    return before is not None and after is not None and before != after


def _test(name, records, entries, significant, start):
    present = [(n, e[name]) for n, e in enumerate(entries) if name in e]
    program = present[-1][1].get("program")
    judged = {n: _judged(entry) for n, entry in present}
    figures = {}
    for n, _ in reversed(present):
        for figure in judged[n]:
            figures.setdefault(figure, None)
    test = TestLine(name, program, [e[name].get("verdict") if name in e else None for e in entries],
                    [Line(f, [None] * len(entries)) for f in figures])
    lines = {line.figure: line for line in test.lines}
    earlier = None
    for n, entry in present:
        for figure, point in judged[n].items():
            lines[figure].points[n] = point
        if earlier is not None:
            m, before = earlier
            if before.get("verdict") != entry.get("verdict"):
                test.flips.append(n)
            if _changed(reference(before), reference(entry)):
                test.reference.append(n)
            old, new = versions(records[m].summary, program), versions(records[n].summary, program)
            if any(_changed(a, b) for a, b in zip(old, new)):
                test.tools.append(n)
            # Only between shown runs' pairs: each costs the two documents' comparison.
            if n >= start:
                for figure, direction in significant(records[m], before, records[n], entry, list(figures)):
                    lines[figure].steps.append(n)
                    lines[figure].directions[n] = direction
        earlier = n, entry
    return test


def build(records, pattern=None, last=None, significant=steps.significant):
    """The timeline of `records` (oldest first): the last `last` runs (None:
    all), the tests whose name matches the glob `pattern` (None: all). What
    changed is told against the run before, shown or not."""
    entries = [_entries(r) for r in records]
    shown = len(records) if last is None else min(last, len(records))
    start = len(records) - shown
    tests = []
    for name in _order(records[start:]):
        if pattern is not None and not fnmatch.fnmatchcase(name, pattern):
            continue
        test = _test(name, records, entries, significant, start)
        _cut(test, start)
        tests.append(test)
    columns = [Column(r.id, r.summary.get("date"), r.summary.get("model"), r.summary.get("title"),
                      r.summary.get("exit_code")) for r in records[start:]]
    return Timeline(columns, tests, start)


def _cut(test, start):
    """The test from column `start` on, its marks renumbered."""
    test.verdicts = test.verdicts[start:]
    for line in test.lines:
        line.points = line.points[start:]
        line.steps = [n - start for n in line.steps if n >= start]
        line.directions = {n - start: d for n, d in line.directions.items() if n >= start}
    test.lines = [line for line in test.lines if any(p is not None for p in line.points)]
    for marks in ("flips", "reference", "tools"):
        setattr(test, marks, [n - start for n in getattr(test, marks) if n >= start])
