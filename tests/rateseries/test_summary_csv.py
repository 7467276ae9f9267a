"""summary.csv beside summary.json, end to end with the built programs: one
row per test and figure in series order, read back with Python's csv
module, holding the numbers of summary.json in its digits (values, bounds,
met, before and after against a baseline); names with commas and quotes (a
name holds no line break) and a leading "=" stay one cell; and the figures' intervals taken
from the same results where a run has them."""

import csv
import io
import json
import unittest

import support
from support import test_table, windrate_table
from test_run import Case

from rateseries.writing import summary_csv  # noqa: E402
from rateseries.results import Result  # noqa: E402
from rateseries.seriesfile import Test  # noqa: E402

HEADER = ["test", "program", "verdict", "figure", "value", "interval_low", "interval_high", "bound_low",
          "bound_high", "met", "before", "after", "difference", "difference_low", "difference_high", "significant"]


def read(folder):
    """(rows as dicts, the file's bytes)."""
    data = (folder / "summary.csv").read_bytes()
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    return rows, data


def figures_of(test):
    """figure -> value of a test in summary.json, read as a script would."""
    figures = test["figures"]
    if figures is None:
        return {}
    if test["program"] == "windrate":
        return {c: s["hit_rate"] for c, s in figures["components"].items() if s["compared"] > 0}
    if test["program"] == "profrate":
        return figures["metrics"]
    return {case["name"]: case["ratio"] for case in figures["cases"]}


def cell(value):
    return "" if value is None else json.dumps(value)


def expected_rows(doc):
    """The rows summary.json's numbers make, in its order."""
    rows = []
    for test in doc["tests"]:
        checks = {c["figure"]: c for c in test["checks"]}
        changes = (test["baseline"] or {}).get("changes", {})
        values = figures_of(test)
        names = list(values) + [f for f in checks if f not in values]
        name = "'" + test["name"] if test["name"].startswith("=") else test["name"]
        if not names:
            rows.append([name, test["program"], test["verdict"]] + [""] * 13)
        for figure in names:
            check, change = checks.get(figure, {}), changes.get(figure, {})
            interval = ((test["figures"] or {}).get("intervals") or {}).get(figure) or {}
            difference = change.get("interval") or {}
            rows.append([name, test["program"], test["verdict"], figure, cell(values.get(figure)),
                         cell(interval.get("low")), cell(interval.get("high")),
                         cell(check.get("min")), cell(check.get("max")), cell(check.get("met")),
                         cell(change.get("before")), cell(change.get("after")), cell(change.get("difference")),
                         cell(difference.get("low")), cell(difference.get("high")), cell(change.get("significant"))])
    return rows


class SummaryCsv(Case):
    SERIES = ("threshold = 66\n" + windrate_table("windrate", name='Wind, "streng"; 2. Lauf', threshold=90)
              + windrate_table("windrate", name="=1+1 Überströmung")
              + test_table("profrate", "profrate") + '[test.criteria]\npreset = "chang-hanna-2004"\n'
              + test_table("peakrate", "peakrate") + "[test.criteria]\nlee = [2.0, 3.2]\n"
              + windrate_table("kaputt"))

    def setUp(self):
        super().setUp()
        self.series.broken()

    def run_to(self, folder, *options):
        code, err = self.run_series(self.SERIES, "-o", folder, *options)
        self.assertEqual(code, 3, err)
        return self.series.root / folder

    def test_one_row_per_test_and_figure_with_summary_json_numbers(self):
        first = self.run_to("eins")
        # The second run against the first: every figure has its before and after.
        second = self.run_to("zwei", "--baseline", "eins")
        for folder, compared in ((first, False), (second, True)):
            with self.subTest(folder.name):
                rows, data = read(folder)
                doc = support.summary(folder)
                self.assertEqual(rows[0], HEADER)
                self.assertEqual(rows[1:], expected_rows(doc))
                # RFC 4180: every record ends with CR LF, also the last.
                self.assertTrue(data.endswith(b"\r\n"))
                self.assertEqual(data.count(b"\r\n"), len(rows))
                self.assertIn("Überströmung".encode("utf-8"), data)
                self.assertEqual([r[0] for r in rows[1:4]], [doc["tests"][0]["name"]] * 3)
                self.assertIn(b'\r\n"Wind, ""streng""; 2. Lauf",windrate,', data)
                self.assertEqual(rows[4][0], "'=1+1 Überströmung")
                failed = [r for r in rows if r[0] == "kaputt"]
                self.assertEqual(failed, [["kaputt", "windrate", "failed"] + [""] * 13])
                befores = [r[10] for r in rows[1:] if r[3]]
                self.assertEqual(all(befores), compared)
                peak = {r[3]: r for r in rows if r[1] == "peakrate"}
                self.assertEqual(peak["lee"][7:10], ["2.0", "3.2", "true"])
                self.assertEqual(peak["ohne"][7:10], ["", "", ""])
        manifest = json.loads((second / "manifest.json").read_text(encoding="utf-8"))
        self.assertIn("summary.csv", manifest["files"])

    def test_the_figures_intervals_where_the_run_has_them(self):
        test = Test("t", "peakrate", "f", (), None)
        figures = {"cases": [{"name": "ohne", "ratio": 1.0}, {"name": "lee", "ratio": 2.5}],
                   "intervals": {"ohne": None, "lee": {"low": 2.25, "high": 2.75, "method": "bootstrap"}}}
        result = Result(1, test, [], 0, "passed", None, figures, None, None, None, [])
        rows = list(csv.reader(io.StringIO(summary_csv.render(type("Run", (), {"results": [result]}))
                                           .decode("utf-8"), newline="")))
        self.assertEqual([r[3:7] for r in rows[1:]], [["ohne", "1.0", "", ""], ["lee", "2.5", "2.25", "2.75"]])


if __name__ == "__main__":
    unittest.main()
