"""The JSON documents of windrate, profrate and peakrate, read into plain
structures. Anything else, and a document that reports a failed run, is
refused with a one-line reason (messages.Failure)."""

import json
import sys
from dataclasses import dataclass
from pathlib import Path
from typing import Optional

from rateplot import messages

STANDARD_INPUT = "-"
COMPONENTS = ("u", "v", "w")


@dataclass
class Component:
    compared: int
    hits: int
    hit_rate: float


@dataclass
class Point:
    reference: tuple  # three reals
    model: tuple  # three reals or None where the wind field gives none
    hit: tuple  # True, False or None (not compared) per component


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


@dataclass
class Layer:
    z1: float
    z2: float
    deviation: Optional[float]
    concentration: Optional[float]
    measured: Optional[tuple]  # (z, concentration)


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


class _Malformed(Exception):
    pass


def _real(value, nullable=False):
    # A program writes a non-finite real as null.
    if value is None and nullable:
        return None
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise _Malformed
    return float(value)


def _count(value):
    if isinstance(value, bool) or not isinstance(value, int) or value < 0:
        raise _Malformed
    return value


def _text(value):
    if not isinstance(value, str):
        raise _Malformed
    return value


def _flag(value):
    if value is not None and not isinstance(value, bool):
        raise _Malformed
    return value


def _triple(value, item):
    if not isinstance(value, list) or len(value) != 3:
        raise _Malformed
    return tuple(item(v) for v in value)


def _windrate(name, doc):
    parameters = doc["parameters"]
    components = {}
    for c in COMPONENTS:
        entry = doc["components"][c]
        components[c] = Component(_count(entry["compared"]), _count(entry["hits"]), _real(entry["hit_rate"]))
    points = [Point(_triple(p["reference"], _real),
                    _triple(p["model"], lambda v: _real(v, nullable=True)),
                    _triple(p["hit"], _flag))
              for p in doc["points"]]
    return WindrateReport(name, _text(doc["folder"]), _text(doc["wind_field"]), _text(doc["reference_data"]),
                          _real(parameters["W"]), _real(parameters["D"]), components, points)


def _layer(entry):
    measured = entry["measured"]
    if measured is not None:
        measured = (_real(measured["z"]), _real(measured["concentration"], nullable=True))
    return Layer(_real(entry["z1"]), _real(entry["z2"]), _real(entry["deviation"], nullable=True),
                 _real(entry["concentration"], nullable=True), measured)


def _profrate(name, doc):
    profiles = [Profile(_real(p["x"]), _real(p["y"]), [_layer(entry) for entry in p["layers"]])
                for p in doc["profiles"]]
    return ProfrateReport(name, _text(doc["folder"]), profiles)


def _peakrate(name, doc):
    cases = [Case(_text(c["name"]), _real(c["ratio"], nullable=True), _real(c["deviation"], nullable=True),
                  _real(c["distance"], nullable=True))
             for c in doc["cases"]]
    return PeakrateReport(name, _text(doc["folder"]), cases)


READERS = {"windrate": _windrate, "profrate": _profrate, "peakrate": _peakrate}


def _reject_constant(token):
    # NaN and Infinity are no JSON; the programs write null instead.
    raise ValueError("%s ist kein JSON-Wert" % token)


def parse(name, data):
    """The report in the bytes `data` of the document called `name`."""
    try:
        doc = json.loads(data.decode("utf-8"), parse_constant=_reject_constant)
    except UnicodeDecodeError as e:
        raise messages.Failure(messages.NOT_JSON.format(name=name, reason="kein UTF-8: %s" % e.reason)) from None
    except ValueError as e:
        raise messages.Failure(messages.NOT_JSON.format(name=name, reason=e)) from None
    program = doc.get("program") if isinstance(doc, dict) else None
    if not isinstance(program, str) or program not in READERS:
        raise messages.Failure(messages.NOT_A_DOCUMENT.format(name=name))
    if "error" in doc:
        error = doc["error"]
        if not isinstance(error, dict):
            raise messages.Failure(messages.MALFORMED.format(name=name, program=program))
        raise messages.Failure(messages.PROGRAM_FAILED.format(name=name, program=program,
                                                           code=error.get("exit_code"), message=error.get("message")))
    if "usage" in doc:
        raise messages.Failure(messages.USAGE_ONLY.format(name=name, program=program))
    try:
        return READERS[program](name, doc)
    except (_Malformed, KeyError, TypeError, ValueError, AttributeError):
        raise messages.Failure(messages.MALFORMED.format(name=name, program=program)) from None


def load(name):
    """The report in the file `name`, or on standard input for "-"."""
    shown = "Standardeingabe" if name == STANDARD_INPUT else name
    try:
        if name == STANDARD_INPUT:
            data = sys.stdin.buffer.read()
        else:
            data = Path(name).read_bytes()
    except OSError as e:
        raise messages.Failure(messages.READ_FAILED.format(name=shown, reason=e.strerror or e)) from None
    return parse(shown, data)
