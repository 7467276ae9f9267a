"""The text report rebuilt from a JSON document with the text report's own
printf formats, to compare with the text mode's bytes of the same run.

Python's % formatting gives the digits of C's printf for the d, f, e and s
conversions. A null in a document stands for a non-finite value, where the
text shows nan or inf (-nan, -inf): such a field matches any of them, so a
rebuilt report is a sequence of pieces, literal bytes or Alternatives.
"""

import re

# The formats, as the programs print them.
WINDRATE_LIST_HEAD = b" nr index   x(m)   y(m)   z(m)  vdi/vx  vdi/vy  vdi/vz    wnd/vx  wnd/vy  wnd/vz    x y z\n"
WINDRATE_ROW = "%3d %5d %6.1lf %6.1lf %6.1lf %7.3lf %7.3lf %7.3lf   %7.3lf %7.3lf %7.3lf    %c %c %c\n"
# The names, printed with %s: the bytes of the command line.
WINDRATE_NAMES = [(b"Ordner            : ", "folder"), (b"Windfelddatei     : ", "wind_field"),
                  (b"VDI-Datensatz     : ", "reference_data")]
# The value the text shows for a component where the wind field gives none,
# before it is divided by the normalisation speed.
NO_WIND = -999.0
PROFRATE_TITLE = " X = %1.0lf m:\n"
PROFRATE_HEAD = b" Z1(m)  Z2(m)     Ze(m)    Dev Cm/Cs  Cme/Cs\n"
PROFRATE_MEASURED = "   %3.0lf    %3.0lf      %4.1f   %4.2lf %5.2lf   %5.2lf\n"
PROFRATE_UNMEASURED = "   %3.0lf    %3.0lf      %4s   %4.2lf %5.2lf   %5s\n"
PEAKRATE_HEAD = b"Fall  Cm/Cm0   Dev  Dist(m)\n"
PEAKRATE_ROW = "%-7s%5.2f %5.2f    %5.0f\n"

NOT_FINITE = rb" *-?(?:nan|inf)"
CONVERSION = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?l?[dfeEgsc]")


class Mismatch(Exception):
    """The document cannot stand for any text report."""


class Alternatives:
    """A field that may read in more than one way: regular expressions (bytes)."""

    def __init__(self, *patterns):
        self.patterns = patterns


def cformat(fmt, *values):
    """fmt % values as pieces; a None value becomes a non-finite field, and an
    Alternatives value is passed on as it is."""
    conversions = CONVERSION.findall(fmt)
    literals = CONVERSION.split(fmt)
    if len(conversions) != len(values):
        raise ValueError("%d values for %r" % (len(values), fmt))
    pieces = [literals[0].encode("latin-1")]
    for conversion, value, literal in zip(conversions, values, literals[1:]):
        if value is None:
            pieces.append(Alternatives(NOT_FINITE))
        elif isinstance(value, Alternatives):
            pieces.append(value)
        else:
            pieces.append((conversion % value).encode("latin-1"))
        pieces.append(literal.encode("latin-1"))
    return pieces


def encoded(text, what):
    """Document text back to the report's ISO-8859-1 bytes."""
    try:
        return text.encode("latin-1")
    except UnicodeEncodeError:
        raise Mismatch("%s %r has characters beyond ISO-8859-1" % (what, text)) from None


def name_bytes(names, text, what):
    """The command-line bytes of a name the document shows; `names` maps the
    shown text of every argument to its bytes."""
    if text not in names:
        raise Mismatch("%s %r is none of the arguments %r" % (what, text, sorted(names)))
    return names[text]


def message_bytes(text):
    """A pattern of the bytes a document's message comes from: each letter of
    U+0080 to U+00FF is the ISO-8859-1 byte or, where the message holds a name
    that is valid UTF-8, its UTF-8 sequence; letters beyond only the latter."""
    pattern = b""
    for letter in text:
        utf8 = re.escape(letter.encode("utf-8"))
        pattern += b"(?:%s|%s)" % (re.escape(bytes([ord(letter)])), utf8) if 0x80 <= ord(letter) <= 0xFF else utf8
    return pattern


def message(doc):
    """The failure message as the text shows it: with or without "*** " in
    front and a line feed behind (the document keeps neither)."""
    m = doc["error"]["message"]
    if m.startswith("*** ") or m.endswith("\n"):
        raise Mismatch("the message keeps its \"*** \" or its line feed: %r" % m)
    return [Alternatives(rb"(?:\*\*\* )?" + message_bytes(m) + rb"\n?")]


def windrate(doc, names, listing):
    if "usage" in doc:
        return [encoded(doc["usage"], "the usage line") + b"\n"]
    folder = name_bytes(names, doc["folder"], "folder")
    pieces = [b"Test " + folder + b":\n"]
    if "error" in doc:
        return pieces + message(doc)
    u0 = doc["normalisation_speed"]
    if listing:
        pieces.append(WINDRATE_LIST_HEAD)
        for p in doc["points"]:
            pieces += cformat(WINDRATE_ROW, p["nr"], p["index"], p["x"], p["y"], p["z"], *p["reference"],
                              *model_fields(p, u0), *["-" if h is None else "1" if h else "0" for h in p["hit"]])
    for label, key in WINDRATE_NAMES:
        pieces.append(label + name_bytes(names, doc[key], key) + b"\n")
    par = doc["parameters"]
    box = par["box"]
    pieces += cformat("Parameter W       : %4.2f\n", par["W"])
    pieces += cformat("Parameter D       : %4.2f\n", par["D"])
    pieces += cformat("Anstroemung (Grad): %4.0f\n", par["inflow_direction"])
    pieces += cformat("Normierung (m/s)  : %4.2f\n", u0)
    pieces += cformat("x (m) vor Drehung : [%6.1f,%6.1f]\n", *box["x"])
    pieces += cformat("y (m) vor Drehung : [%6.1f,%6.1f]\n", *box["y"])
    pieces += cformat("z (m)             : [%6.1f,%6.1f]\n", *box["z"])
    for letter in "uvw":
        score = doc["components"][letter]
        pieces += cformat("Trefferquote %c    : %3.0f Prozent (%3d Werte)\n", letter, score["hit_rate"],
                          score["compared"])
    return pieces + [b"\n"]


def model_fields(point, u0):
    """A point without model wind shows -999 over the normalisation speed in
    each column; the document has null there, as for a non-finite value."""
    if point["model"] != [None] * 3 or point["hit"] != [None] * 3:
        return point["model"]
    no_wind = NO_WIND / u0 if u0 is not None else -0.0
    shown = re.escape(("%7.3lf" % no_wind).strip().encode("latin-1"))
    return [Alternatives(NOT_FINITE, rb" *" + shown)] * 3


def profile(p):
    pieces = cformat(PROFRATE_TITLE, p["x"]) + [PROFRATE_HEAD]
    for layer in p["layers"]:
        m = layer["measured"]
        if m is None:
            pieces += cformat(PROFRATE_UNMEASURED, layer["z1"], layer["z2"], "----", layer["deviation"],
                              layer["concentration"], "----")
        else:
            pieces += cformat(PROFRATE_MEASURED, layer["z1"], layer["z2"], m["z"], layer["deviation"],
                              layer["concentration"], m["concentration"])
    return pieces


def profrate(doc, names, listing=False):
    if "usage" in doc:
        return [encoded(doc["usage"], "the usage line") + b"\n"]
    pieces = [b"Test " + name_bytes(names, doc["folder"], "folder") + b":\n"]
    for p in doc["profiles"]:
        pieces += profile(p)
    return pieces + (message(doc) if "error" in doc else [b"\n"])


def peakrate(doc, names, listing=False):
    if "usage" in doc:
        return [encoded(doc["usage"], "the usage line") + b"\n"]
    pieces = [b"Test " + name_bytes(names, doc["folder"], "folder") + b":\n", PEAKRATE_HEAD]
    for case in doc["cases"]:
        pieces += cformat(PEAKRATE_ROW, case["name"], case["ratio"], case["deviation"], case["distance"])
    return pieces + (message(doc) if "error" in doc else [b"\n"])


REBUILD = {"windrate": windrate, "profrate": profrate, "peakrate": peakrate}


def matches(pieces, text):
    """Whether the text report `text` (bytes) is what the pieces say."""
    if all(isinstance(p, bytes) for p in pieces):
        return b"".join(pieces) == text
    pattern = b"".join(b"(?:" + b"|".join(p.patterns) + b")" if isinstance(p, Alternatives) else re.escape(p)
                       for p in pieces)
    return re.fullmatch(pattern, text, re.DOTALL) is not None


def shown(pieces):
    """The pieces as readable text, for a failure report."""
    return b"".join(p if isinstance(p, bytes) else b"<" + b"|".join(p.patterns) + b">" for p in pieces)
