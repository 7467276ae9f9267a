"""The report of a long series (one test more than report.LONG_SERIES) in
headless Chromium: each test's figure is its SVG file in tests/, loaded
with the page and printed on its test's page; a collapsed text
report is a link to its file there and held once, in the appendix, which
the screen shows too with each test's inputs, its listings written with
tabs where they stand as with their blanks; the page asks for nothing
outside its folder and logs no error."""

import json
import shutil
import tempfile
import unittest

import support
from browser import Browser
from support import test_table, windrate_table
from test_browser import console_errors, printed_pages
from test_print import FIGURE_TITLES, squeezed

from rateseries.writing import report  # noqa: E402
from rateplot import style  # noqa: E402

TITLE = "Lange Reihe"


class LongSeries(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.series = support.SeriesFolder()
        for program in ("windrate", "profrate", "peakrate"):
            cls.series.copy_example(program)
        tests = [windrate_table("windrate", name="w%d" % n, threshold=66) for n in range(4)]
        tests += [test_table("profrate", "profrate", name="p%d" % n) for n in range(3)]
        tests += [test_table("peakrate", "peakrate", name="k%03d" % n)
                  for n in range(report.LONG_SERIES + 1 - len(tests))]
        cls.series.write("title = '%s'\n" % TITLE + "".join(tests))
        code, _, err = support.run(["series.toml", "--quiet"], cwd=cls.series.root)
        assert code == 0, err
        cls.folder = cls.series.root / "series-report"
        cls.tests = support.summary(cls.folder)["tests"]
        cls.html = (cls.folder / "report.html").read_text(encoding="utf-8")
        cls.profile = tempfile.mkdtemp(prefix="rateseries-chromium-")
        cls.browser = Browser(cls.profile)
        cls.driver = cls.browser.driver
        cls.url = (cls.folder / "report.html").as_uri()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        cls.series.remove()

    def test_each_figure_is_its_file_loaded_with_the_page(self):
        # Loaded by the time the page has: a print then has every figure, whatever the browser
        # does at print time with an image it has not loaded yet.
        self.driver.get(self.url)
        figures = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('section.test figure > img, #summary figure > img')).map(i =>"
            " [i.closest('section').querySelector('h2').textContent, i.getAttribute('src'), i.getAttribute('loading'),"
            "  i.complete, i.naturalWidth, i.getAttribute('width'), i.getAttribute('height')]);")
        self.assertEqual([(name, src) for name, src, *_ in figures[1:]], [(t["name"], t["figure"]) for t in self.tests])
        for name, src, loading, complete, natural, width, height in figures:
            with self.subTest(src):
                self.assertTrue((self.folder / src).is_file(), src)
                self.assertIsNone(loading)
                self.assertTrue(complete)
                self.assertGreater(natural, 100)
                self.assertGreater(int(width), int(height), name)
        # Scrolled to, a figure is drawn at its size.
        for selector in ("#test-2 figure > img", "#test-6 figure > img", "#test-%d figure > img" % len(self.tests)):
            with self.subTest(selector):
                shown = self.driver.execute_script(
                    "const i = document.querySelector(arguments[0]); i.scrollIntoView();"
                    "const r = i.getBoundingClientRect(); return [r.width, r.height];", selector)
                self.assertGreater(shown[0], 100)
                self.assertGreater(shown[1], 50)
        self.assertEqual(console_errors(self.driver), [])

    def test_the_summary_figure_is_its_file(self):
        self.driver.get(self.url)
        self.driver.execute_script("document.getElementById('summary').scrollIntoView()")
        pages = self.driver.execute_async_script(
            "const done = arguments[0]; const images = Array.from(document.querySelectorAll('#summary figure > img'));"
            "Promise.all(images.map(i => i.decode().catch(() => null))).then(() =>"
            " done(images.map(i => [i.getAttribute('src'), i.naturalWidth, i.getBoundingClientRect().height])));")
        self.assertEqual([src for src, *_ in pages], ["figures/summary-01.svg"])
        self.assertTrue((self.folder / "figures" / "summary-01.svg").is_file())
        for _, width, height in pages:
            self.assertGreater(width, 100)
            self.assertGreater(height, 50)
        # The next run may replace it: the manifest names it.
        manifest = json.loads((self.folder / "manifest.json").read_text(encoding="utf-8"))
        self.assertIn("figures/summary-01.svg", manifest["files"])

    def test_a_collapsed_text_report_is_its_file_and_held_once(self):
        body, appendix = self.html.split('<section class="appendix"', 1)
        sections = body.split('<section class="test ')[1:]
        self.assertEqual(len(sections), len(self.tests))
        for test, section in zip(self.tests, sections):
            listing = (self.folder / test["document"]).with_suffix(".txt")
            collapsed = len(listing.read_bytes().splitlines()) > report.COLLAPSE_LINES
            with self.subTest(test["name"]):
                # Linked from its test where it would be collapsed, held there where it is short.
                self.assertEqual('href="tests/%s"' % listing.name in section, collapsed)
                self.assertEqual("<pre>" in section, not collapsed)
        self.assertEqual(sum(1 for t in self.tests if t["program"] != "peakrate"), 7)
        # In print every text report is in the appendix, once.
        self.assertEqual(appendix.count("<pre"), len(self.tests))
        # No figure is in the page itself: the summary figure's one page is its file too.
        self.assertNotIn("<svg", self.html)

    def test_a_tests_inputs_are_held_once_in_the_appendix_shown_on_screen(self):
        self.driver.get(self.url)
        self.assertEqual(self.driver.execute_script("return document.querySelectorAll('details.inputs').length"), 0)
        for n in (1, 6, len(self.tests)):
            test = self.tests[n - 1]
            with self.subTest(test["name"]):
                self.driver.execute_script("document.querySelector('#test-%d p.to-appendix a').click()" % n)
                top, paths = self.driver.execute_async_script(
                    "const done = arguments[arguments.length - 1];"
                    "requestAnimationFrame(() => requestAnimationFrame(() => {"
                    " const s = document.getElementById('report-%d');"
                    " done([s.getBoundingClientRect().top, Array.from(s.querySelectorAll('table.inputs td.path'))"
                    "   .map(td => td.getBoundingClientRect().height > 0 ? td.textContent : null)]); }));" % n)
                self.assertEqual(paths, [item["path"] for item in test["inputs"]])
                self.assertTrue(abs(top) < 2 or n == len(self.tests), top)

    def test_a_listing_with_tabs_stands_as_with_its_blanks(self):
        # Each line where the same listing with its blanks, in a <pre> of the same font beside it, has it.
        script = (
            "const [n, spaced] = arguments; const pre = document.querySelector('#report-' + n + ' pre');"
            "pre.scrollIntoView();"
            "const twin = pre.cloneNode(false); twin.removeAttribute('style'); twin.textContent = spaced;"
            "pre.after(twin);"
            "const lines = p => { const node = p.firstChild, box = p.getBoundingClientRect(); let start = 0;"
            " return node.data.split('\\n').map(line => {"
            "  const r = document.createRange(); r.setStart(node, start); r.setEnd(node, start + line.length);"
            "  start += line.length + 1; if (!line) return null; const b = r.getBoundingClientRect();"
            "  return [Math.round(b.right - box.left), Math.round(b.top - box.top)]; }); };"
            "const both = [pre.textContent.includes('\\t'), lines(pre), lines(twin)]; twin.remove(); return both;")
        self.driver.get(self.url)
        for n, test in enumerate(self.tests[:8], 1):
            listing = (self.folder / test["document"]).with_suffix(".txt").read_bytes()
            spaced = "\n".join(listing.decode("latin-1").splitlines())
            with self.subTest(test["name"]):
                tabbed, lines, spaced_lines = self.driver.execute_script(script, n, spaced)
                # Each program's listing of padded columns does have tabs.
                self.assertTrue(tabbed)
                self.assertEqual(lines, spaced_lines)

    def test_a_link_of_the_overview_lands_on_its_section(self):
        # Sections out of view are laid out only as they come into view: the link still lands on its own.
        self.driver.get(self.url)
        for n in (2, 50, len(self.tests)):
            with self.subTest(n):
                self.driver.execute_script("document.querySelector('table.overview a[href=\"#test-%d\"]').click()" % n)
                top, bottom_reached, heading = self.driver.execute_async_script(
                    "const done = arguments[arguments.length - 1];"
                    "requestAnimationFrame(() => requestAnimationFrame(() => {"
                    " const s = document.getElementById('test-%d');"
                    " done([s.getBoundingClientRect().top,"
                    "       window.innerHeight + window.scrollY >= document.documentElement.scrollHeight - 1,"
                    "       s.querySelector('h2').textContent]); }));" % n)
                self.assertEqual(heading, self.tests[n - 1]["name"])
                # The last sections stand lower where the page ends below them.
                self.assertTrue(abs(top) < 2 or (bottom_reached and top >= 0), top)

    def test_the_page_asks_for_nothing_outside(self):
        spoiled = self.folder.parent / "spoiled.html"
        spoiled.write_text(self.html.replace("<body>", '<body><img src="http://127.0.0.1:9/x.png">', 1),
                           encoding="utf-8")
        self.driver.get(spoiled.as_uri())
        self.assertGreaterEqual(len(console_errors(self.driver)), 1)

    def test_each_test_page_prints_its_figure(self):
        pages = printed_pages(self.driver, self.url, TITLE)
        starts = [page.split("\n", 1)[0] for page in pages]
        for test in self.tests:
            with self.subTest(test["name"]):
                page = pages[starts.index(test["name"])]
                files = test["command"][-2:]
                title = "Test %s%s" % (style.name(test["name"]), FIGURE_TITLES[test["program"]].format(*files))
                self.assertIn(squeezed(title), squeezed(page))


if __name__ == "__main__":
    unittest.main()
