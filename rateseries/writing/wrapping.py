"""Where a name may break on the page: after each of its separators ("-",
"_", "/", "\\", ".") and at its blanks, before anywhere else, so that a
long test name, folder, path or title keeps to the printed page without
breaking inside a word ("W15-schwelle8" / "0"). Each part between them is
kept on one line; a part longer than LONG_PART breaks where it must, so
that no column of the overview needs more than the page has."""

import re

from markupsafe import Markup

_SEPARATOR = re.compile(r"([-_/\\.])")
_BLANKS = re.compile(r"(\s+)")
# Characters: with the overview's other columns at their narrowest, two
# columns of parts this long still fit the A4 content box.
LONG_PART = 20


def wrapped(text):
    """`text` as markup: a break opportunity (<wbr>) after each separator,
    each part between them in a span that stays on one line ("part") or,
    past LONG_PART characters, breaks anywhere ("long"); blanks stay
    blanks, where a line may break anyway."""
    pieces = []
    for word in _BLANKS.split(text):
        if _BLANKS.fullmatch(word):
            pieces.append(word)
            continue
        for part in _SEPARATOR.split(word):
            if _SEPARATOR.fullmatch(part):
                pieces.append(Markup("%s<wbr>") % part)
            elif part:
                pieces.append(Markup('<span class="%s">%s</span>') % ("long" if len(part) > LONG_PART else "part",
                                                                      part))
    return Markup("").join(pieces)
