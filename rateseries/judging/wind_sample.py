"""windrate's hit rates on bootstrap resamples of its compared reference
points: a resample draws points, and u, v and w are counted on the same
drawn points. A point is one of 27 kinds (each component not compared, a
hit or a miss), 729 with the baseline's kind beside it, so a resample is
counted as how many points of each kind it drew, and every rate of it is
a quotient of two sums over the kinds; the jackknife leaves out one point
of a kind at a time. With the baseline the points are paired where both
documents list the same points at the same positions (the same reference
data, or data of other values at the same places), and the difference of
each rate is taken in the same resample; otherwise both are resampled on
their own (unpaired)."""

import numpy as np

from rateplot.documents import COMPONENTS
from rateseries.judging import bootstrap

KINDS = 3  # a component not compared, a hit, a miss
# Past this many points a resample is drawn as its counts of each kind, not
# point by point: the same distribution, at a cost that does not grow with
# the points (100,000 points drawn one by one took 10 CPU seconds). Below
# it the draws are scipy.stats.bootstrap's own.
COUNTED = 20000


def _kinds(report):
    """Each point's kind: per component 0 not compared, 1 hit, 2 miss, in base 3."""
    kinds = np.zeros(len(report.points), dtype=np.int64)
    for k in range(len(COMPONENTS)):
        kinds += np.array([0 if p.hit[k] is None else 1 if p.hit[k] else 2 for p in report.points],
                          dtype=np.int64) * KINDS ** k
    return kinds


def _tables(kinds, runs):
    """Of each kind in use: hits and compared per (run, component), as
    (runs × 3, kinds) matrices, and each item's kind renumbered densely."""
    used, items = np.unique(kinds, return_inverse=True)
    hits, compared = [], []
    for run in range(runs):
        for k in range(len(COMPONENTS)):
            state = used // KINDS ** (3 * run + k) % KINDS
            hits.append(state == 1)
            compared.append(state != 0)
    return np.array(hits, dtype=float), np.array(compared, dtype=float), items, len(used)


def _rates(hits, compared, counts):
    """The rates (rows: run and component) of kind counts (columns: one per sample)."""
    with np.errstate(invalid="ignore", divide="ignore"):
        return (hits @ counts) / (compared @ counts) * 100.0


def _sample(kinds, runs, rng, resamples):
    """(rates, resampled rates, jackknife) of the items `kinds`: rows per
    run and component; NaN where nothing of a component was compared."""
    hits, compared, items, used = _tables(kinds, runs)
    counts = np.bincount(items, minlength=used).astype(float)

    def rates_of(indices):
        return _rates(hits, compared, bootstrap.drawn_counts(items, indices, used))

    estimate = _rates(hits, compared, counts[:, None])[:, 0]
    if len(items) > COUNTED:
        values = bootstrap.counted_distribution(rng, counts, resamples,
                                                lambda drawn: _rates(hits, compared, drawn.T.astype(float)))
    else:
        values = bootstrap.distribution(rng, len(items), resamples, rates_of)
    # Leaving out one item of each kind: the counts less one in its column.
    left_out = _rates(hits, compared, counts[:, None] - np.eye(used))
    return estimate, values, (left_out, counts)


def _paired(positions, earlier_positions):
    return positions is not None and positions == earlier_positions


def analyse(report, settings, seed, positions=None, earlier=None, earlier_positions=None):
    """The intervals of u, v, w ({component: interval or None}) and, with
    the baseline's document `earlier`, each component's difference to it
    ({component: {interval, paired, p, two_sided, before}}, before the baseline's rate
    as its document gives it) for the components both compared.
    `positions` are the points' places ((x, y, z) each, from the document),
    which decide the pairing."""
    confidence = settings.confidence
    rng = bootstrap.generator(seed)
    paired = earlier is not None and _paired(positions, earlier_positions) \
        and len(earlier.points) == len(report.points)
    kinds = _kinds(report)
    if paired:
        kinds = kinds + _kinds(earlier) * KINDS ** 3
    kept = kinds > 0  # compared in either run
    estimate, values, (left_out, counts) = _sample(kinds[kept], 2 if paired else 1, rng, settings.resamples)
    intervals = {c: bootstrap.interval(estimate[k], values[k], [(left_out[k], counts)], confidence)
                 for k, c in enumerate(COMPONENTS)}
    if earlier is None:
        return intervals, {}
    if paired:
        before, before_values = estimate[3:], values[3:]
        jackknife = [[(left_out[k] - left_out[3 + k], counts)] for k in range(3)]
    else:
        other = _kinds(earlier)
        before, before_values, (before_left, before_counts) = _sample(
            other[other > 0], 1, bootstrap.generator(seed, 1), settings.resamples)
        jackknife = [[(left_out[k] - before[k], counts), (estimate[k] - before_left[k], before_counts)]
                     for k in range(3)]
    differences = {}
    for k, c in enumerate(COMPONENTS):
        if not (np.isfinite(estimate[k]) and np.isfinite(before[k])):
            continue
        change = values[k] - before_values[k]
        differences[c] = {"interval": bootstrap.interval(estimate[k] - before[k], change, jackknife[k], confidence),
                          "paired": bool(paired), "p": bootstrap.not_worse_share(-change),
                          "two_sided": bootstrap.two_sided_share(change),
                          "before": float(before[k])}
    return intervals, differences
