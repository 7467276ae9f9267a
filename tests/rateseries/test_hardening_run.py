"""A series run against what can go wrong around it: an earlier report
holding a user's files, a signal as the new report takes its place, a
pattern that would match rateseries' own output, output folders that are
no place for a report, programs that print another program's document or
figures that contradict each other, programs whose children hold their
output open, too few file descriptors for the figure workers, and programs
that would eat the machine's memory."""

import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

import support
import test_run
from support import test_table, windrate_table


def entries(folder):
    """Every path below `folder`, folders and symlinks included, with the
    bytes of each file, as a user would miss them."""
    folder = Path(folder)
    found = {}
    for path in sorted(folder.rglob("*")):
        name = str(path.relative_to(folder))
        if path.is_symlink():
            found[name] = ("link", os.readlink(path))
        elif path.is_dir():
            found[name] = "folder"
        else:
            found[name] = path.read_bytes()
    return found


class Case(test_run.Case):
    def rateseries(self, *arguments, env=None):
        code, out, err = support.run(list(arguments), cwd=self.series.root, env=env)
        self.assertEqual(out, "")
        return code, err


class EarlierReport(Case):
    """A report is replaced only when rateseries wrote every entry in it."""

    def first_report(self):
        code, err = self.run_series(test_table("peakrate", "peakrate") + test_table("profrate", "profrate"),
                                    "--quiet")
        self.assertEqual(code, 0, err)

    def test_the_manifest_lists_every_file(self):
        self.first_report()
        manifest = json.loads((self.report / "manifest.json").read_text(encoding="utf-8"))
        self.assertEqual(manifest["program"], "rateseries")
        self.assertEqual(sorted(manifest["files"] + ["manifest.json"]), sorted(support.tree(self.report)))

    def test_an_entry_rateseries_did_not_write_keeps_the_report(self):
        def note(report):
            (report / "tests" / "notiz.txt").write_text("nicht löschen")

        def own_folder(report):
            (report / "tests" / "mine").mkdir()
            (report / "tests" / "mine" / "a.txt").write_text("meins")

        def folder_for_a_file(report):
            (report / "report.html").unlink()
            (report / "report.html").mkdir()
            (report / "report.html" / "meins.txt").write_text("meins")

        def symlink(report):
            (report / "tests" / "001-peakrate.txt").unlink()
            (report / "tests" / "001-peakrate.txt").symlink_to(self.series.root / "peakrate")

        def empty_folder(report):
            (report / "leer").mkdir()

        # (what, how the user changed the report, the entry named)
        cases = [
            ("a note in tests/", note, "tests/notiz.txt"),
            ("a folder in tests/", own_folder, "tests/mine"),
            ("a folder where a file was", folder_for_a_file, "report.html"),
            ("a symlink where a file was", symlink, "tests/001-peakrate.txt"),
            ("an empty folder", empty_folder, "leer"),
        ]
        self.series.write(test_table("peakrate", "peakrate"))
        for what, change, entry in cases:
            with self.subTest(what):
                if self.report.exists():
                    subprocess.run(["rm", "-rf", str(self.report)], check=True)
                self.first_report()
                change(self.report)
                before = entries(self.series.root)
                code, err = self.rateseries("series.toml", "--quiet")
                self.assertEqual((code, err), (2, "rateseries: series-report: %s ist nicht von rateseries, der "
                                                  "Bericht wird nicht ersetzt\n" % entry))
                self.assertEqual(entries(self.series.root), before)

    def test_a_report_of_the_version_before_without_a_manifest(self):
        # What that version wrote, named in its summary.json, is replaced;
        # anything beside it is not.
        for extra, code in ((None, 0), ("tests/002-x.txt", 2)):
            with self.subTest(extra=extra):
                if self.report.exists():
                    subprocess.run(["rm", "-rf", str(self.report)], check=True)
                self.first_report()
                # Nor did that version write summary.csv.
                (self.report / "manifest.json").unlink()
                (self.report / "summary.csv").unlink()
                if extra:
                    (self.report / extra).write_text("meins")
                before = entries(self.series.root)
                got, err = self.rateseries("series.toml", "--quiet")
                self.assertEqual(got, code, err)
                if code == 2:
                    self.assertEqual(entries(self.series.root), before)
                else:
                    self.assertEqual(sorted(support.tree(self.report)), [
                        "junit.xml", "manifest.json", "report.html", "summary.csv", "summary.json",
                        "tests/001-peakrate.json",
                        "tests/001-peakrate.svg", "tests/001-peakrate.txt", "tests/002-profrate.json",
                        "tests/002-profrate.svg", "tests/002-profrate.txt"])


# rateseries with SIGTERM arriving at one step of writing the report: as the
# last file but one is written, as the new report is renamed into its place
# (the old one moved aside already), or as the closing line is printed.
SIGTERM_AT = """
import os, signal, sys
from pathlib import Path
from rateseries import progress
from rateseries.common import output
from rateseries.start import main
step = sys.argv[2]
write, rename, close = output.Building.write, os.replace, progress.Progress.close
def writing(self, name, data):
    if step == "write" and name == "junit.xml":
        os.kill(os.getpid(), signal.SIGTERM)
    return write(self, name, data)
def replace(source, target):
    if step == "swap" and Path(target).name == "series-report":
        os.kill(os.getpid(), signal.SIGTERM)
    return rename(source, target)
def closing(self, *args):
    if step == "after":
        os.kill(os.getpid(), signal.SIGTERM)
    return close(self, *args)
output.Building.write = writing
output.os.replace = replace
progress.Progress.close = closing
sys.exit(main(sys.argv[3:], programs=Path(sys.argv[1])))
"""


class SignalAtTheSwap(Case):
    def test_130_means_the_previous_report_is_in_place(self):
        code, _ = self.run_series(test_table("peakrate", "peakrate"), "--quiet")
        self.assertEqual(code, 0)
        old = support.tree(self.report)
        self.series.write(test_table("profrate", "profrate") + test_table("peakrate", "peakrate"))
        # (step, exit code, stderr, the report then: the old one or the new one)
        cases = [("write", 130, b"rateseries: abgebrochen\n", "old"), ("swap", 0, b"", "new"), ("after", 0, b"", "new")]
        for step, code, err, which in cases:
            with self.subTest(step):
                proc = subprocess.run([sys.executable, "-c", SIGTERM_AT, str(support.PROGRAMS), step, "series.toml",
                                       "--quiet", *support.OPTIONS], cwd=self.series.root, stderr=subprocess.PIPE, timeout=support.HANG,
                                      check=False, env=dict(os.environ, SOURCE_DATE_EPOCH=support.EPOCH,
                                                            PYTHONPATH=str(support.SOURCE)))
                self.assertEqual(proc.returncode, code, proc.stderr)
                if code == 0:
                    self.assertRegex(proc.stderr.decode(), r"^rateseries: 2 Tests: .* 2 nicht bewertet")
                else:
                    self.assertEqual(proc.stderr, err)
                tree = support.tree(self.report)
                if which == "old":
                    self.assertEqual(tree, old)
                else:
                    self.assertEqual([t["name"] for t in support.summary(self.report)["tests"]],
                                     ["profrate", "peakrate"])
                    self.assertIn("manifest.json", tree)
                self.assertEqual([p.name for p in self.series.root.iterdir() if p.name.startswith(".")], [])


class PatternAndOutput(Case):
    def test_a_pattern_leaves_out_only_its_own_output_and_reports_and_says_so(self):
        runs = self.series.root / "runs"
        runs.mkdir()
        for name in ("g1", "g2"):
            self.series.copy_example("peakrate", "runs/" + name)
        # (what, series file name, text, options, where the report goes, the tests on the second run, skipped)
        cases = [
            ("the default output folder beside", "peak.toml", test_table("peakrate", "peak*"), (),
             "peak-report", ["peakrate"], [("peak-report", "output_folder")]),
            ("-o's folder", "series.toml", test_table("peakrate", "runs/*"), ("-o", "runs/bericht"),
             "runs/bericht", ["g1", "g2"], [("runs/bericht", "output_folder")]),
        ]
        for what, name, text, options, report, names, skipped in cases:
            with self.subTest(what):
                self.series.write(text, name)
                for _ in range(2):
                    code, err = self.rateseries(name, *options)
                    self.assertEqual(code, 0, err)
                    self.assertEqual([t["name"] for t in support.summary(self.series.root / report)["tests"]],
                                     names)
                # The second run found its own report, and names it wherever it tells of the run.
                lines = ["%s übersprungen (der Ausgabeordner dieser Testreihe, Muster von Test 1)" % folder
                         for folder, _ in skipped]
                self.assertEqual(err.splitlines()[:len(lines)], ["rateseries: " + line for line in lines])
                self.assertIn("; %s; Bericht: " % "; ".join(lines), err.splitlines()[-1])
                self.assertEqual([(s["folder"], s["reason"]) for s in support.summary(self.series.root / report)[
                    "skipped"]], skipped)
                self.assertIn(lines[0], (self.series.root / report / "report.html").read_text(encoding="utf-8"))

    def test_a_copy_of_a_summary_is_no_report(self):
        # A user keeps an earlier summary.json beside a run: the folder is a
        # test like any other, and fails for want of its grids. A report
        # rateseries wrote elsewhere is left out, and named.
        for name in ("peak-a", "peak-b"):
            self.series.copy_example("peakrate", name)
        self.series.write(test_table("peakrate", "peak-a"), "first.toml")
        code, err = self.rateseries("first.toml", "--quiet", "-o", "peak-bericht")
        self.assertEqual(code, 0, err)
        kept = self.series.root / "peak-kopie"
        kept.mkdir()
        (kept / "summary.json").write_bytes((self.series.root / "peak-bericht" / "summary.json").read_bytes())
        # A manifest that lists files the folder lacks makes no report either.
        unfinished = self.series.root / "peak-halb"
        unfinished.mkdir()
        (unfinished / "manifest.json").write_bytes((self.series.root / "peak-bericht" / "manifest.json").read_bytes())
        self.series.write(test_table("peakrate", "peak-*"))
        code, err = self.rateseries("series.toml", "--quiet")
        self.assertEqual(code, 3, err)
        line = "peak-bericht übersprungen (ein Bericht von rateseries, Muster von Test 1)"
        self.assertEqual(re.sub(r"\(\d+ s\)", "(N s)", err),
                         "rateseries: 4 Tests: 0 bestanden, 0 unter der Schwelle, 0 keine Werte, 2 nicht bewertet, "
                         "2 Fehler (N s); %s; Bericht: series-report/report.html\n" % line)
        doc = support.summary(self.report)
        self.assertEqual([(t["name"], t["verdict"]) for t in doc["tests"]], [
            ("peak-a", "not_judged"), ("peak-b", "not_judged"), ("peak-halb", "failed"), ("peak-kopie", "failed")])
        self.assertEqual(doc["skipped"], [{"folder": "peak-bericht", "test": 1, "reason": "report"}])
        # A pattern that matches nothing but what it leaves out says so.
        self.series.write(test_table("peakrate", "peak-ber*"))
        code, err = self.rateseries("series.toml", "--quiet")
        self.assertEqual((code, err), (2, 'rateseries: series.toml: Test 1, Zeile 3: kein Ordner passt zu "peak-ber*" '
                                          "außer den übersprungenen: peak-bericht (ein Bericht von rateseries)\n"))

    def test_refused_output_folders(self):
        self.series.write(test_table("peakrate", "peakrate"))
        # (what, -o, the line)
        cases = [
            ("empty", "", 'rateseries: -o: "" ist kein Ordnername (rateseries --help)\n'),
            ("inside a test folder", "peakrate/bericht",
             "rateseries: peakrate/bericht: Ausgabeordner und Eingaben überschneiden sich (%s)\n"
             % (self.series.root / "peakrate")),
            ("a test folder", "peakrate/",
             "rateseries: peakrate/: Ausgabeordner und Eingaben überschneiden sich (%s)\n"
             % (self.series.root / "peakrate")),
        ]
        for what, target, line in cases:
            with self.subTest(what):
                before = entries(self.series.root)
                code, err = self.rateseries("series.toml", "-o", target, "--quiet")
                self.assertEqual((code, err), (2, line))
                self.assertEqual(entries(self.series.root), before)


class Documents(Case):
    def test_another_programs_document_or_contradicting_figures_fail_their_test(self):
        for name in ("a", "b"):
            self.series.copy_example("windrate", name)
        contradicting = json.loads((support.EXAMPLES / "windrate" / "expected.json").read_bytes())
        contradicting["components"]["u"] = {"compared": 10, "hits": 0, "hit_rate": 100}
        (self.series.root / "contra.json").write_text(json.dumps(contradicting))
        for program in ("windrate", "peakrate"):
            (self.series.root / (program + ".json")).write_bytes(
                (support.EXAMPLES / program / "expected.json").read_bytes())
        # windrate prints peakrate's document for a, figures that contradict each other for b;
        # profrate prints windrate's.
        folder = self.fake_bin(windrate='for a; do case "$a" in a) exec cat peakrate.json;; '
                                        'b) exec cat contra.json;; esac; done',
                               profrate="cat windrate.json")
        text = "threshold = 50\n" + windrate_table("a") + windrate_table("b") + test_table("profrate", "profrate") + \
            test_table("peakrate", "peakrate")
        code, err = self.run_series(text, "--bin", folder, "--quiet")
        self.assertEqual(code, 3, err)
        self.assertEqual(err.count("\n"), 1, err)
        self.assertEqual([(t["verdict"], t["message"]) for t in support.summary(self.report)["tests"]], [
            ("failed", 'Figur nicht gezeichnet: a: program = "peakrate" ist unzulässig (erwartet windrate)'),
            ("failed", "Figur nicht gezeichnet: b: components.u.hit_rate = 100 ist unzulässig (0 von 10 sind 0 %, "
                       "Toleranz 1e-09)"),
            ("failed", 'Figur nicht gezeichnet: profrate: program = "windrate" ist unzulässig (erwartet profrate)'),
            ("not_judged", "kein Kriterium")])


def _end_processes_in(folder):
    for pid in test_run._processes_in(folder):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


class HeldOutput(Case):
    """A child in a session of its own keeps the program's standard output open."""

    def setUp(self):
        super().setUp()
        self.addCleanup(_end_processes_in, self.series.root)

    def test_the_timeout_holds_whatever_holds_the_pipe(self):
        real = support.PROGRAMS / "peakrate"
        # (what, the program, the verdict and message, at most seconds)
        cases = [
            ("the program ends, its child lives on", 'setsid sleep 300 & exec "%s" "$@"' % real,
             ("not_judged", "kein Kriterium"), support.NOT_WAITED),
            ("the program hangs too", "setsid sleep 300 & exec sleep 300",
             ("failed", "nach 2 s abgebrochen (--timeout)"), support.NOT_WAITED),
        ]
        for what, script, (verdict, message), seconds in cases:
            with self.subTest(what):
                folder = self.fake_bin(peakrate='[ "$1" = --version ] && exit 0; ' + script)
                start = time.monotonic()
                code, err = self.run_series(test_table("peakrate", "peakrate"), "--bin", folder, "--timeout", "2",
                                            "--quiet")
                self.assertLess(time.monotonic() - start, seconds)
                test = support.summary(self.report)["tests"][0]
                self.assertEqual((test["verdict"], test["message"]), (verdict, message), err)
                _end_processes_in(self.series.root)

    def test_sigterm_does_not_wait_for_it(self):
        folder = self.fake_bin(peakrate='[ "$1" = --version ] && exit 0; setsid sleep 300 & exec sleep 300')
        self.series.write(test_table("peakrate", "peakrate"))
        proc = subprocess.Popen([*support.COMMAND_LINE, "series.toml", "--bin", str(folder)], cwd=self.series.root,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + support.HANG
        while sum(test_run._command(pid) == "sleep" for pid in test_run._processes_in(self.series.root)) < 2:
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.1)
        start = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        _, err = proc.communicate(timeout=support.HANG)
        self.assertLess(time.monotonic() - start, support.NOT_WAITED)
        self.assertEqual((proc.returncode, err), (130, b"rateseries: abgebrochen\n"))


def session_processes(session):
    """The processes of the session `session`, as (pid, command) from /proc."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:  # ended while listed
            continue
        # The command is in parentheses and may hold blanks; the session is the fourth field after it.
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[3]) == session:
            found.append((int(entry.name), stat[stat.index("(") + 1:stat.rindex(")")]))
    return found


class FigureWorkers(Case):
    def test_no_module_of_the_folder_it_is_started_in_is_run(self):
        # The figure workers' server once had the folder it was started in
        # first on its path: a package there of a name it preloads ran.
        trap = self.series.root / "rateseries"
        trap.mkdir()
        (trap / "__init__.py").write_text("open(%r, 'w').close()\n" % str(self.series.root / "ran"))
        code, err = self.run_series("threshold = 0\n" + windrate_table("windrate"), "--quiet")
        self.assertEqual(code, 0, err)
        self.assertFalse((self.series.root / "ran").exists())

    @unittest.skipUnless(Path("/proc/self/stat").exists(), "the processes are listed from /proc")
    def test_every_process_it_starts_has_ended_when_it_exits(self):
        # A caller that counts what rateseries cost, or waits for it in CI, misses nothing left running.
        drawn = test_table("peakrate", "peakrate") + windrate_table("windrate")
        for what, text, expected in [("figures drawn", "threshold = 0\n" + drawn, 0),
                                     ("no figure", "threshold = 0\n" + windrate_table(self.series.broken()), 3)]:
            with self.subTest(what):
                self.series.write(text)
                proc = subprocess.Popen([*support.COMMAND_LINE, "series.toml", "--quiet", "-o", "out"],
                                        cwd=self.series.root, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        start_new_session=True)
                _, err = proc.communicate(timeout=300)
                self.assertEqual(proc.returncode, expected, err)
                self.assertEqual(session_processes(proc.pid), [])

    def test_too_few_file_descriptors(self):
        import resource

        def few():
            # On one core, so that one figure worker starts whatever the
            # machine has (with 20 descriptors, enough for eight workers to
            # run out but not one, the test passed only on many cores),
            # and with too few descriptors for even that one.
            os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
            resource.setrlimit(resource.RLIMIT_NOFILE, (12, 12))

        text = "".join(test_table("peakrate", "peakrate", name="p%d" % n) for n in range(12))
        self.series.write(text)
        proc = subprocess.run([*support.COMMAND_LINE, "series.toml", "-j", "8", "--quiet"], cwd=self.series.root,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=support.HANG, check=False,
                              env=dict(os.environ, SOURCE_DATE_EPOCH=support.EPOCH), preexec_fn=few)
        err = proc.stderr.decode()
        self.assertEqual(proc.returncode, 2, err)
        self.assertRegex(err, r"^rateseries: [^\n]+\n$")
        self.assertFalse(self.report.exists())

    def test_a_second_ctrl_c_while_figures_are_drawn(self):
        # Documents of many points that a fake windrate prints at once: the figures take their time.
        dense = self.series.many_points(20000)
        code, _ = self.run_series("threshold = 0\n" + windrate_table(dense), "--quiet", "-o", "dicht-bericht")
        self.assertEqual(code, 0)
        (self.series.root / "dicht.json").write_bytes(
            (self.series.root / "dicht-bericht" / "tests" / "001-dicht.json").read_bytes())
        folder = self.fake_bin(windrate='[ "$1" = --version ] && exit 0; cat dicht.json')
        text = "threshold = 0\n" + "".join(windrate_table(dense, name="d%d" % n) for n in range(16))
        self.series.write(text)
        proc = subprocess.Popen([*support.COMMAND_LINE, "series.toml", "--bin", str(folder), "-j", "4"],
                                cwd=self.series.root, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=dict(os.environ, SOURCE_DATE_EPOCH=support.EPOCH))
        # Wait for the first figure to be done, then press Ctrl-C twice while the others are drawn.
        self.assertIn(b"/16]", proc.stderr.readline())
        proc.send_signal(signal.SIGINT)
        time.sleep(0.2)
        proc.send_signal(signal.SIGINT)
        _, err = proc.communicate(timeout=support.HANG)
        self.assertEqual((proc.returncode, err), (130, b"rateseries: abgebrochen\n"))
        self.assertFalse(self.report.exists())


@unittest.skipIf(support.SANITIZED, "a sanitizer build reserves more address space than any limit leaves")
class Memory(Case):
    def test_a_program_past_the_limit_fails_with_its_memory_message(self):
        self.series.copy_example("windrate", "ohne-ende")
        (self.series.root / "ohne-ende" / "null.dat").symlink_to("/dev/zero")
        text = "threshold = 50\n" + windrate_table("ohne-ende", data="null.dat") + test_table("peakrate", "peakrate")
        code, err = self.run_series(text, "--memory", "64", "--quiet")
        self.assertEqual(code, 3, err)
        self.assertEqual([(t["verdict"], t["message"]) for t in support.summary(self.report)["tests"]], [
            ("failed", "windrate ist gescheitert (Exit-Code 1): Speicher kann nicht reserviert werden!"),
            ("not_judged", "kein Kriterium")])

    def test_the_limit_each_program_runs_under(self):
        # The program prints its limit in KiB, which lands in the test's document.
        folder = self.fake_bin(profrate="ulimit -v")
        quarter = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") // 4
        for options, limit in (((), quarter >> 10), (("--memory", "100"), 100 << 10)):
            with self.subTest(options=options):
                self.run_series(test_table("profrate", "profrate"), "--bin", folder, "--quiet", *options)
                self.assertEqual((self.report / "tests" / "001-profrate.json").read_text().strip(), str(limit))

    def test_the_limit_holds_with_and_without_prlimit(self):
        # Set by util-linux's prlimit where the system has it (the child then
        # starts without a fork), else between fork and exec.
        from unittest import mock
        from rateseries.running import runner
        real_which = runner.shutil.which
        for found in (real_which, lambda *_, **__: None):
            with self.subTest(prlimit=found is real_which), mock.patch.object(runner.shutil, "which", found):
                children = runner.Children(100 << 20)
                self.assertEqual(children.run(["/bin/sh", "-c", "ulimit -v"], None, 60), (b"102400\n", 0))


if __name__ == "__main__":
    unittest.main()
