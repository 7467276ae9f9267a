"""The JSON documents of windrate, profrate and peakrate, read into plain
structures and checked where they are read, so that the figures only see
numbers they can draw. Anything else, and a document that reports a failed
run, is refused with a one-line reason (messages.Failure).

Per field, a value that a figure cannot show is either refused with a
message that names the field, or clipped into the drawable range and listed
in the report's `clipped`, which the figure shows as a note (and windrate's
panels as a marker of their own): values that fix the figure's frame
(W, D, hit rates, counts, layer bounds, a profile's position) are refused,
the measured and modelled values themselves are clipped. The man page has
the table."""

import json
import math
import sys
from dataclasses import dataclass, field
from pathlib import Path
from typing import Optional

from rateplot import messages
from rateplot.rates import apart

STANDARD_INPUT = "-"
STANDARD_INPUT_NAME = "Standardeingabe"
COMPONENTS = ("u", "v", "w")

# Beyond this an axis, its ticks and the spans between values stay finite.
AXIS_LIMIT = 1e15
# More panels or bars than this do not fit a page; the programs write 2 and 3.
MAX_PROFILES = 8
MAX_CASES = 20
# How far a hit rate may lie from hits / compared · 100, in percent: the
# programs write that quotient exactly, a rounded copy may differ in its
# last digits, a rate of other counts differs by far more.
RATE_TOLERANCE = 1e-9


@dataclass
class Component:
    compared: int
    hits: int
    hit_rate: float


@dataclass
class Point:
    reference: tuple  # three reals or None where the document has null
    model: tuple  # three reals or None where the wind field gives none
    hit: tuple  # True, False or None (not compared) per component
    clipped: tuple = (False, False, False)  # per component: a value drawn at the axis limit


@dataclass
class WindrateReport:
    name: str
    folder: str
    wind_field: str
    reference_data: str
    W: float
    D: float
    components: dict  # "u", "v", "w" -> Component
    points: list
    clipped: list = field(default_factory=list)  # (field, value as read) of each clipped value


@dataclass
class Layer:
    z1: float
    z2: float
    deviation: Optional[float]
    concentration: Optional[float]
    measured: Optional[tuple]  # (z, concentration), either None where the document has null


@dataclass
class Profile:
    x: float
    y: float
    layers: list  # top layer first, as the report lists them


@dataclass
class ProfrateReport:
    name: str
    folder: str
    profiles: list
    clipped: list = field(default_factory=list)


@dataclass
class Case:
    name: str
    ratio: Optional[float]
    deviation: Optional[float]
    distance: Optional[float]


@dataclass
class PeakrateReport:
    name: str
    folder: str
    cases: list
    clipped: list = field(default_factory=list)


class _Malformed(Exception):
    """A member missing or of the wrong kind; args[0] is its field."""


class _Refused(Exception):
    """A value out of its field's range; args: field, value, rule."""


def shown_value(value):
    """A value as a message shows it: short, whatever its size."""
    if isinstance(value, int) and not isinstance(value, bool):
        text = str(value)
        return text if len(text) <= 20 else "%s… (%d Ziffern)" % (text[:6], len(text.lstrip("-")))
    if isinstance(value, float):
        return "%g" % value
    return json.dumps(value)[:40]


def counted_rate_fault(hits, compared, rate):
    """None where `rate` is hits / compared · 100 (0 when nothing was
    compared) within RATE_TOLERANCE; else (the rate, the rule it breaks)
    as a refusal shows them, both numbers with the digits that tell them
    apart."""
    counted = hits / compared * 100.0 if compared else 0.0
    if abs(rate - counted) <= RATE_TOLERANCE:
        return None
    shown, counted_text = apart(rate, counted)
    return shown, "%d von %d sind %s %%, Toleranz %g" % (hits, compared, counted_text, RATE_TOLERANCE)


class _Reader:
    """Reads the members of one document, naming each by its path."""

    def __init__(self):
        self.clipped = []

    def member(self, obj, key, path):
        where = "%s.%s" % (path, key) if path else key
        if not isinstance(obj, dict) or key not in obj:
            raise _Malformed(where)
        return obj[key], where

    def items(self, obj, key, path, limit=None):
        value, where = self.member(obj, key, path)
        if not isinstance(value, list):
            raise _Malformed(where)
        if limit is not None and len(value) > limit:
            raise _Refused(where, "%d Einträge" % len(value), "höchstens %d" % limit)
        return [(item, "%s[%d]" % (where, n)) for n, item in enumerate(value)]

    def text(self, obj, key, path):
        value, where = self.member(obj, key, path)
        if not isinstance(value, str):
            raise _Malformed(where)
        return value

    def count(self, obj, key, path):
        value, where = self.member(obj, key, path)
        if isinstance(value, bool) or not isinstance(value, int):
            raise _Malformed(where)
        if not 0 <= value <= AXIS_LIMIT:
            raise _Refused(where, shown_value(value), "0 bis %g" % AXIS_LIMIT)
        return value

    def real(self, value, where, low, high, clip, nullable=False):
        """`value` as a float within [low, high]: outside it (not finite
        included) clipped to the nearer end and noted, or refused."""
        if value is None and nullable:
            return None
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            raise _Malformed(where)
        try:
            number = float(value)
        except OverflowError:
            number = math.inf if value > 0 else -math.inf
        if low <= number <= high:
            return number
        if not clip:
            raise _Refused(where, shown_value(value), "%g bis %g" % (low, high))
        self.clipped.append((where, shown_value(value)))
        return high if number > high else low

    def real_member(self, obj, key, path, low, high, clip, nullable=False):
        value, where = self.member(obj, key, path)
        return self.real(value, where, low, high, clip, nullable)


def _windrate(read, doc):
    parameters, _ = read.member(doc, "parameters", "")
    W = read.real_member(parameters, "W", "parameters", 0, AXIS_LIMIT, clip=False)
    D = read.real_member(parameters, "D", "parameters", 0, AXIS_LIMIT, clip=False)
    components = {}
    for c in COMPONENTS:
        entry, where = read.member(read.member(doc, "components", "")[0], c, "components")
        compared, hits = read.count(entry, "compared", where), read.count(entry, "hits", where)
        if hits > compared:
            raise _Refused(where + ".hits", str(hits), "höchstens compared = %d" % compared)
        rate = read.real_member(entry, "hit_rate", where, 0, 100, clip=False)
        # The figure draws the rate and the counts side by side: they must tell one story.
        fault = counted_rate_fault(hits, compared, rate)
        if fault is not None:
            raise _Refused(where + ".hit_rate", *fault)
        components[c] = Component(compared, hits, rate)
    points = []
    for point, where in read.items(doc, "points", ""):
        values = {}
        marks = [False, False, False]
        # null is a value that was not finite; such a component is not drawn.
        for key, nullable in (("reference", True), ("model", True)):
            triple = [v for v, _ in read.items(point, key, where)]
            if len(triple) != 3:
                raise _Malformed("%s.%s" % (where, key))
            drawn = []
            for k, v in enumerate(triple):
                before = len(read.clipped)
                drawn.append(read.real(v, "%s.%s[%d]" % (where, key, k), -AXIS_LIMIT, AXIS_LIMIT, clip=True,
                                       nullable=nullable))
                marks[k] = marks[k] or len(read.clipped) > before
            values[key] = tuple(drawn)
        hit = tuple(v for v, _ in read.items(point, "hit", where))
        if len(hit) != 3 or any(h is not None and not isinstance(h, bool) for h in hit):
            raise _Malformed(where + ".hit")
        points.append(Point(values["reference"], values["model"], hit, tuple(marks)))
    return WindrateReport("", read.text(doc, "folder", ""), read.text(doc, "wind_field", ""),
                          read.text(doc, "reference_data", ""), W, D, components, points)


def _layer(read, entry, where):
    z1 = read.real_member(entry, "z1", where, -AXIS_LIMIT, AXIS_LIMIT, clip=False)
    z2 = read.real_member(entry, "z2", where, z1, AXIS_LIMIT, clip=False)
    measured, measured_where = read.member(entry, "measured", where)
    if measured is not None:
        measured = (read.real_member(measured, "z", measured_where, -AXIS_LIMIT, AXIS_LIMIT, clip=True,
                                     nullable=True),
                    read.real_member(measured, "concentration", measured_where, -AXIS_LIMIT, AXIS_LIMIT, clip=True,
                                     nullable=True))
    # The deviation is relative and not negative; the band is c·(1 ± dev).
    return Layer(z1, z2, read.real_member(entry, "deviation", where, 0, AXIS_LIMIT, clip=True, nullable=True),
                 read.real_member(entry, "concentration", where, -AXIS_LIMIT, AXIS_LIMIT, clip=True, nullable=True),
                 measured)


def _profrate(read, doc):
    profiles = []
    for profile, where in read.items(doc, "profiles", "", MAX_PROFILES):
        x = read.real_member(profile, "x", where, -AXIS_LIMIT, AXIS_LIMIT, clip=False)
        y = read.real_member(profile, "y", where, -AXIS_LIMIT, AXIS_LIMIT, clip=False)
        profiles.append(Profile(x, y, [_layer(read, entry, w) for entry, w in read.items(profile, "layers", where)]))
    return ProfrateReport("", read.text(doc, "folder", ""), profiles)


def _peakrate(read, doc):
    cases = []
    for case, where in read.items(doc, "cases", "", MAX_CASES):
        cases.append(Case(read.text(case, "name", where),
                          read.real_member(case, "ratio", where, -AXIS_LIMIT, AXIS_LIMIT, clip=True, nullable=True),
                          read.real_member(case, "deviation", where, 0, AXIS_LIMIT, clip=True, nullable=True),
                          read.real_member(case, "distance", where, 0, AXIS_LIMIT, clip=True, nullable=True)))
    return PeakrateReport("", read.text(doc, "folder", ""), cases)


READERS = {"windrate": _windrate, "profrate": _profrate, "peakrate": _peakrate}


def _reject_constant(token):
    # NaN and Infinity are no JSON; the programs write null instead.
    raise ValueError("%s ist kein JSON-Wert" % token)


def parse(name, data, program=None):
    """The report in the bytes `data` of the document called `name`; with
    `program`, a document of another program is refused by its field."""
    try:
        doc = json.loads(data.decode("utf-8"), parse_constant=_reject_constant)
    except UnicodeDecodeError as e:
        raise messages.Failure(messages.NOT_JSON.format(name=name, reason="kein UTF-8: %s" % e.reason)) from None
    except RecursionError:
        raise messages.Failure(messages.TOO_DEEP.format(name=name)) from None
    except ValueError as e:
        raise messages.Failure(messages.NOT_JSON.format(name=name, reason=e)) from None
    expected, program = program, doc.get("program") if isinstance(doc, dict) else None
    if not isinstance(program, str) or program not in READERS:
        raise messages.Failure(messages.NOT_A_DOCUMENT.format(name=name))
    if expected is not None and program != expected:
        raise messages.Failure(messages.BAD_VALUE.format(name=name, field="program", value=shown_value(program),
                                                         rule="erwartet %s" % expected))
    if "error" in doc:
        error = doc["error"]
        if not isinstance(error, dict):
            raise messages.Failure(messages.MALFORMED.format(name=name, program=program, field="error"))
        raise messages.Failure(messages.PROGRAM_FAILED.format(
            name=name, program=program, code=shown_value(error.get("exit_code")), message=error.get("message")))
    if "usage" in doc:
        raise messages.Failure(messages.USAGE_ONLY.format(name=name, program=program))
    read = _Reader()
    try:
        report = READERS[program](read, doc)
    except _Malformed as e:
        raise messages.Failure(messages.MALFORMED.format(name=name, program=program, field=e.args[0])) from None
    except _Refused as e:
        where, value, rule = e.args
        raise messages.Failure(messages.BAD_VALUE.format(name=name, field=where, value=value, rule=rule)) from None
    report.name = name
    report.clipped = read.clipped
    return report


def _read_bytes(path):
    if path == STANDARD_INPUT:
        if sys.stdin is None:
            raise messages.Failure(messages.STDIN_CLOSED)
        return sys.stdin.buffer.read()
    return Path(path).read_bytes()


def read_document(path):
    """The checked report in the file `path`, or on standard input for "-":
    a WindrateReport, ProfrateReport or PeakrateReport, whose `name` is the
    file's name as messages show it."""
    path = str(path)
    shown = STANDARD_INPUT_NAME if path == STANDARD_INPUT else messages.system_text(path)
    try:
        data = _read_bytes(path)
    except OSError as e:
        raise messages.Failure(messages.READ_FAILED.format(name=shown, reason=messages.reason(e))) from None
    return parse(shown, data)
