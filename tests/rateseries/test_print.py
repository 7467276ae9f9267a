"""The printed report as a reviewer attaches it, for a series of 41 tests
(26 windrate, 9 profrate, 6 peakrate) of the example folders and the
oracle's generated ones, printed by headless Chromium: the overview on
page 1 and on as needed with its header row, the summary figure in pages
that each hold a whole figure, then exactly one page per test holding its
name, its verdict and its figure's title, then the appendix with the text
reports, linked both ways."""

import base64
import io
import re
import shutil
import tempfile
import unicodedata
import unittest

import pypdf

import support
from support import test_table, windrate_table
from test_browser import Browser, margin

from rateseries.judging import verdicts  # noqa: E402
from rateseries.writing import drawing  # noqa: E402
from rateplot import series_figure, style  # noqa: E402

TITLE = "Verifikation Modell X 2.3"
COUNTS = {"windrate": 26, "profrate": 9, "peakrate": 6}
SUMMARY_HEADING = "Trefferquoten der windrate-Tests"
# What each program's figure is titled by (rateplot), after "Test <name>"; windrate's names its files.
FIGURE_TITLES = {"windrate": " ({0} gegen {1})", "profrate": ": Vertikalprofile bei y = 0 m",
                 "peakrate": ": Konzentrationsmaxima der Gebäudefälle"}


def squeezed(text):
    """Text without its blanks and line breaks: the PDF's text of a figure
    breaks and spaces its labels as the layout places them."""
    return re.sub(r"\s+", "", text)


def series_text(series):
    """The 41 tests: the examples under several names and thresholds, one
    broken folder expected to fail, and the oracle's generated folders."""
    text = "title = '%s'\nmodel = 'Modell X 2.3'\nthreshold = 66\n" % TITLE
    tests = {"windrate": [], "profrate": [], "peakrate": []}
    for n, threshold in enumerate((50, 66, 70, 80, 85, 90, 95, 60, 66, 75, 99, 40, 84, 83, 97, 96)):
        tests["windrate"].append(windrate_table("windrate", name="w%02d Beispiel" % (n + 1), threshold=threshold))
    tests["windrate"].append(windrate_table(series.broken(), name="w17 kaputt", expect="failed"))
    for n in range(4):
        tests["profrate"].append(test_table("profrate", "profrate", name="p%02d Beispiel" % (n + 1)))
    for n in range(3):
        tests["peakrate"].append(test_table("peakrate", "peakrate", name="g%02d Beispiel" % (n + 1)))
    for program, table in tests.items():
        for name, folder, arguments in series.generated(program, range(60)):
            if len(table) == COUNTS[program]:
                break
            keys = dict(wind=arguments[0], data=arguments[1]) if arguments else {}
            table.append(test_table(program, folder, name=name, **keys))
        assert len(table) == COUNTS[program], (program, len(table))
        text += "".join(table)
    return text


class PrintedReport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.series = support.SeriesFolder()
        for program in COUNTS:
            cls.series.copy_example(program)
        cls.series.write(series_text(cls.series))
        code, _, err = support.run(["series.toml", "--quiet"], cwd=cls.series.root)
        assert code in (1, 3), err
        cls.folder = cls.series.root / "series-report"
        cls.tests = support.summary(cls.folder)["tests"]
        cls.profile = tempfile.mkdtemp(prefix="rateseries-chromium-")
        cls.browser = Browser(cls.profile)
        try:
            cls.browser.driver.get((cls.folder / "report.html").as_uri())
            # Per folder cell of the overview, in a window as narrow as the printed page (180 mm):
            # its text, its lines, and the lines of each part between separators.
            cls.browser.driver.set_window_size(700, 900)
            cls.folder_lines = cls.browser.driver.execute_script(
                "const lines = rects => new Set(Array.from(rects).map(r => Math.round(r.top))).size;"
                "return Array.from(document.querySelectorAll('td.folder')).map(td => {"
                " const all = document.createRange(); all.selectNodeContents(td);"
                " return [td.textContent, lines(all.getClientRects()),"
                "         Array.from(td.querySelectorAll('span.part')).map(p => lines(p.getClientRects()))]; });")
            pdf = cls.browser.driver.execute_cdp_cmd("Page.printToPDF",
                                                     {"printBackground": True, "preferCSSPageSize": True})
        finally:
            cls.browser.quit()
            shutil.rmtree(cls.profile, ignore_errors=True)
        cls.pdf = pypdf.PdfReader(io.BytesIO(base64.b64decode(pdf["data"])))
        # NFKC: where the font sets "fi" as one ligature, the text holds U+FB01.
        texts = [unicodedata.normalize("NFKC", page.extract_text()) for page in cls.pdf.pages]
        for n, text in enumerate(texts, 1):
            assert text.startswith(margin(TITLE, n, len(texts))), (n, text[:80])
        cls.pages = [text[len(margin(TITLE, n, len(texts))):] for n, text in enumerate(texts, 1)]
        cls.starts = [page.split("\n", 1)[0] for page in cls.pages]
        # Where each part begins.
        cls.summary_page = cls.starts.index(SUMMARY_HEADING)
        cls.first_test = cls.starts.index(cls.tests[0]["name"])
        cls.appendix = cls.starts.index("Anhang")

    @classmethod
    def tearDownClass(cls):
        cls.series.remove()

    def test_one_page_per_test_and_at_most_two_for_the_summary(self):
        self.assertEqual({p: sum(1 for t in self.tests if t["program"] == p) for p in COUNTS}, COUNTS)
        overview_pages = self.summary_page
        self.assertLessEqual(self.appendix, len(self.tests) + 2 + overview_pages)
        self.assertLessEqual(self.first_test - self.summary_page, 2)
        # The tests' pages follow one another, one each, each beginning with its test's name.
        self.assertEqual(self.starts[self.first_test:self.appendix], [t["name"] for t in self.tests])

    def test_each_test_page_holds_its_name_verdict_and_figure_title(self):
        words = verdicts.WORDS
        for n, test in enumerate(self.tests):
            page = self.pages[self.first_test + n]
            with self.subTest(test["name"]):
                self.assertIn(words[test["verdict"]], page.split("\n")[1])
                if test["figure"]:
                    title = "Test " + style.name(test["name"]) + FIGURE_TITLES[test["program"]].format(*test["command"][-2:])
                    self.assertIn(squeezed(title), squeezed(page))
        self.assertIn("expected_failure", [test["verdict"] for test in self.tests])

    def test_the_overview_repeats_its_header_row_on_each_of_its_pages(self):
        self.assertGreaterEqual(self.summary_page, 1)
        for page in self.pages[:self.summary_page]:
            self.assertIn(squeezed("Test Programm Ordner Kennzahlen Ergebnis"), squeezed(page))
        shown = squeezed("".join(self.pages[:self.summary_page]))
        for test in self.tests:
            self.assertIn(squeezed(test["name"]), shown)

    def test_each_summary_page_holds_a_whole_figure(self):
        rows = [t["name"] for t in self.tests if t["program"] == "windrate" and t["figures"]]
        split = series_figure.pages(rows, drawing.printed_page_size(len(rows)))
        # More rows than one printed page holds: the figure goes on over two.
        self.assertEqual(len(split), 2)
        self.assertEqual(self.first_test - self.summary_page, len(split))
        for k, names in enumerate(split):
            page = squeezed(self.pages[self.summary_page + k])
            with self.subTest(page=k + 1):
                # Its title, every one of its rows and the axis below them on one page; the
                # heading above the first, not alone at a page's foot.
                self.assertIn(squeezed("(%d Tests, Seite %d von %d)" % (len(rows), k + 1, len(split))), page)
                for name in names:
                    self.assertIn(squeezed(style.name(name, series_figure.NAME_LIMIT)), page)
                self.assertIn(squeezed("Trefferquote (%)"), page)

    def test_the_appendix_holds_each_text_report_linked_both_ways(self):
        appendix = squeezed("".join(self.pages[self.appendix:]))
        reported = [t for t in self.tests if t["document"] and (self.folder / t["document"]).with_suffix(".txt").exists()]
        position = 0
        for test in reported:
            heading = squeezed("%s: Bericht von %s" % (test["name"], test["program"]))
            position = appendix.index(heading, position) + 1
        destinations = {name: self.pdf.get_destination_page_number(dest)
                        for name, dest in self.pdf.named_destinations.items()}
        for n, test in enumerate(self.tests):
            links = self._links(self.first_test + n)
            with self.subTest(test["name"]):
                if test not in reported:
                    self.assertEqual(links, [])
                    continue
                # The test's page leads to its report, and the report, on the pages it takes, back.
                (target,) = links
                first = destinations[target]
                self.assertGreaterEqual(first, self.appendix)
                later = [page for name, page in destinations.items() if name.startswith("/report-") and page > first]
                pages = range(first, min(later, default=len(self.pages) - 1) + 1)
                self.assertIn("/test-%d" % (n + 1), [link for p in pages for link in self._links(p)])

    def test_a_folder_in_the_overview_wraps_at_its_separators_only(self):
        for folder, _, parts in self.folder_lines:
            with self.subTest(folder):
                # Each part between separators stays on one line.
                self.assertEqual(set(parts) - {1}, set())
        # And the column is narrow enough that some folders do wrap, at a separator.
        self.assertTrue(any(lines > 1 for _, lines, parts in self.folder_lines if parts))

    def _links(self, page):
        """The named destinations the links of a page lead to."""
        links = []
        for annotation in self.pdf.pages[page].get("/Annots") or []:
            destination = annotation.get_object().get("/Dest")
            if destination is not None:
                links.append(str(destination))
        return links


if __name__ == "__main__":
    unittest.main()
