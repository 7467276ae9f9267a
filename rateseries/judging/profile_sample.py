"""profrate's figures on bootstrap resamples of its measured layers: a
resample draws layers (pairs of measured and modelled values), and every
figure of rateseries.judging.metrics is computed on the same drawn pairs,
with the detection limit of the drawn pairs, by the same definitions as
there, for a whole block of resamples at once. All layers together and each profile
alone are resampled each on their own. With the baseline the layers are
paired by profile (x, y) and height (z1, z2) where both documents measured
the same layers, and both runs' figures taken on the same drawn layers;
otherwise both are resampled on their own (unpaired).

A resample is counted as how often it drew each distinct pair, so every
figure is a function of sums over the pairs of count × a value of the pair
(one matrix product for a block of resamples), whatever order the pairs
were drawn in. The values that depend on the detection limit (fac2, mg,
vg, and the hit rate where w is the limit) are taken for the limit of the
largest measured value drawn: the pairs are sorted by it, the largest drawn
is the last pair counted, and the resamples that share it share a table."""

import numpy as np

from rateseries.judging import bootstrap, directions, metrics

# The figures with an interval: every metric but the counts.
FIGURES = tuple(f for f in metrics.FIGURES if f not in ("count", "geometric_pairs"))
# Where a resample's sum of squares about its own mean is less than this
# share of that about the pairs' mean (its mean is far from theirs beside
# its spread), the difference has lost digits to cancellation, and r's sums
# are taken again about the resample's own means.
_CANCELLATION = 0.5


class _Pairs:
    """The distinct pairs (o, p) of a sample, sorted by o then p, each
    item's pair, and the values of each pair that a resample sums."""

    def __init__(self, o, p, parameters):
        self.parameters = parameters
        order = np.lexsort((p, o))
        o, p = o[order], p[order]
        new = np.ones(len(o), dtype=bool)
        new[1:] = (o[1:] != o[:-1]) | (p[1:] != p[:-1])
        self.items = np.empty(len(o), dtype=np.int64)
        self.items[order] = np.cumsum(new) - 1
        self.o, self.p = o[new], p[new]
        self.multiplicity = np.bincount(self.items, minlength=len(self.o)).astype(float)
        # Pairs of the same measured value share a detection limit; the
        # first pair of each value.
        self.rank = np.concatenate([[0], np.cumsum(self.o[1:] != self.o[:-1])]).astype(np.int64)
        self.firsts = np.searchsorted(self.rank, np.arange(self.rank[-1] + 1))
        # r's spreads are summed about the pairs' mean, near every
        # resample's own, which keeps the cancellation to a few digits.
        with np.errstate(all="ignore"):
            u, v = self.o - _centre(self.o), self.p - _centre(self.p)
            self.plain = np.stack([self.o, self.p, (self.o - self.p) ** 2, np.abs(self.o - self.p),
                                   u, v, u * u, v * v, u * v])
        # Mostly no pair is near any detection limit the resamples can have:
        # then one table serves every resample, whatever it draws.
        self.table = None
        if len(self.o) * len(self.firsts) <= bootstrap.CELLS:
            tables = self.limited(parameters.detection * self.o[self.firsts])
            if (tables == tables[0]).all():
                self.table = np.concatenate([self.plain, tables[0]])

    def limited(self, limits):
        """Per limit the values of each pair that depend on the detection
        limit (in fac2; usable for mg and vg, their log ratio and its
        square; a hit), as (limits, 5, pairs)."""
        o, p, lim, parameters = self.o, self.p, limits[:, None], self.parameters
        with np.errstate(all="ignore"):
            ratio = p / o
            fac2 = ((np.abs(o) <= lim) & (np.abs(p) <= lim)) | ((o != 0) & (ratio >= 0.5) & (ratio <= 2))
            lo, lp = np.maximum(o, lim), np.maximum(p, lim)
            usable = (lo > 0) & (lp > 0)
            logs = np.where(usable, np.log(np.where(usable, lo, 1.0)) - np.log(np.where(usable, lp, 1.0)), 0.0)
            w = lim if parameters.w is None else parameters.w
            hits = (np.abs(p - o) <= w) | ((o != 0) & (np.abs(p - o) / np.abs(o) <= parameters.d))
        return np.stack(np.broadcast_arrays(fac2, usable, logs, logs * logs, hits), axis=1).astype(float)

    def drawn(self, indices):
        """How often each row of `indices` (items) draws each pair, as (pairs, rows)."""
        return bootstrap.drawn_counts(self.items, indices, len(self.o))

    def sums(self, counts):
        """The sums of count × value of the pairs (rows: self.plain's, then
        limited's) of each resample (columns of `counts`), each by the table
        of the detection limit of the last pair it draws."""
        if self.table is not None:
            return _summed(self.table, counts)
        last = len(self.o) - 1 - np.argmax(counts[::-1] > 0, axis=0)
        # The resamples whose largest drawn value is the same share a limit.
        used = np.nonzero(np.bincount(self.rank[last], minlength=self.rank[-1] + 1))[0]
        tables = self.limited(self.parameters.detection * self.o[self.firsts[used]])
        group = np.searchsorted(used, self.rank[last])
        sums = np.empty((len(self.plain) + tables.shape[1], counts.shape[1]))
        for g, table in enumerate(tables):
            columns = np.nonzero(group == g)[0]
            sums[:, columns] = _summed(np.concatenate([self.plain, table]), counts[:, columns])
        return sums

    def figures(self, counts):
        """Figure -> its values in each column of `counts` (a resample's
        count of each pair); NaN where metrics.of has null."""
        n = counts[:, 0].sum() if counts.shape[1] else 0.0
        o_sum, p_sum, squared, absolute, u, v, uu, vv, uv, fac2, usable, logs, logs2, hits = self.sums(counts)
        with np.errstate(all="ignore"):
            mo, mp = o_sum / n, p_sum / n
            total, product = mo + mp, mo * mp
            both_zero = (mo == 0) & (mp == 0)
            fb = np.where(both_zero, 0.0, np.where(total != 0, (mo - mp) / (0.5 * total), np.nan))
            nmse = np.where(product != 0, (squared / n) / product, np.nan)
            nad = np.where(total == 0, 0.0, (absolute / n) / total)
            mg = np.where(usable > 0, np.exp(logs / usable), np.nan)
            vg = np.where(usable > 0, np.exp(logs2 / usable), np.nan)
            so, sp, sop = uu - u * (u / n), vv - v * (v / n), uv - u * (v / n)
            lost = (so <= _CANCELLATION * uu) | (sp <= _CANCELLATION * vv)
            if lost.any():
                so[lost], sp[lost], sop[lost] = self.spreads(counts[:, lost], mo[lost], mp[lost])
            r = np.where((so == 0) | (sp == 0), np.nan, np.clip(sop / np.sqrt(so * sp), -1.0, 1.0))
            values = {"mean_observed": mo, "mean_predicted": mp, "fb": fb, "nmse": nmse, "nad": nad,
                      "fac2": fac2 / n, "mg": mg, "vg": vg, "r": r, "hit_rate": 100.0 * (hits / n)}
        return {f: np.where(np.isfinite(v), v, np.nan) for f, v in values.items()}

    def spreads(self, counts, mo, mp):
        """r's sums of squares and products about each resample's own means,
        for the few resamples whose sums about the pairs' mean lost digits;
        0 where every drawn value is the same."""
        drawn = counts > 0
        # A pair not drawn counts for nothing, even where it is no number.
        do, dp = np.where(drawn, self.o[:, None] - mo, 0.0), np.where(drawn, self.p[:, None] - mp, 0.0)
        so, sp, sop = (counts * do * do).sum(axis=0), (counts * dp * dp).sum(axis=0), (counts * do * dp).sum(axis=0)
        for spread, values in ((so, self.o), (sp, self.p)):
            values = values[:, None]
            spread[np.where(drawn, values, np.inf).min(axis=0) == np.where(drawn, values, -np.inf).max(axis=0)] = 0.0
        return so, sp, sop

    def jackknife(self):
        """Figure -> its value with each item left out (a pair's count less
        one), in blocks that bound the memory as the resamples' do."""
        width = len(self.o)
        step = max(1, bootstrap.CELLS // max(width, 1))
        blocks = []
        for start in range(0, width, step):
            pairs = np.arange(start, min(width, start + step))
            counts = np.repeat(self.multiplicity[:, None], len(pairs), axis=1)
            counts[pairs, pairs - start] -= 1
            blocks.append(self.figures(counts))
        return {f: np.concatenate([b[f] for b in blocks])[self.items] for f in FIGURES}


def _centre(values):
    finite = values[np.isfinite(values)]
    return finite.mean() if finite.size else 0.0


def _summed(table, counts):
    """table @ counts, where a pair whose value is no finite number counts
    only in the resamples that drew it (0 × inf would be NaN in the rest)."""
    irregular = ~np.isfinite(table).all(axis=0)
    if not irregular.any():
        return table @ counts
    sums = np.where(irregular, 0.0, table) @ counts
    for k in np.nonzero(irregular)[0]:
        drawn = counts[k] > 0
        sums[:, drawn] += table[:, k, None] * counts[k, drawn]
    return sums


def figures(o, p, parameters):
    """Figure -> its values over the last axis of the drawn pairs (o, p);
    NaN where metrics.of has null."""
    o, p = np.asarray(o, dtype=float), np.asarray(p, dtype=float)
    shape, n = o.shape[:-1], o.shape[-1]
    if n == 0:
        return {f: np.full(shape, np.nan) for f in FIGURES}
    pairs = _Pairs(o.ravel(), p.ravel(), parameters)
    rows = int(np.prod(shape, dtype=np.int64))
    counts = pairs.drawn(np.arange(rows * n).reshape(rows, n))
    return {f: v.reshape(shape) for f, v in pairs.figures(counts).items()}


class _Sample:
    """The figures of one or more runs' pairs over the same layers (rows:
    run by run, FIGURES in order), their resamples and their jackknife."""

    def __init__(self, runs, parameters, rng, resamples):
        samples = [_Pairs(np.array([o for o, _ in pairs], dtype=float), np.array([p for _, p in pairs], dtype=float),
                          parameters) for pairs in runs]
        n = len(runs[0])

        def stacked(of):
            found = [of(pairs) for pairs in samples]
            return np.stack([values[f] for values in found for f in FIGURES])

        self.estimate = stacked(lambda pairs: pairs.figures(pairs.multiplicity[:, None]))[:, 0]
        self.values = bootstrap.distribution(
            rng, n, resamples, lambda indices: stacked(lambda pairs: pairs.figures(pairs.drawn(indices))))
        self.left_out = stacked(lambda pairs: pairs.jackknife()) if n > 1 else np.full(
            (len(self.estimate), 1), np.nan)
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
