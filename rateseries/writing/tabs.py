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


def _line(line, size):
    if len(line) > WIDEST or not _ONE_COLUMN.fullmatch(line):
        return line

    def run(match):
        column, end = match.span()
        if end == len(line):
            return match.group()
        pieces = []
        while column < end:
            stop = (column // size + 1) * size
            # A tab where it stands for two blanks or more, a blank elsewhere.
            if stop <= end and stop - column > 1:
                pieces.append("\t")
                column = stop
            else:
                pieces.append(" ")
                column += 1
        return "".join(pieces)

    return _BLANKS.sub(run, line)


def tabbed(text):
    """(text, tab size) of `text` with tabs, the size the one that makes it
    shortest; None where no size makes it shorter."""
    lines = text.split("\n")
    best = None
    for size in SIZES:
        shorter = "\n".join(_line(line, size) for line in lines)
        if len(shorter) < len(text) and (best is None or len(shorter) < len(best[0])):
            best = (shorter, size)
    return best
