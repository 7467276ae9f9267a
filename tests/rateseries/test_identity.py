"""The run's identity on top of the report and in summary.json: model,
description, series file, threshold (and how many tests have their own),
the programs' versions, host and user, and --anonymous leaving the last two
out."""

import getpass
import re
import socket
import subprocess
import sys
import unittest

import support
from support import test_table, windrate_table

from rateseries.writing import identity  # noqa: E402
from rateseries.seriesfile import Series, Test  # noqa: E402


def facts(html):
    """The header's facts, term -> text."""
    header = html[html.index('<header id="overview">'):html.index("</dl>")]
    return {dt: re.sub(r"<[^>]+>", "", dd) for dt, dd in re.findall(r"<dt>([^<]+)</dt><dd[^>]*>(.*?)</dd>", header)}


class ThresholdText(unittest.TestCase):
    def test_the_series_threshold_and_how_many_tests_have_their_own(self):
        def series(threshold, *tests):
            return Series(support.SOURCE / "r.toml", "r", threshold,
                          tuple(Test("t%d" % n, p, "f", (), t) for n, (p, t) in enumerate(tests)))
        cases = [
            ("one threshold for all", series(66.0, ("windrate", 66.0), ("peakrate", None)), "66 %"),
            ("one test its own", series(66.0, ("windrate", 66.0), ("windrate", 90.0)),
             "66 % (1 Test mit eigener Schwelle)"),
            ("two their own", series(66.5, ("windrate", 90.0), ("windrate", 50.0)),
             "66.5 % (2 Tests mit eigener Schwelle)"),
            ("none at the top", series(None, ("windrate", 90.0)), "je Test eigene"),
            ("no windrate test", series(None, ("profrate", None)), None),
        ]
        for what, s, text in cases:
            with self.subTest(what):
                self.assertEqual(identity.threshold_text(identity.of(s, True),
                                                         any(t.program == "windrate" for t in s.tests)), text)


class Header(unittest.TestCase):
    def setUp(self):
        self.series = support.SeriesFolder()
        self.addCleanup(self.series.remove)
        for program in ("windrate", "peakrate"):
            self.series.copy_example(program)
        self.series.write('title = "Reihe"\nmodel = "Modell X 2.3 <beta>"\n'
                          'description = """Zweiter Lauf\n  nach der Korrektur."""\nthreshold = 66\n'
                          + windrate_table("windrate") + windrate_table("windrate", name="streng", threshold=90)
                          + test_table("peakrate", "peakrate"), name="reihe.toml")

    def report(self, *arguments):
        code, _, err = support.run(["reihe.toml", "-o", "out", "--quiet", *arguments], cwd=self.series.root)
        self.assertEqual(code, 1, err)
        folder = self.series.root / "out"
        return (folder / "report.html").read_text(encoding="utf-8"), support.summary(folder)

    def test_the_header_names_the_run(self):
        html, doc = self.report()
        version = support.version()
        expected = {
            "Modell": "Modell X 2.3 &lt;beta&gt;", "Testreihe": "reihe.toml", "Datum": "24.12.2025, 00:00 UTC",
            "Schwelle": "66 % (1 Test mit eigener Schwelle)",
            "Programme": "peakrate %s, windrate %s" % (version, version),
            "Rechner": socket.gethostname(), "Benutzer": getpass.getuser(),
            "Tests": "3: 1 bestanden, 1 unter der Schwelle, 0 keine Werte, 1 nicht bewertet, 0 Fehler",
            "Exit-Code": "1"}
        # These among the header's facts (others, a fingerprint, stand beside them).
        shown = facts(html)
        self.assertEqual({key: shown.get(key) for key in expected}, expected)
        # The description as one paragraph, its line break a blank.
        self.assertIn('<p class="description">Zweiter Lauf nach der Korrektur.</p>', html)
        self.assertEqual({k: doc[k] for k in ("model", "description", "threshold", "host", "user")},
                         {"model": "Modell X 2.3 <beta>", "description": "Zweiter Lauf\\n  nach der Korrektur.",
                          "threshold": 66.0, "host": socket.gethostname(), "user": getpass.getuser()})
        self.assertEqual(doc["series_file"]["path"], "reihe.toml")

    def test_anonymous_leaves_host_and_user_out(self):
        html, doc = self.report("--anonymous")
        self.assertNotIn("Rechner", facts(html))
        self.assertNotIn("Benutzer", facts(html))
        self.assertEqual((doc["host"], doc["user"]), (None, None))
        self.assertEqual(facts(html)["Testreihe"], "reihe.toml")

    def test_without_model_or_description(self):
        self.series.write(test_table("peakrate", "peakrate"), name="reihe.toml")
        code, _, err = support.run(["reihe.toml", "-o", "out", "--quiet"], cwd=self.series.root)
        self.assertEqual(code, 0, err)
        html = (self.series.root / "out" / "report.html").read_text(encoding="utf-8")
        doc = support.summary(self.series.root / "out")
        self.assertEqual((doc["model"], doc["description"], doc["threshold"]), (None, None, None))
        self.assertFalse({"Modell", "Schwelle"} & set(facts(html)))
        self.assertNotIn('class="description"', html)


class Versions(unittest.TestCase):
    """--version of rateseries and rateplot, from the build tree's bin/ as a
    user runs them, and the same facts in the report's header and in
    summary.json."""

    def answer(self, program, *arguments):
        proc = subprocess.run([sys.executable, str(support.PROGRAMS / program), *arguments], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=False)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        return proc.stdout.decode("utf-8")

    def commit(self, text):
        """The commit of a --version answer, None where it names none."""
        lines = text.splitlines()
        self.assertIn(len(lines), (1, 2), text)
        if len(lines) == 1:
            return None
        self.assertRegex(lines[1], r"^Commit [A-Za-z0-9._+-]+$")
        return lines[1][len("Commit "):]

    def test_the_tools_print_the_programs_version_and_one_commit(self):
        version = support.version()
        answers = {program: self.answer(program, "--version") for program in ("rateseries", "rateplot")}
        for program, text in answers.items():
            with self.subTest(program):
                self.assertEqual(text.splitlines()[0], "%s %s" % (program, version))
                self.assertTrue(text.endswith("\n"))
        self.assertEqual(self.commit(answers["rateseries"]), self.commit(answers["rateplot"]))
        # Asked beside other arguments, --version answers alone and runs nothing.
        self.assertEqual(self.answer("rateseries", "keine.toml", "--version"), answers["rateseries"])
        self.assertEqual(self.answer("rateplot", "kein.json", "--version"), answers["rateplot"])

    def test_report_and_summary_name_the_tools_as_they_print_it(self):
        series = support.SeriesFolder()
        self.addCleanup(series.remove)
        series.copy_example("peakrate")
        series.write(test_table("peakrate", "peakrate"))
        code, _, err = support.run(["series.toml", "-o", "out", "--quiet", "--anonymous"], cwd=series.root)
        self.assertEqual(code, 0, err)
        version = support.version()
        commit = self.commit(self.answer("rateseries", "--version"))
        doc = support.summary(series.root / "out")
        self.assertEqual(doc["tools"], {"rateseries": version, "rateplot": version, "commit": commit})
        html = (series.root / "out" / "report.html").read_text(encoding="utf-8")
        self.assertEqual(facts(html)["Werkzeuge"], "rateseries %s, rateplot %s%s"
                         % (version, version, ", Commit " + commit if commit else ""))


if __name__ == "__main__":
    unittest.main()
