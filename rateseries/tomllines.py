"""Where a key stands in a TOML text. tomllib gives values without their
lines; a fault of the series file names the line of its key, found here in
the text by the headers and keys at the start of its lines. A table is a
path: () the top, ("test", 3) the third [[test]], ("test", 3, "criteria")
its [test.criteria], ("criteria", "fac2") a [criteria.fac2]."""

import re

_BARE = r"[A-Za-z0-9_-]+"
_BASIC = r'"(?:[^"\\]|\\.)*"'
_LITERAL = r"'[^']*'"
_PART = re.compile(r"\s*(%s|%s|%s)\s*" % (_BARE, _BASIC, _LITERAL))
_HEADER = re.compile(r"\s*(\[\[?)(.*?)(\]\]?)\s*(?:#.*)?$")
_KEY = re.compile(r"\s*(%s|%s|%s)\s*[.=]" % (_BARE, _BASIC, _LITERAL))
_MULTILINE = ('"""', "'''")


def _unquote(part):
    if part.startswith('"'):
        # A basic string's escapes; a key with one is rare, its line still found.
        return part[1:-1].encode("latin-1", "backslashreplace").decode("unicode_escape", "replace")
    if part.startswith("'"):
        return part[1:-1]
    return part


def _dotted(text):
    """The parts of a dotted key or header name, or None where it is none."""
    parts, position = [], 0
    while True:
        match = _PART.match(text, position)
        if not match:
            return None
        parts.append(_unquote(match.group(1)))
        position = match.end()
        if position == len(text):
            return parts
        if text[position] != ".":
            return None
        position += 1


class _Tables:
    """The table each line is in, as the headers so far make it."""

    def __init__(self):
        self.arrays = {}  # path of an array of tables -> its entries so far
        self.current = ()

    def _resolved(self, names, new_entry):
        path = ()
        for n, name in enumerate(names):
            path += (name,)
            last = n == len(names) - 1
            if last and new_entry:
                self.arrays[path] = self.arrays.get(path, 0) + 1
            if path in self.arrays:
                path += (self.arrays[path],)
        return path

    def header(self, names, array):
        self.current = self._resolved(names, array)


def _lines(text):
    """(line number from 1, line) of every line outside a multi-line string."""
    inside = None
    for number, line in enumerate(text.splitlines(), 1):
        if inside is not None:
            if line.count(inside) % 2 == 1:
                inside = None
            continue
        yield number, line
        for delimiter in _MULTILINE:
            if line.count(delimiter) % 2 == 1:
                inside = delimiter
                break


def key_line(text, table, key=None):
    """The line (from 1) at which `key` is given in the table `table` of the
    TOML `text`, or the table's header line where `key` is None; None where
    the text does not show it so (a key in an inline table, say)."""
    tables = _Tables()
    table = tuple(table)
    for number, line in _lines(text):
        header = _HEADER.match(line)
        if header and (header.group(1) == "[[") == (header.group(3) == "]]"):
            names = _dotted(header.group(2))
            if names is not None:
                tables.header(names, header.group(1) == "[[")
                if key is None and tables.current == table:
                    return number
                continue
        if key is not None and tables.current == table:
            match = _KEY.match(line)
            if match and _unquote(match.group(1)) == key:
                return number
    return None
