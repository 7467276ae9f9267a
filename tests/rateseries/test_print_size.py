"""Every printed page at full size, with or without a baseline, whatever
the names: a series of windrate, profrate and peakrate tests with long
names and an 89-character title without a blank is printed by headless
Chromium once on its own and once against a baseline. Chromium shrinks
every page to the widest element, so nothing may be wider than the A4
content box: the title's glyphs in the PDF are as high with the baseline
as without and as high as the page's CSS sets them, every character of
the title is on page 1, every page's heading keeps its size, the names in
the overview break at their separators only, and on paper the appendix
holds each test's inputs with their sizes and SHA-256."""

import base64
import io
import math
import re
import shutil
import tempfile
import unicodedata
import unittest

import pypdf

import support
from support import test_table, windrate_table
from test_browser import Browser

# 89 characters, no blank: it breaks at its separators, never off the page.
TITLE = "Verifikation_Windfeld_Modell_X_2.3_gegen_Messung_Stadtgebiet_Nord_mit_Nachlauf_Korrektur"
# The print stylesheet's sizes: 10 pt text, the title 1.6em of it, a heading 1.3em.
TITLE_PT, HEADING_PT = 16.0, 13.0
# A4 less the page's margins of 15 mm each side, in CSS pixels.
CONTENT_WIDTH = (210 - 2 * 15) / 25.4 * 96
# Names that once broke inside a word or ran off the page: at a separator,
# long parts, one word longer than a column.
NAMES = {"windrate": "W15-schwelle80", "profrate": "profrate_stadtgebiet-nord.lauf_2025-12-24/korrektur",
         "peakrate": "Gebaeudekonfigurationmitlangemnamen"}


def squeezed(text):
    return re.sub(r"\s+", "", text)


def _product(m, n):
    return [m[0] * n[0] + m[1] * n[2], m[0] * n[1] + m[1] * n[3], m[2] * n[0] + m[3] * n[2],
            m[2] * n[1] + m[3] * n[3], m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]]


def glyphs(page):
    """(height in pt as printed, text) of each run of text on the PDF page:
    its font size scaled by the text and page matrices, which hold
    whatever scale Chromium printed the page at."""
    runs = []

    def visit(text, cm, tm, font, size):
        if text.strip():
            matrix = _product(tm, cm)
            runs.append((round(size * math.hypot(matrix[2], matrix[3]), 2),
                         unicodedata.normalize("NFKC", text)))

    page.extract_text(visitor_text=visit)
    return runs


def body(runs):
    """The runs of a page below its margin boxes (the title and "Seite n von m")."""
    after = next(n for n, (_, text) in enumerate(runs) if text.strip().isdigit() and n > 0
                 and runs[n - 1][1].strip() == "von")
    return runs[after + 1:]


class FullSize(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.series = support.SeriesFolder()
        series = cls.series
        for program, name in NAMES.items():
            series.copy_example(program, name.replace("/", "-"))
        text = "title = '%s'\nmodel = 'Modell X 2.3'\nthreshold = 66\n" % TITLE + \
            "[criteria.profrate]\npreset = 'chang-hanna-2004'\nhit_rate = 66\n" + \
            windrate_table(NAMES["windrate"], name=NAMES["windrate"], threshold=80) + \
            test_table("profrate", NAMES["profrate"].replace("/", "-"), name=NAMES["profrate"]) + \
            "[test.criteria]\nnad = 0.5\nr = [0.5, 1.0]\n" + \
            test_table("peakrate", NAMES["peakrate"], name=NAMES["peakrate"]) + \
            "[test.criteria]\nlee = [2.0, 3.2]\n"
        series.write(text)
        for options in (["-o", "basis"], ["-o", "neu", "--baseline", "basis"]):
            code, _, err = support.run(["series.toml", "--quiet"] + options, cwd=series.root)
            assert code == 0, err
        cls.summary = support.summary(series.root / "neu")
        cls.profile = tempfile.mkdtemp(prefix="rateseries-chromium-")
        cls.browser = Browser(cls.profile)
        try:
            cls.pdfs = {name: cls._printed(series.root / name / "report.html") for name in ("basis", "neu")}
            cls.widest, cls.name_parts = cls._laid_out_for_print(series.root / "neu" / "report.html")
        finally:
            cls.browser.quit()
            shutil.rmtree(cls.profile, ignore_errors=True)

    @classmethod
    def tearDownClass(cls):
        cls.series.remove()

    @classmethod
    def _printed(cls, report):
        driver = cls.browser.driver
        driver.get(report.as_uri())
        pdf = driver.execute_cdp_cmd("Page.printToPDF", {"printBackground": True, "preferCSSPageSize": True})
        return pypdf.PdfReader(io.BytesIO(base64.b64decode(pdf["data"])))

    @classmethod
    def _laid_out_for_print(cls, report):
        """The report under its print stylesheet in a window as wide as the
        A4 content box: the elements that reach past it, and the lines each
        part of a name in the overview takes."""
        driver = cls.browser.driver
        driver.get(report.as_uri())
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": math.floor(CONTENT_WIDTH), "height": 1000, "deviceScaleFactor": 1,
                                "mobile": False})
        try:
            # The inside of a figure is clipped to it: what counts is the figure.
            return driver.execute_script(
                "const width = document.documentElement.clientWidth;"
                "const widest = Array.from(document.body.querySelectorAll('*'))"
                " .filter(e => !(e.closest('svg') && e.tagName.toLowerCase() !== 'svg'))"
                " .filter(e => e.getBoundingClientRect().right > width + 0.5)"
                " .map(e => e.tagName.toLowerCase() + '.' + e.className + ': ' + e.textContent.slice(0, 40));"
                "const lines = e => new Set(Array.from(e.getClientRects()).map(r => Math.round(r.top))).size;"
                "const parts = Array.from(document.querySelectorAll('table.overview td.name span.part'))"
                " .map(p => [p.textContent, lines(p)]);"
                "return [widest, parts];")
        finally:
            driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})

    def test_nothing_is_wider_than_the_content_box(self):
        self.assertEqual(self.widest, [])

    def test_the_title_prints_at_full_size_with_or_without_a_baseline(self):
        heights = {}
        for name, pdf in self.pdfs.items():
            with self.subTest(name):
                runs = body(glyphs(pdf.pages[0]))
                # Every character of the title on page 1, in its heading.
                heading = [(height, text) for height, text in runs if height == runs[0][0]]
                self.assertEqual(squeezed("".join(text for _, text in heading))[:len(TITLE)], TITLE)
                heights[name] = runs[0][0]
        self.assertEqual(heights["neu"], heights["basis"])
        self.assertAlmostEqual(heights["neu"], TITLE_PT, delta=0.05)

    def test_every_test_page_keeps_its_headings_size(self):
        for name, pdf in self.pdfs.items():
            starts = {}
            for n, page in enumerate(pdf.pages):
                runs = body(glyphs(page))
                starts[squeezed("".join(text for height, text in runs if height == runs[0][0]))] = runs[0][0]
            for test in self.summary["tests"]:
                with self.subTest(name, test=test["name"]):
                    self.assertAlmostEqual(starts[squeezed(test["name"])], HEADING_PT, delta=0.05)

    def test_a_test_too_tall_for_its_page_goes_on_to_the_next_never_over_it(self):
        # profrate's eight checks and its before/after table reach past one
        # page: what did not fit once printed over the top of the next
        # test's page. Each page holds one test's link to the appendix at most.
        for name, pdf in self.pdfs.items():
            for n, page in enumerate(pdf.pages, 1):
                with self.subTest(name, page=n):
                    text = squeezed(page.extract_text())
                    self.assertLessEqual(text.count("imAnhang"), 1, text[:300])

    def test_names_in_the_overview_break_at_their_separators_only(self):
        # Each part between separators on one line, however narrow the column; the word longer
        # than a column is no part, it breaks where it must.
        self.assertTrue(self.name_parts)
        self.assertEqual([part for part, lines in self.name_parts if lines != 1], [])
        self.assertNotIn(NAMES["peakrate"], [part for part, _ in self.name_parts])

    def test_the_appendix_prints_every_tests_inputs_with_their_hashes(self):
        pages = [squeezed(unicodedata.normalize("NFKC", page.extract_text())) for page in self.pdfs["neu"].pages]
        appendix = "".join(pages[next(n for n, page in enumerate(pages) if "Anhang" in page[:len(TITLE) + 40]):])
        for test in self.summary["tests"]:
            with self.subTest(test["name"]):
                self.assertTrue(test["inputs"])
                for item in test["inputs"]:
                    size = "{:,}".format(item["bytes"]).replace(",", ".")
                    self.assertIn(squeezed(item["path"]) + size + item["sha256"], appendix)
        # And nowhere before it: the test's page leaves them to the appendix.
        before = "".join(pages[:pages.index(next(p for p in pages if "Anhang" in p[:len(TITLE) + 40]))])
        self.assertNotIn(self.summary["tests"][0]["inputs"][0]["sha256"], before)


if __name__ == "__main__":
    unittest.main()
