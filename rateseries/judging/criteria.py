"""The criteria a test is judged by: read from the series file's
[criteria.profrate], [criteria.peakrate] and a test's [test.criteria] (key
by key over its program's table, a preset's figures under the keys beside
it), and the checks of a test's figures against them. windrate's threshold
is the same kind of check, one per compared component. docs/rateseries.md
("Criteria") has the figures, their directions and the presets' sources."""

import math
from dataclasses import dataclass

from rateplot.documents import shown_value
from rateseries.common import messages
from rateseries.judging import domains, facts
from rateseries.judging.rates import telling_text, threshold_text
from rateseries.judging.metrics import Parameters

AT_LEAST, AT_MOST, ABSOLUTE, RANGE = "at_least", "at_most", "absolute", "range"
# The figures a criterion may name, per program, with what a single number
# means: at least, at most, |figure| at most; RANGE takes [low, high] only.
# Any of them takes [low, high] in place of the number.
FIGURES = {
    "profrate": {"fb": ABSOLUTE, "nmse": AT_MOST, "nad": AT_MOST, "fac2": AT_LEAST, "mg": RANGE, "vg": AT_MOST,
                 "r": AT_LEAST, "hit_rate": AT_LEAST},
    "peakrate": {"ohne": RANGE, "lee": RANGE, "luv": RANGE},
}
# profrate's parameters of its figures: (lowest, highest) of each.
PARAMETERS = {"detection": (0.0, 1.0), "d": (0.0, math.inf), "w": (0.0, math.inf)}
PRESET = "preset"
# Chang and Hanna (2004): acceptable performance of a dispersion model;
# Hanna and Chang (2012): the relaxed bounds for urban areas.
PRESETS = {
    "chang-hanna-2004": {"fac2": 0.5, "fb": 0.3, "mg": (0.7, 1.3), "nmse": 4.0, "vg": 1.6},
    "hanna-chang-2012": {"fac2": 0.3, "fb": 0.67, "nmse": 6.0, "nad": 0.5},
}
# Each preset's publication, as the report's note under a checks table cites it.
LITERATURE = {
    "chang-hanna-2004": "Chang, J. C. and Hanna, S. R. (2004): Air quality model performance evaluation. "
                        "Meteorology and Atmospheric Physics 87, 167–196",
    "hanna-chang-2012": "Hanna, S. and Chang, J. (2012): Acceptance criteria for urban dispersion model "
                        "evaluation. Meteorology and Atmospheric Physics 116, 133–146",
}
# Where a bound was written, as the series file names it: the series' table
# of the program, the test's own table, windrate's threshold at the top or in
# the test; a preset's bound is named by the preset.
SERIES_TABLE = "criteria.{program}"
TEST_TABLE = "test.criteria"
SERIES_THRESHOLD = "threshold"
TEST_THRESHOLD = "test.threshold"


@dataclass(frozen=True)
class Bound:
    figure: str
    low: float | None  # None: unbounded
    high: float | None
    source: str  # where it was written: SERIES_TABLE of the program, TEST_TABLE, or a preset by its name


@dataclass(frozen=True)
class Judged:
    """What a test is judged by: its bounds in the program's figure order,
    and profrate's parameters (None for the other programs)."""
    bounds: tuple = ()
    parameters: Parameters | None = None


def _bound(value, figure, kind, check, key):
    """A figure's bound as the series file gives it: its number, or (low,
    high), each end within the figure's domain (a single number bounds
    |fb| for fb), where a bound can be met and missed."""
    if isinstance(value, list):
        if len(value) != 2 or not all(domains.real(v) for v in value):
            check.fail(messages.BAD_RANGE, key=key)
        low, high = float(value[0]), float(value[1])
        if low > high:
            check.fail(messages.LOW_ABOVE_HIGH, key=key, low="%g" % low, high="%g" % high)
        ends, name, domain = (low, high), figure, domains.DOMAINS[figure]
    else:
        if kind == RANGE:
            check.fail(messages.BAD_RANGE, key=key)
        if not domains.real(value):
            check.fail(messages.BAD_BOUND, key=key)
        ends = (float(value),)
        name, domain = ("|%s|" % figure, domains.magnitude(figure)) if kind == ABSOLUTE else (
            figure, domains.DOMAINS[figure])
    for end in ends:
        if not domain.holds(end):
            check.fail(messages.OUT_OF_DOMAIN, key=key, figure=name, value=threshold_text(end), domain=domain.text)
    return ends if len(ends) == 2 else ends[0]


def _parameter(value, key, check, shown):
    low, high = PARAMETERS[key]
    if not domains.real(value) or not low <= value <= high:
        check.fail(messages.BAD_PARAMETER_RANGE if high < math.inf else messages.BAD_PARAMETER, key=shown,
                   low="%g" % low, high="%g" % high)
    return float(value)


def read_table(table, program, check, prefix=""):
    """The checked keys of one criteria table for `program` (figure ->
    number or (low, high); parameter -> number; "preset" -> its name); a
    fault is the series file's, naming the key with `prefix` before it."""
    if not isinstance(table, dict):
        check.fail(messages.WRONG_TYPE, key=prefix.rstrip("."), kind="eine Tabelle")
    figures = FIGURES[program]
    keys = {}
    for key, value in table.items():
        shown = prefix + messages.visible(key)
        if key in figures:
            keys[key] = _bound(value, key, figures[key], check, shown)
        elif program == "profrate" and key in PARAMETERS:
            keys[key] = _parameter(value, key, check, shown)
        elif program == "profrate" and key == PRESET:
            if not isinstance(value, str) or value not in PRESETS:
                check.fail(messages.UNKNOWN_PRESET, key=shown,
                           preset=messages.visible(value if isinstance(value, str) else repr(value)),
                           presets=", ".join(PRESETS))
            keys[key] = value
        elif any(key in other for other in FIGURES.values()) or key in PARAMETERS or key == PRESET:
            check.fail(messages.WRONG_PROGRAM, key=shown, program=program, allowed=", ".join(_keys(program)))
        else:
            check.fail(messages.UNKNOWN_FIGURE, key=shown, allowed=", ".join(_keys(program)))
    return keys


def _keys(program):
    return list(FIGURES[program]) + (list(PARAMETERS) + [PRESET] if program == "profrate" else [])


def _limits(figure, value):
    if isinstance(value, tuple):
        return value
    kind = FIGURES["profrate"].get(figure) or FIGURES["peakrate"][figure]
    if kind == AT_LEAST:
        return value, None
    if kind == AT_MOST:
        return None, value
    return -value, value  # ABSOLUTE


def judged(program, series_keys, test_keys):
    """What a test of `program` is judged by: its own keys over the series'
    table key by key, then the named preset's figures under the figure keys
    beside it."""
    if program not in FIGURES:
        return Judged()
    keys, sources = {}, {}
    for table, source in ((series_keys, SERIES_TABLE.format(program=program)), (test_keys, TEST_TABLE)):
        keys.update(table or {})
        sources.update(dict.fromkeys(table or {}, source))
    preset = keys.get(PRESET)
    figures = {k: (v, preset) for k, v in PRESETS.get(preset, {}).items()}
    figures.update({k: (v, sources[k]) for k, v in keys.items() if k in FIGURES[program]})
    bounds = tuple(Bound(figure, *_limits(figure, figures[figure][0]), figures[figure][1])
                   for figure in FIGURES[program] if figure in figures)
    parameters = None
    if program == "profrate":
        parameters = Parameters(**{k: v for k, v in keys.items() if k in PARAMETERS})
    return Judged(bounds, parameters)


def _met(value, low, high):
    return value is not None and (low is None or value >= low) and (high is None or value <= high)


def _check(figure, value, low, high, source):
    return {"figure": figure, "value": value, "min": low, "max": high, "met": _met(value, low, high),
            "source": source}


def checks(test, figures):
    """Each criterion of `test` against its `figures`, in order: a list of
    {figure, value, min, max, met, source}, empty when nothing is judged. A
    figure that is None (not computable, or a case the document lacks) fails."""
    if figures is None:
        return []
    if test.program == "windrate":
        return [_check(c, rate, test.threshold, None, test.threshold_source)
                for c, rate in facts.compared_rates(figures).items()]
    values = facts.comparable(test.program, figures)
    return [_check(b.figure, values.get(b.figure), b.low, b.high, b.source) for b in test.judged.bounds]


# The figures that are rates in percent, shown with decimals as the report
# shows every hit rate; the others with significant digits.
RATES = ("u", "v", "w", "hit_rate")


def _with_unit(figure, text):
    # A rate is in percent; every other figure has no unit.
    return text + " %" if figure in RATES else text


def number_text(figure, value, low=None, high=None, digits=4, rate_digits=1, style="g"):
    """`value` of `figure` with `digits` significant digits (style "g") or
    decimals ("f"), a rate with `rate_digits` decimals, and more where these
    would put it on the other side of the bound [low, high] (None: open)
    than the value itself (fac2 0.49996 against 0.5 never reads 0.5); no
    unit. Every figure the report, junit.xml and the history's page write
    is written so."""
    if value is None:
        return "–"
    rate = figure in RATES
    try:
        return telling_text(value, lambda x: _met(x, low, high), rate_digits if rate else digits,
                            "f" if rate else style)
    except OverflowError:
        # A document's integer past the floats, by its first digits.
        return shown_value(value)


def telling(check, digits, rate_digits, style="g"):
    """A check's value by number_text against its own bound; no unit."""
    return number_text(check["figure"], check["value"], check["min"], check["max"], digits, rate_digits, style)


def figure_text(figure, value, low=None, high=None):
    """A figure's value as the report and junit.xml show it, with its unit:
    a rate with one decimal, any other figure with four digits, and more
    where these would cross its bound [low, high]."""
    text = number_text(figure, value, low, high)
    return text if value is None else _with_unit(figure, text)


def value_text(check):
    """A check's value by figure_text, against its own bound."""
    return figure_text(check["figure"], check["value"], check["min"], check["max"])


def short_text(check):
    """A check's value in short, as the overview shows it: two decimals (a
    rate one), more only where these would cross its bound, with its unit."""
    text = telling(check, 2, 1, "f")
    return text if check["value"] is None else _with_unit(check["figure"], text)


def bound_text(check):
    """A check's bound as the series file gave it, with its unit."""
    low, high = check["min"], check["max"]
    if low is not None and high is not None:
        text = "%s bis %s" % (threshold_text(low), threshold_text(high))
    elif low is not None:
        text = "≥ %s" % threshold_text(low)
    else:
        text = "≤ %s" % threshold_text(high)
    return _with_unit(check["figure"], text)


def missed_text(check):
    """A missed check in one line: the figure, its value, its bound and where the bound came from."""
    return "%s = %s, verlangt %s (%s)" % (check["figure"], value_text(check), bound_text(check), check["source"])
