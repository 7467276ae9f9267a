"""What each figure can be: the one table that a criterion's bound (a bound
outside it can never be met, or is always met) and a baseline's figures
(a value outside it is no figure rateseries wrote) are checked against."""

import math
from dataclasses import dataclass

from rateplot.documents import counted_rate_fault
from rateseries.judging.rates import threshold_text


@dataclass(frozen=True)
class Domain:
    low: float
    high: float
    above: bool = False  # low itself excluded

    def holds(self, value):
        return (value > self.low if self.above else value >= self.low) and value <= self.high

    @property
    def text(self):
        if self.high == math.inf:
            return ("über %s" if self.above else "ab %s") % threshold_text(self.low)
        return "%s bis %s" % (threshold_text(self.low), threshold_text(self.high))


PERCENT = Domain(0.0, 100.0)
NOT_NEGATIVE = Domain(0.0, math.inf)
# By figure, windrate's components (their hit rates), profrate's metrics
# and peakrate's cases (their Cm/Cm0) alike.
DOMAINS = {
    "u": PERCENT, "v": PERCENT, "w": PERCENT, "hit_rate": PERCENT,
    "fac2": Domain(0.0, 1.0),
    "fb": Domain(-2.0, 2.0),
    "nmse": NOT_NEGATIVE, "nad": NOT_NEGATIVE,
    "vg": Domain(1.0, math.inf),
    "mg": Domain(0.0, math.inf, above=True),
    "r": Domain(-1.0, 1.0),
    "ohne": NOT_NEGATIVE, "lee": NOT_NEGATIVE, "luv": NOT_NEGATIVE,
    "count": NOT_NEGATIVE, "geometric_pairs": NOT_NEGATIVE,
    "mean_observed": Domain(-math.inf, math.inf), "mean_predicted": Domain(-math.inf, math.inf),
}
# The figures whose domain holds over concentrations that are not negative
# only: a run over negative ones (a model's undershoot, a measurement less
# its background) writes values outside it, a baseline may hold them.
SIGNED = {"fb", "nmse", "nad", "lee", "luv"}


def magnitude(figure):
    """The domain of |figure|, which a single number bounds for fb."""
    return Domain(0.0, max(abs(DOMAINS[figure].low), DOMAINS[figure].high))


class Fault(Exception):
    """A figure of a summary that rateseries never writes: args are the
    field, its value as shown and the rule it breaks."""


def _number(value):
    return not isinstance(value, bool) and isinstance(value, (int, float))


def real(value):
    """Whether `value` is a finite number (no bool). Integers from TOML or
    JSON have no bound: one past the floats is no finite number either."""
    if not _number(value):
        return False
    try:
        return math.isfinite(float(value))
    except OverflowError:
        return False


def _finite(value, where):
    if not _number(value):
        raise Fault(where, repr(value)[:40], "keine Zahl")
    if not real(value):
        raise Fault(where, "%g" % value if isinstance(value, float) else str(value)[:20] + "…",
                    "keine endliche Zahl")
    return float(value)


def check(figure, value, where):
    """Fault where `value` (null allowed: not computable) lies outside the
    domain of `figure`."""
    if value is None:
        return
    number = _finite(value, where)
    domain = DOMAINS[figure]
    if figure not in SIGNED and not domain.holds(number):
        raise Fault(where, threshold_text(number), "erlaubt " + domain.text)


def _components(components, where):
    for name, entry in components.items():
        at = "%s.%s" % (where, name)
        if not isinstance(entry, dict):
            raise Fault(at, repr(entry)[:40], "kein Objekt")
        compared, hits, rate = entry.get("compared"), entry.get("hits"), entry.get("hit_rate")
        for key, count in (("compared", compared), ("hits", hits)):
            if isinstance(count, bool) or not isinstance(count, int) or count < 0:
                raise Fault("%s.%s" % (at, key), repr(count)[:40], "eine Anzahl ab 0")
        if hits > compared:
            raise Fault(at + ".hits", str(hits), "höchstens compared = %d" % compared)
        check("hit_rate", _finite(rate, at + ".hit_rate"), at + ".hit_rate")
        fault = counted_rate_fault(hits, compared, float(rate))
        if fault is not None:
            raise Fault(at + ".hit_rate", *fault)
        check("hit_rate", entry.get("null_hit_rate"), at + ".null_hit_rate")


def _metrics(metrics, where):
    for figure, value in metrics.items():
        if figure in DOMAINS:
            check(figure, value, "%s.%s" % (where, figure))


def check_figures(program, figures, where):
    """Fault at the first of a summary's `figures` of a `program`'s test
    that rateseries never writes: a hit rate that is not its counts' rate,
    a figure outside its domain. A member that another version did not
    write is not looked for."""
    if not isinstance(figures, dict):
        return
    if program == "windrate" and isinstance(figures.get("components"), dict):
        _components(figures["components"], where + ".components")
    if program == "profrate":
        if isinstance(figures.get("metrics"), dict):
            _metrics(figures["metrics"], where + ".metrics")
        for n, profile in enumerate(figures["profiles"] if isinstance(figures.get("profiles"), list) else []):
            if isinstance(profile, dict) and isinstance(profile.get("metrics"), dict):
                _metrics(profile["metrics"], "%s.profiles[%d].metrics" % (where, n))
    if program == "peakrate":
        for n, case in enumerate(figures["cases"] if isinstance(figures.get("cases"), list) else []):
            if isinstance(case, dict) and case.get("name") in DOMAINS:
                check(case["name"], case.get("ratio"), "%s.cases[%d].ratio" % (where, n))
