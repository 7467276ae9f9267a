"""A series compared with an earlier one (--baseline, --max-drop) end to
end with the built programs: each test matched by name with its verdict and
figures before and after, new and removed tests, inputs changed or not, the
summary of the version before as baseline, --max-drop on each side of its
bound, the baselines that are refused; and the fingerprints of every file a
test's program read, checked against the files themselves."""

import hashlib
import json
import os
import re
import unittest
import xml.etree.ElementTree as ET

import jsonschema

import support
from support import test_table, windrate_table
from test_run import Case

# summary.json of the version before fingerprints and criteria, as it wrote
# it for the series EARLIER_SERIES describes.
EARLIER = support.SOURCE / "tests" / "rateseries" / "earlier"
# The example's hit rates, as windrate computes them.
U_RATE, V_RATE, W_RATE = 89 / 90 * 100, 75 / 90 * 100, 81 / 84 * 100
PEAK_RATIOS = {"ohne": 1.0, "lee": 2.519719544259422, "luv": 1.3786152497808941}


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def vary(path, every=4, factor=1.6):
    """Scales the u of every `every`-th reference point: u's hit rate falls."""
    lines = path.read_text().splitlines()
    for n, line in enumerate(lines):
        fields = line.split()
        if len(fields) == 7 and not line.startswith("#") and n % every == 0:
            fields[4] = "%.3f" % (float(fields[4]) * factor)
            lines[n] = " ".join(fields)
    path.write_text("\n".join(lines) + "\n")


class Comparison(Case):
    def run_series(self, text, *options, env=None):
        code, err = super().run_series(text, *options, env=env)
        summary = support.summary(self.report) if (self.report / "summary.json").exists() else None
        if summary is not None:
            jsonschema.validate(summary, json.loads(support.SCHEMA.read_text(encoding="utf-8")))
        return code, err, summary

    @staticmethod
    def by_name(summary):
        return {t["name"]: t for t in summary["tests"]}


class Baseline(Comparison):
    def test_the_earlier_versions_summary_as_baseline(self):
        # The earlier series: Windfeld and "Windfeld streng" (threshold 80) on
        # the windrate example, profrate, peakrate, and "entfernt".
        self.series.copy_example("windrate", "w2")
        vary(self.series.root / "w2" / "vdi.dat")
        text = "title = 'Beispiele: Verifikation'\nthreshold = 66\n" + \
            windrate_table("w2", name="Windfeld") + windrate_table("windrate", name="Windfeld streng", threshold=90) + \
            test_table("profrate", "profrate") + test_table("peakrate", "peakrate") + \
            windrate_table("windrate", name="neu")
        code, err, summary = self.run_series(text, "--baseline", EARLIER)
        self.assertEqual(code, 1, err)
        # The version before names no model and fingerprinted no series file.
        self.assertEqual(summary["baseline"], {"path": str(EARLIER), "title": "Beispiele: Verifikation",
                                               "date": "2025-01-01T00:00:00Z", "model": None,
                                               "series_file_sha256": None,
                                               "summary_sha256": sha256(EARLIER / "summary.json"),
                                               "max_drop": None, "margins": {}, "removed": ["entfernt"], "run": None})
        earlier = self.by_name(json.loads((EARLIER / "summary.json").read_text(encoding="utf-8")))
        tests = self.by_name(summary)

        wind = tests["Windfeld"]
        after = {c: s["hit_rate"] for c, s in wind["figures"]["components"].items()}
        self.assertLess(after["u"], U_RATE - 5)
        before = {c: earlier["Windfeld"]["figures"]["components"][c]["hit_rate"] for c in "uvw"}
        # The version before left no documents: differences without intervals.
        self.assertEqual(wind["baseline"], {
            "verdict": "passed", "inputs_changed": None,
            "changes": {c: {"before": before[c], "after": after[c], "difference": after[c] - before[c],
                            "interval": None, "paired": None, "p": None, "significant": None} for c in "uvw"}})
        # Without --max-drop the baseline only informs.
        self.assertEqual(wind["verdict"], "passed")
        # A flipped verdict: the threshold rose past v.
        self.assertEqual((tests["Windfeld streng"]["baseline"]["verdict"], tests["Windfeld streng"]["verdict"]),
                         ("passed", "below_threshold"))
        self.assertEqual(tests["peakrate"]["baseline"]["changes"],
                         {case: {"before": ratio, "after": ratio, "difference": 0.0, "interval": None, "paired": None,
                                 "p": None, "significant": None} for case, ratio in PEAK_RATIOS.items()})
        # The earlier profrate test has no metrics: nothing both have to compare.
        self.assertEqual(tests["profrate"]["baseline"]["changes"], {})
        self.assertEqual(tests["profrate"]["baseline"]["verdict"], "passed")
        self.assertIsNone(tests["neu"]["baseline"])
        html = (self.report / "report.html").read_text(encoding="utf-8")
        self.assertIn("Vergleich mit der Basis", html)
        self.assertIn("Entfallene Tests: <span class=\"part\">entfernt</span>", html)

    def test_the_baseline_is_named_by_what_proves_it_and_anonymous_names_no_absolute_path(self):
        root = self.series.root
        text = "title = 'Abnahme'\nthreshold = 66\n" + windrate_table("windrate") + test_table("peakrate", "peakrate")
        basis, new = root / "laeufe" / "basis", root / "laeufe" / "neu"
        code, err, _ = self.run_series("model = 'Modell X 2.2'\n" + text, "-o", basis)
        self.assertEqual(code, 0, err)
        accepted = support.summary(basis)
        self.assertEqual(accepted["series_file"]["sha256"], sha256(root / "series.toml"))
        # The folder or its summary.json, each as an absolute path: with --anonymous named by the folder alone.
        for given in (basis, basis / "summary.json"):
            with self.subTest(given=given.name):
                self.series.write("model = 'Modell X 2.3'\n" + text)
                code, err = support.run(["series.toml", "-o", new, "--baseline", given, "--anonymous", "--quiet"],
                                        cwd=root)[::2]
                self.assertEqual(code, 0, err)
                summary = support.summary(new)
                jsonschema.validate(summary, json.loads(support.SCHEMA.read_text(encoding="utf-8")))
                self.assertEqual(summary["baseline"], {
                    "path": "basis", "title": "Abnahme", "date": accepted["date"], "model": "Modell X 2.2",
                    "series_file_sha256": accepted["series_file"]["sha256"],
                    "summary_sha256": sha256(basis / "summary.json"), "max_drop": None, "margins": {}, "removed": [],
                    "run": None})
                html = (new / "report.html").read_text(encoding="utf-8")
                header = re.sub(r"<[^>]+>", "", html[html.index("<dl"):html.index("</dl>")])
                for fact in ("Modell der BasisModell X 2.2", "Abnahme vom 24.12.2025, 00:00 UTC (basis)",
                             accepted["series_file"]["sha256"], sha256(basis / "summary.json")):
                    self.assertIn(fact, header)
                # No file of the report names the machine's folders.
                for name, data in support.tree(new).items():
                    self.assertNotIn(os.fsencode(root), data, name)
        # Without --anonymous the baseline is named as given.
        code, err = support.run(["series.toml", "-o", new, "--baseline", basis, "--quiet"], cwd=root)[::2]
        self.assertEqual(code, 0, err)
        self.assertEqual(support.summary(new)["baseline"]["path"], str(basis))

    def test_changed_and_unchanged_inputs_against_the_report_it_replaces(self):
        self.series.copy_example("windrate", "a")
        self.series.copy_example("windrate", "b")
        text = "threshold = 66\n" + windrate_table("a") + windrate_table("b") + test_table("peakrate", "peakrate")
        code, err, before = self.run_series(text)
        self.assertEqual(code, 0, err)
        vary(self.series.root / "b" / "vdi.dat")
        # The baseline is the output folder this run replaces: read before anything runs.
        code, err, summary = self.run_series(text, "--baseline", "series-report")
        self.assertEqual(code, 0, err)
        self.assertEqual(summary["baseline"]["path"], "series-report")
        self.assertEqual(summary["baseline"]["removed"], [])
        tests = self.by_name(summary)
        self.assertEqual({name: t["baseline"]["inputs_changed"] for name, t in tests.items()},
                         {"a": False, "b": True, "peakrate": False})
        self.assertTrue(all(p["before"] == p["after"] for p in tests["a"]["baseline"]["changes"].values()))
        self.assertLess(tests["b"]["baseline"]["changes"]["u"]["after"], U_RATE)
        self.assertEqual(tests["b"]["baseline"]["changes"]["u"]["before"], U_RATE)
        # What changed is the data file, and only its fingerprint.
        old, new = self.by_name(before)["b"]["inputs"], tests["b"]["inputs"]
        self.assertEqual([i["path"] for i in old], [i["path"] for i in new])
        self.assertEqual([i["path"] for i, j in zip(old, new) if i != j], ["b/vdi.dat"])


class MaxDrop(Comparison):
    def earlier(self, **before):
        """A baseline summary.json of the windrate example whose rates were
        `before`, each with the hits that make it (a baseline's hit rate is
        its counts' rate)."""
        code, err, summary = self.run_series("threshold = 66\n" + windrate_table("windrate"))
        self.assertEqual(code, 0, err)
        for c, rate in before.items():
            component = summary["tests"][0]["figures"]["components"][c]
            component.update(hit_rate=rate, hits=round(rate * component["compared"] / 100))
        path = self.series.root / "basis.json"
        path.write_text(json.dumps(summary), encoding="utf-8")
        return path

    def test_each_side_of_the_bound(self):
        # (what, the earlier rates, series threshold, options, verdict, exit code, message)
        cases = [
            ("a fall without --max-drop only informs", dict(v=V_RATE + 10), 66, (), "passed", 0, None),
            ("a fall of P points is within P", dict(v=V_RATE + 10), 66, ("--max-drop", "10"), "passed", 0, None),
            ("P in binary noise: 10.000000000000014 is 10", dict(v=93.33333333333336), 66, ("--max-drop", "10"),
             "passed", 0, None),
            ("past P it regresses", dict(v=V_RATE + 10), 66, ("--max-drop", "9.5"), "regressed", 1,
             "v 83.3 % statt 93.3 %: 10.0 Punkte gefallen, mehr als --max-drop 9.5"),
            ("every figure past P is named, the largest fall first", dict(u=100.0, v=86 / 90 * 100), 66,
             ("--max-drop", "0"), "regressed", 1,
             "v 83.3 % statt 95.6 %: 12.2 Punkte gefallen, mehr als --max-drop 0; "
             "u 98.9 % statt 100.0 %: 1.1 Punkte gefallen, mehr als --max-drop 0"),
            ("a rise is no fall", dict(v=V_RATE - 30), 66, ("--max-drop", "0"), "passed", 0, None),
            ("below its threshold stays below it", dict(v=V_RATE + 10), 90, ("--max-drop", "1"),
             "below_threshold", 1, "v 83.3 % < 90 %; schwacher Test: w (Nullmodell w 96.4 % >= 90 %)"),
        ]
        for what, before, threshold, options, verdict, code, message in cases:
            with self.subTest(what):
                basis = self.earlier(**before)
                got, err, summary = self.run_series("threshold = %g\n" % threshold + windrate_table("windrate"),
                                                    "--baseline", basis, *options)
                self.assertEqual((got, summary["tests"][0]["verdict"], summary["tests"][0]["message"]),
                                 (code, verdict, message), err)
                self.assertEqual(summary["counts"]["regressed"], 1 if verdict == "regressed" else 0)
                failure = ET.parse(self.report / "junit.xml").getroot().find(".//testcase/failure")
                if verdict == "regressed":
                    self.assertEqual((failure.get("type"), failure.get("message")),
                                     ("schlechter als die Basis", message))
                    self.assertIn("schlechter als die Basis: " + message, err)
                elif verdict == "passed":
                    self.assertIsNone(failure)


    def test_profrate_hit_rate_and_fac2_in_points(self):
        # Seven measured values scaled: fewer hits and fewer pairs within a factor of two.
        self.series.scale_measured()
        code, err, summary = self.run_series(test_table("profrate", "profrate"))
        metrics = dict(summary["tests"][0]["figures"]["metrics"])
        self.assertLess(metrics["fac2"], 1)
        self.assertLess(metrics["hit_rate"], 100)
        # The baseline: fac2 10 points and the hit rate 5 points better.
        summary["tests"][0]["figures"]["metrics"].update(fac2=metrics["fac2"] + 0.1, hit_rate=metrics["hit_rate"] + 5)
        basis = self.series.root / "basis.json"
        basis.write_text(json.dumps(summary), encoding="utf-8")
        fac2 = "fac2 %.4g statt %.4g: 10.0 Punkte gefallen, mehr als --max-drop {p}" % (
            metrics["fac2"], metrics["fac2"] + 0.1)
        hit = "hit_rate %.1f %% statt %.1f %%: 5.0 Punkte gefallen, mehr als --max-drop {p}" % (
            metrics["hit_rate"], metrics["hit_rate"] + 5)
        # (what, criteria of the test, --max-drop, verdict, message)
        cases = [
            ("not judged, within the bound", "", "10", "not_judged", "kein Kriterium"),
            ("not judged, fac2 past it", "", "7", "regressed", fac2.format(p=7)),
            ("passed, both past it, fac2's larger fall first", "[test.criteria]\nfac2 = 0.5\n", "4", "regressed",
             fac2.format(p=4) + "; " + hit.format(p=4)),
            ("a missed criterion stays missed", "[test.criteria]\nhit_rate = 99\n", "4", "criteria_missed",
             "hit_rate = %.1f %%, verlangt ≥ 99 %% (test.criteria)" % metrics["hit_rate"]),
        ]
        for what, criteria, limit, verdict, message in cases:
            with self.subTest(what):
                code, err, summary = self.run_series(test_table("profrate", "profrate") + criteria,
                                                     "--baseline", basis, "--max-drop", limit)
                test = summary["tests"][0]
                self.assertEqual((test["verdict"], test["message"]), (verdict, message), err)
                self.assertEqual(code, 0 if verdict == "not_judged" else 1)


class Refused(Case):
    """A baseline or --max-drop that cannot be used: one line, exit code 2,
    nothing run and nothing written."""

    def test_each_fault(self):
        root = self.series.root
        (root / "leer").mkdir()
        os.mkfifo(root / "fifo")
        (root / "kein-json.json").write_text("{", encoding="utf-8")
        (root / "fremd.json").write_text('{"program": "windrate", "tests": []}', encoding="utf-8")
        earlier = json.loads((EARLIER / "summary.json").read_text(encoding="utf-8"))
        spoiled = {
            "verdict": dict(earlier, tests=[dict(earlier["tests"][0], verdict="gut")]),
            "figure": dict(earlier, tests=[dict(earlier["tests"][0], figures={
                "components": {"u": {"compared": 90, "hits": 1, "hit_rate": "x"}}})]),
            "inputs": dict(earlier, tests=[dict(earlier["tests"][0], inputs=[{"path": 1}])]),
            "tests": dict(earlier, tests={}),
            "huge": dict(earlier, tests=[dict(earlier["tests"][0], figures={
                "components": {"u": {"compared": 90, "hits": 1, "hit_rate": 10 ** 400}}})]),
            "bytes": dict(earlier, tests=[dict(earlier["tests"][0], inputs=[{"path": "a", "bytes": 10 ** 400}])]),
        }
        for name, doc in spoiled.items():
            (root / ("%s.json" % name)).write_text(json.dumps(doc), encoding="utf-8")
        not_summary = "rateseries: {path}: ist keine summary.json von rateseries\n"
        cases = [
            ("a missing folder", ("--baseline", "fehlt"),
             "rateseries: fehlt: Basis kann nicht gelesen werden (No such file or directory)\n"),
            ("a folder without summary.json", ("--baseline", "leer"),
             "rateseries: leer: Basis kann nicht gelesen werden (No such file or directory)\n"),
            ("no JSON", ("--baseline", "kein-json.json"), not_summary.format(path="kein-json.json")),
            ("another program's document", ("--baseline", "fremd.json"), not_summary.format(path="fremd.json")),
            ("an unknown verdict", ("--baseline", "verdict.json"), not_summary.format(path="verdict.json")),
            ("a rate that is no number", ("--baseline", "figure.json"), not_summary.format(path="figure.json")),
            ("an input without its path", ("--baseline", "inputs.json"), not_summary.format(path="inputs.json")),
            ("tests that are no list", ("--baseline", "tests.json"), not_summary.format(path="tests.json")),
            ("a rate past the floats", ("--baseline", "huge.json"), not_summary.format(path="huge.json")),
            ("a size past the floats", ("--baseline", "bytes.json"), not_summary.format(path="bytes.json")),
            ("a FIFO, which has no writer", ("--baseline", "fifo"),
             "rateseries: fifo: Basis kann nicht gelesen werden (keine reguläre Datei)\n"),
            ("a device that never ends", ("--baseline", "/dev/zero"),
             "rateseries: /dev/zero: Basis kann nicht gelesen werden (keine reguläre Datei)\n"),
            ("--max-drop alone", ("--max-drop", "5"),
             "rateseries: --max-drop braucht --baseline (rateseries --help)\n"),
        ] + [("--max-drop %s" % value, ("--baseline", EARLIER, "--max-drop", value),
              "rateseries: --max-drop: \"%s\" ist keine Zahl ab 0 (rateseries --help)\n" % value)
             for value in ("-1", "nan", "inf", "fünf")] + [
            ("--resamples %s" % value, ("--resamples", value),
             "rateseries: --resamples: \"%s\" ist keine ganze Zahl von 0 bis 1000000 (rateseries --help)\n" % value)
            # More than the most would run for hours a test; a sign, a blank or
            # another script's digit is no plain count.
            for value in ("-1", "2.5", "viele", "1000001", "99999999999999999999", "+5", " 5", "\u0663")] + [
            ("--confidence %s" % value, ("--confidence", value),
             "rateseries: --confidence: \"%s\" ist keine Zahl zwischen 0 und 1 (rateseries --help)\n" % value)
            for value in ("0", "1", "95", "nan", "hoch")]
        ran = root / "ran"
        fake = self.fake_bin(windrate="touch '%s'; exit 1" % ran)
        for what, options, line in cases:
            with self.subTest(what):
                code, err = self.run_series("threshold = 66\n" + windrate_table("windrate"), "--bin", fake, *options)
                self.assertEqual((code, err), (2, line))
                self.assertFalse(ran.exists())
                self.assertFalse(self.report.exists())

    def test_figures_rateseries_never_writes(self):
        # Checked as rateplot checks a document: a hit rate is its counts'
        # rate, every figure lies within its domain; the line names the field.
        earlier = json.loads((EARLIER / "summary.json").read_text(encoding="utf-8"))
        windrate, profrate, peakrate = earlier["tests"][0], earlier["tests"][2], earlier["tests"][3]

        def component(**entry):
            return dict(windrate, figures={"components": {"u": dict(dict(compared=90, hits=89,
                                                                             hit_rate=89 / 90 * 100), **entry)}})

        def metrics(**figures):
            return dict(profrate, figures={"metrics": figures, "profiles": []})

        # (what, the baseline's first test, the field and what it breaks)
        cases = [
            ("a hit rate of 1e308", component(hit_rate=1e308), "components.u.hit_rate = 1e+308: erlaubt 0 bis 100"),
            ("a hit rate rounded", component(hit_rate=98.8889),
             "components.u.hit_rate = 98.8889: 89 von 90 sind 98.88889 %, Toleranz 1e-09"),
            ("more hits than compared", component(hits=91), "components.u.hits = 91: höchstens compared = 90"),
            ("a null model's rate past 100", component(null_hit_rate=100.5),
             "components.u.null_hit_rate = 100.5: erlaubt 0 bis 100"),
            ("fac2 of 1e307", metrics(fac2=1e307), "metrics.fac2 = 1e+307: erlaubt 0 bis 1"),
            ("mg of 0", metrics(mg=0.0), "metrics.mg = 0: erlaubt über 0"),
            ("vg below 1", metrics(vg=0.5), "metrics.vg = 0.5: erlaubt ab 1"),
            ("r of a profile", dict(profrate, figures={"metrics": {}, "profiles": [
                {"x": 50.0, "measured_layers": 14, "metrics": {"r": 1.5}}]}),
             "profiles[0].metrics.r = 1.5: erlaubt -1 bis 1"),
            ("a hit rate of profrate's", metrics(hit_rate=-1), "metrics.hit_rate = -1: erlaubt 0 bis 100"),
            ("the constant ratio of ohne", dict(peakrate, figures={"cases": [{"name": "ohne", "ratio": -1.0}]}),
             "cases[0].ratio = -1: erlaubt ab 0"),
        ]
        fake = self.fake_bin(windrate="exit 1")
        for what, test, fault in cases:
            with self.subTest(what):
                (self.series.root / "b.json").write_text(json.dumps(dict(earlier, tests=[test])), encoding="utf-8")
                code, err = self.run_series("threshold = 66\n" + windrate_table("windrate"), "--bin", fake,
                                            "--baseline", "b.json")
                self.assertEqual((code, err), (2, "rateseries: b.json: ist keine summary.json von rateseries "
                                                  "(tests[0].figures.%s)\n" % fault))
                self.assertFalse(self.report.exists())

    def test_figures_of_negative_concentrations_are_taken(self):
        # Over negative concentrations fb, nmse, nad and a case's ratio leave
        # their domains: rateseries writes them so, and reads them back.
        earlier = json.loads((EARLIER / "summary.json").read_text(encoding="utf-8"))
        tests = [dict(earlier["tests"][2], name="profrate", figures={"metrics": {"fb": -7.0, "nmse": -4.0,
                                                                                 "nad": -0.5}, "profiles": []}),
                 dict(earlier["tests"][3], name="peakrate", figures={"cases": [{"name": "lee", "ratio": -0.5}]})]
        (self.series.root / "b.json").write_text(json.dumps(dict(earlier, tests=tests)), encoding="utf-8")
        code, err = self.run_series(test_table("profrate", "profrate") + test_table("peakrate", "peakrate"),
                                    "--baseline", "b.json", "--quiet")
        self.assertEqual(code, 0, err)
        changes = {t["name"]: t["baseline"]["changes"] for t in support.summary(self.report)["tests"]}
        self.assertEqual(changes["profrate"]["nmse"]["before"], -4.0)
        self.assertEqual(changes["peakrate"]["lee"]["before"], -0.5)


class Fingerprints(Comparison):
    def test_every_file_read_against_the_files(self):
        self.series.copy_example("peakrate", "ohne-lee")
        for grid in (self.series.root / "ohne-lee" / "lee").iterdir():
            grid.unlink()
        text = "threshold = 66\n" + windrate_table("windrate") + test_table("profrate", "profrate") + \
            test_table("peakrate", "peakrate") + test_table("peakrate", "ohne-lee") + \
            test_table("profrate", "fehlt")
        code, err, summary = self.run_series(text)
        self.assertEqual(code, 3, err)
        root = self.series.root
        self.assertEqual(summary["series_file"], {"path": "series.toml", "sha256": sha256(root / "series.toml")})
        grids = ["%s/xx-j00z.dmna", "%s/xx-j00s.dmna"]
        read = {
            "windrate": ["windrate/wind.dmna", "windrate/vdi.dat", "windrate/vdi.TXT"],
            "profrate": ["profrate/xx-001z.dmna", "profrate/xx-001s.dmna", "profrate/D1-4-TR.TXT"],
            "peakrate": [g % ("peakrate/" + case) for case in ("ohne", "lee", "luv") for g in grids],
            # A failed test: the files read before the failure.
            "ohne-lee": [g % "ohne-lee/ohne" for g in grids],
            # Its program never ran.
            "fehlt": None,
        }
        for test in summary["tests"]:
            with self.subTest(test["name"]):
                expected = read[test["name"]]
                if expected is None:
                    self.assertIsNone(test["inputs"])
                    continue
                self.assertEqual(test["inputs"], [{"path": p, "bytes": (root / p).stat().st_size,
                                                   "sha256": sha256(root / p)} for p in expected])

    def test_what_a_document_lists_is_named_and_hashed_as_it_is(self):
        root = self.series.root
        os.mkfifo(root / "fifo")
        latin = root.joinpath(os.fsdecode(b"caf\xe9.dat"))
        latin.write_bytes(b"1 2 3\n")
        (root / "caf\u00e9.txt").write_bytes(b"4 5 6\n")
        (root / "kreis").symlink_to("kreis")
        listed = ["profrate/./xx-001z.dmna", "fifo", "weg.dat", "profrate", "kreis", "caf\u00e9.dat", "caf\u00e9.txt",
                  str(root) + "/caf\u00e9.dat"]
        document = json.dumps({"program": "profrate", "version": "1.1.0", "folder": "profrate", "inputs": listed,
                               "error": {"exit_code": 1, "message": "kaputt"}})
        fake = self.fake_bin(profrate="printf '%%s' '%s'; exit 1" % document)
        code, err, summary = self.run_series(test_table("profrate", "profrate"), "--bin", fake, "--timeout", "20")
        self.assertEqual(code, 3, err)
        grid = root / "profrate" / "xx-001z.dmna"
        self.assertEqual(summary["tests"][0]["inputs"], [
            {"path": "profrate/xx-001z.dmna", "bytes": grid.stat().st_size, "sha256": sha256(grid)},
            # Neither a FIFO nor a file gone since is read.
            {"path": "fifo", "bytes": None, "sha256": None},
            {"path": "weg.dat", "bytes": None, "sha256": None},
            # Nor a folder, nor a symlink that leads to itself.
            {"path": "profrate", "bytes": None, "sha256": None},
            {"path": "kreis", "bytes": None, "sha256": None},
            # A name's bytes that are no UTF-8 come as ISO-8859-1; a UTF-8 name as itself.
            {"path": "caf\u00e9.dat", "bytes": 6, "sha256": hashlib.sha256(b"1 2 3\n").hexdigest()},
            {"path": "caf\u00e9.txt", "bytes": 6, "sha256": hashlib.sha256(b"4 5 6\n").hexdigest()},
            # An absolute path inside the series' folder, relative to it.
            {"path": "caf\u00e9.dat", "bytes": 6, "sha256": hashlib.sha256(b"1 2 3\n").hexdigest()},
        ])
        # Half a UTF-16 pair is no name: the test fails, the series goes on.
        fake = self.fake_bin(profrate="printf '%s' '{\"program\": \"profrate\", \"inputs\": [\"a\\ud800\"]}'")
        code, err, summary = self.run_series(test_table("profrate", "profrate") + test_table("peakrate", "peakrate"),
                                             "--bin", fake)
        self.assertEqual((code, [t["verdict"] for t in summary["tests"]]), (3, ["failed", "not_judged"]), err)
        self.assertIsNone(summary["tests"][0]["inputs"])


if __name__ == "__main__":
    unittest.main()
