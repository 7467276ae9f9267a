"""The run's identity on top of the report and in summary.json: model,
description, series file, threshold (and how many tests have their own),
the programs' versions, host and user, and --anonymous leaving the last two
out."""

import getpass
import re
import socket
import unittest

import support
from support import test_table, windrate_table

from rateseries import identity  # noqa: E402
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


if __name__ == "__main__":
    unittest.main()
