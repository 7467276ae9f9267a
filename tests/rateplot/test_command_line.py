"""rateplot as a command: the files it writes and their formats, the same
bytes on every run, the series table and exit code around the threshold,
and every kind of bad input, each refused with one line and no file."""

import json
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import matplotlib.image
import support

WINDRATE = support.example_document("windrate")
PROFRATE = support.example_document("profrate")
PEAKRATE = support.example_document("peakrate")
SUCCESS, BELOW_THRESHOLD, FAILURE = 0, 1, 2


def windrate_with(folder, **rates):
    """The example's windrate document under another folder name, with the
    given components' hit rates (None: nothing compared)."""
    doc = json.loads(WINDRATE)
    doc["folder"] = folder
    for c, rate in rates.items():
        # Counts that give the rate (in tenths of a percent), as the reader checks.
        doc["components"][c] = {"compared": 0, "hits": 0, "hit_rate": 0} if rate is None else \
            {"compared": 1000, "hits": round(rate * 10), "hit_rate": rate}
    return json.dumps(doc).encode()


class Scratch(unittest.TestCase):
    """Each test in its own empty folder."""

    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="rateplot-test-")
        self.addCleanup(scratch.cleanup)
        self.dir = Path(scratch.name)

    def put(self, name, data):
        (self.dir / name).write_bytes(data)
        return name

    def files(self):
        return sorted(p.name for p in self.dir.iterdir())

    def rateplot(self, *arguments, stdin=b""):
        return support.run_rateplot(list(arguments), self.dir, stdin)


class Outputs(Scratch):
    def test_one_document_to_its_name_with_png(self):
        self.put("lauf.json", WINDRATE)
        result = self.rateplot("lauf.json")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (SUCCESS, b"", b""))
        self.assertEqual(self.files(), ["lauf.json", "lauf.png"])
        self.assertEqual(matplotlib.image.imread(self.dir / "lauf.png").shape[:2], (470, 1300))

    def test_standard_input(self):
        result = self.rateplot("-", "-o", "t.svg", stdin=PEAKRATE)
        self.assertEqual(result.returncode, SUCCESS, result.stderr)
        self.assertEqual(ElementTree.parse(self.dir / "t.svg").getroot().tag, "{http://www.w3.org/2000/svg}svg")

    def test_title_heads_every_page(self):
        self.put("k.json", PEAKRATE)
        self.assertEqual(self.rateplot("k.json", "-o", "k.svg", "--title", "Reihe Süd").returncode, SUCCESS)
        self.assertIn("Reihe Süd", (self.dir / "k.svg").read_text(encoding="utf-8"))

    def test_names_drawn_as_they_are_and_long_ones_cut_to_fit(self):
        # Two dollar signs would make a formula of the name, or fail to draw;
        # a name wider than the page would squeeze the panels to nothing.
        self.put("w.json", windrate_with("lauf $x_1$ {a}^"))
        self.put("w2.json", windrate_with("$\\frac{$"))
        self.put("w3.json", windrate_with("x" * 200 + "/" + "y" * 200))
        result = self.rateplot("w.json", "w2.json", "w3.json", "-o", "s.svg")
        self.assertEqual((result.returncode, result.stderr), (SUCCESS, b""))
        self.assertIn("Test lauf $x_1$ {a}^ ", (self.dir / "s-1.svg").read_text(encoding="utf-8"))
        self.assertIn("Test %s…%s " % ("x" * 19, "y" * 20), (self.dir / "s-3.svg").read_text(encoding="utf-8"))


class Pages(Scratch):
    def test_several_documents_as_pdf_pages_or_numbered_files_and_the_same_bytes_each_time(self):
        names = [self.put(n, d) for n, d in [("w.json", WINDRATE), ("p.json", PROFRATE), ("k.json", PEAKRATE),
                                             ("w2.json", windrate_with("lauf2", v=50.0))]]
        # Four documents, two of them windrate: four pages and the summary,
        # drawn twice by separate runs, which must give the same bytes.
        for run in ("a", "b"):
            for fmt in ("pdf", "png", "svg"):
                result = self.rateplot(*names, "-o", "%s.%s" % (run, fmt))
                self.assertEqual(result.returncode, SUCCESS, result.stderr)
        pdf = (self.dir / "a.pdf").read_bytes()
        self.assertTrue(pdf.startswith(b"%PDF-") and pdf.rstrip().endswith(b"%%EOF"))
        self.assertEqual(pdf.count(b"/Type /Page\n") + pdf.count(b"/Type /Page "), 5)
        for n in range(1, 6):
            with open(self.dir / ("a-%d.png" % n), "rb") as png:
                self.assertEqual(png.read(8), b"\x89PNG\r\n\x1a\n")
            ElementTree.parse(self.dir / ("a-%d.svg" % n))
        first = sorted(p.name for p in self.dir.glob("a*"))
        self.assertEqual(len(first), 11)
        for name in first:
            self.assertEqual((self.dir / name).read_bytes(), (self.dir / ("b" + name[1:])).read_bytes(), name)


class Threshold(Scratch):
    def test_exit_code_and_table_on_both_sides(self):
        self.put("a.json", windrate_with("lauf1", u=90.0, v=80.0, w=None))
        self.put("b.json", windrate_with("lauf2", u=85.0, v=95.5, w=81.0))
        table = ("Test        u       v       w  >= %s %%\n"
                 "lauf1    90.0    80.0       -  %s\n"
                 "lauf2    85.0    95.5    81.0  %s\n")
        # 80 is reached exactly by lauf1's v; w of lauf1 is not compared and not judged; -0 is shown as 0.
        for threshold, shown, code, marks in [("80", "80", SUCCESS, ("ja", "ja")),
                                              ("80.5", "80.5", BELOW_THRESHOLD, ("nein", "ja")),
                                              ("86", "86", BELOW_THRESHOLD, ("nein", "nein")),
                                              ("-0", "0", SUCCESS, ("ja", "ja"))]:
            with self.subTest(threshold):
                result = self.rateplot("a.json", "b.json", "--threshold", threshold, "-o", "s.pdf")
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertEqual(result.stdout.decode(), table % ((shown,) + marks))
                self.assertTrue((self.dir / "s.pdf").exists())

    def test_no_table_without_threshold(self):
        self.put("a.json", windrate_with("lauf1", v=10.0))
        result = self.rateplot("a.json")
        self.assertEqual((result.returncode, result.stdout), (SUCCESS, b""))


class BadInput(Scratch):
    def test_each_refused_with_one_line_and_no_file(self):
        usage, _ = support.run_program("windrate", ["--json"], self.dir)
        error, _ = support.run_program("peakrate", ["fehlt", "--json"], self.dir)
        message = json.loads(error)["error"]["message"]
        cases = [
            ("failed run", [("e.json", error)], ["e.json"],
             "rateplot: e.json: peakrate ist gescheitert (Exit-Code %d): %s" % (json.loads(error)["error"]["exit_code"],
                                                                                message)),
            ("usage line only", [("u.json", usage)], ["u.json"],
             "rateplot: u.json: windrate hat nur seine Aufrufzeile ausgegeben"),
            ("other JSON", [("x.json", b'{"program": "sonstwas", "folder": "T"}')], ["x.json"],
             "rateplot: x.json: kein Dokument von windrate, profrate oder peakrate"),
            ("incomplete", [("x.json", json.dumps({**json.loads(PROFRATE), "profiles": [{"x": 50}]}).encode())],
             ["x.json"], "rateplot: x.json: unvollständiges Dokument von profrate (profiles[0].y)"),
            ("invalid JSON", [("x.json", WINDRATE[:-20])], ["x.json"], "rateplot: x.json: kein gültiges JSON ("),
            ("missing file", [], ["fehlt.json"], "rateplot: fehlt.json: Datei kann nicht gelesen werden ("),
            ("unwritable output", [("w.json", WINDRATE)], ["w.json", "-o", "kein/ordner.png"],
             "rateplot: kein/ordner.png: Datei kann nicht geschrieben werden ("),
            ("unknown extension", [("w.json", WINDRATE)], ["w.json", "-o", "w.jpg"],
             'rateplot: w.jpg: unbekannte Endung ".jpg" (png, svg oder pdf)'),
            ("threshold without windrate", [("k.json", PEAKRATE)], ["k.json", "--threshold", "50"],
             "rateplot: --threshold braucht ein Dokument von windrate"),
            ("several without -o", [("w.json", WINDRATE), ("k.json", PEAKRATE)], ["w.json", "k.json"],
             'rateplot: ohne -o nur ein Dokument, und nicht "-"'),
            ("threshold not a number", [("w.json", WINDRATE)], ["w.json", "--threshold", "abc"],
             'rateplot: --threshold: "abc" ist keine Zahl (rateplot --help)'),
            ("threshold with a digit separator", [("w.json", WINDRATE)], ["w.json", "--threshold", "5_0"],
             'rateplot: --threshold: "5_0" ist keine Zahl (rateplot --help)'),
            ("threshold in digits of another script", [("w.json", WINDRATE)], ["w.json", "--threshold", "\uff15\uff10"],
             'rateplot: --threshold: "\uff15\uff10" ist keine Zahl (rateplot --help)'),
            ("threshold above 100", [("w.json", WINDRATE)], ["w.json", "--threshold=150"],
             "rateplot: --threshold: 150 liegt nicht zwischen 0 und 100 (rateplot --help)"),
            ("threshold below 0", [("w.json", WINDRATE)], ["w.json", "--threshold", "-5"],
             "rateplot: --threshold: -5 liegt nicht zwischen 0 und 100 (rateplot --help)"),
            ("threshold not finite", [("w.json", WINDRATE)], ["w.json", "--threshold", "nan"],
             "rateplot: --threshold: nan liegt nicht zwischen 0 und 100 (rateplot --help)"),
            ("unknown option", [("w.json", WINDRATE)], ["w.json", "--thresh", "5"],
             "rateplot: unbekannte Option --thresh (rateplot --help)"),
            ("option without its value", [("w.json", WINDRATE)], ["w.json", "-o"],
             "rateplot: -o braucht einen Wert (rateplot --help)"),
            ("no document", [], ["-o", "x.png"], "rateplot: kein Dokument angegeben (rateplot --help)"),
        ]
        for name, inputs, arguments, expected in cases:
            with self.subTest(name):
                for path in self.dir.iterdir():
                    path.unlink()
                for file, data in inputs:
                    self.put(file, data)
                result = self.rateplot(*arguments)
                self.assertEqual(result.returncode, FAILURE)
                self.assertEqual(result.stdout, b"")
                err = result.stderr.decode()
                self.assertTrue(err.startswith(expected), err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertEqual(self.files(), sorted(f for f, _ in inputs))

    def test_help_in_german_throughout(self):
        result = self.rateplot("--help")
        self.assertEqual((result.returncode, result.stderr), (SUCCESS, b""))
        text = result.stdout.decode()
        self.assertTrue(text.startswith("Aufruf: rateplot "), text)
        for english in ("usage", "options:", "positional", "show this help", "arguments:"):
            self.assertNotIn(english, text.lower())
        self.assertIn("man rateplot", text)

    def test_help_and_version_answer_without_loading_matplotlib(self):
        # What the interpreter imports, as -X importtime lists it on standard
        # error: --help and --version answer before any figure's module loads;
        # a figure drawn loads it, which shows the listing would tell.
        document = self.put("w.json", WINDRATE)
        for arguments, answer, loaded in [(["--version"], "rateplot ", False), (["--help"], "Aufruf: rateplot ", False),
                                          (["-o", "x.png", "--version", document], "rateplot ", False),
                                          ([document], "", True)]:
            with self.subTest(arguments):
                result = subprocess.run([sys.executable, "-X", "importtime", "-m", "rateplot"] + arguments,
                                        cwd=self.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=dict(os.environ, PYTHONPATH=str(support.SOURCE)), timeout=support.HANG)
                self.assertEqual(result.returncode, SUCCESS, result.stderr[-500:])
                self.assertTrue(result.stdout.decode().startswith(answer), result.stdout)
                imported = [line.split("|")[-1].strip() for line in result.stderr.decode().splitlines()
                            if line.startswith("import time:")]
                self.assertEqual(any(m.split(".")[0] == "matplotlib" for m in imported), loaded)

    def test_a_failed_write_takes_back_the_pages_already_written(self):
        self.put("w.json", WINDRATE)
        self.put("w2.json", windrate_with("lauf2"))
        (self.dir / "s-2.png").mkdir()
        result = self.rateplot("w.json", "w2.json", "-o", "s.png")
        self.assertEqual(result.returncode, FAILURE)
        self.assertIn("s-2.png: Datei kann nicht geschrieben werden", result.stderr.decode())
        self.assertEqual(self.files(), ["s-2.png", "w.json", "w2.json"])


if __name__ == "__main__":
    unittest.main()
