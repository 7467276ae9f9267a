"""summary.csv: one row per test and figure, for a spreadsheet, pandas or
R; RFC 4180 (commas, every line ended by CR LF, a field with a comma, quote
or line break in quotes), UTF-8. Written from the same results as
summary.json, so that each number is the one summary.json holds, in the
same digits (the shortest that read back as the same double)."""

import csv
import io
import json

from rateseries.common import messages
from rateseries.judging import facts

FILE = "summary.csv"
COLUMNS = ("test", "program", "verdict", "figure", "value", "interval_low", "interval_high", "bound_low",
           "bound_high", "met", "before", "after", "difference", "difference_low", "difference_high", "significant")
# A text cell beginning with one of these is a formula to a spreadsheet: a
# test named "=HYPERLINK(...)" must stay a name.
FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")


def _number(value):
    """A number as summary.json writes it, a truth value as JSON spells it
    (true, false: pandas and R read both), nothing for null."""
    if value is None:
        return ""
    return json.dumps(value, allow_nan=False)


def _text(value):
    text = messages.visible(value)
    return "'" + text if text.startswith(FORMULA_STARTS) else text


def _limits(interval):
    if not isinstance(interval, dict):
        return None, None
    return interval.get("low"), interval.get("high")


def _interval(figures, figure):
    """(low, high) of the figure's interval where the run computed one."""
    intervals = figures.get("intervals") if isinstance(figures, dict) else None
    return _limits(intervals.get(figure) if isinstance(intervals, dict) else None)


def _rows(result):
    values = facts.comparable(result.test.program, result.figures)
    checks = {c["figure"]: c for c in result.checks}
    changes = (result.baseline or {}).get("changes", {})
    # Every judged figure has its row, also one the document lacks.
    figures = list(values) + [figure for figure in checks if figure not in values]
    head = [_text(result.test.name), result.test.program, result.verdict]
    if not figures:
        return [head + [""] * (len(COLUMNS) - len(head))]
    rows = []
    for figure in figures:
        check, change = checks.get(figure), changes.get(figure, {})
        value = check["value"] if check is not None else values.get(figure)
        low, high = _interval(result.figures, figure)
        rows.append(head + [_text(figure), _number(value), _number(low), _number(high),
                            _number(check["min"] if check else None), _number(check["max"] if check else None),
                            _number(check["met"] if check else None),
                            _number(change.get("before")), _number(change.get("after")),
                            _number(change.get("difference")), *map(_number, _limits(change.get("interval"))),
                            _number(change.get("significant"))])
    return rows


def render(run):
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\r\n")
    writer.writerow(COLUMNS)
    for result in run.results:
        writer.writerows(_rows(result))
    return out.getvalue().encode("utf-8")
