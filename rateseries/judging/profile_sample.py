"""profrate's figures on bootstrap resamples of its measured layers: a
resample draws layers (pairs of measured and modelled values), and every
figure of rateseries.judging.metrics is computed on the same drawn pairs,
with the detection limit of the drawn pairs, by the same definitions as
there, for a whole block of resamples at once. All layers together and each profile
alone are resampled each on their own. With the baseline the layers are
paired by profile (x, y) and height (z1, z2) where both documents measured
the same layers, and both runs' figures taken on the same drawn layers;
otherwise both are resampled on their own (unpaired)."""

import numpy as np

from rateseries.judging import bootstrap, directions, metrics

# The figures with an interval: every metric but the counts.
FIGURES = tuple(f for f in metrics.FIGURES if f not in ("count", "geometric_pairs"))


def figures(o, p, parameters):
    """Figure -> its values over the last axis of the pairs (o, p); NaN
    where metrics.of has null."""
    with np.errstate(all="ignore"):
        mo, mp = o.mean(axis=-1), p.mean(axis=-1)
        limit = parameters.detection * o.max(axis=-1)
        w = limit if parameters.w is None else np.full_like(limit, parameters.w)
        total, product = mo + mp, mo * mp
        both_zero = (mo == 0) & (mp == 0)
        fb = np.where(both_zero, 0.0, np.where(total != 0, (mo - mp) / (0.5 * total), np.nan))
        nmse = np.where(product != 0, ((o - p) ** 2).mean(axis=-1) / product, np.nan)
        nad = np.where(total == 0, 0.0, np.abs(o - p).mean(axis=-1) / total)
        lim = limit[..., None]
        ratio = p / o
        fac2 = (((np.abs(o) <= lim) & (np.abs(p) <= lim)) | ((o != 0) & (ratio >= 0.5) & (ratio <= 2))).mean(axis=-1)
        lo, lp = np.maximum(o, lim), np.maximum(p, lim)
        usable = (lo > 0) & (lp > 0)
        logs = np.where(usable, np.log(np.where(usable, lo, 1.0)) - np.log(np.where(usable, lp, 1.0)), 0.0)
        pairs = usable.sum(axis=-1)
        mg = np.where(pairs > 0, np.exp(logs.sum(axis=-1) / pairs), np.nan)
        vg = np.where(pairs > 0, np.exp((logs ** 2).sum(axis=-1) / pairs), np.nan)
        do, dp = o - mo[..., None], p - mp[..., None]
        so, sp = (do ** 2).sum(axis=-1), (dp ** 2).sum(axis=-1)
        r = np.where((so == 0) | (sp == 0), np.nan, np.clip((do * dp).sum(axis=-1) / np.sqrt(so * sp), -1.0, 1.0))
        hits = (np.abs(p - o) <= w[..., None]) | ((o != 0) & (np.abs(p - o) / np.abs(o) <= parameters.d))
        values = {"mean_observed": mo, "mean_predicted": mp, "fb": fb, "nmse": nmse, "nad": nad, "fac2": fac2,
                  "mg": mg, "vg": vg, "r": r, "hit_rate": 100.0 * hits.mean(axis=-1)}
    return {f: np.where(np.isfinite(v), v, np.nan) for f, v in values.items()}


class _Sample:
    """The figures of one or more runs' pairs over the same layers (rows:
    run by run, FIGURES in order), their resamples and their jackknife."""

    def __init__(self, runs, parameters, rng, resamples):
        arrays = [(np.array([o for o, _ in pairs], dtype=float), np.array([p for _, p in pairs], dtype=float))
                  for pairs in runs]
        n = len(runs[0])

        def stacked(indices):
            found = [figures(o[indices], p[indices], parameters) for o, p in arrays]
            return np.stack([values[f] for values in found for f in FIGURES])

        self.estimate = stacked(np.arange(n))
        self.values = bootstrap.distribution(rng, n, resamples, stacked)
        self.left_out = stacked(bootstrap.jackknife_indices(n)) if n > 1 else np.full((len(self.estimate), 1),
                                                                                       np.nan)
        self.weights = np.ones(max(n, 1))

    def jackknife(self, row):
        return [(self.left_out[row], self.weights)]


def _usable(pairs):
    return bool(pairs) and all(o is not None and p is not None for o, p in pairs)


def _intervals(sample, confidence):
    if sample is None:
        return dict.fromkeys(FIGURES)
    return {f: bootstrap.interval(sample.estimate[k], sample.values[k], sample.jackknife(k), confidence)
            for k, f in enumerate(FIGURES)}


def _keyed(report):
    """(key, pair) of each measured layer: its profile's place and its heights."""
    return [((profile.x, profile.y, layer.z1, layer.z2), pair) for profile in report.profiles
            for layer, pair in zip([l for l in profile.layers if l.measured is not None], metrics.pairs(profile))]


def _differences(after, before, paired, confidence):
    """{figure: {interval, paired, p, two_sided, before}} of the figures both runs have,
    before the baseline's figure as its document gives it."""
    k = len(FIGURES)
    found = {}
    for row, figure in enumerate(FIGURES):
        if paired:
            now, then = after.estimate[row], after.estimate[k + row]
            now_values, then_values = after.values[row], after.values[k + row]
            jackknife = [(after.left_out[row] - after.left_out[k + row], after.weights)]
        else:
            now, then = after.estimate[row], before.estimate[row]
            now_values, then_values = after.values[row], before.values[row]
            jackknife = [(after.left_out[row] - then, after.weights), (now - before.left_out[row], before.weights)]
        if not (np.isfinite(now) and np.isfinite(then)):
            continue
        worse = directions.worsening(figure, then_values, now_values)
        found[figure] = {"interval": bootstrap.interval(now - then, now_values - then_values, jackknife, confidence),
                         "paired": paired, "p": bootstrap.not_worse_share(worse) if worse is not None else None,
                         "two_sided": bootstrap.two_sided_share(now_values - then_values),
                         "before": float(then)}
    return found


def analyse(report, parameters, settings, seed, earlier=None):
    """(intervals of every figure of all layers together, each profile's
    intervals, and with the baseline's document `earlier` each figure's
    difference to it: {figure: {interval, paired, p}})."""
    confidence = settings.confidence
    keyed = _keyed(report)
    pairs = [pair for _, pair in keyed]
    before_pairs, paired = None, False
    if earlier is not None:
        before_keyed = dict(_keyed(earlier))
        paired = len(before_keyed) == len(keyed) and all(key in before_keyed for key, _ in keyed)
        before_pairs = [before_keyed[key] for key, _ in keyed] if paired else [pair for _, pair in _keyed(earlier)]
        paired = paired and _usable(before_pairs)
    together = None
    if _usable(pairs):
        runs = [pairs, before_pairs] if paired else [pairs]
        together = _Sample(runs, parameters, bootstrap.generator(seed), settings.resamples)
    profiles = [_intervals(_Sample([metrics.pairs(p)], parameters, bootstrap.generator(seed, 2 + n),
                                   settings.resamples) if _usable(metrics.pairs(p)) else None, confidence)
                for n, p in enumerate(report.profiles)]
    differences = {}
    if together is not None and earlier is not None:
        before = None
        if not paired and _usable(before_pairs):
            before = _Sample([before_pairs], parameters, bootstrap.generator(seed, 1), settings.resamples)
        if paired or before is not None:
            differences = _differences(together, before, paired, confidence)
    return _intervals(together, confidence), profiles, differences
