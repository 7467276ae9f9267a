"""history.html: the timeline as one self-contained page, in the report's
style and print rules. The matrix of verdicts comes in blocks of at most
BLOCK runs, each as wide as a printed page; a cell is a symbol in a
coloured table cell, made here as one string per row (at 200 tests of 200
runs the page holds 40,000 of them)."""

from pathlib import Path

from markupsafe import Markup, escape

from rateseries.common import messages
from rateseries.judging import criteria, verdicts
from rateseries.writing import report
from rateseries.history import sparkline

TEMPLATES = Path(__file__).resolve().parent / "templates"
# Runs a block of the matrix holds: as many as a printed A4 page takes beside the tests' names.
BLOCK = 25
# A verdict's cell; an unknown verdict (a later version's) by its name.
_CELLS = {v: Markup('<td class="%s">%s</td>') % (v, report.SYMBOLS[v]) for v in verdicts.ALL}
_EMPTY = Markup("<td></td>")


def _cell(verdict):
    if verdict is None:
        return _EMPTY
    return _CELLS.get(verdict) or Markup('<td class="unknown">%s</td>') % verdict


def date_text(date):
    """24.12.2025 00:00, as a column's head shows a run's date."""
    if not isinstance(date, str) or len(date) < 16:
        return messages.visible(str(date))
    return "%s.%s.%s %s" % (date[8:10], date[5:7], date[0:4], date[11:16])


def _column(number, column):
    return {"number": number, "id": column.id, "model": column.model or "–", "date": date_text(column.date),
            "exit_code": column.exit_code}


def _blocks(timeline, columns):
    blocks = []
    for start in range(0, len(columns), BLOCK):
        rows = [{"anchor": "h-%d" % n, "name": test.name, "removed": test.verdicts[-1] is None,
                 "cells": escape("").join(_cell(v) for v in test.verdicts[start:start + BLOCK])}
                for n, test in enumerate(timeline.tests, 1)]
        blocks.append({"first": start + 1, "last": min(start + BLOCK, len(columns)),
                       "columns": columns[start:start + BLOCK], "rows": rows})
    return blocks


def _latest(line):
    """The figure's newest value, as the report writes it."""
    for point in reversed(line.points):
        if point is not None and point.value is not None:
            return criteria.figure_text(line.figure, point.value, point.min, point.max)
    return "–"


def _tests(timeline, names):
    return [{"anchor": "h-%d" % n, "name": test.name, "program": test.program or "–",
             "removed": test.verdicts[-1] is None,
             "lines": [{"figure": line.figure, "latest": _latest(line), "svg": sparkline.draw(line, test, names)}
                       for line in test.lines]}
            for n, test in enumerate(timeline.tests, 1)]


def render(timeline, shown_folder, unreadable=()):
    columns = [_column(n, c) for n, c in enumerate(timeline.columns, 1)]
    names = ["Lauf %d (%s, %s)" % (c["number"], c["model"], c["date"]) for c in columns]
    newest = timeline.columns[-1]
    title = "Geschichte: %s" % (newest.title or shown_folder)
    page = report.environment(TEMPLATES).get_template("history.html").render(
        title=title,
        folder=shown_folder,
        model=newest.model,
        runs=len(columns),
        skipped=timeline.skipped,
        first=date_text(timeline.columns[0].date),
        last=date_text(newest.date),
        blocks=_blocks(timeline, columns),
        tests=_tests(timeline, names),
        symbols=[(v, report.SYMBOLS[v], verdicts.WORDS[v]) for v in verdicts.ALL],
        unreadable=list(unreadable),
        dot=sparkline.dot_radius(len(columns)),
    )
    return page.encode("utf-8")
