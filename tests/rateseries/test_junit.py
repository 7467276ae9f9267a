"""Expected failures and what junit.xml gives a CI server: a test with
expect = "failed" (or expect = {exit_code = N}) whose program fails as it
documents a failure is an expected failure (skipped, not counted), one
whose program succeeds is unexpectedly passed (a failure, exit code 1), one
that crashed, timed out or lacks its folder failed;
each testcase has its program as classname, the wall time and start of its
program, and as output its figure's path and its text report cut as in the
HTML report."""

import html
import re
import unittest
import xml.etree.ElementTree as ET
from datetime import datetime, timedelta, timezone

import support
from support import test_table, windrate_table


class Case(support.ExamplesCase):
    def run_series(self, text, *arguments, env=None):
        return super().run_series(text, "-o", "out", "--quiet", *arguments, env=env)

    def junit(self):
        return ET.parse(self.series.root / "out" / "junit.xml").getroot().find("testsuite")


class ExpectedFailures(Case):
    def fake_windrate(self, script):
        """A --bin folder of its own whose windrate is the shell script `script`."""
        folder = self.series.root / ("fake-bin-%d" % len(list(self.series.root.glob("fake-bin-*"))))
        folder.mkdir()
        (folder / "windrate").write_text("#!/bin/sh\n" + script + "\n")
        (folder / "windrate").chmod(0o755)
        for program in ("profrate", "peakrate"):
            if not (folder / program).exists():
                (folder / program).symlink_to(support.PROGRAMS / program)
        return folder

    def test_verdicts_and_exit_codes(self):
        broken = self.series.broken()
        expect_code = "expect = { exit_code = %d }\n"
        good = test_table("peakrate", "peakrate", expect="failed")
        failing = test_table("profrate", "auch-fehlt")
        cases = [
            # (what, series, exit code, verdicts)
            ("failures as expected count for nothing", windrate_table(broken, threshold=50, expect="failed") +
             windrate_table(broken, name="code", threshold=50) + expect_code % 1 +
             windrate_table("windrate", threshold=50), 0, ["expected_failure", "expected_failure", "passed"]),
            ("a program that ran though it should fail is exit code 1",
             windrate_table(broken, threshold=50, expect="failed") + good, 1,
             ["expected_failure", "unexpectedly_passed"]),
            ("... so is one expected to fail with a code", test_table("peakrate", "peakrate") + expect_code % 7, 1,
             ["unexpectedly_passed"]),
            ("a failure not expected still wins", good + failing, 3, ["unexpectedly_passed", "failed"]),
        ]
        for what, text, code, verdicts in cases:
            with self.subTest(what):
                got, err = self.run_series(text)
                self.assertEqual(got, code, err)
                doc = support.summary(self.series.root / "out")
                self.assertEqual([t["verdict"] for t in doc["tests"]], verdicts)
                self.assertEqual(doc["counts"]["expected_failure"], verdicts.count("expected_failure"))
                self.assertEqual(doc["counts"]["unexpectedly_passed"], verdicts.count("unexpectedly_passed"))
        self.assertEqual([t["expect"] for t in support.summary(self.series.root / "out")["tests"]][:1], ["failed"])

    def test_only_the_programs_own_failure_is_expected(self):
        # A crash, a timeout, a missing folder, a failure the program does
        # not document or another exit code than the one expected: the
        # series fails (exit code 3), naming what happened.
        broken = self.series.broken()
        document = '{"program":"windrate","error":{"exit_code":%d,"message":"kaputt"}}'
        crash = self.fake_windrate("kill -SEGV $$")
        not_documented = self.fake_windrate("echo '%s'; exit 3" % document % 3)
        expected = " (erwartet: sein Scheitern mit Exit-Code und Fehlerdokument)"
        cases = [
            # (what, --bin, the test's folder and expect, the message)
            ("a crash", crash, "windrate", 'expect = "failed"',
             "windrate ist durch das Signal SIGSEGV beendet worden" + expected),
            ("a missing folder", None, "fehlt", 'expect = "failed"', "der Ordner fehlt fehlt" + expected),
            ("a code the program does not document", not_documented, "windrate", 'expect = "failed"',
             "windrate ist gescheitert (Exit-Code 3): kaputt" + expected),
            ("a documented code without the failure document", self.fake_windrate("exit 1"), "windrate",
             'expect = "failed"', "windrate ist gescheitert (Exit-Code 1) und hat kein Dokument geschrieben" + expected),
            ("another code than the one expected", None, broken, "expect = { exit_code = 6 }",
             'windrate ist gescheitert (Exit-Code 1): Datei "kaputt/wind.dmna" kann nicht gelesen werden! '
             "(erwartet: Exit-Code 6 mit Fehlerdokument)"),
            ("a crash where a code is expected", crash, "windrate", "expect = { exit_code = 1 }",
             "windrate ist durch das Signal SIGSEGV beendet worden (erwartet: Exit-Code 1 mit Fehlerdokument)"),
        ]
        for what, folder, test_folder, expect, message in cases:
            with self.subTest(what):
                options = ("--bin", folder) if folder else ()
                got, err = self.run_series(windrate_table(test_folder, threshold=50) + expect + "\n", *options)
                self.assertEqual(got, 3, err)
                (test,) = support.summary(self.series.root / "out")["tests"]
                self.assertEqual((test["verdict"], test["message"]), ("failed", message))
                error = self.junit().find("testcase/error")
                self.assertIsNotNone(error)
        with self.subTest("a timeout"):
            got, err = self.run_series(windrate_table("windrate", threshold=50, expect="failed"), "--timeout", "0.5",
                                       "--bin", self.fake_windrate("sleep 30"))
            self.assertEqual(got, 3, err)
            (test,) = support.summary(self.series.root / "out")["tests"]
            self.assertEqual((test["verdict"], test["message"]), ("failed", "nach 0.5 s abgebrochen (--timeout)" +
                                                                   expected))

    def test_junit_skips_an_expected_failure_and_fails_an_unexpected_pass(self):
        broken = self.series.broken()
        code, err = self.run_series(windrate_table(broken, threshold=50, expect="failed") +
                                    test_table("peakrate", "peakrate", expect="failed"))
        self.assertEqual(code, 1, err)
        suite = self.junit()
        self.assertEqual([suite.get(k) for k in ("tests", "failures", "errors", "skipped")], ["2", "1", "0", "1"])
        skipped, ran = suite.findall("testcase")
        self.assertEqual([child.tag for child in skipped], ["skipped", "system-out"])
        self.assertEqual(skipped.find("skipped").get("message"), 'erwartet fehlgeschlagen: windrate ist gescheitert '
                         '(Exit-Code 1): Datei "kaputt/wind.dmna" kann nicht gelesen werden!')
        failure = ran.find("failure")
        self.assertEqual((failure.get("type"), failure.get("message")),
                         ("unerwartet gelaufen", "unerwartet gelaufen: peakrate sollte scheitern und ist gelaufen"))
        html_text = (self.series.root / "out" / "report.html").read_text(encoding="utf-8")
        self.assertIn("1 erwartet fehlgeschlagen", html_text)
        self.assertIn("‼ unerwartet gelaufen", html_text)


class Testcases(Case):
    def test_classname_time_timestamp_and_output(self):
        self.series.many_points(1500)
        text = "threshold = 50\n" + windrate_table("windrate") + test_table("profrate", "profrate") + \
            windrate_table("dicht") + test_table("peakrate", "fehlt")
        before = datetime.now(timezone.utc).replace(microsecond=0)
        code, err = self.run_series(text, env={"SOURCE_DATE_EPOCH": ""})
        after = datetime.now(timezone.utc)
        self.assertEqual(code, 3, err)
        cases = self.junit().findall("testcase")
        self.assertEqual([c.get("classname") for c in cases], ["windrate", "profrate", "windrate", "peakrate"])
        report = (self.series.root / "out" / "report.html").read_text(encoding="utf-8")
        for case, stem in zip(cases[:3], ("001-windrate", "002-profrate", "003-dicht")):
            with self.subTest(stem):
                self.assertGreaterEqual(float(case.get("time")), 0.0)
                self.assertLess(float(case.get("time")), 60.0)
                started = datetime.fromisoformat(case.get("timestamp"))
                self.assertIsNotNone(started.utcoffset())
                self.assertTrue(before <= started <= after, (before, started, after))
                out = case.findtext("system-out")
                self.assertTrue(out.startswith("Figur: tests/%s.svg\n" % stem), out[:80])
                # The text report as the HTML report shows it, cut there too.
                shown = re.search(r'id="test-%d">.*?<pre>(.*?)</pre>' % (cases.index(case) + 1), report, re.S)
                self.assertIn(html.unescape(shown.group(1)), out)
        listing = cases[2].findtext("system-out")
        self.assertIn("…", listing)
        self.assertLess(len(listing.splitlines()), 1100)
        self.assertTrue(listing.endswith("Zeilen ausgelassen; der ganze Bericht steht in tests/003-dicht.txt."))
        # A test whose program never ran has neither a time nor output.
        self.assertEqual([cases[3].get(k) for k in ("time", "timestamp")], [None, None])
        self.assertIsNone(cases[3].find("system-out"))

    def test_summary_gives_each_verdict_the_text_junit_gives_it(self):
        self.series.no_values()
        text = windrate_table("windrate", name="gut", threshold=50) + \
            windrate_table("windrate", name="schwach", threshold=99) + \
            test_table("profrate", "profrate", name="verfehlt") + "[test.criteria]\nfac2 = [0.2, 0.4]\n" + \
            test_table("profrate", "profrate", name="offen") + windrate_table("leer", threshold=50) + \
            test_table("peakrate", "fehlt") + \
            windrate_table(self.series.broken(), name="erwartet", threshold=50, expect="failed") + \
            test_table("peakrate", "peakrate", name="unerwartet", expect="failed")
        code, err = self.run_series(text)
        self.assertEqual(code, 3, err)
        tests = support.summary(self.series.root / "out")["tests"]
        self.assertEqual([t["verdict"] for t in tests],
                         ["passed", "below_threshold", "criteria_missed", "not_judged", "no_values", "failed",
                          "expected_failure", "unexpectedly_passed"])
        for test, case in zip(tests, self.junit().findall("testcase")):
            with self.subTest(test["verdict"]):
                told = [child.get("message") for child in case if child.tag in ("failure", "error", "skipped")]
                self.assertEqual([test["message"]] if told else [], told)
                self.assertEqual(test["message"] is None, test["verdict"] == "passed")
        self.assertEqual(tests[2]["message"], "fac2 = 1, verlangt 0.2 bis 0.4 (test.criteria)")

    def test_a_fixed_date_stands_for_every_start_and_leaves_the_times_out(self):
        code, err = self.run_series(test_table("profrate", "profrate") + test_table("peakrate", "peakrate"))
        self.assertEqual(code, 0, err)
        date = datetime.fromtimestamp(int(support.EPOCH), timezone.utc)
        for case in self.junit().findall("testcase"):
            self.assertEqual((case.get("time"), datetime.fromisoformat(case.get("timestamp"))), (None, date))
            self.assertEqual(datetime.fromisoformat(case.get("timestamp")).utcoffset(), timedelta(0))


if __name__ == "__main__":
    unittest.main()
