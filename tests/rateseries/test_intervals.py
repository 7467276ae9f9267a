"""The bootstrap's numbers: the intervals against scipy.stats.bootstrap on
the same draws, profrate's resampled figures against
rateseries.judging.metrics, the percentile fallback where BCa is undefined,
Benjamini-Hochberg on a worked example, and the coverage of the intervals
on populations of known truth."""

import math
import unittest
import unittest.mock
from types import SimpleNamespace

import numpy as np
from scipy import stats
from scipy.special import ndtr

import support  # noqa: F401  (puts the sources on the path)
from rateseries.judging import bootstrap, metrics, profile_sample, wind_sample

SETTINGS = bootstrap.Settings(9999, 0.95)


def wind_report(hits):
    """A windrate report of points whose hit per component is `hits` (rows of three: True, False or None)."""
    return SimpleNamespace(points=[SimpleNamespace(hit=tuple(row)) for row in hits])


def prof_report(pairs, x=0.0):
    """A profrate report of one profile, one measured layer per pair (o, p)."""
    layers = [SimpleNamespace(z1=float(n), z2=float(n + 1), measured=(n + 0.5, o), concentration=p)
              for n, (o, p) in enumerate(pairs)]
    return SimpleNamespace(profiles=[SimpleNamespace(x=x, y=0.0, layers=layers)])


def scipy_interval(data, statistic, seed, paired=False):
    result = stats.bootstrap(data, statistic, vectorized=True, paired=paired, method="BCa",
                             random_state=bootstrap.generator(seed), n_resamples=SETTINGS.resamples)
    return result.confidence_interval.low, result.confidence_interval.high


class AgainstScipy(unittest.TestCase):
    def test_hit_rates_on_the_same_draws(self):
        rng = np.random.default_rng(1)
        u, v = rng.random(90) < 0.7, rng.random(90) < 0.9
        intervals, _ = wind_sample.analyse(wind_report(zip(u.tolist(), v.tolist(), [True] * 90)), SETTINGS, 7)
        for component, hits in (("u", u), ("v", v)):
            with self.subTest(component):
                low, high = scipy_interval((hits.astype(int),), lambda x, axis: x.sum(axis) / x.shape[axis] * 100.0, 7)
                self.assertEqual(intervals[component], {"low": low, "high": high, "method": "BCa"})
        # Every point a hit: one value in every resample, the percentile interval.
        self.assertEqual(intervals["w"], {"low": 100.0, "high": 100.0, "method": "percentile"})

    def test_profrate_figures_on_the_same_draws(self):
        rng = np.random.default_rng(2)
        o = np.exp(rng.normal(0, 1, 30))
        p = o * np.exp(rng.normal(0.1, 0.6, 30))
        intervals, profiles, _ = profile_sample.analyse(prof_report(zip(o.tolist(), p.tolist())),
                                                        metrics.Parameters(), SETTINGS, 11)
        for figure in ("fb", "nmse", "nad", "fac2", "mg", "vg", "r", "hit_rate"):
            with self.subTest(figure):
                low, high = scipy_interval(
                    (o, p), lambda o, p, axis: profile_sample.figures(o, p, metrics.Parameters())[figure], 11,
                    paired=True)
                self.assertEqual((intervals[figure]["low"], intervals[figure]["high"]), (low, high))
                self.assertEqual(intervals[figure]["method"], "BCa")
        # One profile: its own intervals drawn on a stream of their own, as wide as the whole's near enough.
        self.assertNotEqual(profiles[0]["fb"], intervals["fb"])
        self.assertAlmostEqual(profiles[0]["fb"]["low"], intervals["fb"]["low"], delta=0.1)


class Figures(unittest.TestCase):
    def test_resampled_figures_are_the_metrics(self):
        # (what, pairs, parameters): each convention of metrics.of.
        cases = [
            ("worked example", [(1, 2), (2, 2), (4, 1)], metrics.Parameters()),
            ("all zero", [(0, 0), (0, 0)], metrics.Parameters()),
            ("means cancel", [(1, -1), (-1, 1)], metrics.Parameters()),
            ("no variance", [(2, 1), (2, 3), (2, 5)], metrics.Parameters()),
            ("below the detection limit", [(1e-9, 0), (1, 1.5), (0, 1e-9)], metrics.Parameters(detection=0.1)),
            ("a fixed w and d", [(1, 1.3), (2, 2.9), (0, 0.2)], metrics.Parameters(d=0.4, w=0.25)),
            ("negative values", [(-1, 2), (3, -0.5), (2, 2)], metrics.Parameters()),
            ("one pair", [(3, 1)], metrics.Parameters()),
            ("equal measured values", [(0.1, 0.2), (0.1, 0.6), (0.1, 1.0)], metrics.Parameters()),
        ]
        rng = np.random.default_rng(3)
        for n in range(40):
            size = int(rng.integers(2, 15))
            o = np.exp(rng.normal(0, 2, size)) * (rng.random(size) > 0.2)
            cases.append(("random %d" % n, list(zip(o.tolist(), (o * np.exp(rng.normal(0, 1, size))).tolist())),
                          metrics.Parameters()))
        for what, pairs, parameters in cases:
            with self.subTest(what):
                expected = metrics.of(pairs, parameters)
                got = profile_sample.figures(np.array([o for o, _ in pairs], dtype=float),
                                             np.array([p for _, p in pairs], dtype=float), parameters)
                for figure in profile_sample.FIGURES:
                    if expected[figure] is None:
                        self.assertTrue(math.isnan(got[figure]), figure)
                    else:
                        self.assertAlmostEqual(float(got[figure]), expected[figure], delta=1e-12 * max(1, abs(
                            expected[figure])), msg=figure)


def tolerance(figure, value, pairs):
    """A few ulp of what `figure` is computed from: of the figure itself, of
    the means fb takes the difference of, of r's range, of mg's and vg's
    exponent."""
    if figure == "fb":
        mo, mp = (math.fsum(abs(x) for x in side) / len(pairs) for side in zip(*pairs))
        total = abs(0.5 * math.fsum(o + p for o, p in pairs) / len(pairs))
        scale = 2 * (mo + mp) / total if total else 1.0
    elif figure == "r":
        scale = 1.0
    elif figure in ("mg", "vg"):
        scale = value * max(1.0, abs(math.log(value)))
    else:
        scale = abs(value)
    return 16 * np.finfo(float).eps * scale


class Resampled(unittest.TestCase):
    """Each resample's figures, the full sample's and the jackknife's are
    metrics.of of the pairs drawn, to a few ulp, whatever detection limit
    each resample's largest drawn value gives; also in blocks of a few
    rows, as a large test draws them."""

    P = metrics.Parameters
    CASES = [
        ("worked example", [(1, 2), (2, 2), (4, 1)], P()),
        ("zeros", [(0, 0), (0, 0), (0, 1), (1, 0), (2, 2)], P()),
        ("all zero", [(0, 0)] * 4, P()),
        ("negative values", [(-1, 2), (3, -0.5), (2, 2), (-4, -3)], P()),
        ("all negative", [(-1, -2), (-3, -0.5), (-2, -2)], P()),
        # The limit is a tenth of the largest drawn value: pairs fall below it or not as that changes.
        ("near the detection limit", [(1e-9, 0), (1, 1.5), (0, 1e-9), (0.05, 0.2), (0.5, 0.01), (0.1, 0.1)],
         P(detection=0.1)),
        ("a fixed w", [(1, 1.3), (2, 2.9), (0, 0.2), (0.1, 0.3)], P(d=0.4, w=0.25)),
        ("w the limit, on its edge", [(1, 1.1), (2, 2.2), (0, 0.2), (0.2, 0)], P(detection=0.1, d=0.0)),
        ("w 0", [(1, 1.3), (2, 2.0), (0, 0)], P(w=0.0)),
        ("ties", [(2, 1), (2, 1), (2, 3), (5, 5), (5, 4)], P()),
        ("far from 0", [(1000 + 0.001 * k, 1000 + 0.002 * k * k) for k in range(10)], P()),
        ("equal measured values", [(0.1, 0.2 * k) for k in range(6)], P()),
        ("large values", [(1e14, 2e14), (3e14, 1e14), (1, 2)], P()),
    ]

    def cases(self):
        rng = np.random.default_rng(3)
        cases = list(self.CASES)
        for n in range(6):
            size = int(rng.integers(5, 30))
            o = np.exp(rng.normal(0, 2, size)) * (rng.random(size) > 0.2)
            cases.append(("random %d" % n, list(zip(o.tolist(), (o * np.exp(rng.normal(0, 1, size))).tolist())),
                          self.P()))
        return cases

    def assertFigures(self, got, pairs, parameters, what):
        expected = metrics.of(pairs, parameters)
        for k, figure in enumerate(profile_sample.FIGURES):
            if expected[figure] is None:
                self.assertTrue(math.isnan(got[k]), (what, figure, got[k]))
            else:
                self.assertAlmostEqual(got[k], expected[figure], delta=tolerance(figure, expected[figure], pairs),
                                       msg=(what, figure))

    def test_against_the_metrics_of_the_drawn_pairs(self):
        for cells in (bootstrap.CELLS, 7):
            for what, pairs, parameters in self.cases():
                with self.subTest(what, cells=cells), unittest.mock.patch.object(bootstrap, "CELLS", cells):
                    sample = profile_sample._Sample([pairs], parameters, bootstrap.generator(5), 200)
                    drawn = bootstrap.generator(5).integers(0, len(pairs), (200, len(pairs)))
                    self.assertFigures(sample.estimate, pairs, parameters, "all")
                    for row in range(0, 200, 5):
                        self.assertFigures(sample.values[:, row], [pairs[i] for i in drawn[row]], parameters, row)
                    for left in range(len(pairs)):
                        self.assertFigures(sample.left_out[:, left], pairs[:left] + pairs[left + 1:], parameters,
                                           "without %d" % left)

    def test_a_pair_that_is_no_number_counts_only_where_drawn(self):
        nan = float("nan")
        for what, bad in (("measured", (nan, 1.0)), ("modelled", (1.0, nan)), ("infinite", (math.inf, 1.0))):
            with self.subTest(what):
                pairs = [bad, (1.0, 2.0), (2.0, 3.0), (3.0, 3.5), (0.5, 0.2)]
                o, p = (np.array(side, dtype=float) for side in zip(*pairs))
                drawn = bootstrap.generator(2).integers(0, len(pairs), (300, len(pairs)))
                got = profile_sample.figures(o[drawn], p[drawn], metrics.Parameters())
                clean = ~(drawn == 0).any(axis=1)
                self.assertTrue(clean.any() and not clean.all())
                alone = profile_sample.figures(o[drawn[clean]], p[drawn[clean]], metrics.Parameters())
                for figure in profile_sample.FIGURES:
                    np.testing.assert_allclose(got[figure][clean], alone[figure], rtol=1e-14, atol=1e-15,
                                               err_msg=figure)
                self.assertTrue(np.isnan(got["mean_observed" if what != "modelled" else "mean_predicted"][~clean])
                                .all() or what == "infinite")


class Fallbacks(unittest.TestCase):
    def test_where_bca_is_undefined(self):
        # (what, hits of u, expected u interval's method or None)
        cases = [
            ("every point a hit", [True] * 40, "percentile"),
            ("no point a hit", [False] * 40, "percentile"),
            # Two compared points of 40: in some resamples none is drawn and u is null there.
            ("null in some resamples", [True, False] + [None] * 38, "percentile"),
            ("nothing compared", [None] * 40, None),
            ("a spread of hits", [True, False] * 20, "BCa"),
        ]
        for what, hits, method in cases:
            with self.subTest(what):
                intervals, _ = wind_sample.analyse(wind_report([(h, True, True) for h in hits]), SETTINGS, 3)
                self.assertEqual(intervals["u"]["method"] if intervals["u"] else None, method)
                if intervals["u"]:
                    self.assertLessEqual(intervals["u"]["low"], intervals["u"]["high"])

    def test_many_points_drawn_by_kind(self):
        # Past wind_sample.COUNTED points a resample is drawn as its counts of
        # each kind: other draws, the same distribution, so the same interval
        # but for the resampling's own noise (some 0.05 points here).
        rng = np.random.default_rng(8)
        hits = [tuple(bool(h) for h in row) for row in rng.random((wind_sample.COUNTED + 1, 3)) < (0.7, 0.9, 0.5)]
        counted, _ = wind_sample.analyse(wind_report(hits), SETTINGS, 4)
        drawn, _ = wind_sample.analyse(wind_report(hits[:-1]), SETTINGS, 4)
        for c in "uvw":
            with self.subTest(c):
                self.assertEqual(counted[c]["method"], "BCa")
                for end in ("low", "high"):
                    self.assertAlmostEqual(counted[c][end], drawn[c][end], delta=0.15)

    def test_seeded_draws_are_the_same_in_blocks(self):
        # A large test draws its matrix in blocks: the same numbers as one draw.
        whole = bootstrap.generator(5).integers(0, 3000, (1500, 3000))
        blocks = bootstrap.distribution(bootstrap.generator(5), 3000, 1500, lambda i: i[:, :1].T.astype(float))
        self.assertTrue((blocks[0] == whole[:, 0]).all())

    def test_seed_by_name_and_inputs(self):
        inputs = [{"path": "a", "bytes": 1, "sha256": "ab" * 32}]
        seeds = {bootstrap.seed("W1", inputs), bootstrap.seed("W2", inputs), bootstrap.seed("W1", None),
                 bootstrap.seed("W1", [{"path": "a", "bytes": 1, "sha256": "cd" * 32}])}
        self.assertEqual(len(seeds), 4)
        self.assertEqual(bootstrap.seed("W1", inputs), bootstrap.seed("W1", [dict(inputs[0])]))


class Percentiles(unittest.TestCase):
    def test_the_numbers_of_numpy(self):
        rng = np.random.default_rng(9)
        # (what, values, levels): the ends, a rank exactly, halfway, ties, a single value.
        cases = [("ends", rng.normal(size=9999), (0.0, 1.0)), ("just inside", rng.normal(size=9999), (1e-9, 1 - 1e-9)),
                 ("on a rank", np.arange(11.0), (0.1, 0.5)), ("halfway", np.array([1.0, 2.0, 4.0]), (0.25, 0.75)),
                 ("ties", rng.integers(0, 3, 500).astype(float), (0.025, 0.975)), ("one value", np.array([3.0]), (0.2, 0.9)),
                 ("two", np.array([-1.0, 1e300]), (0.3, 0.7))]
        for n in range(200):
            size = int(rng.integers(1, 300))
            cases.append(("random %d" % n, rng.standard_cauchy(size), tuple(np.sort(rng.random(2)))))
        for what, values, levels in cases:
            with self.subTest(what):
                expected = np.percentile(values, [100 * level for level in levels])
                self.assertEqual(bootstrap.percentiles(values.copy(), levels).tolist(), expected.tolist())


class Differences(unittest.TestCase):
    def test_paired_and_unpaired(self):
        rng = np.random.default_rng(4)
        before = (rng.random(200) < 0.8).tolist()
        # The same points, 20 of them worse: a real drop of 10 points.
        after = list(before)
        for n in [k for k, hit in enumerate(before) if hit][:20]:
            after[n] = False
        places = [(float(n), 0.0, 1.0) for n in range(200)]
        report, earlier = (wind_report([(h, True, True) for h in hits]) for hits in (after, before))
        _, paired = wind_sample.analyse(report, SETTINGS, 9, places, earlier, places)
        _, unpaired = wind_sample.analyse(report, SETTINGS, 9, places, earlier, places[::-1])
        self.assertTrue(paired["u"]["paired"])
        self.assertFalse(unpaired["u"]["paired"])
        # Paired, only the 20 worse points vary: every resample shows a drop.
        self.assertLess(paired["u"]["interval"]["high"], 0)
        self.assertEqual((paired["u"]["p"], paired["u"]["two_sided"]), (0.0, 0.0))
        # Unpaired, both samples' spread: wider, and reaching nearer to 0.
        self.assertGreater(unpaired["u"]["interval"]["high"] - unpaired["u"]["interval"]["low"],
                           paired["u"]["interval"]["high"] - paired["u"]["interval"]["low"])
        # v and w did not change: a paired difference of 0 in every resample.
        self.assertEqual(paired["v"], {"interval": {"low": 0.0, "high": 0.0, "method": "percentile"},
                                       "paired": True, "p": 1.0, "two_sided": 1.0, "before": 100.0})
        # The baseline's rate as its document gives it, which the summary's must match.
        self.assertEqual(paired["u"]["before"], sum(before) / 200 * 100)

    def test_profrate_layers_paired_by_place(self):
        rng = np.random.default_rng(6)
        o = np.exp(rng.normal(0, 1, 20))
        before = list(zip(o.tolist(), (o * 1.05).tolist()))
        after = list(zip(o.tolist(), (o * 3.0).tolist()))
        _, _, found = profile_sample.analyse(prof_report(after), metrics.Parameters(), SETTINGS, 2,
                                             prof_report(before))
        self.assertTrue(found["nmse"]["paired"])
        self.assertGreater(found["nmse"]["interval"]["low"], 0)
        self.assertEqual(found["nmse"]["p"], 0.0)
        # Another profile's place: the layers cannot be paired.
        _, _, found = profile_sample.analyse(prof_report(after), metrics.Parameters(), SETTINGS, 2,
                                             prof_report(before, x=50.0))
        self.assertFalse(found["nmse"]["paired"])
        # mean_observed has no worse direction: no p.
        self.assertIsNone(found["mean_observed"]["p"])


class BenjaminiHochberg(unittest.TestCase):
    def test_worked_example(self):
        # m = 5 at 0.05: the bounds 0.01, 0.02, 0.03, 0.04, 0.05; the largest
        # p under its bound is the third, 0.025, so the three smallest survive,
        # 0.011 among them although it is over its own bound of 0.01.
        self.assertEqual(bootstrap.benjamini_hochberg([0.045, 0.011, 0.025, 0.2, 0.001], 0.05),
                         [False, True, True, False, True])
        # A p equal to its bound survives, and takes the smaller ones with it.
        self.assertEqual(bootstrap.benjamini_hochberg([0.04, 0.011, 0.025, 0.2, 0.001], 0.05),
                         [True, True, True, False, True])
        self.assertEqual(bootstrap.benjamini_hochberg([0.5, 0.9], 0.05), [False, False])
        self.assertEqual(bootstrap.benjamini_hochberg([], 0.05), [])


class TwoSided(unittest.TestCase):
    def test_a_change_either_way_counts_alike(self):
        nan = float("nan")
        # (the resampled changes, the two-sided p)
        for changes, p in [([1.0, 2.0, 3.0, 4.0], 0.0), ([-1.0, -2.0, -3.0, -4.0], 0.0),
                           ([-1.0, 1.0, 2.0, 3.0], 0.5), ([1.0, -2.0, -3.0, -4.0], 0.5),
                           ([0.0, 0.0, 0.0], 1.0), ([-1.0, 1.0], 1.0), ([nan, 2.0, 3.0], 0.0), ([nan], None)]:
            with self.subTest(changes):
                self.assertEqual(bootstrap.two_sided_share(np.array(changes)), p)


class Coverage(unittest.TestCase):
    """Over a few hundred samples of a population of known truth, the 95 %
    interval holds the true value in 93 to 97 % of them."""
    SAMPLES = 400
    SETTINGS = bootstrap.Settings(1999, 0.95)

    def assertCovers(self, held, low=0.93):
        share = sum(held) / len(held)
        self.assertGreaterEqual(share, low)
        self.assertLessEqual(share, 0.97)

    def test_hit_rate(self):
        rng = np.random.default_rng(10)
        held = []
        for n in range(self.SAMPLES):
            hits = (rng.random(90) < 0.7).tolist()
            interval = wind_sample.analyse(wind_report([(h, True, True) for h in hits]), self.SETTINGS, n)[0]["u"]
            held.append(interval["low"] <= 70.0 <= interval["high"])
        self.assertCovers(held)

    def test_fb_and_fac2_of_log_normal_pairs(self):
        # o log-normal; p = o exp(e), e normal(mu, sigma), independent of o:
        # E p = E o exp(mu + sigma^2 / 2), so FB = 2 (1 - k) / (1 + k) with
        # k = exp(mu + sigma^2 / 2); FAC2 = P(|e| <= ln 2).
        mu, sigma = 0.2, 0.5
        k = math.exp(mu + sigma ** 2 / 2)
        true_fb = 2 * (1 - k) / (1 + k)
        true_fac2 = ndtr((math.log(2) - mu) / sigma) - ndtr((-math.log(2) - mu) / sigma)
        rng = np.random.default_rng(12)
        held = {"fb": [], "fac2": []}
        for n in range(self.SAMPLES):
            o = np.exp(rng.normal(0, 0.4, 30))
            p = o * np.exp(rng.normal(mu, sigma, 30))
            intervals = profile_sample.analyse(prof_report(zip(o.tolist(), p.tolist())), metrics.Parameters(),
                                               self.SETTINGS, n)[0]
            for figure, truth in (("fb", true_fb), ("fac2", true_fac2)):
                held[figure].append(intervals[figure]["low"] <= truth <= intervals[figure]["high"])
        # FB is a quotient of two skewed means: at n = 30 every bootstrap
        # interval holds it less often than asked (scipy's BCa, percentile and
        # basic intervals alike, some 89 to 91 %); it must not fall further.
        for figure, low in (("fb", 0.88), ("fac2", 0.93)):
            with self.subTest(figure):
                self.assertCovers(held[figure], low)


if __name__ == "__main__":
    unittest.main()
