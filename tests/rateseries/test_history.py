"""A model's history (--history, --show, --baseline HISTORY) end to end with
the built programs: five runs of a small series over changing folders into
one history, its records, index and history.json, the page in headless
Chromium (the matrix of verdicts, a point a run on each figure's line, its
band, the marks of a flipped verdict, of changed reference data and of a
significant step, and of nothing else);
ten runs archiving into one folder at once; the newest run with exit code 0
as the baseline; the command lines that are refused; a record edited by
hand; the steps the same bytes however they were resampled; and each
record read once."""

import contextlib
import errno
import hashlib
import json
import os
import stat
import re
import shutil
import subprocess
import tempfile
import unittest
import unittest.mock
from pathlib import Path

import jsonschema
from selenium.webdriver.common.by import By

import support
from support import test_table, windrate_table
from test_baseline import vary
from test_noise import noisy_wind
from test_browser import BrowserCase, console_errors, printed_pages

ID = re.compile(r"[0-9]{8}T[0-9]{6}Z-[0-9a-f]{12}")
SYMBOLS = {"passed": "✔", "below_threshold": "▼", "criteria_missed": "▽", "failed": "✘"}
DAY = 86400


def schema(name):
    return json.loads((support.SOURCE / "schema" / name).read_text(encoding="utf-8"))


def epoch(n):
    """The n-th run's SOURCE_DATE_EPOCH: a day after the one before."""
    return {"SOURCE_DATE_EPOCH": str(int(support.EPOCH) + n * DAY)}


def record_id(summary_bytes):
    """A record's name, by the rule: the run's UTC date and time and its summary.json's SHA-256."""
    date = json.loads(summary_bytes)["date"]
    return "%sT%sZ-%s" % (date[:10].replace("-", ""), date[11:19].replace(":", ""),
                          hashlib.sha256(summary_bytes).hexdigest()[:12])


def series_text(model, threshold=66, peak=True):
    text = "title = 'Gebäude'\nmodel = '%s'\n" % model + windrate_table("w", name="Gebäude 3", threshold=threshold) + \
        test_table("profrate", "profrate") + "[test.criteria]\nfac2 = 0.3\n"
    if peak:
        text += test_table("peakrate", "peakrate", name="peak") + "[test.criteria]\nlee = [2.0, 3.2]\n"
    return text


def path_points(d):
    """The vertices of a line's path as the page writes it: M x y, then l dx dy each."""
    return len(re.findall(r"[Ml]-?\d+ -?\d+", d))


class FiveRuns(BrowserCase):
    """v1; v2 the model's wind field changed; v3 the reference data changed
    (u falls, still above 66); v4 the threshold 90 (the verdict flips);
    v5 without the peakrate test."""

    @classmethod
    def setUpClass(cls):
        cls.series = support.SeriesFolder()
        root = cls.series.root
        for program in ("profrate", "peakrate"):
            cls.series.copy_example(program)
        cls.series.copy_example("windrate", "w")
        steps = [(lambda: None, series_text("v1")),
                 (lambda: cls.edit(root / "w" / "wind.dmna", "1.8723", "1.8724"), series_text("v2")),
                 (lambda: vary(root / "w" / "vdi.dat"), series_text("v3")),
                 (lambda: None, series_text("v4", threshold=90)),
                 (lambda: None, series_text("v5", threshold=90, peak=False))]
        cls.codes, cls.reports = [], []
        for n, (change, text) in enumerate(steps, 1):
            change()
            cls.series.write(text)
            report = root / ("report-%d" % n)
            options = ["series.toml", "-o", report.name, "--history", "H", "--quiet", "-j", "2"]
            if n > 1:
                options += ["--baseline", "H"]
            code, _, err = support.run(options, cwd=root, env=epoch(n))
            assert code in (0, 1), err
            cls.codes.append(code)
            cls.reports.append(report)
        cls.history = root / "H"
        cls.summaries = [(r / "summary.json").read_bytes() for r in cls.reports]
        cls.open_report(cls.reports[-1])
        cls.driver.get((cls.history / "history.html").as_uri())

    @staticmethod
    def edit(path, old, new):
        text = path.read_text()
        assert old in text
        path.write_text(text.replace(old, new, 1))

    def test_five_records_each_the_runs_summary_and_documents(self):
        self.assertEqual(self.codes, [0, 0, 0, 1, 1])
        ids = sorted(os.listdir(self.history / "runs"))
        self.assertEqual(ids, [record_id(s) for s in self.summaries])
        for n, (record, summary, report) in enumerate(zip(ids, self.summaries, self.reports)):
            with self.subTest(record):
                folder = self.history / "runs" / record
                self.assertEqual((folder / "summary.json").read_bytes(), summary)
                documents = [t["document"] for t in json.loads(summary)["tests"]]
                # Every record but the first holds its steps against the record before it.
                steps = ["steps.json"] if n else []
                self.assertEqual(sorted(str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file()),
                                 sorted(documents + ["summary.json"] + steps))
                if n:
                    self.assertEqual(json.loads((folder / "steps.json").read_bytes())["against"], ids[n - 1])
                for document in documents:
                    self.assertEqual((folder / document).read_bytes(), (report / document).read_bytes())

    def test_the_index_lists_the_runs_oldest_first(self):
        index = json.loads((self.history / "index.json").read_text(encoding="utf-8"))
        jsonschema.validate(index, schema("rateseries-index.schema.json"))
        self.assertEqual([r["id"] for r in index["runs"]], [record_id(s) for s in self.summaries])
        summaries = [json.loads(s) for s in self.summaries]
        self.assertEqual([(r["model"], r["date"], r["exit_code"], r["counts"], r["series_file"])
                          for r in index["runs"]],
                         [(s["model"], s["date"], s["exit_code"], s["counts"], s["series_file"]["sha256"])
                          for s in summaries])

    def test_history_json_holds_every_judged_figure_of_every_run(self):
        doc = json.loads((self.history / "history.json").read_text(encoding="utf-8"))
        jsonschema.validate(doc, schema("rateseries-history.schema.json"))
        expected = []
        for data in self.summaries:
            run, summary = record_id(data), json.loads(data)
            for test in summary["tests"]:
                for check in test["checks"]:
                    expected.append((test["name"], check["figure"], run, check["value"], check["min"],
                                     check["max"], test["verdict"]))
        got = [(r["test"], r["figure"], r["run"], r["value"], r["min"], r["max"], r["verdict"]) for r in doc["rows"]]
        self.assertEqual(sorted(got, key=repr), sorted(expected, key=repr))

    def matrix(self):
        rows = self.driver.find_elements(By.CSS_SELECTOR, "table.matrix tbody tr")
        return {row.find_element(By.TAG_NAME, "th").text: [(c.get_attribute("class"), c.text)
                                                            for c in row.find_elements(By.TAG_NAME, "td")]
                for row in rows}, [row.find_element(By.TAG_NAME, "th").text for row in rows]

    def test_the_matrix_holds_each_verdict_newest_order_then_removed(self):
        cells, order = self.matrix()
        self.assertEqual(order, ["Gebäude 3", "profrate", "peak"])
        for name in order:
            expected = []
            for summary in map(json.loads, self.summaries):
                test = {t["name"]: t for t in summary["tests"]}.get(name)
                expected.append((test["verdict"], SYMBOLS[test["verdict"]]) if test else ("", ""))
            self.assertEqual(cells[name], expected, name)
        self.assertEqual(cells["Gebäude 3"][3], ("below_threshold", "▼"))
        heads = [h.text.split("\n") for h in self.driver.find_elements(By.CSS_SELECTOR, "table.matrix th.run")]
        self.assertEqual([h[0] for h in heads], ["v1", "v2", "v3", "v4", "v5"])
        self.assertEqual(heads[0][1], "25.12.2025 00:00")
        self.assertEqual(console_errors(self.driver), [])

    def lines(self, test):
        section = next(s for s in self.driver.find_elements(By.CSS_SELECTOR, "section.history-test")
                       if s.find_element(By.TAG_NAME, "h3").text.startswith(test + " "))
        return {line.find_element(By.CSS_SELECTOR, "span.figure").text: line.find_element(By.TAG_NAME, "svg")
                for line in section.find_elements(By.CSS_SELECTOR, "div.figure-line")}

    def marks(self, svg, kind):
        found = svg.find_elements(By.CSS_SELECTOR, "path." + kind)
        return found[0].get_attribute("data-runs") if found else None

    def test_each_figure_a_line_with_a_point_a_run_and_its_marks(self):
        # (test, its figures, runs it has, flipped, reference changed, the figures with a band, their steps)
        cases = [("Gebäude 3", ["u", "v", "w"], 5, "4", "3", {"u", "v", "w"}, {"u": "3"}),
                 ("profrate", ["fac2"], 5, None, None, {"fac2"}, {}),
                 ("peak", ["lee"], 4, None, None, set(), {})]
        for test, figures, runs, flipped, reference, banded, steps in cases:
            with self.subTest(test):
                lines = self.lines(test)
                self.assertEqual(list(lines), figures)
                for figure, svg in lines.items():
                    self.assertEqual(path_points(svg.find_element(By.CSS_SELECTOR, "path.value")
                                                 .get_attribute("d")), runs, figure)
                    self.assertGreater(svg.size["width"], 300)
                    self.assertEqual(self.marks(svg, "flip"), flipped)
                    self.assertEqual(self.marks(svg, "reference"), reference)
                    # The programs and rateseries were the same in every run.
                    self.assertIsNone(self.marks(svg, "tools"))
                    self.assertEqual(bool(svg.find_elements(By.CSS_SELECTOR, "path.band")), figure in banded, figure)
                    # u fell past chance with the third run's data, against the second as its baseline.
                    self.assertEqual(self.marks(svg, "step"), steps.get(figure), figure)
        u = self.lines("Gebäude 3")["u"]
        # The threshold as the bound: 66, then 90 from the fourth run.
        levels = [int(y) for y in re.findall(r"M-?\d+ (\d+)H", u.find_element(By.CSS_SELECTOR, "path.bound")
                                             .get_attribute("d"))]
        self.assertEqual(len(levels), 2)
        self.assertGreater(levels[0], levels[1])

    def test_show_with_its_selection_into_a_file(self):
        page = self.series.root / "auswahl.html"
        code, out, err = support.run(["--history", "H", "--show", "-o", page.name, "--tests", "Geb*", "--last", "2"],
                                     cwd=self.series.root)
        self.assertEqual((code, out, err), (0, "", ""))
        self.driver.get(page.as_uri())
        cells, order = self.matrix()
        self.assertEqual(order, ["Gebäude 3"])
        self.assertEqual(cells["Gebäude 3"], [("below_threshold", "▼")] * 2)
        # The flip at the fourth run, told against the third, which is not shown.
        svg = self.lines("Gebäude 3")["u"]
        self.assertEqual(self.marks(svg, "flip"), "1")
        self.assertEqual(path_points(svg.find_element(By.CSS_SELECTOR, "path.value").get_attribute("d")), 2)
        self.assertIn("2 (die letzten; 3 ältere nicht gezeigt)",
                      self.driver.find_element(By.CSS_SELECTOR, "dd.runs").text)
        self.assertFalse((self.series.root / "auswahl.json").exists())
        self.driver.get((self.history / "history.html").as_uri())

    def test_the_page_prints_with_its_title_in_every_margin(self):
        pages = printed_pages(self.driver, (self.history / "history.html").as_uri(), "Geschichte: Gebäude")
        self.assertTrue(pages[0].startswith("Geschichte: Gebäude"))
        self.assertTrue(any("Kennzahlen" in p for p in pages[1:]))

    def test_the_report_names_the_history_run_it_was_compared_with(self):
        summary = json.loads(self.summaries[-1])
        self.assertEqual(summary["baseline"]["run"]["id"], record_id(self.summaries[2]))
        html = (self.reports[-1] / "report.html").read_text(encoding="utf-8")
        facts = dict(re.findall(r"<dt>([^<]*)</dt><dd>(.*?)</dd>", html))
        self.assertEqual(re.sub(r"<[^>]+>", "", facts["Basis"]), "Lauf %s der Geschichte H vom 27.12.2025, 00:00 UTC"
                         % record_id(self.summaries[2]))
        self.assertEqual(facts["Modell der Basis"], "v3")


class Together(unittest.TestCase):
    def setUp(self):
        self.series = support.SeriesFolder()
        self.addCleanup(self.series.remove)
        self.series.copy_example("windrate", "w")

    def start(self, n):
        path = self.series.write("threshold = 66\nmodel = 'v%d'\n" % n + windrate_table("w"), "s%d.toml" % n)
        environment = dict(os.environ, SOURCE_DATE_EPOCH=support.EPOCH)
        return subprocess.Popen(support.COMMAND_LINE + [path.name, "--history", "H", "--quiet", "-j", "1"],
                                cwd=self.series.root, env=environment, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)

    def index(self):
        return [r["id"] for r in json.loads((self.series.root / "H" / "index.json").read_text())["runs"]]

    def test_ten_runs_at_once_lose_nothing_and_a_lost_index_is_rebuilt_whole(self):
        runs = [self.start(n) for n in range(10)]
        for proc in runs:
            _, err = proc.communicate(timeout=300)
            self.assertEqual(proc.returncode, 0, err)
        history = self.series.root / "H"
        records = sorted(os.listdir(history / "runs"))
        self.assertEqual(len(records), 10)
        self.assertTrue(all(ID.fullmatch(r) for r in records), records)
        self.assertEqual(self.index(), records)
        self.assertEqual(json.loads((history / "history.json").read_text())["runs"], records)
        # Every record is whole: its summary is the one its id names.
        self.assertEqual([record_id((history / "runs" / r / "summary.json").read_bytes()) for r in records], records)
        self.assertEqual(sorted(p.name for p in history.iterdir()), ["history.html", "history.json", "index.json",
                                                                     "runs"])
        (history / "index.json").unlink()
        proc = self.start(10)
        _, err = proc.communicate(timeout=300)
        self.assertEqual(proc.returncode, 0, err)
        self.assertEqual(self.index(), sorted(os.listdir(history / "runs")))
        self.assertEqual(len(self.index()), 11)


class BaselineFromHistory(unittest.TestCase):
    def setUp(self):
        self.series = support.SeriesFolder()
        self.addCleanup(self.series.remove)
        self.series.copy_example("windrate", "w")
        self.series.broken()

    def run_series(self, n, text, *options):
        self.series.write(text)
        code, _, err = support.run(["series.toml", "--history", "H", "--quiet", *options], cwd=self.series.root,
                                   env=epoch(n))
        return code, err

    def test_the_newest_run_with_exit_code_0_is_the_baseline(self):
        plain = windrate_table("w")
        # (model, series, exit code): 0, 0 with other data, 1 below its threshold, 3 a program failed.
        runs = [("v1", plain, 0), ("v2", plain, 0), ("v3", windrate_table("w", threshold=99), 1),
                ("v4", plain + windrate_table("kaputt"), 3)]
        for n, (model, text, expected) in enumerate(runs, 1):
            if n == 2:
                vary(self.series.root / "w" / "vdi.dat")
            code, err = self.run_series(n, "threshold = 66\nmodel = '%s'\n" % model + text)
            self.assertEqual(code, expected, err)
        records = sorted(os.listdir(self.series.root / "H" / "runs"))
        self.assertEqual(len(records), 4)
        accepted = json.loads((self.series.root / "H" / "runs" / records[1] / "summary.json").read_text())
        code, err = self.run_series(5, "threshold = 66\nmodel = 'v5'\n" + plain, "--baseline", "H")
        self.assertEqual(code, 0, err)
        summary = support.summary(self.series.root / "series-report")
        jsonschema.validate(summary, schema("rateseries.schema.json"))
        self.assertEqual(summary["baseline"]["run"], {"id": records[1], "model": "v2", "date": accepted["date"]})
        self.assertEqual(summary["baseline"]["path"], "H")
        before = {c: s["hit_rate"] for c, s in accepted["tests"][0]["figures"]["components"].items()}
        self.assertEqual({c: p["before"] for c, p in summary["tests"][0]["baseline"]["changes"].items()}, before)
        self.assertEqual(len(os.listdir(self.series.root / "H" / "runs")), 5)

    def test_a_history_without_an_accepted_run(self):
        code, err = self.run_series(1, "threshold = 99\n" + windrate_table("w"))
        self.assertEqual(code, 1, err)
        code, err = self.run_series(2, "threshold = 66\n" + windrate_table("w"), "--baseline", "H")
        self.assertEqual((code, err), (2, "rateseries: H: die Geschichte hat keinen Lauf mit Exit-Code 0\n"))
        self.assertEqual(len(os.listdir(self.series.root / "H" / "runs")), 1)


class Refused(support.ExamplesCase):
    def test_each_refused_command_line_one_line_exit_code_2_nothing_written(self):
        root = self.series.root
        (root / "leer").mkdir()
        (root / "fremd").mkdir()
        (root / "fremd" / "notizen.txt").write_text("meins")
        (root / "datei").write_text("")
        self.series.write("threshold = 66\n" + windrate_table("windrate"))
        usage = " (rateseries --help)"
        # (what, arguments, standard error)
        cases = [
            ("--show without --history", ["--show"], "--show braucht --history" + usage),
            ("--show runs no series", ["series.toml", "--history", "leer", "--show"],
             "--show führt nichts aus und nimmt keine Testreihe" + usage),
            ("a missing history", ["--history", "fehlt", "--show"], "fehlt: keine Geschichte (der Ordner fehlt)"),
            ("an empty history", ["--history", "leer", "--show"], "leer: die Geschichte hat noch keinen Lauf"),
            ("--last 0", ["--history", "leer", "--show", "--last", "0"],
             "--last: \"0\" ist keine positive Zahl" + usage),
            ("--last not a number", ["--history", "leer", "--show", "--last", "zwei"],
             "--last: \"zwei\" ist keine positive Zahl" + usage),
            ("--tests without --show", ["series.toml", "--history", "leer", "--tests", "a*"],
             "--tests braucht --show" + usage),
            ("--last without --show", ["series.toml", "--last", "3"], "--last braucht --show" + usage),
            ("a history that is a file", ["series.toml", "--history", "datei"], "datei: ist kein Ordner"),
            ("a folder of the user's", ["series.toml", "--history", "fremd"],
             "fremd: ist keine Geschichte von rateseries und nicht leer"),
            ("the history inside the output folder", ["series.toml", "-o", "bericht", "--history", "bericht/H"],
             "bericht/H: Geschichte und Ausgabeordner überschneiden sich (bericht)"),
            ("the history in a test folder", ["series.toml", "--history", "windrate/H"],
             "windrate/H: Geschichte und Eingaben überschneiden sich (windrate)"),
        ]
        before = support.tree(root)
        for what, arguments, message in cases:
            with self.subTest(what):
                code, out, err = support.run(arguments, cwd=root)
                self.assertEqual((code, out, err), (2, "", "rateseries: %s\n" % message))
                self.assertEqual(support.tree(root), before)

    def test_a_run_that_ends_with_exit_code_2_is_not_archived(self):
        self.series.write("threshold = 66\n" + windrate_table("windrate") + "[[test]]\nprogram = 'keins'\n")
        code, _, err = support.run(["series.toml", "--history", "H"], cwd=self.series.root)
        self.assertEqual(code, 2, err)
        self.assertFalse((self.series.root / "H").exists())

    def test_where_show_writes_no_page(self):
        self.series.write("threshold = 66\n" + windrate_table("windrate"))
        code, _, err = support.run(["series.toml", "--history", "H", "--quiet"], cwd=self.series.root)
        self.assertEqual(code, 0, err)
        before = support.tree(self.series.root / "H")
        record = next((self.series.root / "H" / "runs").iterdir()).name
        code, _, err = support.run(["--history", "H", "--show", "-o", "H/runs/%s/summary.json" % record],
                                   cwd=self.series.root)
        self.assertEqual((code, err), (2, "rateseries: H: Geschichte und Ausgabeordner überschneiden sich "
                                          "(H/runs/%s/summary.json)\n" % record))
        self.assertEqual(support.tree(self.series.root / "H"), before)
        # Nor in place of the files the history is rebuilt into, by any name.
        os.symlink("H/index.json", self.series.root / "verweis.json")
        for target in ("H/index.json", "H/history.json", "H/history.html", "verweis.json"):
            with self.subTest(target):
                code, _, err = support.run(["--history", "H", "--show", "-o", target], cwd=self.series.root)
                self.assertEqual((code, err), (2, "rateseries: H: Geschichte und Ausgabeordner überschneiden sich "
                                                  "(%s)\n" % target))
                self.assertEqual(support.tree(self.series.root / "H"), before)
        # A FIFO or a device is not replaced by a page: it is no regular file.
        os.mkfifo(self.series.root / "rohr")
        for target in ("rohr", os.devnull):
            with self.subTest(target):
                code, _, err = support.run(["--history", "H", "--show", "-o", target], cwd=self.series.root)
                self.assertEqual((code, err), (2, "rateseries: %s: kann nicht geschrieben werden "
                                                  "(keine reguläre Datei)\n" % target))
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.series.root / "rohr").st_mode))
        self.assertTrue(stat.S_ISCHR(os.stat(os.devnull).st_mode))
        # A page that cannot be written is named as given.
        code, _, err = support.run(["--history", "H", "--show", "-o", "fehlt/seite.html"], cwd=self.series.root)
        self.assertEqual((code, err), (2, "rateseries: fehlt/seite.html: kann nicht geschrieben werden "
                                          "(%s)\n" % os.strerror(errno.ENOENT)))


class Edited(unittest.TestCase):
    def test_figures_no_run_writes_are_no_points(self):
        # A record edited by hand: an integer past the floats and a NaN
        # (which Python's JSON reads) are no values to draw or to list.
        with tempfile.TemporaryDirectory(prefix="rateseries-history-") as scratch:
            record = Path(scratch) / "H" / "runs" / "20251224T000000Z-0123456789ab"
            record.mkdir(parents=True)
            checks = [{"figure": "fac2", "value": 10 ** 400, "min": 0.5, "max": None},
                      {"figure": "nmse", "value": float("nan"), "min": None, "max": 4.0},
                      {"figure": "r", "value": 0.9, "min": 0.8, "max": None}]
            (record / "summary.json").write_text(json.dumps(
                {"program": "rateseries", "title": "T", "date": "2025-12-24T00:00:00Z", "exit_code": 0,
                 "tests": [{"name": "a", "program": "profrate", "verdict": "passed", "checks": checks}]}))
            code, _, err = support.run(["--history", "H", "--show"], cwd=scratch)
            self.assertEqual((code, err), (0, ""))
            rows = json.loads((Path(scratch) / "H" / "history.json").read_text())["rows"]
            self.assertEqual([(r["figure"], r["value"]) for r in rows], [("fac2", None), ("nmse", None), ("r", 0.9)])

    def test_looking_for_the_baseline_keeps_the_bytes_of_two_records_only(self):
        # Newest first past runs that failed: the newest (the steps' record)
        # and the accepted one keep their summary.json's bytes, none between.
        from rateseries.history import latest, records
        with tempfile.TemporaryDirectory(prefix="rateseries-history-") as scratch:
            history = Path(scratch)
            names = ["2025122%dT000000Z-0123456789ab" % day for day in range(1, 6)]
            for day, name in enumerate(names, 1):
                (history / "runs" / name).mkdir(parents=True)
                (history / "runs" / name / "summary.json").write_text(json.dumps(
                    {"program": "rateseries", "exit_code": 0 if day <= 2 else 1, "tests": []}))
            known = {}
            record, data = latest.accepted(history, "H", known)
            self.assertEqual((record.id, json.loads(data)["exit_code"]), (names[1], 0))
            self.assertEqual({name: entry[1] is not None for name, entry in known.items()},
                             {names[4]: True, names[3]: False, names[2]: False, names[1]: True})
            found, unreadable = records.read(history, known)
            self.assertEqual(([r.id for r in found], unreadable), (names, []))


def step_marks(page, test):
    """(figure, class of the step's mark, its runs) of each step mark on `test`'s lines in the page's text."""
    section = re.search(r'<h3>%s\s*<span.*?</section>' % re.escape(test), page, re.S).group(0)
    found = []
    for figure, svg in re.findall(r'aria-label="([^"]+)">(.*?)</svg>', section, re.S):
        found += [(figure, kind, runs) for kind, runs in
                  re.findall(r'<path class="(step[^"]*)" data-runs="([^"]*)"', svg)]
    return found


class Steps(support.ExamplesCase):
    """Two runs into one history without --baseline: a step is marked from
    the paired difference against the record before, in either direction;
    other noise of the same model is none."""

    # name -> (the first run's low layers, the second's, the second's seed): the
    # same model with other noise; a model 30 % slower below 12 m; one that got that much better.
    CASES = {"Rauschen": (1.0, 1.0, 1001), "Modell": (1.0, 0.7, 1), "besser": (0.7, 1.0, 1)}

    def setUp(self):
        super().setUp()
        self.text = "threshold = 66\n" + "".join(windrate_table(name) for name in self.CASES)
        for n in range(2):
            for name, case in self.CASES.items():
                if n == 0:
                    self.series.copy_example("windrate", name)
                noisy_wind(self.series.root / name, case[2] if n else 1, 0.12, case[n])
            code, err = self.run_series(self.text, "-o", "report-%d" % n, "--history", "H", "--quiet", env=epoch(n))
            self.assertIn(code, (0, 1), err)
        self.history = self.series.root / "H"
        self.ids = sorted(os.listdir(self.history / "runs"))

    def page(self):
        return (self.history / "history.html").read_text(encoding="utf-8")

    def test_a_real_change_is_a_step_either_way_and_noise_none(self):
        steps = json.loads((self.history / "runs" / self.ids[1] / "steps.json").read_bytes())
        self.assertEqual(steps["against"], self.ids[0])
        u = {t["test"]: t["figures"]["u"] for t in steps["tests"]}
        # (test, significant, direction, the interval's side of no change: -1 below, 1 above, 0 across it)
        for test, significant, direction, side in [("Rauschen", False, None, 0), ("Modell", True, "worse", -1),
                                                   ("besser", True, "better", 1)]:
            with self.subTest(test):
                change = u[test]
                self.assertIs(change["significant"], significant)
                self.assertTrue(change["paired"])
                low, high = change["interval"]["low"], change["interval"]["high"]
                self.assertEqual(-1 if high < 0 else 1 if low > 0 else 0, side)
                if significant:
                    self.assertEqual(change["direction"], direction)
                    self.assertLess(change["p"], 0.05)
        page = self.page()
        self.assertEqual(step_marks(page, "Rauschen"), [])
        self.assertIn(("u", "step worse", "2"), step_marks(page, "Modell"))
        self.assertIn(("u", "step better", "2"), step_marks(page, "besser"))
        # The same bytes however often the page is made: --show reads the records only.
        code, _, err = support.run(["--history", "H", "--show", "-o", "again.html"], cwd=self.series.root)
        self.assertEqual(code, 0, err)
        self.assertEqual((self.series.root / "again.html").read_text(encoding="utf-8"), page)

    def test_the_steps_are_the_same_bytes_however_they_were_resampled(self):
        # The second run again, into a copy of the history as it was before
        # it: by the figure workers (as in setUp), as the differences to the
        # baseline where that is the record before, and here after the run
        # where a record came in that sorts after this run (an earlier
        # SOURCE_DATE_EPOCH): the steps against the same record, byte for byte.
        expected = (self.history / "runs" / self.ids[1] / "steps.json").read_bytes()
        half_day = {"SOURCE_DATE_EPOCH": str(int(support.EPOCH) + DAY // 2)}
        for name, later, options, env in [("the baseline's", False, ["--baseline", "B"], epoch(1)),
                                          ("a record came in", True, [], half_day)]:
            with self.subTest(name):
                copy = self.series.root / "B"
                shutil.rmtree(copy, ignore_errors=True)
                shutil.copytree(self.history, copy)
                if not later:
                    shutil.rmtree(copy / "runs" / self.ids[1])
                code, err = self.run_series(self.text, "-o", "again", "--history", "B", "--quiet", *options, env=env)
                self.assertIn(code, (0, 1), err)
                made = sorted(set(os.listdir(copy / "runs")) - set(self.ids))
                self.assertEqual(len(made), 1)
                self.assertEqual((copy / "runs" / made[0] / "steps.json").read_bytes(), expected)

    def test_each_record_is_read_once(self):
        # A third run in this process, against the history's accepted run
        # and archived into it: every file of runs/ it reads, it reads once
        # (the figure workers read the documents in their own processes).
        from rateseries import cli
        from rateseries.common import regular
        self.series.write(self.text)
        reads = []
        read_bytes = regular.read_bytes

        def counted(path):
            reads.append(os.path.relpath(path, self.history))
            return read_bytes(path)
        cwd = os.getcwd()
        os.chdir(self.series.root)
        self.addCleanup(os.chdir, cwd)
        with open(os.devnull, "w") as null, contextlib.redirect_stderr(null), \
                unittest.mock.patch.object(regular, "read_bytes", counted), unittest.mock.patch.dict(os.environ, epoch(2)):
            code = cli.run(["series.toml", "-o", "third", "--history", "H", "--baseline", "H", "--quiet",
                            *support.OPTIONS], support.PROGRAMS)
        self.assertIn(code, (0, 1))
        ids = sorted(os.listdir(self.history / "runs"))
        self.assertEqual(len(ids), 3)
        records = [r for r in reads if r.startswith("runs" + os.sep)]
        self.assertTrue(records)
        self.assertEqual(sorted(records), sorted(set(records)))
        # The new record is taken from what the run wrote, not read back.
        self.assertFalse([r for r in records if r.startswith(os.path.join("runs", ids[2]))], records)

    def test_a_record_without_steps_is_read_by_the_earlier_rule(self):
        # As an earlier version made it: no steps.json, and no --baseline to take the step from.
        (self.history / "runs" / self.ids[1] / "steps.json").unlink()
        code, _, err = support.run(["--history", "H", "--show"], cwd=self.series.root)
        self.assertEqual((code, err), (0, ""))
        page = self.page()
        self.assertIn("Modell", page)
        for test in self.CASES:
            self.assertEqual(step_marks(page, test), [], test)


if __name__ == "__main__":
    unittest.main()
