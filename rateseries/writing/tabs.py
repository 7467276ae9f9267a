"""A text report written shorter for a <pre>: each run of blanks that
reaches a tab stop written with tabs, the tab stops every `size` columns
as the element's CSS tab-size sets them, so that the listing stands on
screen and on paper exactly as with its blanks. A long series holds
thousands of listings of padded columns, mostly blanks.

Only a line whose every character is one column wide in a monospaced font
(printable ISO-8859-1, no soft hyphen) and which is short enough never to
wrap on the printed page is written so; any other line keeps its blanks,
as a tab stop counts from where a wrapped line begins."""

import re

SIZES = range(2, 9)
# Columns: at the printed listing's 7 pt a line of 120 still fits A4.
WIDEST = 100
_ONE_COLUMN = re.compile("[\x20-\x7e\xa0-\xac\xae-\xff]*")
_BLANKS = re.compile(" {2,}")


def _runs(line):
    """The runs of blanks a tab may stand in, as (first column, end column)."""
    if len(line) > WIDEST or not _ONE_COLUMN.fullmatch(line):
        return []
    return [m.span() for m in _BLANKS.finditer(line) if m.end() < len(line)]


def _pieces(column, end, size):
    """How many characters the run of blanks from `column` to `end` takes
    in tabs, as _written writes it: a tab to each stop it reaches (a blank
    where the next stop is one column on), then blanks."""
    first = (column // size + 1) * size
    if first > end:
        return end - column
    last = end // size * size
    return 1 + (last - first) // size + end - last


def _written(line, runs, size):
    pieces, at = [], 0
    for column, end in runs:
        pieces.append(line[at:column])
        while column < end:
            stop = (column // size + 1) * size
            # A tab where it stands for two blanks or more, a blank elsewhere.
            if stop <= end and stop - column > 1:
                pieces.append("\t")
                column = stop
            else:
                pieces.append(" ")
                column += 1
        at = end
    pieces.append(line[at:])
    return "".join(pieces)


def tabbed(text):
    """(text, tab size) of `text` with tabs, the size the one that makes it
    shortest; None where no size makes it shorter."""
    lines = text.split("\n")
    runs = [_runs(line) for line in lines]
    every = [run for line in runs for run in line]
    saved = {size: sum(end - column - _pieces(column, end, size) for column, end in every) for size in SIZES}
    size = max(SIZES, key=lambda s: (saved[s], -s))
    if saved[size] <= 0:
        return None
    return "\n".join(_written(line, line_runs, size) for line, line_runs in zip(lines, runs)), size
