"""Reading and printing rules that the three reference models share.

Everything works on bytes: files, arguments and reports are single-byte
ISO-8859-1 text, and a model must reproduce the programs' output byte for
byte.
"""

import math
import os
import re

# White space that a scanf-style conversion skips before a value.
SCAN_SPACE = b" \t\r\n\x0b\x0c"

_NUMBER = re.compile(rb"[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")
_INTEGER = re.compile(rb"[+-]?([0-9]+)")
_TOKEN = re.compile(rb"[^ \t\r\n]+")

INT_MIN = -(2**31)
INT_MAX = 2**31 - 1

INF = float("inf")
# The NaN that the hardware makes for an invalid operation (its sign bit is
# set on x86), so that a printed NaN carries the same sign as in the program.
INVALID = INF - INF


class Stop(Exception):
    """Ends a modelled run: the message is appended to the output."""

    def __init__(self, code, message=b""):
        super().__init__(code)
        self.code = code
        self.message = message


def scan_number(text, pos=0):
    """A real that starts exactly at text[pos]; (value, end) or None."""
    m = _NUMBER.match(text, pos)
    if not m:
        return None
    value = float(m.group())
    if math.isinf(value):
        return None  # beyond the range of double
    return value, m.end()


def scan_int(text, pos=0):
    """An integer that starts exactly at text[pos]; (value, end) or None."""
    m = _INTEGER.match(text, pos)
    if not m:
        return None
    digits = m.group(1).lstrip(b"0")
    if len(digits) > 11:
        return None
    value = int(m.group())
    if value < INT_MIN or value > INT_MAX:
        return None
    return value, m.end()


def skip_space(text, pos=0):
    while pos < len(text) and text[pos] in SCAN_SPACE:
        pos += 1
    return pos


def read_double(text):
    """scanf "%lf" on text: the value or None."""
    r = scan_number(text, skip_space(text))
    return None if r is None else r[0]


def scan_format(text, kinds):
    """scanf with a format of "%d" and "%lf" conversions (blanks between
    them change nothing, since both skip white space). kinds is a string of
    'd' and 'f'. Returns the list of the values converted, from the left."""
    values = []
    pos = 0
    for kind in kinds:
        pos = skip_space(text, pos)
        r = scan_int(text, pos) if kind == "d" else scan_number(text, pos)
        if r is None:
            break
        values.append(r[0])
        pos = r[1]
    return values


def read_ints(text, count):
    return scan_format(text, "d" * count)


def lines_of(data):
    """The lines of a file, each without its line feed; a carriage return
    stays in the line, and a last line without a line feed is a line."""
    if not data:
        return []
    parts = data.split(b"\n")
    if data.endswith(b"\n"):
        parts.pop()
    return parts


def tokens_of(line):
    return _TOKEN.findall(line)


def fold_lower(line):
    return bytes(c + 32 if 65 <= c <= 90 else c for c in line)


# True when the program finds file names regardless of case, as on Windows
# (under Wine too): a name missing as written may then be another's in a
# different case (a data set "set.txt" is its own parameter file "set.TXT").
FOLD_CASE = False


def open_path(root, path):
    """The path as a program run in `root` sees it."""
    full = path if os.path.isabs(path) else os.path.join(os.fsencode(root), path)
    return match_case(full) if FOLD_CASE else full


def match_case(path):
    """The existing path that `path` names regardless of case, as Wine finds
    it: each part as written when it exists, else the first entry of its
    folder equal to it ignoring case; `path` itself when none fits."""
    if os.path.lexists(path):
        return path
    found = b"/" if path.startswith(b"/") else b"."
    for part in filter(None, path.split(b"/")):
        exact = os.path.join(found, part)
        if os.path.lexists(exact):
            found = exact
            continue
        try:
            names = sorted(os.listdir(found))
        except OSError:
            return path
        folded = part.decode("latin-1").lower()
        match = [name for name in names if name.decode("latin-1").lower() == folded]
        if not match:
            return path
        found = os.path.join(found, match[0])
    return found


def read_file(root, path):
    """The whole content of a file, or None when it cannot be read (missing,
    a directory, a read error)."""
    try:
        with open(open_path(root, path), "rb") as f:
            return f.read()
    except OSError:
        return None


def cannot_read(path):
    return Stop(1, b'*** Datei "%s" kann nicht gelesen werden!\n' % path)


def no_data_part(path):
    return Stop(2, b'*** Datenteil in Datei "%s" nicht gefunden!\n' % path)


def bad_structure(path):
    return Stop(10, b'*** Ung\xfcltige Dateistruktur in "%s"!' % path)


def fdiv(a, b):
    """a / b with IEEE results where Python would raise."""
    try:
        return a / b
    except ZeroDivisionError:
        if a != a or a == 0:
            return INVALID
        return math.copysign(INF, a) * math.copysign(1.0, b)


_CONVERSION = re.compile(rb"%([-+ 0#]*)([0-9]*)(?:\.([0-9]+))?(l?)([dfsc%])")


def printf(fmt, *args):
    """C printf for the conversions the reports use (%d %f %lf %s %c)."""
    out = bytearray()
    pos = 0
    args = list(args)
    for m in _CONVERSION.finditer(fmt):
        out += fmt[pos:m.start()]
        pos = m.end()
        flags, width, prec, _, conv = m.groups()
        if conv == b"%":
            out += b"%"
            continue
        value = args.pop(0)
        if conv == b"f" and isinstance(value, float) and math.isnan(value):
            text = b"-nan" if math.copysign(1.0, value) < 0 else b"nan"
            w = int(width or b"0")
            out += text.ljust(w) if b"-" in flags else text.rjust(w)
            continue
        conversion = b"%" + flags + width + (b"." + prec if prec is not None else b"") + conv
        if conv == b"c" and isinstance(value, int):
            value = bytes([value])
        out += conversion % value
    out += fmt[pos:]
    assert not args, "too many arguments for the format"
    return bytes(out)
