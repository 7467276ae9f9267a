"""Weak tests: the null model's hit rate (a model of 0 everywhere, judged by
windrate's hit rule on the points windrate compared) against values worked
out by hand, and the mark "schwacher Test" where it alone reaches the
threshold, in summary.json, the report and junit.xml, the verdict as it was."""

import json
import re
import unittest
import xml.etree.ElementTree as ET

import support
from support import windrate_table

from rateplot import documents  # noqa: E402  (support puts the source on the path)
from rateseries.judging import nullmodel, rates  # noqa: E402

# Four points inside the example's box: (vx, vy, vz), vz -99 not compared.
# With W = 0.05 and D = 0.25 a model of 0 hits where |v| <= 0.05:
# u 0.04 of four (25 %), v 0.02 and -0.05 of four (50 %), w 0.0 and 0.01 of three.
POINTS = [(0.800, 0.020, 0.000), (0.040, -0.050, 0.300), (1.000, 0.300, -99.0), (0.900, -0.800, 0.010)]
NULL_RATES = {"u": 25.0, "v": 50.0, "w": 2 / 3 * 100.0}


def reference_data(points):
    return "".join("%5d  -50.0 %5.1f  10.0 %8.3f %8.3f %8.3f\n" % (n + 1, 10.0 * n, *p) for n, p in enumerate(points))


def document(W, D, points):
    """A windrate document of `points` (reference triple, hit triple)."""
    example = json.loads((support.EXAMPLES / "windrate" / "expected.json").read_text())
    example["parameters"].update(W=W, D=D)
    example["points"] = [{"nr": n + 1, "index": n + 1, "x": 0.0, "y": 0.0, "z": 10.0, "reference": list(ref),
                          "model": [0.0, 0.0, 0.0], "hit": list(hit)} for n, (ref, hit) in enumerate(points)]
    return json.dumps(example).encode()


class NullModelRate(unittest.TestCase):
    """The rate from a document, as docs/rateseries.md defines it."""

    def test_rates_worked_out_by_hand(self):
        T, F, N = True, False, None
        cases = [
            # (what, W, D, points as (reference, hit), null rates of u, v, w)
            ("|v| <= W, the bound itself a hit", 0.05, 0.25,
             [((0.02, -0.05, 0.0), (T, T, T)), ((0.3, 0.0500001, -0.8), (F, F, F))], (50.0, 50.0, 50.0)),
            ("with D >= 1 every finite reference is a hit", 0.0, 1.0,
             [((-3.0, 1e-300, 0.0), (F, F, T)), ((250.0, -0.5, 7.0), (F, F, F))], (100.0, 100.0, 100.0)),
            ("D just below 1 leaves the absolute test", 0.0, 0.999999,
             [((-3.0, 0.0, 0.0), (F, F, F))], (0.0, 100.0, 100.0)),
            ("only compared points count; none compared is 0", 0.05, 0.25,
             [((0.01, 0.01, 0.01), (T, N, N)), ((0.5, 0.01, 0.01), (F, N, N)), ((0.01, 0.01, 0.01), (T, N, N))],
             (2 / 3 * 100.0, 0.0, 0.0)),
            ("a reference that was not finite is never a hit", 10.0, 5.0,
             [((None, 0.0, 0.0), (F, T, T))], (0.0, 100.0, 100.0)),
            ("a reference past the reader's limit: only D can hold", 1e15, 0.5,
             [((2e15, -5e15, 0.0), (F, F, T))], (0.0, 0.0, 100.0)),
            ("... and with D >= 1 it does", 0.0, 1.0, [((2e15, 0.0, 0.0), (F, T, T))], (100.0, 100.0, 100.0)),
        ]
        for what, W, D, points, expected in cases:
            with self.subTest(what):
                report = documents.parse("t", document(W, D, points))
                self.assertEqual(nullmodel.rates(report), dict(zip("uvw", expected)))

    def test_weak_components_need_something_compared_and_the_threshold_reached(self):
        figures = {"components": {"u": {"compared": 3, "null_hit_rate": 50.0},
                                  "v": {"compared": 3, "null_hit_rate": 49.99},
                                  "w": {"compared": 0, "null_hit_rate": 0.0}}}
        self.assertEqual([nullmodel.weak_components(figures, t) for t in (50, 0, 50.01)], [["u"], ["u", "v"], []])


class WeakTests(unittest.TestCase):
    """A series of the same four points at two thresholds, with D = 1, and
    a test without compared values at threshold 0."""

    @classmethod
    def setUpClass(cls):
        cls.series = support.SeriesFolder()
        series = cls.series
        for name in ("punkte", "relativ"):
            series.copy_example("windrate", name)
            (series.root / name / "vdi.dat").write_text(reference_data(POINTS))
        parameters = series.root / "relativ" / "vdi.TXT"
        parameters.write_text(parameters.read_text().replace("dfac 0.25", "dfac 1"))
        series.no_values()
        text = "threshold = 50\n" + windrate_table("punkte", name="p50") + \
            windrate_table("punkte", name="p60", threshold=60) + windrate_table("relativ", threshold=99) + \
            windrate_table("leer", threshold=0)
        series.write(text)
        code, _, err = support.run(["series.toml", "--quiet"], cwd=series.root)
        assert code == 1, err
        cls.folder = series.root / "series-report"
        cls.tests = {t["name"]: t for t in support.summary(cls.folder)["tests"]}
        cls.html = (cls.folder / "report.html").read_text(encoding="utf-8")
        cls.junit = {c.get("name"): c for c in ET.parse(cls.folder / "junit.xml").getroot().iter("testcase")}

    @classmethod
    def tearDownClass(cls):
        cls.series.remove()

    def test_summary_holds_the_null_rates_and_the_normalisation_speed(self):
        expected = {"p50": NULL_RATES, "p60": NULL_RATES, "relativ": {"u": 100.0, "v": 100.0, "w": 100.0},
                    "leer": {"u": 0.0, "v": 0.0, "w": 0.0}}
        for name, rates in expected.items():
            with self.subTest(name):
                figures = self.tests[name]["figures"]
                self.assertEqual({c: s["null_hit_rate"] for c, s in figures["components"].items()}, rates)
                own = json.loads((self.folder / self.tests[name]["document"]).read_text())
                self.assertEqual(figures["normalisation_speed"], own["normalisation_speed"])
        # The marks change no verdict: u and v hit 50 % themselves, below 60.
        self.assertEqual({n: t["verdict"] for n, t in self.tests.items()},
                         {"p50": "passed", "p60": "below_threshold", "relativ": "below_threshold",
                          "leer": "no_values"})

    def test_the_weak_components_are_marked_in_report_and_junit(self):
        expected = {"p50": "schwacher Test: v, w", "p60": "schwacher Test: w", "relativ": "schwacher Test: u, v, w",
                    "leer": None}
        # A name is marked up where it may break: its text without the tags.
        def named(found):
            return {re.sub(r"<[^>]+>", "", name): rest for name, rest in found}
        rows = named(re.findall(r'<tr class="\w+" data-verdict="\w+"><td class="name"><a href="#test-\d+">(.*?)</a>(.*?)</tr>',
                                self.html))
        sections = named(re.findall(r'<section class="test \w+" id="test-\d+">\n<h2>(.*?)</h2>(.*?)</section>',
                                    self.html, re.S))
        for name, mark in expected.items():
            with self.subTest(name):
                case = self.junit[name]
                said = (case.findtext("failure") or "") + (case.findtext("system-out") or "")
                if mark is None:
                    self.assertNotIn("schwacher Test", rows[name] + sections[name] + said)
                    continue
                self.assertIn('<span class="weak">%s</span>' % mark, rows[name])
                self.assertIn('<span class="weak">%s</span>' % mark, sections[name])
                self.assertIn("Normierung 3.31 m/s", rows[name])
                self.assertIn(mark + " (Nullmodell ", said)
        # The failure's message says it beside the rate below the threshold.
        self.assertEqual(self.junit["p60"].find("failure").get("message"),
                         "u 50.0 % < 60 %, v 50.0 % < 60 %; schwacher Test: w (Nullmodell w 66.7 % >= 60 %)")
        # Beside the hit rates, in the report's rounding of a rate.
        self.assertIn("<dt>Nullmodell</dt><dd>" + ", ".join("%s %s %%" % (c, rates.rate_text(rate, 60))
                                                            for c, rate in NULL_RATES.items()), sections["p60"])


if __name__ == "__main__":
    unittest.main()
