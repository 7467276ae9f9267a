"""Confidence limits by the bootstrap: B resamples of a test's sample drawn
once (a matrix of indices, a block of rows at a time), every figure of the
test computed on the same drawn rows, and the limits taken from the
resamples' distribution. BCa limits as scipy.stats.bootstrap computes them
(the bias from the share of resamples below the figure, the acceleration
from the jackknife), the percentile limits where BCa is undefined: a
distribution of one value, a figure null in some resamples, or a bias
beyond every resample. The generator is seeded from the test's name and its
inputs' SHA-256, so that the same inputs give the same limits, whatever
else the series holds."""

import hashlib
from dataclasses import dataclass

import numpy as np
from scipy.special import ndtr, ndtri

BCA, PERCENTILE = "BCa", "percentile"
GENERATOR = "numpy PCG64"
SEEDS = ("SHA-256 of the test's name (UTF-8), then for each of its inputs in order a zero byte and its SHA-256 "
         "in hex; its first 16 bytes, big-endian, seed the generator")
# Index cells drawn at a time: bounds a large test's memory to some 16 MiB.
CELLS = 1 << 21


@dataclass(frozen=True)
class Settings:
    """--resamples and --confidence; 0 resamples turns the bootstrap off."""
    resamples: int = 9999
    confidence: float = 0.95


def seed(name, inputs):
    """The seed of a test named `name` that read `inputs` (fingerprints, or None)."""
    digest = hashlib.sha256(name.encode("utf-8", "surrogatepass"))
    for item in inputs or []:
        digest.update(b"\0" + (item.get("sha256") or "").encode("ascii"))
    return int.from_bytes(digest.digest()[:16], "big")


def generator(seed_value, stream=0):
    """The generator of one sample of a test: stream 0 the test's own
    points, a further stream for each other sample (a profile, the
    baseline's points where they cannot be paired)."""
    return np.random.Generator(np.random.PCG64(seed_value if stream == 0 else [seed_value, stream]))


def distribution(rng, n, resamples, statistic):
    """statistic(indices) for every resample of n items, as rows of
    `indices` in blocks; the results (each an array with the resamples on
    its last axis) joined along it. The same draws as one matrix of
    rng.integers(0, n, (resamples, n)), which is what scipy draws."""
    rows = max(1, CELLS // max(n, 1))
    blocks = [statistic(rng.integers(0, n, (min(rows, resamples - start), n)))
              for start in range(0, resamples, rows)]
    return np.concatenate(blocks, axis=-1)


def counted_distribution(rng, counts, resamples, statistic):
    """statistic(drawn) for every resample of items of a few kinds, `counts`
    of each: a resample drawn as how many items of each kind it holds, a
    row of `drawn` each (multinomial, the same distribution as drawing the
    items themselves, at a cost that does not grow with their number)."""
    total = int(counts.sum())
    shares = counts / total
    rows = max(1, CELLS // max(len(counts), 1))
    blocks = [statistic(rng.multinomial(total, shares, size=min(rows, resamples - start)))
              for start in range(0, resamples, rows)]
    return np.concatenate(blocks, axis=-1)


def drawn_counts(items, indices, width):
    """How often each row of `indices` (one resample each) draws each of
    `width` kinds, `items` the kind of each item: a (width, rows) matrix, the
    layout a matrix product of values per kind with it needs."""
    rows = indices.shape[0]
    drawn = items[indices] * rows
    drawn += np.arange(rows)[:, None]
    return np.bincount(drawn.ravel(), minlength=width * rows).reshape(width, rows).astype(float)


def _acceleration(jackknife):
    """BCa's acceleration from each sample's leave-one-out values, as
    (values, weights): a value that several items share is given once with
    their count."""
    numerator = denominator = 0.0
    for values, weights in jackknife:
        n = weights.sum()
        spread = (n - 1) * ((weights * values).sum() / n - values)
        numerator += (weights * spread ** 3).sum() / n ** 3
        denominator += (weights * spread ** 2).sum() / n ** 2
    with np.errstate(all="ignore"):
        return 1 / 6 * numerator / denominator ** (3 / 2)


def _bca_levels(estimate, values, jackknife, alpha):
    """BCa's two percentiles (fractions), or None where they are undefined."""
    share = (np.count_nonzero(values < estimate) + np.count_nonzero(values <= estimate)) / (2 * values.size)
    bias = ndtri(share)
    acceleration = _acceleration(jackknife)
    if not (np.isfinite(bias) and np.isfinite(acceleration)):
        return None
    z = ndtri(alpha)
    with np.errstate(all="ignore"):
        low = ndtr(bias + (bias + z) / (1 - acceleration * (bias + z)))
        high = ndtr(bias + (bias - z) / (1 - acceleration * (bias - z)))
    if not (np.isfinite(low) and np.isfinite(high)):
        return None
    return low, high


def interval(estimate, values, jackknife, confidence):
    """{low, high, method} of a figure whose value is `estimate`, from its
    resamples `values` (NaN where it is undefined in a resample) and its
    jackknife (see _acceleration; NaN where undefined); None for a figure
    that is null or never defined in a resample."""
    if estimate is None or not np.isfinite(estimate) or values.size == 0:
        return None
    finite = np.isfinite(values)
    defined = values if finite.all() else values[finite]
    if defined.size == 0:
        return None
    alpha = (1 - confidence) / 2
    levels, method = (alpha, 1 - alpha), PERCENTILE
    if (defined.size == values.size and defined.min() < defined.max()
            and all(np.isfinite(v).all() for v, _ in jackknife)):
        bca = _bca_levels(estimate, values, jackknife, alpha)
        if bca is not None:
            levels, method = bca, BCA
    low, high = (float(end) for end in percentiles(defined, levels))
    return {"low": low, "high": high, "method": method}


def percentiles(values, levels):
    """np.percentile(values, [100 * level for level in levels]), its linear
    method, as scipy takes the limits: the same numbers from one partition
    at only the ranks they fall between, which is half of the percentile's
    cost of an interval."""
    q = np.true_divide([100 * level for level in levels], 100)
    virtual = (values.size - 1) * q
    below = np.floor(virtual)
    above = below + 1
    beyond, before = virtual >= values.size - 1, virtual < 0
    below[beyond] = above[beyond] = -1
    below[before] = above[before] = 0
    below, above = below.astype(np.intp), above.astype(np.intp)
    ordered = np.partition(values, np.unique(np.concatenate([below, above])))
    low, high = ordered[below], ordered[above]
    gamma = virtual - below
    step = high - low
    return np.where(gamma >= 0.5, high - step * (1 - gamma), low + step * gamma)


def not_worse_share(worsening):
    """The one-sided p-value of a worsening: the share of the resamples in
    which the figure did not worsen (NaN resamples left out); None when
    there is none."""
    defined = worsening[np.isfinite(worsening)]
    return float((defined <= 0).mean()) if defined.size else None


def two_sided_share(change):
    """The two-sided p-value of a change: twice the smaller share of the
    resamples on either side of no change (at most 1; NaN resamples left
    out), so that a rise and a fall count alike; None when there is none."""
    defined = change[np.isfinite(change)]
    if not defined.size:
        return None
    return float(min(1.0, 2.0 * min((defined <= 0).mean(), (defined >= 0).mean())))


def benjamini_hochberg(p_values, level):
    """Which of `p_values` survive the Benjamini-Hochberg procedure at
    `level`: the largest k with p_(k) <= k / m * level, and every p up to
    p_(k). (scipy of Debian 12 has no false_discovery_control yet.)"""
    p = np.asarray(p_values, dtype=float)
    if p.size == 0:
        return []
    ordered = np.sort(p)
    passing = np.nonzero(ordered <= np.arange(1, p.size + 1) / p.size * level)[0]
    if passing.size == 0:
        return [False] * p.size
    return [bool(x) for x in p <= ordered[passing[-1]]]
