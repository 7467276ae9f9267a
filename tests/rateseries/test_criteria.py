"""Criteria: profrate's metrics against values worked out by hand (each
convention once), each kind of criterion on each side of its bound, the
presets and the keys over them, each fault of a criteria table once, and
series of the real programs on small made folders giving each verdict with
its exit code, summary.json and junit.xml."""

import json
import math
import re
import shutil
import unittest
import xml.etree.ElementTree as ET

import jsonschema

import support
from support import test_table, windrate_table

from rateplot.documents import Layer, Profile  # noqa: E402
from rateseries.history import page, sparkline, timeline  # noqa: E402
from rateseries.judging import criteria, metrics  # noqa: E402
from rateseries.writing import report  # noqa: E402
from rateseries.seriesfile import Test  # noqa: E402

LN2 = math.log(2)
DEFAULT = metrics.Parameters()


class Metrics(unittest.TestCase):
    def assertFigures(self, got, expected):
        self.assertEqual(set(got), set(metrics.FIGURES))
        for key, value in expected.items():
            with self.subTest(key):
                if value is None or isinstance(value, int):
                    self.assertEqual(got[key], value)
                else:
                    self.assertAlmostEqual(got[key], value, places=12)

    def test_figures_worked_out_by_hand(self):
        # (what, pairs (o, p), parameters, expected figures)
        cases = [
            # o 1, 2, 4 against p 2, 2, 1: means 7/3 and 5/3; differences -1, 0, 3;
            # ratios p/o 2, 1, 1/4; ln o/p = -ln 2, 0, 2 ln 2.
            ("three pairs", [(1.0, 2.0), (2.0, 2.0), (4.0, 1.0)], DEFAULT,
             dict(count=3, mean_observed=7 / 3, mean_predicted=5 / 3, fb=(2 / 3) / 2, nmse=(10 / 3) / (35 / 9),
                  nad=(4 / 3) / 4, fac2=2 / 3, mg=math.exp(LN2 / 3), vg=math.exp(5 * LN2 ** 2 / 3),
                  geometric_pairs=3, r=-15 / math.sqrt(252), hit_rate=100 / 3)),
            # L = 0.001 x 100 = 0.1: the second pair lies below it on both
            # sides, a pair within a factor of two; floored to L both, its ln
            # ratio is 0; |p - o| = 0.04 <= w = L is a hit.
            ("both below the detection limit", [(100.0, 100.0), (0.05, 0.01)], DEFAULT,
             dict(fac2=1.0, mg=1.0, vg=1.0, geometric_pairs=2, hit_rate=100.0)),
            # L = 0: o = 0 is neither below L with p nor a ratio; its floored
            # value 0 has no logarithm, so one geometric pair; w = L = 0 and
            # no relative difference: a miss.
            ("o = 0", [(0.0, 1.0), (2.0, 2.0)], metrics.Parameters(detection=0.0),
             dict(fac2=0.5, mg=1.0, vg=1.0, geometric_pairs=1, hit_rate=50.0, fb=(1 - 1.5) / 1.25)),
            ("o = 0 within the absolute tolerance w", [(0.0, 1.0), (2.0, 2.0)],
             metrics.Parameters(detection=0.0, w=1.0), dict(hit_rate=100.0)),
            ("the relative tolerance d", [(4.0, 5.0), (4.0, 5.01)], metrics.Parameters(d=0.25),
             dict(hit_rate=50.0)),
            # Zero means: fb 0 and nad 0, nmse null; no geometric pair: mg and vg
            # null; no variance: r null; 0 <= L = 0 on both sides: fac2 1.
            ("zero means", [(0.0, 0.0), (0.0, 0.0)], DEFAULT,
             dict(mean_observed=0.0, mean_predicted=0.0, fb=0.0, nmse=None, nad=0.0, fac2=1.0, mg=None, vg=None,
                  geometric_pairs=0, r=None, hit_rate=100.0)),
            ("the model constant: no variance", [(1.0, 5.0), (2.0, 5.0)], DEFAULT, dict(r=None)),
            # Negative values: means that cancel leave fb undefined, nad 0 by its convention.
            ("means that cancel", [(1.0, -1.0)], DEFAULT, dict(fb=None, nmse=-4.0, nad=0.0, fac2=0.0)),
            ("a perfect model", [(1.0, 1.0), (3.0, 3.0)], DEFAULT,
             dict(fb=0.0, nmse=0.0, nad=0.0, fac2=1.0, mg=1.0, vg=1.0, r=1.0, hit_rate=100.0)),
            # ln(1e14 / 1e-300) is some 723: exp of it exceeds a double.
            ("mg beyond a double", [(1e14, 1e-300)], metrics.Parameters(detection=0.0), dict(mg=None, vg=None)),
            # ln(5e-324 / 1e14) is some -776: exp of it is 0 in a double, which mg never is.
            ("mg below a double", [(5e-324, 1e14)], metrics.Parameters(detection=0.0), dict(mg=None, vg=None)),
            ("no pair", [], DEFAULT, dict.fromkeys(metrics.FIGURES[1:], None) | dict(count=0)),
            ("a side that is no number", [(1.0, 1.0), (2.0, None)], DEFAULT,
             dict.fromkeys(metrics.FIGURES[1:], None) | dict(count=2)),
        ]
        for what, pairs, parameters, expected in cases:
            with self.subTest(what):
                self.assertFigures(metrics.of(pairs, parameters), expected)

    def test_pairs_of_a_profile(self):
        layers = [Layer(4, 6, 0.1, 2.0, (5.0, 3.0)), Layer(2, 4, 0.1, 1.0, None),
                  Layer(0, 2, 0.1, None, (1.0, 1.0)), Layer(6, 8, 0.1, 1e15, (7.0, -1e15))]
        # Layers without a measured value are left out; null, and a value
        # rateplot's reader clipped to its limit, are no number.
        self.assertEqual(metrics.pairs(Profile(50, 0, layers)), [(3.0, 2.0), (1.0, None), (None, None)])


def _test(program, judged, threshold=None, threshold_source=None):
    return Test("t", program, "f", (), threshold, judged, threshold_source=threshold_source)


class Checks(unittest.TestCase):
    def judge(self, program, keys, values):
        judged = criteria.judged(program, {}, keys)
        figures = {"metrics": values} if program == "profrate" else {
            "cases": [{"name": name, "ratio": ratio} for name, ratio in values.items()]}
        return criteria.checks(_test(program, judged), figures)

    def test_each_criterion_on_each_side_of_its_bound(self):
        # (program, key, its value in the series file, the figure's value, met)
        cases = [
            ("profrate", "fac2", 0.5, 0.5, True), ("profrate", "fac2", 0.5, 0.4999, False),
            ("profrate", "hit_rate", 66, 66.0, True), ("profrate", "hit_rate", 66, 65.99, False),
            ("profrate", "r", 0.8, 0.8, True), ("profrate", "r", 0.8, 0.79, False),
            ("profrate", "nmse", 4, 4.0, True), ("profrate", "nmse", 4, 4.01, False),
            ("profrate", "nad", 0.5, 0.5, True), ("profrate", "nad", 0.5, 0.51, False),
            ("profrate", "vg", 1.6, 1.6, True), ("profrate", "vg", 1.6, 1.61, False),
            ("profrate", "fb", 0.3, -0.3, True), ("profrate", "fb", 0.3, 0.3, True),
            ("profrate", "fb", 0.3, -0.31, False), ("profrate", "fb", 0.3, 0.31, False),
            ("profrate", "mg", [0.7, 1.3], 0.7, True), ("profrate", "mg", [0.7, 1.3], 1.3, True),
            ("profrate", "mg", [0.7, 1.3], 0.69, False), ("profrate", "mg", [0.7, 1.3], 1.31, False),
            # [low, high] in place of the natural direction.
            ("profrate", "fac2", [0.2, 0.4], 0.5, False), ("profrate", "nmse", [1, 2], 0.5, False),
            ("profrate", "fac2", 0.0, None, False),
            ("peakrate", "lee", [2.0, 3.2], 3.2, True), ("peakrate", "lee", [2.0, 3.2], 3.21, False),
            ("peakrate", "luv", [1.0, 1.6], 0.99, False), ("peakrate", "ohne", [1, 1], 1.0, True),
            ("peakrate", "lee", [2.0, 3.2], None, False),
            # The ends of each domain are bounds like any other.
            ("profrate", "hit_rate", 100, 100.0, True), ("profrate", "hit_rate", 0, 0.0, True),
            ("profrate", "fb", 0, 0.0, True), ("profrate", "fb", 2, -2.0, True), ("profrate", "vg", 1, 1.0, True),
            ("profrate", "r", [-1, 1], -1.0, True), ("profrate", "fac2", 1, 0.99, False),
            ("peakrate", "luv", [0, 0], 0.0, True),
        ]
        for program, key, bound, value, met in cases:
            with self.subTest(program=program, key=key, bound=bound, value=value):
                keys = criteria.read_table({key: bound}, program, _Raises())
                (check,) = self.judge(program, keys, {key: value})
                self.assertEqual((check["figure"], check["value"], check["met"]), (key, value, met))

    def test_a_case_the_document_lacks_fails(self):
        checks = self.judge("peakrate", {"lee": (2.0, 3.2)}, {"ohne": 1.0})
        self.assertEqual(checks, [{"figure": "lee", "value": None, "min": 2.0, "max": 3.2, "met": False,
                                   "source": "test.criteria"}])

    def test_windrate_one_check_per_compared_component(self):
        figures = {"components": {"u": {"compared": 4, "hits": 3, "hit_rate": 75.0},
                                  "v": {"compared": 0, "hits": 0, "hit_rate": 0.0},
                                  "w": {"compared": 2, "hits": 1, "hit_rate": 50.0}}}
        self.assertEqual(criteria.checks(_test("windrate", criteria.Judged(), 60.0, "threshold"), figures), [
            {"figure": "u", "value": 75.0, "min": 60.0, "max": None, "met": True, "source": "threshold"},
            {"figure": "w", "value": 50.0, "min": 60.0, "max": None, "met": False, "source": "threshold"}])

    def test_presets_and_the_keys_over_them(self):
        def bounds(series, test):
            return [(b.figure, b.low, b.high, b.source) for b in criteria.judged("profrate", series, test).bounds]
        ch = "chang-hanna-2004"
        chang_hanna = [("fb", -0.3, 0.3, ch), ("nmse", None, 4.0, ch), ("fac2", 0.5, None, ch),
                       ("mg", 0.7, 1.3, ch), ("vg", None, 1.6, ch)]
        self.assertEqual(bounds({"preset": ch}, None), chang_hanna)
        hc = "hanna-chang-2012"
        self.assertEqual(bounds({}, {"preset": hc}),
                         [("fb", -0.67, 0.67, hc), ("nmse", None, 6.0, hc), ("nad", None, 0.5, hc),
                          ("fac2", 0.3, None, hc)])
        # A key beside the preset replaces the preset's; the test's keys the series'. Each bound
        # names where it was written: the preset, the series' table or the test's.
        self.assertEqual(bounds({"preset": ch, "fac2": 0.6, "r": 0.5}, {"fac2": 0.7, "vg": 2.0}),
                         [("fb", -0.3, 0.3, ch), ("nmse", None, 4.0, ch), ("fac2", 0.7, None, "test.criteria"),
                          ("mg", 0.7, 1.3, ch), ("vg", None, 2.0, "test.criteria"),
                          ("r", 0.5, None, "criteria.profrate")])
        # A series-wide hit_rate beside the test's own urban preset is the series', not the preset's.
        self.assertEqual(bounds({"hit_rate": 66}, {"preset": hc})[-1], ("hit_rate", 66, None, "criteria.profrate"))
        self.assertEqual(criteria.judged("profrate", {"d": 0.1, "detection": 0.01}, {"w": 0.5}).parameters,
                         metrics.Parameters(detection=0.01, d=0.1, w=0.5))

    def test_the_worked_example_of_the_docs_against_a_preset(self):
        values = metrics.of([(1.0, 2.0), (2.0, 2.0), (4.0, 1.0)], DEFAULT)
        checks = self.judge("profrate", {"preset": "chang-hanna-2004"}, values)
        self.assertEqual([(c["figure"], c["met"]) for c in checks],
                         [("fb", False), ("nmse", True), ("fac2", True), ("mg", True), ("vg", False)])

    def test_texts_name_figure_value_and_bound(self):
        # (check, bound text, missed text): a rate in percent, any other figure without a unit.
        cases = [
            # Rounded to its digits a value must not cross its bound.
            ({"figure": "fac2", "value": 0.49996, "min": 0.5, "max": None, "source": "chang-hanna-2004"}, "≥ 0.5",
             "fac2 = 0.49996, verlangt ≥ 0.5 (chang-hanna-2004)"),
            ({"figure": "v", "value": 65.99, "min": 66.0, "max": None, "source": "test.threshold"}, "≥ 66 %",
             "v = 65.99 %, verlangt ≥ 66 % (test.threshold)"),
            ({"figure": "hit_rate", "value": 200 / 3, "min": 50.0, "max": 66.7, "source": "criteria.profrate"},
             "50 bis 66.7 %", "hit_rate = 66.7 %, verlangt 50 bis 66.7 % (criteria.profrate)"),
            ({"figure": "lee", "value": 10 ** 400, "min": 2.0, "max": 3.2, "source": "test.criteria"}, "2 bis 3.2",
             "lee = 100000… (401 Ziffern), verlangt 2 bis 3.2 (test.criteria)"),
            ({"figure": "fac2", "value": 0.41234, "min": 0.5, "max": None, "source": "test.criteria"}, "≥ 0.5",
             "fac2 = 0.4123, verlangt ≥ 0.5 (test.criteria)"),
            ({"figure": "mg", "value": None, "min": 0.7, "max": 1.3, "source": "hanna-chang-2012"}, "0.7 bis 1.3",
             "mg = –, verlangt 0.7 bis 1.3 (hanna-chang-2012)"),
            ({"figure": "nmse", "value": 12.0, "min": None, "max": 4.0, "source": "criteria.profrate"}, "≤ 4",
             "nmse = 12, verlangt ≤ 4 (criteria.profrate)"),
        ]
        for check, bound, missed in cases:
            with self.subTest(check["figure"]):
                self.assertEqual((criteria.bound_text(check), criteria.missed_text(check)), (bound, missed))

    def test_the_overview_names_a_judged_figure_in_short(self):
        # (check, short text): two decimals, more only where they would cross the bound; a rate one, in percent.
        cases = [
            ({"figure": "fac2", "value": 0.7913, "min": 0.5, "max": None}, "0.79"),
            ({"figure": "fb", "value": -0.0512, "min": -0.3, "max": 0.3}, "-0.05"),
            ({"figure": "fac2", "value": 0.49996, "min": 0.5, "max": None}, "0.49996"),
            ({"figure": "hit_rate", "value": 71.4286, "min": 66.0, "max": None}, "71.4 %"),
            ({"figure": "nmse", "value": 123.456, "min": None, "max": 4.0}, "123.46"),
            ({"figure": "r", "value": None, "min": 0.8, "max": None}, "–"),
        ]
        for check, text in cases:
            with self.subTest(check["figure"], value=check["value"]):
                self.assertEqual(criteria.short_text(check), text)

    def test_an_interval_and_the_history_write_a_figure_as_the_check_does(self):
        # (check, its interval, the interval's text): each limit on its own
        # side of the bound, as the value is; the history's newest value and
        # its line's labels are the check's value as the report writes it.
        cases = [
            ({"figure": "u", "value": 68.04, "min": 66.0, "max": None}, (65.96, 70.04), "[65.96; 70.0]"),
            ({"figure": "fac2", "value": 0.55, "min": 0.5, "max": None}, (0.49996, 0.61234), "[0.49996; 0.6123]"),
            ({"figure": "nmse", "value": 3.99996, "min": None, "max": 4.0}, (1.23456, 4.00004), "[1.235; 4.00004]"),
            ({"figure": "lee", "value": 2.5, "min": 2.0, "max": 3.2}, (1.99999, 3.0), "[1.99999; 3]"),
        ]
        for check, (low, high), text in cases:
            with self.subTest(check["figure"]):
                self.assertEqual(report.interval_text(check, {"low": low, "high": high}), text)
                point = timeline.Point(check["value"], low, high, check["min"], check["max"], "passed")
                line = timeline.Line(check["figure"], [point])
                self.assertEqual(page._latest(line), criteria.value_text(check))
                labels = re.findall(r'<text class="axis"[^>]*>([^<]*)</text>',
                                    str(sparkline.draw(line, timeline.TestLine("t", None, ["passed"], [line]), ["1"])))
                self.assertEqual(labels, [criteria.number_text(check["figure"], check["value"], check["min"],
                                                               check["max"])])
        self.assertIsNone(report.interval_text(cases[0][0], None))


class _Raises:
    def fail(self, template, **fields):
        raise AssertionError(template.format(file="f", where="w", **fields))


# (what is wrong, series file, the line rateseries prints after "series.toml: ")
PROFRATE = test_table("profrate", "profrate")
BAD_CRITERIA = [
    ("unknown figure", "[criteria.profrate]\nfac3 = 0.5\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: unbekannte Kennzahl "fac3" (erlaubt: fb, nmse, nad, fac2, mg, vg, r, hit_rate, '
     'detection, d, w, preset)'),
    ("unknown figure in a test", PROFRATE + "[test.criteria]\nFAC2 = 0.5\n",
     'Test 1, Zeile 5: unbekannte Kennzahl "criteria.FAC2" (erlaubt: fb, nmse, nad, fac2, mg, vg, r, hit_rate, detection, '
     'd, w, preset)'),
    ("unknown preset", "[criteria.profrate]\npreset = 'chang-2004'\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "preset": unbekannte Vorgabe "chang-2004" (chang-hanna-2004, hanna-chang-2012)'),
    ("a bound that is no number", "[criteria.profrate]\nfac2 = '0.5'\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "fac2" muss eine endliche Zahl oder [unten, oben] sein'),
    ("a bound that is not finite", PROFRATE + "[test.criteria]\nnmse = inf\n",
     'Test 1, Zeile 5: "criteria.nmse" muss eine endliche Zahl oder [unten, oben] sein'),
    ("a range with a bound not finite", "[criteria.profrate]\nmg = [0.7, nan]\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "mg" muss [unten, oben] aus zwei endlichen Zahlen sein'),
    ("a range of three", "[criteria.peakrate]\nlee = [1, 2, 3]\n" + test_table("peakrate", "peakrate"),
     '[criteria.peakrate], Zeile 2: "lee" muss [unten, oben] aus zwei endlichen Zahlen sein'),
    ("low above high", "[criteria.peakrate]\nluv = [1.6, 1.0]\n" + test_table("peakrate", "peakrate"),
     '[criteria.peakrate], Zeile 2: "luv": unten 1.6 liegt über oben 1'),
    ("mg as one number", "[criteria.profrate]\nmg = 1.3\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "mg" muss [unten, oben] aus zwei endlichen Zahlen sein'),
    ("a case as one number", test_table("peakrate", "peakrate") + "[test.criteria]\nlee = 2.5\n",
     'Test 1, Zeile 5: "criteria.lee" muss [unten, oben] aus zwei endlichen Zahlen sein'),
    ("a case for profrate", "[criteria.profrate]\nlee = [2, 3]\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "lee" ist kein Kriterium für profrate (erlaubt: fb, nmse, nad, fac2, mg, vg, r, '
     'hit_rate, detection, d, w, preset)'),
    ("a metric for peakrate", test_table("peakrate", "peakrate", name="P") + "[test.criteria]\nfac2 = 0.5\n",
     'Test 1 (P), Zeile 6: "criteria.fac2" ist kein Kriterium für peakrate (erlaubt: ohne, lee, luv)'),
    ("a preset for peakrate", "[criteria.peakrate]\npreset = 'chang-hanna-2004'\n" + PROFRATE,
     '[criteria.peakrate], Zeile 2: "preset" ist kein Kriterium für peakrate (erlaubt: ohne, lee, luv)'),
    ("criteria for windrate", "threshold = 50\n" + windrate_table("windrate") + "[test.criteria]\nu = 50\n",
     'Test 1, Zeile 7: windrate hat keine "criteria", sein Kriterium ist "threshold"'),
    ("a criteria table for windrate", "threshold = 50\n[criteria.windrate]\nu = 50\n" + windrate_table("windrate"),
     'oben, Zeile 2: unbekannter Schlüssel "criteria.windrate"'),
    ("d below 0", "[criteria.profrate]\nd = -0.1\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "d" muss eine endliche Zahl ab 0 sein'),
    ("w below 0", PROFRATE + "[test.criteria]\nw = -1\n", 'Test 1, Zeile 5: "criteria.w" muss eine endliche Zahl ab 0 sein'),
    ("detection above 1", "[criteria.profrate]\ndetection = 1.5\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "detection" muss eine Zahl von 0 bis 1 sein'),
    # Bounds outside a figure's domain can never be met, or are always met.
    ("|fb| at most a negative number", "[criteria.profrate]\nfb = -0.3\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "fb": |fb| ist nie -0.3 (0 bis 2)'),
    ("|fb| at most past 2", "[criteria.profrate]\nfb = 2.5\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "fb": |fb| ist nie 2.5 (0 bis 2)'),
    ("fb's range past -2", "[criteria.profrate]\nfb = [-3, 0.3]\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "fb": fb ist nie -3 (-2 bis 2)'),
    ("a hit rate past 100", PROFRATE + "[test.criteria]\nhit_rate = 150\n",
     'Test 1, Zeile 5: "criteria.hit_rate": hit_rate ist nie 150 (0 bis 100)'),
    ("a hit rate below 0", PROFRATE + "[test.criteria]\nhit_rate = -5\n",
     'Test 1, Zeile 5: "criteria.hit_rate": hit_rate ist nie -5 (0 bis 100)'),
    ("a hit rate a hair past 100", "[criteria.profrate]\nhit_rate = 100.00000000000001\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "hit_rate": hit_rate ist nie 100.00000000000001 (0 bis 100)'),
    ("fac2 past 1", "[criteria.profrate]\nfac2 = [0.5, 1.5]\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "fac2": fac2 ist nie 1.5 (0 bis 1)'),
    ("nmse below 0", "[criteria.profrate]\nnmse = -1\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "nmse": nmse ist nie -1 (ab 0)'),
    ("nad below 0", "[criteria.profrate]\nnad = [-0.5, 0.5]\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "nad": nad ist nie -0.5 (ab 0)'),
    ("vg below 1", "[criteria.profrate]\nvg = 0.9\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "vg": vg ist nie 0.9 (ab 1)'),
    ("mg from 0", "[criteria.profrate]\nmg = [0, 1.3]\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "mg": mg ist nie 0 (über 0)'),
    ("r past -1", "[criteria.profrate]\nr = [-2, 0.5]\n" + PROFRATE,
     '[criteria.profrate], Zeile 2: "r": r ist nie -2 (-1 bis 1)'),
    ("a ratio below 0", test_table("peakrate", "peakrate") + "[test.criteria]\nlee = [-1, 3]\n",
     'Test 1, Zeile 5: "criteria.lee": lee ist nie -1 (ab 0)'),
    ("a test's criteria no table", test_table("profrate", "profrate", criteria=3),
     'Test 1, Zeile 4: "criteria" muss eine Tabelle sein'),
    ("criteria no table", "criteria = 3\n" + PROFRATE,
     'oben, Zeile 1: "criteria" muss eine Tabelle [criteria.PROGRAMM] sein'),
    ("a program's criteria no table", "criteria = {profrate = 3}\n" + PROFRATE,
     'oben, Zeile 1: "criteria.profrate" muss eine Tabelle sein'),
    ("a margin for a figure --max-drop gates", "[max_drop]\nfac2 = 0.1\n" + PROFRATE,
     '[max_drop], Zeile 2: unbekannte Kennzahl "fac2" (erlaubt: fb, nmse, nad, mg, vg, r)'),
    ("a margin below 0", "[max_drop]\nnmse = -0.5\n" + PROFRATE,
     '[max_drop], Zeile 2: "nmse" muss eine endliche Zahl ab 0 sein'),
    ("a margin that is no number", "[max_drop]\nfb = 'klein'\n" + PROFRATE,
     '[max_drop], Zeile 2: "fb" muss eine endliche Zahl ab 0 sein'),
    ("[max_drop] no table", "max_drop = 5\n" + PROFRATE, 'oben, Zeile 1: "max_drop" muss eine Tabelle sein'),
]


class BadCriteria(unittest.TestCase):
    def test_each_fault_is_one_line_and_exit_code_2(self):
        series = support.SeriesFolder()
        self.addCleanup(series.remove)
        for program in ("windrate", "profrate", "peakrate"):
            series.copy_example(program)
        for what, text, line in BAD_CRITERIA:
            with self.subTest(what):
                series.write(text)
                code, out, err = support.run(["series.toml"], cwd=series.root)
                self.assertEqual((code, out, err), (2, "", "rateseries: series.toml: %s\n" % line))
                self.assertFalse((series.root / "series-report").exists())


def _edit_measured(folder, edit):
    """The measured data file with each record's (x, c) replaced by edit(x, c)."""
    path = folder / "D1-4-TR.TXT"
    lines = path.read_text(encoding="latin-1").splitlines()
    record = re.compile(r"^(S = 3|\s*)(\s+\d+\s+)(\S+)(\s+\S+\s+\S+\s+)(\S+)$")
    edited = []
    for line in lines:
        match = record.match(line)
        if match:
            x, c = edit(float(match.group(3)), float(match.group(5)))
            line = "%s%s%.1f%s%.4E" % (match.group(1), match.group(2), x, match.group(4), c)
        edited.append(line)
    path.write_text("\n".join(edited) + "\n", encoding="latin-1")


CRITERIA = """[criteria.profrate]
preset = "chang-hanna-2004"
hit_rate = 66

[criteria.peakrate]
lee = [2.0, 3.2]
luv = [1.0, 1.6]
"""


class Verdicts(unittest.TestCase):
    """Real programs on made folders: each verdict, its exit code, and what
    summary.json and junit.xml say of it."""

    @classmethod
    def setUpClass(cls):
        cls.series = series = support.SeriesFolder()
        for program in ("windrate", "profrate", "peakrate"):
            series.copy_example(program)
        # The model misses every measured value by a factor of three.
        _edit_measured(series.root / series.copy_example("profrate", "dreifach"), lambda x, c: (x, 3 * c))
        # No measured point lies on a profile.
        _edit_measured(series.root / series.copy_example("profrate", "daneben"), lambda x, c: (x + 7, c))
        cls.schema = json.loads(support.SCHEMA.read_text(encoding="utf-8"))

    @classmethod
    def tearDownClass(cls):
        cls.series.remove()

    def run_series(self, text):
        shutil.rmtree(self.series.root / "series-report", ignore_errors=True)
        self.series.write(text)
        code, out, err = support.run(["series.toml", "--quiet"], cwd=self.series.root)
        self.assertEqual(out, "")
        doc = support.summary(self.series.root / "series-report")
        jsonschema.validate(doc, self.schema, cls=jsonschema.Draft202012Validator)
        junit = ET.parse(self.series.root / "series-report" / "junit.xml").getroot().find("testsuite")
        return code, doc, junit

    def test_each_verdict_and_its_exit_code(self):
        # (what, series file, exit code, verdicts)
        cases = [
            ("criteria met", CRITERIA + PROFRATE + test_table("peakrate", "peakrate"), 0, ["passed", "passed"]),
            ("a factor of three off", CRITERIA + PROFRATE + test_table("profrate", "dreifach"), 1,
             ["passed", "criteria_missed"]),
            ("a case out of its range", CRITERIA + test_table("peakrate", "peakrate") + "[test.criteria]\n"
             "luv = [1.4, 2.0]\n", 1, ["criteria_missed"]),
            ("no criterion is not judged, exit code 0", PROFRATE + test_table("peakrate", "peakrate"), 0,
             ["not_judged", "not_judged"]),
            ("only parameters judge nothing", "[criteria.profrate]\nd = 0.1\n" + PROFRATE, 0, ["not_judged"]),
            ("no measured layer has no values", CRITERIA + test_table("profrate", "daneben"), 1, ["no_values"]),
            ("no measured layer, no criterion", test_table("profrate", "daneben"), 1, ["no_values"]),
            ("not judged beside a failure", PROFRATE + test_table("peakrate", "gibt-es-nicht"), 3,
             ["not_judged", "failed"]),
        ]
        for what, text, code, verdicts in cases:
            with self.subTest(what):
                got, doc, _ = self.run_series(text)
                self.assertEqual((got, doc["exit_code"]), (code, code))
                self.assertEqual([t["verdict"] for t in doc["tests"]], verdicts)
                self.assertEqual(sum(doc["counts"].values()), len(verdicts))

    def test_a_factor_of_three_in_summary_and_junit(self):
        _, doc, junit = self.run_series(CRITERIA + test_table("profrate", "dreifach") + PROFRATE +
                                        "[test.criteria]\npreset = 'hanna-chang-2012'\nfac2 = 0.9\nhit_rate = 99\n")
        missed, met = doc["tests"]
        figures, example = missed["figures"]["metrics"], met["figures"]["metrics"]
        # Every measured value three times the example's (p/o of the example
        # lies within 0.78 and 1.3, now below 0.5): no pair within a factor
        # of two and no hit; the means of o and mg three times the example's,
        # r unchanged (the file's four digits round a little).
        self.assertEqual((figures["count"], figures["fac2"], figures["hit_rate"]), (28, 0.0, 0.0))
        for key, factor in (("mean_observed", 3), ("mean_predicted", 1), ("mg", 3), ("r", 1)):
            self.assertAlmostEqual(figures[key] / example[key], factor, delta=1e-4, msg=key)
        self.assertEqual([p["metrics"]["count"] for p in missed["figures"]["profiles"]], [14, 14])
        ch = "chang-hanna-2004"
        self.assertEqual([(c["figure"], c["met"], c["source"]) for c in missed["checks"]],
                         [("fb", False, ch), ("nmse", True, ch), ("fac2", False, ch), ("mg", False, ch),
                          ("vg", False, ch), ("hit_rate", False, "criteria.profrate")])
        # The test's preset replaces the series' and its figures; the series' hit_rate is replaced too.
        hc = "hanna-chang-2012"
        self.assertEqual([(c["figure"], c["min"], c["max"], c["source"]) for c in met["checks"]],
                         [("fb", -0.67, 0.67, hc), ("nmse", None, 6.0, hc), ("nad", None, 0.5, hc),
                          ("fac2", 0.9, None, "test.criteria"), ("hit_rate", 99.0, None, "test.criteria")])
        self.assertEqual(met["verdict"], "passed")
        self.assertEqual((junit.get("failures"), junit.get("skipped")), ("1", "0"))
        failure = junit.find("testcase[@name='dreifach']/failure")
        self.assertEqual(failure.get("type"), "Kriterium verfehlt")
        self.assertEqual(failure.get("message").split("; "), [
            "fb = %.4g, verlangt -0.3 bis 0.3 (%s)" % (figures["fb"], ch), "fac2 = 0, verlangt ≥ 0.5 (%s)" % ch,
            "mg = %.4g, verlangt 0.7 bis 1.3 (%s)" % (figures["mg"], ch),
            "vg = %.4g, verlangt ≤ 1.6 (%s)" % (figures["vg"], ch),
            "hit_rate = 0.0 %, verlangt ≥ 66 % (criteria.profrate)"])
        # summary.json's message is junit.xml's text, for this verdict as for every other.
        self.assertEqual(missed["message"], failure.get("message"))
        self.assertEqual([c.tag for c in junit.find("testcase[@name='profrate']")], ["system-out"])

    def test_the_figures_show_the_criteria(self):
        # The figures' texts are SVG text: the peakrate figure of a judged test
        # names its bounds in the legend, the other does not; the profrate
        # figure has its scatter of model against measurement.
        self.run_series(test_table("peakrate", "peakrate", name="beurteilt") + "[test.criteria]\nlee = [2.0, 3.2]\n" +
                        test_table("peakrate", "peakrate", name="offen") + PROFRATE)
        figures = [(self.series.root / "series-report" / "tests" / name).read_text(encoding="utf-8")
                   for name in ("001-beurteilt.svg", "002-offen.svg", "003-profrate.svg")]
        self.assertEqual([">Kriterium<" in figure for figure in figures], [True, False, False])
        self.assertIn(">Modell gegen Messung<", figures[2])

    def test_junit_skips_what_is_not_judged_and_fails_no_values(self):
        _, doc, junit = self.run_series(PROFRATE + test_table("profrate", "daneben") +
                                        windrate_table("windrate", threshold=50))
        self.assertEqual([t["verdict"] for t in doc["tests"]], ["not_judged", "no_values", "passed"])
        self.assertEqual((junit.get("tests"), junit.get("failures"), junit.get("skipped")), ("3", "1", "1"))
        cases = junit.findall("testcase")
        self.assertEqual([[(child.tag, child.get("message")) for child in case if child.tag != "system-out"]
                          for case in cases],
                         [[("skipped", "kein Kriterium")], [("failure", "keine Schicht mit Messwert")], []])
        self.assertEqual(doc["tests"][1]["figures"]["metrics"]["count"], 0)
        self.assertEqual(doc["tests"][0]["checks"], [])
        self.assertEqual([c["figure"] for c in doc["tests"][2]["checks"]], ["u", "v", "w"])


if __name__ == "__main__":
    unittest.main()
