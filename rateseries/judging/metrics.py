"""profrate's figures of model against measurement: the standard measures
of dispersion-model evaluation and the hit rate, over the pairs (o, p) of
the layers that have a measured value, o measured and p the model's
concentration (both in the report's unit: profrate scales the measured
file's values to the model's). docs/rateseries.md ("Criteria") defines
each figure with its conventions; this is the one place they are computed."""

import math
from dataclasses import dataclass

from rateplot.documents import AXIS_LIMIT

# In the order summary.json lists them.
FIGURES = ("count", "mean_observed", "mean_predicted", "fb", "nmse", "nad", "fac2", "mg", "vg", "geometric_pairs",
           "r", "hit_rate")


@dataclass(frozen=True)
class Parameters:
    """The detection limit as a fraction of the largest measured value, and
    the hit rate's relative (d) and absolute (w; None: the detection limit)
    tolerances."""
    detection: float = 0.001
    d: float = 0.25
    w: float | None = None


def _number(value):
    # null in the document is a value that was not finite; beyond the
    # reader's limit a value is drawn clipped, and is no number to judge by.
    return value if value is not None and abs(value) < AXIS_LIMIT else None


def pairs(profile):
    """(o, p) of each layer of the profile with a measured value; a side
    that is no number is None."""
    return [(_number(layer.measured[1]), _number(layer.concentration))
            for layer in profile.layers if layer.measured is not None]


def _finite(value):
    return value if value is not None and math.isfinite(value) else None


def _mean(values):
    return math.fsum(values) / len(values)


def _exp(value):
    # Past a double either way, above or down to 0 (mg is never 0): no figure.
    try:
        result = math.exp(value)
    except OverflowError:
        return None
    return result if result > 0 else None


def _correlation(os, ps, mo, mp):
    # Values all alike have no spread, whatever rounding leaves of their
    # deviations from a mean that is not exactly theirs (0.1 six times).
    if min(os) == max(os) or min(ps) == max(ps):
        return None
    so = math.fsum((o - mo) ** 2 for o in os)
    sp = math.fsum((p - mp) ** 2 for p in ps)
    if so == 0 or sp == 0:
        return None
    r = math.fsum((o - mo) * (p - mp) for o, p in zip(os, ps)) / math.sqrt(so * sp)
    # Rounding may carry a perfect correlation a hair past 1.
    return max(-1.0, min(1.0, r))


def of(values, parameters):
    """The figures of the pairs `values` (FIGURES in order). With no pair, or
    a pair with a side that is no number, every figure but the count is
    None: nothing, or not everything, could be judged."""
    count = len(values)
    figures = dict.fromkeys(FIGURES)
    figures["count"] = count
    if count == 0 or any(o is None or p is None for o, p in values):
        return figures
    os = [o for o, _ in values]
    ps = [p for _, p in values]
    mo, mp = _mean(os), _mean(ps)
    limit = parameters.detection * max(os)
    w = limit if parameters.w is None else parameters.w
    figures["mean_observed"], figures["mean_predicted"] = mo, mp
    if mo == 0 and mp == 0:
        figures["fb"] = 0.0
    elif mo + mp != 0:
        figures["fb"] = (mo - mp) / (0.5 * (mo + mp))
    if mo * mp != 0:
        figures["nmse"] = _mean([(o - p) ** 2 for o, p in values]) / (mo * mp)
    figures["nad"] = 0.0 if mo + mp == 0 else _mean([abs(o - p) for o, p in values]) / (mo + mp)
    figures["fac2"] = sum(1 for o, p in values
                          if (abs(o) <= limit and abs(p) <= limit) or (o != 0 and 0.5 <= p / o <= 2)) / count
    logs = [math.log(max(o, limit)) - math.log(max(p, limit)) for o, p in values
            if max(o, limit) > 0 and max(p, limit) > 0]
    figures["geometric_pairs"] = len(logs)
    if logs:
        figures["mg"] = _exp(_mean(logs))
        figures["vg"] = _exp(_mean([x * x for x in logs]))
    figures["r"] = _correlation(os, ps, mo, mp)
    hits = sum(1 for o, p in values if abs(p - o) <= w or (o != 0 and abs(p - o) / abs(o) <= parameters.d))
    figures["hit_rate"] = 100.0 * hits / count
    return {key: _finite(value) if isinstance(value, float) else value for key, value in figures.items()}
