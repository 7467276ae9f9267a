"""The series file: each fault once, as one line naming the file, the test
and the key (or tomllib's line and column), exit code 2, nothing run and
nothing written; and what a good file makes of its folders and names."""

import os
import shutil
import unittest

import support
from support import test_table, windrate_table

GOOD_WINDRATE = windrate_table("windrate")

# (what is wrong, series file, the line rateseries prints after "series.toml: ")
BAD_FILES = [
    ("TOML syntax", 'title = "x\n', "kein gültiges TOML (Illegal character '\\n' (at line 1, column 11))"),
    ("unknown top key", "titel = 'x'\n" + GOOD_WINDRATE, 'oben, Zeile 1: unbekannter Schlüssel "titel"'),
    ("unknown test key", "threshold = 50\n" + windrate_table("windrate", farbe="rot"),
     'Test 1, Zeile 7: unbekannter Schlüssel "farbe"'),
    ("windrate key on peakrate", test_table("peakrate", "peakrate", threshold=50),
     'Test 1, Zeile 4: unbekannter Schlüssel "threshold"'),
    ("missing program", "[[test]]\nfolder = 'x'\n", 'Test 1, Zeile 1: Schlüssel "program" fehlt'),
    ("missing folder", "[[test]]\nprogram = 'profrate'\nname = 'P'\n", 'Test 1 (P), Zeile 1: Schlüssel "folder" fehlt'),
    ("missing data", "threshold = 50\n[[test]]\nprogram = 'windrate'\nfolder = 'windrate'\nwind = 'w'\n",
     'Test 1, Zeile 2: Schlüssel "data" fehlt'),
    ("folder not a string", "[[test]]\nprogram = 'profrate'\nfolder = 3\n",
     'Test 1, Zeile 3: "folder" muss ein nicht leerer Text sein'),
    ("threshold a string", "threshold = '66'\n" + GOOD_WINDRATE, 'oben, Zeile 1: "threshold" muss eine Zahl sein'),
    ("threshold a boolean", windrate_table("windrate", threshold="true").replace('"true"', "true"),
     'Test 1, Zeile 6: "threshold" muss eine Zahl sein'),
    ("threshold above 100", windrate_table("windrate", threshold=101),
     'Test 1, Zeile 6: "threshold" muss zwischen 0 und 100 liegen'),
    ("threshold not finite", "threshold = nan\n" + GOOD_WINDRATE, 'oben, Zeile 1: "threshold" muss eine Zahl sein'),
    ("no threshold", GOOD_WINDRATE, 'Test 1, Zeile 1: windrate braucht "threshold" (hier oder am Anfang der Datei)'),
    ("unknown program", test_table("windrat", "windrate"),
     'Test 1, Zeile 2: unbekanntes Programm "windrat" (windrate, profrate oder peakrate)'),
    ("pattern matches nothing", test_table("profrate", "nix*", name="N"), 'Test 1 (N), Zeile 3: kein Ordner passt zu "nix*"'),
    ("two tests of one name", test_table("profrate", "profrate") + test_table("peakrate", "a/profrate"),
     'Test 2, Zeile 6: der Name "profrate" kommt zweimal vor'),
    ("name not a string", test_table("profrate", "profrate", name=5), 'Test 1, Zeile 4: "name" muss ein nicht leerer Text sein'),
    ("empty name", test_table("profrate", "profrate", name=" "),
     'Test 1 ( ), Zeile 4: "name" darf nicht leer sein und keine Steuerzeichen enthalten'),
    ("control character in a name", test_table("profrate", "profrate", name="a\x07b"),
     'Test 1 (a\\x07b), Zeile 4: "name" darf nicht leer sein und keine Steuerzeichen enthalten'),
    ("no tests", "title = 'leer'\n", "keine Tests ([[test]] fehlt)"),
    ("nested too deep", "a = " + "[" * 100000 + "]" * 100000 + "\n", "kein gültiges TOML (zu tief verschachtelt)"),
    ("test not a table list", "test = 3\n", 'oben, Zeile 1: "test" muss eine Liste von Tabellen [[test]] sein'),
    ("expect other than failed", test_table("profrate", "profrate", expect="passed"),
     'Test 1, Zeile 4: "expect" kann nur "failed" oder eine Tabelle mit exit_code sein, nicht "passed"'),
    ("expect no text nor table", test_table("profrate", "profrate", expect=3),
     'Test 1, Zeile 4: "expect" muss "failed" oder eine Tabelle mit exit_code sein'),
    ("an exit code the program never fails with", test_table("profrate", "profrate") + "expect = {exit_code = 6}\n",
     'Test 1, Zeile 4: "expect.exit_code" muss ein Exit-Code sein, mit dem profrate scheitert (1, 2, 3, 4, 5, 10)'),
    ("exit code 0 is no failure", GOOD_WINDRATE + "threshold = 5\n[test.expect]\nexit_code = 0\n",
     'Test 1, Zeile 8: "expect.exit_code" muss ein Exit-Code sein, mit dem windrate scheitert (1, 2, 4, 5, 6, 255)'),
    ("an exit code as text", test_table("peakrate", "peakrate") + "expect = {exit_code = '7'}\n",
     'Test 1, Zeile 4: "expect.exit_code" muss ein Exit-Code sein, mit dem peakrate scheitert (1, 2, 3, 4, 5, 7, 10)'),
    ("expect without its exit code", test_table("peakrate", "peakrate") + "expect = {}\n",
     'Test 1, Zeile 4: Schlüssel "expect.exit_code" fehlt'),
    ("another key in expect", test_table("peakrate", "peakrate") + "expect = {exit_code = 7, signal = 11}\n",
     'Test 1, Zeile 4: unbekannter Schlüssel "expect.signal"'),
    ("model not a string", "model = 3\n" + GOOD_WINDRATE, 'oben, Zeile 1: "model" muss ein nicht leerer Text sein'),
    ("the key's line past a multi-line text that looks like tests",
     'description = """\n[[test]]\nthreshold = 1\n"""\nthreshold = 50\n' + test_table("profrate", "profrate") +
     windrate_table("windrate", threshold=200), 'Test 2, Zeile 14: "threshold" muss zwischen 0 und 100 liegen'),
] + [
    # The line of a key by TOML's rules: only LF and CRLF end a line, and
    # a string or comment is what TOML reads as one, whatever it holds.
    (what, head + windrate_table("windrate", threshold=200).replace("\n", newline),
     'Test 1, Zeile %d: "threshold" muss zwischen 0 und 100 liegen' % line)
    for what, head, newline, line in [
        ("separators TOML keeps in a string", 'title = "a\u2028b\u2029c\x85d"\n', "\n", 7),
        ("a multi-line string's delimiter in a comment", '# not """ a string\n', "\n", 7),
        ("a multi-line string's delimiter in a literal string", "title = 'a \"\"\" b'\n", "\n", 7),
        ("the other delimiter in a basic string", 'title = "it\'s \'\'\'"\n', "\n", 7),
        ("a multi-line literal string holding look-alikes", "description = \'\'\'\n\"\"\"\n[[test]]\n\'\'\'\n",
         "\n", 10),
        ("CRLF line endings", "title = 'x'\r\n", "\r\n", 7),
    ]
] + [
    ("a key of an inline table, on the line its table begins",
     test_table("profrate", "profrate") + "criteria = { fac2 = 0.5,\n hit_rate = 150 }\n".replace(",\n", ","),
     'Test 1, Zeile 4: "criteria.hit_rate": hit_rate ist nie 150 (0 bis 100)'),
    ("a key in a multi-line array of inline tables", "title = 'x'\ntest = [\n  { program = 'profrate' },\n]\n",
     'Test 1, Zeile 2: Schlüssel "folder" fehlt'),
]


class BadSeriesFile(unittest.TestCase):
    def setUp(self):
        self.series = support.SeriesFolder()
        self.addCleanup(self.series.remove)
        self.series.copy_example("windrate")
        self.series.copy_example("profrate")
        self.series.copy_example("peakrate")

    def test_each_fault_is_one_line_and_exit_code_2(self):
        for what, text, line in BAD_FILES:
            with self.subTest(what):
                shutil.rmtree(self.series.root / "series-report", ignore_errors=True)
                self.series.write(text)
                code, out, err = support.run(["series.toml"], cwd=self.series.root)
                self.assertEqual((code, out, err), (2, "", "rateseries: series.toml: %s\n" % line))
                self.assertFalse((self.series.root / "series-report").exists())

    def test_bad_command_lines(self):
        self.series.write(test_table("profrate", "profrate"))
        for arguments, line in [
            (["series.toml", "-j", "0"], '-j: "0" ist keine positive Zahl'),
            (["series.toml", "--timeout", "nan"], '--timeout: "nan" ist keine positive Zahl'),
            (["series.toml", "--timeout"], "--timeout braucht einen Wert"),
            ([], "keine Testreihe angegeben"),
            (["series.toml", "--farbe"], "unbekannte Argumente: --farbe"),
            (["series.toml", "zwei.toml"], "unbekannte Argumente: zwei.toml"),
        ]:
            with self.subTest(arguments):
                code, out, err = support.run(arguments, cwd=self.series.root)
                self.assertEqual((code, out, err), (2, "", "rateseries: %s (rateseries --help)\n" % line))
        self.assertFalse((self.series.root / "series-report").exists())
        code, out, _ = support.run(["--help"], cwd=self.series.root)
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("Aufruf: rateseries TESTREIHE.toml"), out)
        self.assertIn("Exit-Code: 0 alle Tests bestanden", out)
        # Like the programs' help, it ends with where to read on.
        self.assertTrue(out.endswith("\nMehr in der Handbuchseite: man rateseries\n"), out)

    def test_not_utf8_and_unreadable(self):
        (self.series.root / "latin1.toml").write_bytes(b"title = '\xfc'\n")
        code, _, err = support.run(["latin1.toml"], cwd=self.series.root)
        self.assertEqual((code, err), (2, "rateseries: latin1.toml: kein UTF-8 (invalid start byte)\n"))
        code, _, err = support.run(["fehlt.toml"], cwd=self.series.root)
        self.assertEqual((code, err), (2, "rateseries: fehlt.toml: Datei kann nicht gelesen werden "
                                          "(No such file or directory)\n"))
        code, _, err = support.run(["windrate"], cwd=self.series.root)
        self.assertEqual((code, err), (2, "rateseries: windrate: Datei kann nicht gelesen werden (Is a directory)\n"))
        # Neither a FIFO without a writer nor an endless device is waited for or read.
        os.mkfifo(self.series.root / "fifo.toml")
        for name in ("fifo.toml", "/dev/zero"):
            code, _, err = support.run([name], cwd=self.series.root)
            self.assertEqual((code, err), (2, "rateseries: %s: Datei kann nicht gelesen werden "
                                              "(keine reguläre Datei)\n" % name))


class Folders(unittest.TestCase):
    """Patterns, names and a missing folder, read from summary.json."""

    def setUp(self):
        self.series = support.SeriesFolder()
        self.addCleanup(self.series.remove)
        for name in ("g2", "g10", "g1"):
            self.series.copy_example("peakrate", "runs/" + name)
        (self.series.root / "runs" / "g-datei").write_text("kein Ordner")

    def _tests(self, text):
        path = self.series.write(text)
        code, _, err = support.run([path, "--quiet"], cwd=self.series.root)
        self.assertIn(code, (0, 3), err)
        return code, [(t["name"], t["folder"], t["verdict"]) for t in support.summary(self.series.root / "series-report")["tests"]]

    def test_pattern_gives_one_test_per_folder_sorted_by_name(self):
        code, tests = self._tests(test_table("peakrate", "runs/g*"))
        self.assertEqual(code, 0)
        self.assertEqual(tests, [("g1", "runs/g1", "not_judged"), ("g10", "runs/g10", "not_judged"),
                                 ("g2", "runs/g2", "not_judged")])

    def test_a_name_with_a_pattern_names_each_test_after_its_folder(self):
        _, tests = self._tests(test_table("peakrate", "runs/g1*", name="G"))
        self.assertEqual([t[0] for t in tests], ["G/g1", "G/g10"])

    def test_missing_plain_folder_fails_its_test_and_the_others_run(self):
        # A symlink that points at itself is no folder either.
        (self.series.root / "runs" / "schleife").symlink_to("schleife")
        code, tests = self._tests(test_table("peakrate", "runs/g1") + test_table("peakrate", "runs/g99") +
                                  test_table("peakrate", "runs/schleife"))
        self.assertEqual(code, 3)
        self.assertEqual(tests, [("g1", "runs/g1", "not_judged"), ("g99", "runs/g99", "failed"),
                                 ("schleife", "runs/schleife", "failed")])
        messages = [t["message"] for t in support.summary(self.series.root / "series-report")["tests"][1:]]
        self.assertEqual(messages, ["der Ordner runs/g99 fehlt", "der Ordner runs/schleife fehlt"])

    def test_tests_are_named_by_folder_not_by_the_argument(self):
        # "." from inside a folder names the test after the folder (the report outside it, as no input holds it).
        (self.series.root / "runs" / "g1" / "series.toml").write_text(test_table("peakrate", "."))
        code, _, err = support.run(["series.toml", "--quiet", "-o", "../bericht"], cwd=self.series.root / "runs" / "g1")
        self.assertEqual(code, 0, err)
        self.assertEqual(support.summary(self.series.root / "runs" / "bericht")["tests"][0]["name"], "g1")


if __name__ == "__main__":
    unittest.main()
