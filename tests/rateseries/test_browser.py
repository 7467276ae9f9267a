"""report.html in a real browser: headless Chromium (Debian's chromium with
the chromedriver of chromium-driver) opens the report of a generated series
from a file:// URL. Every test has its overview row with the verdict and the
hit rates of its document, every link lands on its section, every figure is
an SVG with a size on screen, nothing is reported on the console (the
report's Content-Security-Policy turns any outside request into an error
there), and printing gives a page per test that starts with its name."""

import base64
import io
import json
import shutil
import tempfile
import unicodedata
import unittest

import pypdf
from selenium.webdriver.common.by import By

import support
from browser import Browser
from support import test_table, windrate_table

from rateseries.judging import criteria
from rateseries.writing import names  # noqa: E402

# The title as markup, as a CSS string (the margin boxes') and as text would each take it apart.
TITLE = 'Verifikation <Modell> & "Co" \\ 2'
WORDS = {"passed": "bestanden", "below_threshold": "unter der Schwelle", "criteria_missed": "Kriterium verfehlt",
         "no_values": "keine Werte", "not_judged": "nicht bewertet", "failed": "Fehler"}


def margin(title, number, count):
    """What a printed page's margin boxes give before its body: the series'
    title, and where in the report the page is."""
    return "%s\nSeite %d von %d" % (title, number, count)


def printed_pages(driver, url, title):
    """The report at `url` printed as the user prints it (A4, the page's
    own margins): each page's body, its text after the margin (checked).
    NFKC: where the font sets "fi" as one ligature, the text holds U+FB01."""
    driver.get(url)
    pdf = driver.execute_cdp_cmd("Page.printToPDF", {"printBackground": True, "preferCSSPageSize": True})
    reader = pypdf.PdfReader(io.BytesIO(base64.b64decode(pdf["data"])))
    texts = [unicodedata.normalize("NFKC", page.extract_text()) for page in reader.pages]
    bodies = []
    for n, text in enumerate(texts, 1):
        expected = margin(title, n, len(texts))
        if not text.startswith(expected):
            raise AssertionError("page %d does not begin with its margin %r: %r" % (n, expected, text[:80]))
        bodies.append(text[len(expected):])
    return bodies


def console_errors(driver):
    return [entry for entry in driver.get_log("browser") if entry["level"] in ("SEVERE", "WARNING")]


class BrowserCase(unittest.TestCase):
    """A report of cls.series open in the browser for the class's tests."""

    @classmethod
    def open_report(cls, folder):
        cls.folder = folder
        cls.summary = support.summary(cls.folder)
        cls.profile = tempfile.mkdtemp(prefix="rateseries-chromium-")
        cls.browser = Browser(cls.profile)
        cls.driver = cls.browser.driver
        cls.url = (cls.folder / "report.html").as_uri()
        cls.driver.get(cls.url)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        cls.series.remove()


class Report(BrowserCase):
    @classmethod
    def setUpClass(cls):
        cls.series = support.SeriesFolder()
        series = cls.series
        for program in ("windrate", "profrate", "peakrate"):
            series.copy_example(program)
        # The examples judged (profrate passes, peakrate misses a range); the generated tests are not.
        text = "title = '%s'\nthreshold = 66\n" % TITLE + windrate_table("windrate") + \
            test_table("profrate", "profrate") + "[test.criteria]\npreset = 'chang-hanna-2004'\nr = 0.9\n" + \
            test_table("peakrate", "peakrate") + "[test.criteria]\nlee = [2.0, 3.2]\nluv = [1.4, 2.0]\n" + \
            windrate_table("windrate", threshold=90, name="windrate streng") + \
            windrate_table(series.no_values()) + windrate_table(series.broken()) + \
            test_table("peakrate", series.hanging())
        for program, seeds in (("windrate", range(12)), ("profrate", range(6)), ("peakrate", range(6))):
            for name, folder, arguments in series.generated(program, seeds):
                keys = dict(wind=arguments[0], data=arguments[1]) if arguments else {}
                text += test_table(program, folder, name=name, **keys)
        series.write(text)
        code, _, err = support.run(["series.toml", "--timeout", "3", "--quiet"], cwd=series.root)
        assert code == 3, err
        cls.open_report(series.root / "series-report")

    def test_the_series_covers_every_verdict(self):
        self.assertEqual({t["verdict"] for t in self.summary["tests"]}, set(WORDS))
        self.assertIn("nach 3 s abgebrochen (--timeout)", [t["message"] for t in self.summary["tests"]])

    def test_one_overview_row_per_test_with_its_verdict_and_rates(self):
        rows = self.driver.find_elements(By.CSS_SELECTOR, "table.overview tbody tr")
        self.assertEqual(len(rows), len(self.summary["tests"]))
        for row, test in zip(rows, self.summary["tests"]):
            with self.subTest(test["name"]):
                cells = [cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
                self.assertEqual(cells[:3], [test["name"], test["program"], test["folder"]])
                self.assertTrue(cells[4].endswith(WORDS[test["verdict"]]), cells[4])
                if test["program"] == "profrate" and test["checks"]:
                    # A judged profrate test shows its judged figures in short.
                    self.assertEqual(cells[3], ", ".join("%s %s" % (names.short(c["figure"]), criteria.short_text(c))
                                                         for c in test["checks"]))
                if test["program"] == "windrate" and test["document"] and test["verdict"] != "failed":
                    document = json.loads((self.folder / test["document"]).read_text(encoding="utf-8"))
                    for c, score in document["components"].items():
                        # One decimal: none of these rates lies within 0.05 of its threshold.
                        shown = "%s %.1f %% (%d)" % (c, score["hit_rate"], score["compared"]) \
                            if score["compared"] else "%s –" % c
                        self.assertIn(shown, cells[3])

    def test_checks_tables_show_each_criterion(self):
        judged = 0
        for n, test in enumerate(self.summary["tests"], 1):
            with self.subTest(test["name"]):
                section = self.driver.find_element(By.ID, "test-%d" % n)
                rows = [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
                        for row in section.find_elements(By.CSS_SELECTOR, "table.checks tbody tr")]
                expected = []
                for check in test["checks"]:
                    low, high = check["min"], check["max"]
                    bound = "%g bis %g" % (low, high) if low is not None and high is not None else \
                        "≥ %g" % low if low is not None else "≤ %g" % high
                    unit = " %" if check["figure"] in criteria.RATES else ""
                    # The value with its interval, in the value's rounding; "knapp" where the interval
                    # reaches across the bound.
                    interval = ((test["figures"] or {}).get("intervals") or {}).get(check["figure"])
                    value, close = criteria.value_text(check), False
                    if interval is not None:
                        shown = "%.1f" if check["figure"] in criteria.RATES else "%.4g"
                        value += " [%s; %s]" % (shown % interval["low"], shown % interval["high"])
                        close = any(b is not None and interval["low"] < b < interval["high"] for b in (low, high))
                    expected.append([names.labelled(check["figure"]), value, bound + unit, check["source"],
                                     ("✔ erfüllt" if check["met"] else "✘ verfehlt") + (", knapp" if close else "")])
                self.assertEqual(rows, expected)
                judged += bool(rows)
                # Each preset a bound came from is cited under the table.
                notes = [p.text for p in section.find_elements(By.CSS_SELECTOR, "p.literature")]
                presets = list(dict.fromkeys(c["source"] for c in test["checks"] if c["source"] in criteria.LITERATURE))
                self.assertEqual(notes, ["Vorgabe %s: %s." % (p, criteria.LITERATURE[p]) for p in presets])
                notes = section.find_elements(By.CSS_SELECTOR, "p.not-judged")
                self.assertEqual(len(notes), test["verdict"] == "not_judged")
        self.assertGreaterEqual(judged, 3)
        # Not judged reads apart from a pass: its own symbol, and not the pass's colour.
        shown = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('table.overview tbody tr')).map(r => {"
            " const c = r.querySelector('td.verdict'); return [r.dataset.verdict, c.textContent,"
            " getComputedStyle(c).color]; });")
        looks = {verdict: (text.split()[0], colour) for verdict, text, colour in shown}
        self.assertNotEqual(looks["not_judged"][0], looks["passed"][0])
        self.assertNotEqual(looks["not_judged"][1], looks["passed"][1])
        self.assertEqual(len({symbol for symbol, _ in looks.values()}), len(looks))
        # On paper the checks stand on their test's page. Compared without
        # white space: the text of a PDF keeps no gap between table cells.
        pages = ["".join(page.split()) for page in printed_pages(self.driver, self.url, TITLE)]
        peak = next(page for page in pages if page.startswith("peakrate▽"))
        self.assertIn("KennzahlWertGrenzeHerkunftErfüllt", peak)
        self.assertIn("Cm/Cm0imLuv(luv)1.3791.4bis2test.criteria✘verfehlt", peak)
        profrate = next(page for page in pages if page.startswith("profrate✔"))
        self.assertIn("Chang,J.C.andHanna,S.R.(2004)", profrate)
        self.driver.get(self.url)

    def test_every_link_lands_on_its_section(self):
        links = self.driver.find_elements(By.CSS_SELECTOR, "table.overview a")
        self.assertEqual(len(links), len(self.summary["tests"]))
        for n, test in enumerate(self.summary["tests"]):
            with self.subTest(test["name"]):
                link = self.driver.find_elements(By.CSS_SELECTOR, "table.overview a")[n]
                target = link.get_attribute("href").split("#", 1)[1]
                self.driver.execute_script("arguments[0].click()", link)
                top, bottom_reached, heading = self.driver.execute_script(
                    "const s = document.getElementById(arguments[0]);"
                    "return [s.getBoundingClientRect().top,"
                    " window.innerHeight + window.scrollY >= document.documentElement.scrollHeight - 1,"
                    " s.querySelector('h2').textContent];", target)
                self.assertEqual(heading, test["name"])
                self.assertTrue(abs(top) < 2 or (bottom_reached and top >= 0), top)
                self.driver.execute_script("window.scrollTo(0, 0)")

    def test_every_figure_is_an_svg_with_a_size(self):
        figures = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('figure')).map(f => {"
            " const e = f.firstElementChild; const r = e.getBoundingClientRect();"
            " return [e.tagName.toLowerCase(), r.width, r.height]; });")
        drawn = sum(1 for t in self.summary["tests"] if t["figure"])
        self.assertGreaterEqual(len(figures), drawn + 1)
        for tag, width, height in figures:
            self.assertEqual(tag, "svg")
            self.assertGreater(width, 100)
            self.assertGreater(height, 50)

    def test_no_console_error_and_outside_requests_are_errors(self):
        self.driver.get(self.url)
        self.assertEqual(console_errors(self.driver), [])
        # The policy holds: the same report with an outside picture and a script logs errors.
        spoiled = self.folder.parent / "spoiled.html"
        html = (self.folder / "report.html").read_text(encoding="utf-8")
        spoiled.write_text(html.replace("<body>", '<body><img src="http://127.0.0.1:9/x.png"><script>1</script>', 1),
                           encoding="utf-8")
        self.driver.get(spoiled.as_uri())
        self.assertGreaterEqual(len(console_errors(self.driver)), 1)
        self.driver.get(self.url)

    def test_printing_gives_a_page_per_test_that_starts_with_its_name(self):
        # Every page says in its margin which series it belongs to and where in it.
        pages = printed_pages(self.driver, self.url, TITLE)
        tests = self.summary["tests"]
        self.assertGreaterEqual(len(pages), len(tests) + 1)
        self.assertTrue(pages[0].startswith(TITLE), pages[0][:80])
        starts = [page.split("\n", 1)[0] for page in pages]
        position = 0
        for test in tests:
            with self.subTest(test["name"]):
                # Each test's page begins with its name, in the series' order.
                self.assertIn(test["name"], starts[position:], starts)
                position = starts.index(test["name"], position) + 1
        # A listing collapsed on screen is printed in the appendix, open: its lines are on paper, after the tests.
        shown = self.driver.execute_script(
            "const d = document.querySelector('#test-1 details');"
            "return [d.open, d.getBoundingClientRect().height, d.querySelector('summary').getBoundingClientRect().height];")
        self.assertFalse(shown[0])
        self.assertAlmostEqual(shown[1], shown[2], delta=2)
        text = (self.folder / "tests" / "001-windrate.txt").read_bytes().decode("latin-1").splitlines()
        appendix = next(n for n, start in enumerate(starts) if start == "Anhang")
        self.assertGreater(appendix, position - 1)
        paper = " ".join(" ".join(pages[appendix:]).split())
        for line in (text[2], text[60], text[-5]):
            self.assertIn(" ".join(line.split()), paper)


class Skipped(BrowserCase):
    """A folder a pattern left out, named in the report's header."""

    @classmethod
    def setUpClass(cls):
        cls.series = support.SeriesFolder()
        cls.series.copy_example("peakrate", "peak-a")
        cls.series.write(test_table("peakrate", "peak-a"), "first.toml")
        code, _, err = support.run(["first.toml", "--quiet", "-o", "peak-bericht"], cwd=cls.series.root)
        assert code == 0, err
        cls.series.write(test_table("peakrate", "peak-*"))
        code, _, err = support.run(["series.toml", "--quiet"], cwd=cls.series.root)
        assert code == 0, err
        cls.open_report(cls.series.root / "series-report")

    def test_the_header_names_what_the_pattern_left_out(self):
        facts = self.driver.find_element(By.CSS_SELECTOR, "header dl.facts dd.skipped")
        self.assertTrue(facts.is_displayed())
        self.assertEqual(facts.text, "peak-bericht übersprungen (ein Bericht von rateseries, Muster von Test 1)")


if __name__ == "__main__":
    unittest.main()
