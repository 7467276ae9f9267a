"""A series run end to end with the built programs: the exit code on each
side of each rule, what the output folder holds and that it agrees with the
programs' own documents, the same bytes for the same inputs, the output
folder's rules, missing and misbehaving programs, an interrupt, and the
progress on standard error."""

import json
import os
import signal
import subprocess
import sys
import time
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

import jsonschema

import support
from support import test_table, windrate_table

# The example's hit rates: u 89/90, v 75/90, w 81/84.
V_RATE = 75 / 90 * 100


class Case(support.ExamplesCase):
    def fake_bin(self, **scripts):
        """A --bin folder: each program named a shell script, the others the built ones."""
        folder = self.series.root / "fake-bin"
        folder.mkdir(exist_ok=True)
        for program in ("windrate", "profrate", "peakrate"):
            target = folder / program
            if program in scripts:
                target.write_text("#!/bin/sh\n" + scripts[program] + "\n")
                target.chmod(0o755)
            elif not target.exists():
                target.symlink_to(support.PROGRAMS / program)
        return folder

    @property
    def report(self):
        return self.series.root / "series-report"


class ExitCodes(Case):
    def test_each_side_of_each_rule(self):
        self.series.no_values()
        self.series.broken()
        peak, prof = test_table("peakrate", "peakrate"), test_table("profrate", "profrate")
        # (what, series file, options, exit code, verdicts in order)
        cases = [
            ("all pass; no criterion judges profrate and peakrate", windrate_table("windrate", threshold=66) + peak +
             prof, (), 0, ["passed", "not_judged", "not_judged"]),
            ("a rate equal to the threshold reaches it", windrate_table("windrate", threshold=V_RATE), (), 0,
             ["passed"]),
            ("just above it does not", windrate_table("windrate", threshold=83.34) + peak, (), 1,
             ["below_threshold", "not_judged"]),
            ("the test's threshold wins over the series'", "threshold = 10\n" +
             windrate_table("windrate", threshold=90), (), 1, ["below_threshold"]),
            ("nothing compared is no evidence", "threshold = 0\n" + windrate_table("leer"), (), 1,
             ["no_values"]),
            ("a failed program", "threshold = 50\n" + windrate_table("kaputt") + peak, (), 3,
             ["failed", "not_judged"]),
            ("a failure wins over below the threshold", "threshold = 99.5\n" + windrate_table("windrate") +
             windrate_table("kaputt"), (), 3, ["below_threshold", "failed"]),
            ("a missing folder", test_table("profrate", "gibt-es-nicht"), (), 3, ["failed"]),
            ("a timeout longer than a timer can wait", peak, ("--timeout", "1e300"), 0, ["not_judged"]),
        ]
        for what, text, options, code, verdicts in cases:
            with self.subTest(what):
                got, err = self.run_series(text, "--quiet", *options)
                self.assertEqual(got, code, err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertEqual([t["verdict"] for t in support.summary(self.report)["tests"]], verdicts)
                self.assertEqual(support.summary(self.report)["exit_code"], code)

    def test_a_hanging_program_is_ended_at_the_timeout(self):
        self.series.hanging()
        start = time.monotonic()
        code, err = self.run_series(test_table("peakrate", "haengt") + test_table("peakrate", "peakrate"),
                                    "--timeout", "2", "--quiet")
        self.assertLess(time.monotonic() - start, support.NOT_WAITED)
        self.assertEqual(code, 3, err)
        tests = support.summary(self.report)["tests"]
        self.assertEqual([(t["verdict"], t["exit_code"], t["message"]) for t in tests],
                         [("failed", None, "nach 2 s abgebrochen (--timeout)"), ("not_judged", 0, "kein Kriterium")])

    def test_a_failed_program_gives_its_message(self):
        code, err = self.run_series("threshold = 50\n" + windrate_table("windrate", data="fehlt.dat"))
        self.assertEqual(code, 3)
        test = support.summary(self.report)["tests"][0]
        self.assertEqual((test["exit_code"], test["message"]),
                         (1, 'windrate ist gescheitert (Exit-Code 1): Datei "windrate/fehlt.dat" kann nicht '
                             'gelesen werden!'))
        self.assertIn(test["message"], err)


class Outputs(Case):
    """summary.json, junit.xml and the tests' files against the programs' own runs."""

    @classmethod
    def setUpClass(cls):
        cls.schema = json.loads(support.SCHEMA.read_text(encoding="utf-8"))

    def test_summary_junit_and_documents_agree_with_the_programs(self):
        self.series.broken()
        generated = self.series.generated("windrate", range(40)) + self.series.generated("profrate", range(12)) + \
            self.series.generated("peakrate", range(12))
        self.assertGreater(len(generated), 10)
        text = "title = 'Reihe & <Co>'\nthreshold = 60\n" + windrate_table("windrate") + \
            test_table("profrate", "profrate") + test_table("peakrate", "peakrate") + windrate_table("kaputt")
        for name, folder, arguments in generated:
            keys = dict(wind=arguments[0], data=arguments[1]) if arguments else {}
            text += test_table(name.split("-")[0], folder, name=name, **keys)
        code, err = self.run_series(text, "--quiet")
        doc = support.summary(self.report)
        jsonschema.validate(doc, self.schema, cls=jsonschema.Draft202012Validator)
        self.assertEqual(code, doc["exit_code"])
        self.assertEqual(doc["title"], "Reihe & <Co>")
        self.assertEqual(doc["date"], "2025-12-24T00:00:00Z")
        self.assertEqual(set(doc["programs"].values()), {support.version()})
        self.assertEqual(len(doc["tests"]), 4 + len(generated))

        for test in doc["tests"]:
            with self.subTest(test["name"]):
                program = subprocess.run([str(support.PROGRAMS / test["program"])] + test["command"][1:],
                                         cwd=self.series.root, stdout=subprocess.PIPE, timeout=support.HANG, check=False)
                self.assertEqual(program.returncode, test["exit_code"])
                self.assertEqual((self.report / test["document"]).read_bytes(), program.stdout)
                own = json.loads(program.stdout)
                if "error" in own:
                    self.assertEqual((test["verdict"], test["figures"], test["figure"]), ("failed", None, None))
                    self.assertIn(own["error"]["message"], test["message"])
                    continue
                self.assertTrue((self.report / test["figure"]).read_bytes().startswith(b"<?xml"))
                if test["program"] == "windrate":
                    # The program's own figures, and beside them the null model's rate (test_weak.py).
                    self.assertEqual({c: {k: v for k, v in s.items() if k != "null_hit_rate"}
                                      for c, s in test["figures"]["components"].items()}, own["components"])
                    self.assertEqual(test["figures"]["normalisation_speed"], own["normalisation_speed"])
                    rates = [c["hit_rate"] for c in own["components"].values() if c["compared"]]
                    expected = "no_values" if not rates else "passed" if min(rates) >= 60 else "below_threshold"
                    self.assertEqual(test["verdict"], expected)
                elif test["program"] == "peakrate":
                    self.assertEqual(test["figures"]["cases"], [{"name": c["name"], "ratio": c["ratio"]}
                                                                for c in own["cases"]])
                    self.assertEqual(test["verdict"], "not_judged")
                else:
                    measured = [sum(1 for layer in p["layers"] if layer["measured"] is not None)
                                for p in own["profiles"]]
                    self.assertEqual([p["measured_layers"] for p in test["figures"]["profiles"]], measured)
                    self.assertEqual(test["figures"]["metrics"]["count"], sum(measured))
                    # No measured layer is no evidence; otherwise no criterion judges it.
                    self.assertEqual(test["verdict"], "not_judged" if sum(measured) else "no_values")

        suite = ET.parse(self.report / "junit.xml").getroot().find("testsuite")
        counts = doc["counts"]
        self.assertEqual((int(suite.get("tests")), int(suite.get("failures")), int(suite.get("errors")),
                          int(suite.get("skipped"))),
                         (len(doc["tests"]), counts["below_threshold"] + counts["criteria_missed"] + counts["no_values"],
                          counts["failed"], counts["not_judged"]))
        cases = suite.findall("testcase")
        self.assertEqual([c.get("name") for c in cases], [t["name"] for t in doc["tests"]])
        for case, test in zip(cases, doc["tests"]):
            kinds = [child.tag for child in case if child.tag != "system-out"]
            self.assertEqual(kinds, {"passed": [], "failed": ["error"], "not_judged": ["skipped"]}.get(
                test["verdict"], ["failure"]))

    def test_names_with_html_characters_are_shown_as_text(self):
        self.series.copy_example("peakrate", "<script>alert(1)&amp")
        text = "title = '<b>Titel</b> & Co'\n" + test_table("peakrate", "<script>*") + \
            test_table("profrate", "profrate", name="<img src=x onerror=alert(2)>")
        code, err = self.run_series(text, "--quiet")
        self.assertEqual(code, 0, err)
        html = (self.report / "report.html").read_text(encoding="utf-8")
        for raw in ("<script", "<img", "<b>"):
            self.assertNotIn(raw, html)
        for shown in ("&lt;script&gt;alert(1)&amp;amp", "&lt;img src=x onerror=alert(2)&gt;",
                      "&lt;b&gt;Titel&lt;/b&gt; &amp; Co"):
            self.assertIn(shown, html)
        self.assertIn("Content-Security-Policy", html)


class Reproducible(Case):
    def test_same_inputs_same_bytes(self):
        text = "threshold = 66\n" + windrate_table("windrate") + test_table("profrate", "profrate") + \
            test_table("peakrate", "peakrate")
        trees = []
        for n, jobs in enumerate(("1", "3")):
            code, err = self.run_series(text, "-o", "out%d" % n, "-j", jobs, "--quiet")
            self.assertEqual(code, 0, err)
            trees.append(support.tree(self.series.root / ("out%d" % n)))
        self.assertEqual(trees[0].keys(), trees[1].keys())
        for name in trees[0]:
            self.assertEqual(trees[0][name], trees[1][name], name)
        # Without SOURCE_DATE_EPOCH the date is the run's.
        code, _ = self.run_series(text, "-o", "out2", "--quiet", env={"SOURCE_DATE_EPOCH": ""})
        self.assertNotEqual(support.summary(self.series.root / "out2")["date"], "2025-12-24T00:00:00Z")


class OutputFolder(Case):
    def test_refused_folders(self):
        text = test_table("peakrate", "peakrate")
        (self.series.root / "daten").mkdir()
        (self.series.root / "daten" / "wichtig.txt").write_text("nicht löschen")
        (self.series.root / "datei").write_text("x")
        # A report with a file the user put beside it, which replacing it would lose.
        (self.series.root / "notiert").mkdir()
        (self.series.root / "notiert" / "summary.json").write_text('{"program": "rateseries"}')
        (self.series.root / "notiert" / "notizen.txt").write_text("nicht löschen")
        (self.series.root / "schleife").symlink_to("schleife")
        cases = [
            (".", "rateseries: .: Ausgabeordner und Eingaben überschneiden sich (series.toml)\n"),
            ("peakrate", "rateseries: peakrate: Ausgabeordner und Eingaben überschneiden sich (%s)\n"
             % (self.series.root / "peakrate")),
            ("daten", "rateseries: daten: ist kein Bericht von rateseries und wird nicht überschrieben\n"),
            ("datei", "rateseries: datei: ist kein Ordner\n"),
            ("schleife", "rateseries: schleife: ist kein Ordner\n"),
            ("notiert", "rateseries: notiert: notizen.txt ist nicht von rateseries, der Bericht wird nicht ersetzt\n"),
            ("datei/unter", "rateseries: datei/unter: kann nicht geschrieben werden (Not a directory)\n"),
        ]
        self.series.write(text)
        for target, line in cases:
            with self.subTest(target):
                before = support.tree(self.series.root)
                code, err = self.run_series(text, "-o", target, "--quiet")
                self.assertEqual((code, err), (2, line))
                self.assertEqual(support.tree(self.series.root), before)

    def test_a_new_run_replaces_the_old_report_whole(self):
        code, _ = self.run_series(test_table("peakrate", "peakrate") + test_table("profrate", "profrate"), "--quiet")
        self.assertEqual(code, 0)
        code, _ = self.run_series(test_table("profrate", "profrate"), "--quiet")
        self.assertEqual(code, 0)
        self.assertEqual(sorted(support.tree(self.report)),
                         ["junit.xml", "manifest.json", "report.html", "summary.csv", "summary.json",
                          "tests/001-profrate.json",
                          "tests/001-profrate.svg", "tests/001-profrate.txt"])
        self.assertEqual(sorted(p.name for p in self.series.root.iterdir() if p.name.startswith(".")), [])

    def test_closed_and_full_standard_streams(self):
        path = self.series.write(test_table("peakrate", "peakrate"))
        for name, stream in (("closed", subprocess.DEVNULL), ("full", open("/dev/full", "wb"))):
            with self.subTest(name):
                proc = subprocess.run([*support.COMMAND_LINE, path.name], cwd=self.series.root,
                                      stdout=stream, stderr=stream, timeout=support.HANG, check=False)
                self.assertEqual(proc.returncode, 0)
                self.assertTrue((self.report / "report.html").exists())
        proc = subprocess.run([*support.COMMAND_LINE, path.name, "-o", "zu"], cwd=self.series.root,
                              stderr=subprocess.PIPE, timeout=support.HANG, check=False, close_fds=True,
                              preexec_fn=lambda: os.close(2))
        self.assertEqual(proc.returncode, 0)


class Programs(Case):
    def test_a_missing_program_stops_before_anything_runs(self):
        folder = self.series.root / "leer-bin"
        folder.mkdir()
        code, err = self.run_series(test_table("peakrate", "peakrate"), "--bin", folder)
        self.assertEqual((code, err), (2, "rateseries: peakrate nicht gefunden in %s\n" % folder))
        self.assertFalse(self.report.exists())
        proc = subprocess.run([sys.executable, "-m", "rateseries", "series.toml"], cwd=self.series.root,
                              env=dict(os.environ, PYTHONPATH=str(support.SOURCE)), stderr=subprocess.PIPE,
                              timeout=support.HANG, check=False)
        self.assertEqual((proc.returncode, proc.stderr.decode()),
                         (2, "rateseries: ohne installiertes bin/ braucht rateseries --bin ORDNER\n"))

    def test_misbehaving_programs_fail_only_their_tests(self):
        folder = self.fake_bin(windrate='[ "$1" = --version ] && exit 0; kill -SEGV $$',
                               profrate='echo "kein JSON"')
        text = "threshold = 50\n" + windrate_table("windrate") + test_table("profrate", "profrate") + \
            test_table("peakrate", "peakrate")
        code, err = self.run_series(text, "--bin", folder, "--quiet")
        self.assertEqual(code, 3, err)
        doc = support.summary(self.report)
        self.assertEqual(doc["programs"]["windrate"], "?")
        self.assertEqual([(t["verdict"], t["exit_code"], t["message"]) for t in doc["tests"]], [
            ("failed", -signal.SIGSEGV, "windrate ist durch das Signal SIGSEGV beendet worden"),
            ("failed", 0, "profrate ist gescheitert (Exit-Code 0) und hat kein Dokument geschrieben"),
            ("not_judged", 0, "kein Kriterium")])

    def test_runaway_programs_are_ended(self):
        # Output without end, and a child left behind that holds standard output open:
        # the program's output is judged once it ended, the child ended with it.
        folder = self.fake_bin(peakrate="exec yes", profrate="sleep 300 & echo '{}'")
        code, _ = self.run_series(test_table("peakrate", "peakrate") + test_table("profrate", "profrate"),
                                  "--bin", folder, "--timeout", "10", "--quiet")
        self.assertEqual(code, 3)
        self.assertEqual([t["message"] for t in support.summary(self.report)["tests"]],
                         ["mehr als 512 MB Ausgabe, abgebrochen",
                          "Figur nicht gezeichnet: profrate: kein Dokument von windrate, profrate oder peakrate"])
        self.assertEqual(_processes_in(self.series.root), [])

    def test_a_document_rateplot_refuses_fails_its_test(self):
        # (what, the program's script, the test's message)
        cases = [
            ("incomplete", 'echo \'{"program": "peakrate", "version": "1", "folder": "x"}\'',
             "Figur nicht gezeichnet: peakrate: unvollständiges Dokument von peakrate (cases)"),
            ("nested past the parser's depth", "python3 -c 'print(\"[\" * 100000 + \"]\" * 100000)'",
             "peakrate ist gescheitert (Exit-Code 0) und hat kein Dokument geschrieben"),
            ("half a UTF-16 pair", r"""printf '%s\n' '{"error": {"message": "x\ud800"}}'; exit 1""",
             "peakrate ist gescheitert (Exit-Code 1) und hat kein Dokument geschrieben"),
        ]
        for what, script, message in cases:
            with self.subTest(what):
                folder = self.fake_bin(peakrate=script)
                code, err = self.run_series(test_table("peakrate", "peakrate"), "--bin", folder, "--quiet")
                self.assertEqual(code, 3, err)
                self.assertEqual(support.summary(self.report)["tests"][0]["message"], message)


def _processes_in(folder):
    """The processes whose working folder is `folder` (Linux)."""
    found = []
    for entry in Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and os.readlink(entry / "cwd") == str(folder):
                found.append(int(entry.name))
        except OSError:
            pass
    return found


class Interrupt(Case):
    def test_ctrl_c_ends_the_children_and_leaves_the_old_report(self):
        code, _ = self.run_series(test_table("peakrate", "peakrate"), "--quiet")
        self.assertEqual(code, 0)
        old = support.tree(self.report)
        self.series.hanging()
        self.series.write(test_table("peakrate", "peakrate") + test_table("peakrate", "haengt"))
        proc = subprocess.Popen([*support.COMMAND_LINE, "series.toml"], cwd=self.series.root,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=dict(os.environ, SOURCE_DATE_EPOCH=support.EPOCH))
        # Wait until the first test is done and the hanging one runs.
        line = proc.stderr.readline()
        self.assertIn(b"[1/2] peakrate", line)
        proc.send_signal(signal.SIGINT)
        _, err = proc.communicate(timeout=support.HANG)
        self.assertEqual((proc.returncode, err),
                         (130, b"rateseries: abgebrochen\n"))
        self.assertEqual(support.tree(self.report), old)
        self.assertEqual([p.name for p in self.series.root.iterdir() if p.name.startswith(".")], [])
        self.assertEqual(_processes_in(self.series.root), [])

    def test_an_interrupt_while_asking_the_version_ends_the_program(self):
        folder = self.fake_bin(peakrate="exec sleep 300")
        self.series.write(test_table("peakrate", "peakrate"))
        proc = subprocess.Popen([*support.COMMAND_LINE, "series.toml", "--bin", str(folder)],
                                cwd=self.series.root, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Wait until the program's --version run is there, then end the series as a CI server does.
        deadline = time.monotonic() + support.HANG
        while not any(_command(pid) == "sleep" for pid in _processes_in(self.series.root)):
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.1)
        proc.send_signal(signal.SIGTERM)
        _, err = proc.communicate(timeout=support.HANG)
        self.assertEqual((proc.returncode, err), (130, b"rateseries: abgebrochen\n"))
        self.assertEqual(_processes_in(self.series.root), [])



def _command(pid):
    try:
        return Path("/proc/%d/comm" % pid).read_text().strip()
    except OSError:
        return None


class Progress(Case):
    TEXT = "threshold = 50\n" + windrate_table("windrate") + test_table("profrate", "gibt-es-nicht")

    def test_plain_lines_when_not_a_terminal(self):
        code, err = self.run_series(self.TEXT)
        lines = err.splitlines()
        self.assertEqual(code, 3)
        # Each line counts the tests finished so far, whichever test finished.
        self.assertEqual([line[:len("rateseries: [1/2] ")] for line in lines[:2]],
                         ["rateseries: [1/2] ", "rateseries: [2/2] "])
        self.assertEqual(sorted(line[len("rateseries: [1/2] "):] for line in lines[:2]), [
            "gibt-es-nicht (profrate): Fehler: der Ordner gibt-es-nicht fehlt", "windrate (windrate): bestanden"])
        self.assertRegex(lines[2], r"^rateseries: 2 Tests: 1 bestanden, 0 unter der Schwelle, 0 keine Werte, "
                                   r"1 Fehler \(\d+ s\); Bericht: series-report/report.html$")
        self.assertEqual(len(lines), 3)
        self.assertNotIn("\r", err)

    def test_quiet_leaves_the_closing_line(self):
        code, err = self.run_series(self.TEXT, "--quiet")
        self.assertEqual(len(err.splitlines()), 1)
        self.assertIn("2 Tests: 1 bestanden", err)

    def test_a_bar_on_a_terminal(self):
        import pty
        path = self.series.write(self.TEXT)
        try:
            leader, follower = pty.openpty()
        except OSError as error:
            # A root without /dev/pts mounted (a bare chroot) has no terminal to give.
            self.skipTest("no pseudo-terminal here: %s" % error)
        proc = subprocess.Popen([*support.COMMAND_LINE, path.name], cwd=self.series.root,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=follower)
        os.close(follower)
        output = b""
        while True:
            try:
                chunk = os.read(leader, 4096)
            except OSError:
                break
            if not chunk:
                break
            output += chunk
        self.assertEqual(proc.wait(timeout=support.HANG), 3)
        text = output.decode("utf-8", "replace")
        self.assertIn("\r", text)
        self.assertIn("2/2 [", text)
        self.assertIn("windrate]", text)
        # The failed test above the bar, and no line for the passed one.
        self.assertRegex(text, r"\[[12]/2\] gibt-es-nicht \(profrate\): Fehler")
        self.assertNotIn("windrate (windrate): bestanden", text)
        self.assertIn("2 Tests: 1 bestanden", text)


class Example(unittest.TestCase):
    def test_the_example_series_runs(self):
        scratch = support.SeriesFolder()
        self.addCleanup(scratch.remove)
        code, out, err = support.run([support.EXAMPLES / "series.toml", "-o", scratch.root / "bericht"])
        self.assertEqual((code, out), (1, ""), err)
        self.assertEqual([(t["name"], t["verdict"]) for t in support.summary(scratch.root / "bericht")["tests"]],
                         [("Windfeld", "passed"), ("Windfeld streng", "below_threshold"), ("profrate", "passed"),
                          ("peakrate", "passed")])
        self.assertEqual([[c["figure"] for c in t["checks"]] for t in support.summary(scratch.root / "bericht")["tests"]],
                         [["u", "v", "w"], ["u", "v", "w"], ["fb", "nmse", "fac2", "mg", "vg", "hit_rate"],
                          ["lee", "luv"]])


if __name__ == "__main__":
    unittest.main()
