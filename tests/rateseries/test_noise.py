"""Real change or noise, end to end with the built programs: a series run
against a baseline of its earlier run, each figure's difference with its
paired interval, and --max-drop gating only a worsening that is both past
its margin and significant; the same bytes whatever the -j."""

import html
import json
import random
import re
import shutil
import unittest
import xml.etree.ElementTree as ET

import jsonschema

import support
from support import test_table, windrate_table

SCHEMA = json.loads(support.SCHEMA.read_text(encoding="utf-8"))
# The example's wind field: 31 x 31 columns of 16 levels, the normalisation point in the middle one.
LEVELS, COLUMNS = 16, 31


def noisy_wind(folder, seed, spread, low_layers=1.0):
    """The example's wind field with the model's own noise: each value of u
    times 1 + a normal deviate of `spread` (seeded), and below 12 m times
    `low_layers` (a real change of the profile). The columns around the
    normalisation point stay as they are: their noise would scale every
    normalised value at once, one change rather than noise."""
    rng = random.Random(seed)
    path = folder / "wind.dmna"
    lines = (support.EXAMPLES / "windrate" / "wind.dmna").read_text().splitlines()
    star = lines.index("*")
    for n in range(star + 1, len(lines)):
        column = (n - star - 1) // LEVELS
        if abs(column // COLUMNS - COLUMNS // 2) <= 1 and abs(column % COLUMNS - COLUMNS // 2) <= 1:
            continue
        z, u, v, w = lines[n].split()
        factor = (low_layers if float(z) < 12 else 1.0) * (1 + rng.gauss(0, spread))
        lines[n] = "%s %.4f %s %s" % (z, float(u) * factor, v, w)
    path.write_text("\n".join(lines) + "\n")


def table_rows(page, name):
    """(row's class, its cells' texts) of each body row of the report's table of class `name`."""
    table = re.search(r'<table class="%s">.*?<tbody>(.*?)</tbody>' % name, page, re.S).group(1)
    return [(match.group(1), [html.unescape(re.sub(r"<[^>]+>", "", cell)) for cell in
                              re.findall(r"<t[dh][^>]*>(.*?)</t[dh]>", match.group(2), re.S)])
            for match in re.finditer(r'<tr(?: class="([^"]*)")?[^>]*>(.*?)</tr>', table, re.S)]


def report(folder):
    return (folder / "report.html").read_text(encoding="utf-8")


class Series(support.ExamplesCase):
    def folders(self, seeds, spread=0.12, low_layers=None):
        """A windrate folder per name -> seed, its wind field noisy by that seed."""
        for name, seed in seeds.items():
            target = self.series.root / name
            if not target.exists():
                self.series.copy_example("windrate", name)
            noisy_wind(target, seed, spread, (low_layers or {}).get(name, 1.0))

    def run_checked(self, text, *options):
        code, err = self.run_series(text, *options)
        summary = support.summary(self.series.root / options[options.index("-o") + 1])
        jsonschema.validate(summary, SCHEMA)
        return code, err, summary

    @staticmethod
    def by_name(summary):
        return {t["name"]: t for t in summary["tests"]}


class Gate(Series):
    NAMES = ("Rauschen", "Modell", "gleich")

    def setUp(self):
        super().setUp()
        self.text = "threshold = 66\n" + "".join(windrate_table(name) for name in self.NAMES)
        self.folders({name: 1 for name in self.NAMES})
        code, err, _ = self.run_checked(self.text, "-o", "basis")
        self.assertEqual(code, 0, err)
        # The same model with other noise; a model whose low layers are 30 % slower; nothing changed.
        self.folders({"Rauschen": 1001, "Modell": 1}, low_layers={"Modell": 0.7})

    def test_noise_real_change_and_none(self):
        code, err, summary = self.run_checked(self.text, "-o", "neu", "--baseline", "basis", "--max-drop", "5")
        self.assertEqual(code, 1, err)
        tests = self.by_name(summary)
        noise = tests["Rauschen"]["baseline"]["changes"]["u"]
        # Past --max-drop, but in the noise: the plain drop would have gated it.
        self.assertLess(noise["difference"], -5)
        self.assertTrue(noise["paired"])
        self.assertLess(noise["interval"]["low"], 0)
        self.assertGreater(noise["interval"]["high"], 0)
        self.assertGreater(noise["p"], 0.05)
        self.assertIs(noise["significant"], False)
        self.assertEqual(tests["Rauschen"]["verdict"], "passed")

        real = tests["Modell"]
        u = real["baseline"]["changes"]["u"]
        self.assertLess(u["interval"]["high"], 0)
        self.assertIs(u["significant"], True)
        self.assertEqual(real["verdict"], "regressed")
        self.assertRegex(real["message"], r"^u [0-9.]+ % statt [0-9.]+ %: [0-9.]+ Punkte gefallen, Differenz -[0-9.]+ "
                                          r"\[-[0-9.]+; -[0-9.]+\], signifikant, mehr als --max-drop 5$")
        failure = ET.parse(self.series.root / "neu" / "junit.xml").getroot().find(
            ".//testcase[@name='Modell']/failure")
        self.assertEqual(failure.get("message"), real["message"])
        self.assertIn("Modell (windrate): schlechter als die Basis: " + real["message"], err)

        for c, change in tests["gleich"]["baseline"]["changes"].items():
            with self.subTest(c):
                self.assertEqual((change["difference"], change["interval"], change["paired"], change["significant"]),
                                 (0.0, {"low": 0.0, "high": 0.0, "method": "percentile"}, True, False))
        self.assertEqual(tests["gleich"]["verdict"], "passed")
        self.assertEqual(summary["bootstrap"]["resamples"], 9999)

        # What the reviewer reads: the real change first and significant, the noise after it.
        page = report(self.series.root / "neu")
        changed = table_rows(page, "changes")
        self.assertEqual([(cells[0], cells[6]) for _, cells in changed][:2],
                         [("Modell", "signifikant"), ("Rauschen", "im Rauschen")])
        self.assertNotIn("gleich", [cells[0] for _, cells in changed])
        overview = {cells[0]: cells[-1] for _, cells in table_rows(page, "overview")}
        self.assertRegex(overview["Modell"], r"^vorher bestanden, u -[0-9.]+ Pkt\., signifikant, Eingaben geändert$")
        self.assertRegex(overview["Rauschen"], r"^u -[0-9.]+ Pkt\. im Rauschen, Eingaben geändert$")
        self.assertEqual(overview["gleich"], "unverändert")
        self.assertNotIn("resampling", page)

    def test_without_resamples_the_plain_drop_gates(self):
        code, err, summary = self.run_checked(self.text, "-o", "neu", "--baseline", "basis", "--max-drop", "5",
                                              "--resamples", "0")
        tests = self.by_name(summary)
        self.assertEqual([tests[name]["verdict"] for name in self.NAMES], ["regressed", "regressed", "passed"])
        self.assertRegex(tests["Rauschen"]["message"], r"^u .* Punkte gefallen, mehr als --max-drop 5$")
        change = tests["Rauschen"]["baseline"]["changes"]["u"]
        self.assertEqual((change["interval"], change["paired"], change["p"], change["significant"]),
                         (None, None, None, None))
        self.assertEqual(tests["Rauschen"]["figures"]["intervals"], {"u": None, "v": None, "w": None})
        page = report(self.series.root / "neu")
        self.assertEqual(page.count('<p class="note resampling">'), 1)
        self.assertIn("Ohne Bootstrap (--resamples 0): keine Vertrauensbereiche, keine Signifikanz; --max-drop "
                      "prüft den bloßen Rückgang.", page)
        self.assertIn("keine (--resamples 0)", page)

    def test_a_regression_is_never_an_improvement(self):
        # The baseline had Modell below its threshold; now it is above it, but regressed.
        path = self.series.root / "basis" / "summary.json"
        summary = json.loads(path.read_text(encoding="utf-8"))
        for test in summary["tests"]:
            if test["name"] == "Modell":
                test["verdict"] = "below_threshold"
            if test["name"] == "gleich":
                test["verdict"] = "below_threshold"
        path.write_text(json.dumps(summary), encoding="utf-8")
        code, err, summary = self.run_checked(self.text, "-o", "neu", "--baseline", "basis", "--max-drop", "5")
        flipped = table_rows(report(self.series.root / "neu"), "flipped")
        # gleich got better (below the threshold, now passed); Modell worse, and listed first.
        self.assertEqual([(cells[0], kind) for kind, cells in flipped], [("Modell", "worse"), ("gleich", "better")])

    def test_a_bare_summary_gives_differences_without_intervals(self):
        shutil.copy(self.series.root / "basis" / "summary.json", self.series.root / "basis.json")
        code, err, summary = self.run_checked(self.text, "-o", "neu", "--baseline", "basis.json", "--max-drop", "5")
        change = self.by_name(summary)["Rauschen"]["baseline"]["changes"]["u"]
        self.assertLess(change["difference"], -5)
        self.assertIsNone(change["interval"])
        # The plain drop gates where the points are not there to resample, and the report says so once.
        self.assertEqual(self.by_name(summary)["Rauschen"]["verdict"], "regressed")
        page = report(self.series.root / "neu")
        self.assertEqual(page.count('<p class="note resampling">'), 1)
        self.assertIn("Die Basis hat die Dokumente ihrer Tests nicht (tests/): für 3 Tests Differenzen ohne "
                      "Vertrauensbereich; --max-drop prüft dort den bloßen Rückgang.", page)


class Checks(Series):
    def test_an_interval_across_the_bound_is_a_near_thing(self):
        # The example: u 98.9 % [93.3; 100.0], v 83.3 % [74.4; 90.0], w 96.4 %; against 80 % v's interval
        # reaches across the threshold.
        code, err, summary = self.run_checked("threshold = 80\n" + windrate_table("windrate"), "-o", "neu")
        self.assertEqual(code, 0, err)
        rows = {cells[0]: cells for _, cells in table_rows(report(self.series.root / "neu"), "checks")}
        intervals = summary["tests"][0]["figures"]["intervals"]
        self.assertEqual(rows["Trefferquote v (v)"][1], "83.3 %% [%.1f; %.1f]" % (intervals["v"]["low"],
                                                                                intervals["v"]["high"]))
        self.assertLess(intervals["v"]["low"], 80)
        self.assertEqual(rows["Trefferquote v (v)"][-1], "✔ erfüllt, knapp")
        self.assertEqual(rows["Trefferquote u (u)"][-1], "✔ erfüllt")


class Ratios(Series):
    def test_a_moved_ratio_by_its_relative_change(self):
        # peakrate's ratios have no sample: the overview gives their move relative to the baseline's.
        text = "[criteria.peakrate]\nlee = [2.0, 3.2]\n" + test_table("peakrate", "peakrate")
        code, err, _ = self.run_checked(text, "-o", "basis")
        path = self.series.root / "basis" / "summary.json"
        summary = json.loads(path.read_text(encoding="utf-8"))
        lee = next(case for case in summary["tests"][0]["figures"]["cases"] if case["name"] == "lee")
        after = lee["ratio"]
        lee["ratio"] = after / 2
        path.write_text(json.dumps(summary), encoding="utf-8")
        code, err, summary = self.run_checked(text, "-o", "neu", "--baseline", "basis", "--max-drop", "5")
        change = summary["tests"][0]["baseline"]["changes"]["lee"]
        self.assertEqual((change["difference"], change["interval"], change["p"]), (after / 2, None, None))
        page = report(self.series.root / "neu")
        overview = [cells[-1] for _, cells in table_rows(page, "overview")]
        self.assertEqual(overview, ["lee +100 %"])
        # Judged by its bounds, it stands in the comparison block, without interval or finding.
        (row,) = [cells for _, cells in table_rows(page, "changes")]
        self.assertEqual(row[4:], ["+100 %", "–", "–"])
        self.assertEqual(summary["tests"][0]["verdict"], "passed")


class ManyTests(Series):
    COUNT = 30

    def test_thirty_noise_only_tests_flag_none(self):
        names = ["R%02d" % n for n in range(self.COUNT)]
        text = "threshold = 50\n" + "".join(windrate_table(name) for name in names)
        self.folders({name: n for n, name in enumerate(names)})
        code, err, _ = self.run_checked(text, "-o", "basis")
        self.folders({name: 1000 + n for n, name in enumerate(names)})
        code, err, summary = self.run_checked(text, "-o", "neu", "--baseline", "basis", "--max-drop", "5")
        self.assertEqual(code, 0, err)
        drops = [c for t in summary["tests"] for c in t["baseline"]["changes"].values() if c["difference"] < -5]
        # Drops past the margin there are, which the plain drop would gate: none is significant.
        self.assertGreater(len(drops), 0)
        self.assertEqual(summary["counts"]["regressed"], 0)
        self.assertFalse(any(c["significant"] for t in summary["tests"] for c in t["baseline"]["changes"].values()))


class Margins(Series):
    def test_max_drop_table_gates_a_figure_the_criteria_name(self):
        text = "[max_drop]\nnmse = 0.01\nnad = 0.001\n[criteria.profrate]\nnmse = 4\n" + test_table("profrate",
                                                                                                      "profrate")
        code, err, _ = self.run_checked(text, "-o", "basis")
        # Seven measured values doubled or quadrupled: nmse and nad rise, on the same layers.
        self.series.scale_measured()
        code, err, summary = self.run_checked(text, "-o", "neu", "--baseline", "basis", "--max-drop", "100")
        test = summary["tests"][0]
        changes = test["baseline"]["changes"]
        self.assertTrue(changes["nmse"]["paired"])
        self.assertGreater(changes["nmse"]["difference"], 0.01)
        self.assertTrue(changes["nmse"]["significant"])
        self.assertEqual(test["verdict"], "regressed")
        # nad is past its margin too, but no criterion names it: it does not gate.
        self.assertGreater(changes["nad"]["difference"], 0.001)
        self.assertRegex(test["message"], r"^nmse [0-9.]+ statt [0-9.]+: um [0-9.]+ schlechter, Differenz \+[0-9.]+ "
                                          r"\[\+[0-9.]+; \+[0-9.]+\], signifikant, mehr als \[max_drop\] nmse = 0.01$")
        self.assertEqual(summary["baseline"]["margins"], {"nmse": 0.01, "nad": 0.001})
        self.assertEqual(set(test["figures"]["intervals"]), set(test["figures"]["metrics"]) - {"count",
                                                                                             "geometric_pairs"})


class SameBytes(Series):
    def test_the_same_summary_at_any_number_of_jobs(self):
        names = ["R%d" % n for n in range(6)]
        text = "threshold = 50\n" + "".join(windrate_table(name) for name in names) + \
            test_table("profrate", "profrate") + test_table("peakrate", "peakrate")
        self.folders({name: n for n, name in enumerate(names)})
        self.run_checked(text, "-o", "basis")
        self.folders({name: 100 + n for n, name in enumerate(names)})
        written = []
        for jobs in ("1", "8", "8"):
            self.run_checked(text, "-o", "neu-%d" % len(written), "-j", jobs, "--baseline", "basis",
                             "--max-drop", "5")
            written.append((self.series.root / ("neu-%d" % len(written)) / "summary.json").read_bytes())
        self.assertEqual(written[0], written[1])
        self.assertEqual(written[1], written[2])
        self.assertIn(b'"method": "BCa"', written[0])


if __name__ == "__main__":
    unittest.main()
