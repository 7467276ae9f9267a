"""The comparison with a baseline as a reviewer sees it, in headless
Chromium: the header names the baseline, the comparison block on page 1
lists the verdicts that changed (worse first, each linked to its test), the
new and removed tests and every judged figure that changed, worst first,
with its interval and finding; the overview has a column of
changes; each test shows its figures before and after and its inputs,
collapsed; the comparison figure is drawn; and the report prints as it
does without a baseline, a page per test that starts with its name."""

import json
import unittest

from selenium.webdriver.common.by import By

import support
from support import test_table, windrate_table
from test_baseline import vary
from test_browser import BrowserCase, console_errors, printed_pages

from rateseries.writing import names  # noqa: E402

TITLE = "Modell Y: Vergleich"


class Comparison(BrowserCase):
    @classmethod
    def setUpClass(cls):
        cls.series = support.SeriesFolder()
        series = cls.series
        for program in ("windrate", "profrate", "peakrate"):
            series.copy_example(program)
        names = ["w-%02d" % n for n in range(12)]
        for name in names:
            series.copy_example("windrate", name)
        windrate = "".join(windrate_table(name) for name in names)
        judged = test_table("profrate", "profrate") + "[test.criteria]\nfac2 = 0.5\n" + \
            test_table("peakrate", "peakrate")
        text = "title = '%s'\nthreshold = 66\n" % TITLE
        series.write(text + windrate + judged + windrate_table("windrate", name="alt"))
        code, _, err = support.run(["series.toml", "-o", "basis", "--quiet"], cwd=series.root)
        assert code == 0, err
        # The earlier run's w-03 had a better v, with the same inputs: the tools changed.
        summary = support.summary(series.root / "basis")
        summary["tests"][3]["figures"]["components"]["v"].update(hits=77, hit_rate=77 / 90 * 100)
        (series.root / "basis" / "summary.json").write_text(json.dumps(summary), encoding="utf-8")
        # The model changed for w-01 (a fall within the bound), w-05 (past it) and w-07 (below the threshold).
        vary(series.root / "w-01" / "vdi.dat", every=30)
        vary(series.root / "w-05" / "vdi.dat")
        vary(series.root / "w-07" / "vdi.dat", every=2)
        series.write(text + windrate + judged + windrate_table("windrate", name="neu", threshold=90))
        code, _, err = support.run(["series.toml", "--baseline", "basis", "--max-drop", "5", "--quiet"],
                                   cwd=series.root)
        assert code == 1, err
        cls.open_report(series.root / "series-report")
        cls.tests = {t["name"]: t for t in cls.summary["tests"]}

    def text_of(self, selector):
        return [e.text for e in self.driver.find_elements(By.CSS_SELECTOR, selector)]

    def test_the_header_names_the_series_fingerprint_and_the_baseline(self):
        facts = self.driver.find_element(By.CSS_SELECTOR, "header dl.facts").text
        self.assertIn(self.summary["series_file"]["sha256"], facts)
        self.assertIn("Basis\n%s vom 24.12.2025, 00:00 UTC (basis), --max-drop 5 Punkte" % TITLE, facts)

    def test_the_comparison_block_lists_what_changed_worse_first(self):
        block = self.driver.find_element(By.ID, "comparison")
        overview = self.driver.find_element(By.CSS_SELECTOR, "table.overview")
        self.assertTrue(block.is_displayed())
        self.assertLess(block.rect["y"], overview.rect["y"])
        rows = [row.text for row in block.find_elements(By.CSS_SELECTOR, "table.flipped tbody tr")]
        # w-07 fell below its threshold, worse than w-05's fall past --max-drop.
        self.assertEqual(rows, ["w-07 bestanden → unter der Schwelle",
                                "w-05 bestanden → schlechter als die Basis"])
        self.assertEqual(self.text_of("#comparison p.new"), ["Neue Tests: neu"])
        self.assertEqual(self.text_of("#comparison p.removed"), ["Entfallene Tests: alt"])
        self.assertIn("w-03", self.text_of("#comparison p.tools")[0])
        changed = [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")] for row in
                   block.find_elements(By.CSS_SELECTOR, "table.changes tbody tr")]
        # Every judged figure that changed, the significant worsenings first and the largest of them
        # first: w-07 lost more of u than w-05; then those in the noise. Each figure by its German name
        # with its key, a hit rate with its counts.
        u, v = names.labelled("u"), names.labelled("v")
        self.assertEqual(u, "Trefferquote u (u)")
        self.assertEqual([(cells[0], cells[1]) for cells in changed[:2]], [("w-07", u), ("w-05", u)])
        findings = [cells[6] for cells in changed]
        self.assertEqual(findings, sorted(findings, key=lambda f: f != "signifikant"))
        significant = [float(cells[4].split()[0]) for cells in changed if cells[6] == "signifikant"]
        self.assertEqual(significant, sorted(significant))
        w05 = self.tests["w-05"]["baseline"]["changes"]["u"]
        counts = self.tests["w-05"]["figures"]["components"]["u"]
        self.assertEqual(changed[1][2:], [
            "%.1f %% (89/90)" % w05["before"], "%.1f %% (%d/90)" % (w05["after"], counts["hits"]),
            "%+.1f Pkt." % w05["difference"],
            "[%+.1f; %+.1f]" % (w05["interval"]["low"], w05["interval"]["high"]), "signifikant"])
        # w-03's baseline summary holds another v than its document: the difference stands, without an interval.
        self.assertIn(["w-03", v, "85.6 % (77/90)", "83.3 % (75/90)", "-2.2 Pkt.", "–", "–"], changed)
        # Each row links to its test's section.
        link = block.find_element(By.CSS_SELECTOR, "table.flipped a")
        self.driver.execute_script("arguments[0].click()", link)
        heading = self.driver.execute_script(
            "return document.getElementById(arguments[0]).querySelector('h2').textContent",
            link.get_attribute("href").split("#", 1)[1])
        self.assertEqual(heading, "w-07")
        self.driver.execute_script("window.scrollTo(0, 0)")

    def test_the_overview_shows_each_change_in_short(self):
        header = self.text_of("table.overview thead th")
        self.assertEqual(header[-1], "Gegen die Basis")
        changes = dict(zip(self.text_of("table.overview tbody td:first-child"),
                           self.text_of("table.overview tbody td.change")))
        self.assertEqual(changes["neu"], "neu")
        self.assertEqual(changes["w-00"], "unverändert")
        self.assertTrue(changes["w-05"].startswith("vorher bestanden, u -"), changes["w-05"])
        self.assertTrue(changes["w-05"].endswith(", Eingaben geändert"), changes["w-05"])
        self.assertEqual(len(changes), len(self.summary["tests"]))

    def test_each_test_shows_its_figures_before_and_after_and_its_inputs_collapsed(self):
        number = [t["name"] for t in self.summary["tests"]].index("w-05") + 1
        section = self.driver.find_element(By.ID, "test-%d" % number)
        self.assertEqual(section.find_element(By.CSS_SELECTOR, "div.before-after p.caption").text,
                         "Gegen die Basis: vorher bestanden, Eingaben geändert")
        table = section.find_element(By.CSS_SELECTOR, "table.before-after")
        changes = self.tests["w-05"]["baseline"]["changes"]
        cells = [[c.text for c in row.find_elements(By.CSS_SELECTOR, "th, td")]
                 for row in table.find_elements(By.TAG_NAME, "tr")]
        # A row per figure, before / after / change in the columns; the fall past --max-drop stands out.
        self.assertEqual(cells[0], ["Kennzahl", "vorher", "jetzt", "Änderung", "Bereich", "Befund"])
        self.assertEqual([row[0] for row in cells[1:]], [names.labelled(c) for c in "uvw"])
        u = changes["u"]
        self.assertEqual(cells[1], [names.labelled("u"), "%.1f %%" % u["before"], "%.1f %%" % u["after"],
                                    "%+.1f Pkt." % (u["after"] - u["before"]),
                                    "[%+.1f; %+.1f]" % (u["interval"]["low"], u["interval"]["high"]), "signifikant"])
        # v and w did not change: their paired interval is 0 and there is nothing to find.
        self.assertEqual(cells[2][3:], ["±0", "[+0.0; +0.0]", "–"])
        self.assertEqual(table.find_element(By.CSS_SELECTOR, "tr.fallen th").text, names.labelled("u"))
        details = section.find_element(By.CSS_SELECTOR, "details.inputs")
        self.assertFalse(details.get_property("open"))
        summary = details.find_element(By.TAG_NAME, "summary")
        self.assertEqual(summary.text, "Eingaben (3 Dateien)")
        self.assertAlmostEqual(details.rect["height"], summary.rect["height"], delta=2)
        self.driver.execute_script("arguments[0].click()", summary)
        rows = [r.text for r in details.find_elements(By.CSS_SELECTOR, "tbody tr")]
        self.assertEqual(rows, ["%s %s %s" % (i["path"], "{:,}".format(i["bytes"]).replace(",", "."), i["sha256"])
                                for i in self.tests["w-05"]["inputs"]])
        self.driver.execute_script("arguments[0].open = false", details)

    def test_the_comparison_figure_is_drawn(self):
        figures = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#comparison-figure figure > svg')).map(e => {"
            " const r = e.getBoundingClientRect(); return [r.width, r.height]; });")
        self.assertEqual(len(figures), 1)
        width, height = figures[0]
        self.assertGreater(width, 300)
        self.assertGreater(height, 300)
        self.assertEqual(console_errors(self.driver), [])

    def test_printing_gives_a_page_per_test_that_starts_with_its_name(self):
        pages = printed_pages(self.driver, self.url, TITLE)
        self.assertTrue(pages[0].startswith(TITLE), pages[0][:80])
        self.assertIn("Vergleich mit der Basis", pages[0])
        starts = [page.split("\n", 1)[0] for page in pages]
        self.assertIn("Trefferquoten gegen die Basis", starts)
        position = 0
        for test in self.summary["tests"]:
            with self.subTest(test["name"]):
                self.assertIn(test["name"], starts[position:], starts)
                position = starts.index(test["name"], position) + 1
                # The test's page holds its comparison with the baseline.
                if test["baseline"] is not None:
                    self.assertIn("Gegen die Basis: vorher", pages[position - 1])


if __name__ == "__main__":
    unittest.main()
