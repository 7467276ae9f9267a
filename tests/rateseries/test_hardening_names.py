"""Names and what is shown, through the real command line: folder names the
system refuses, a threshold no float holds, SOURCE_DATE_EPOCH, the names a
pattern gives, arguments that look like options, rates beside their
threshold, numbers past a figure's range, a text report without bounds,
control characters in every output, tests/ past 999 tests, symlinks, and
FIFOs or files given as folders."""

import json
import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

import jsonschema

import support
from support import test_table, windrate_table
from test_run import Case

# A folder name of 300 bytes: past the 255 a component may have.
LONG_COMPONENT = "a" * 300
# 6,000 characters of short components: past the 4,096 a path may have.
LONG_PATH = "/".join(["b" * 99] * 60)


def error_document(program, message):
    return json.dumps({"program": program, "version": "1.1.0",
                       "error": {"exit_code": 1, "message": message}}, ensure_ascii=False)


class FolderNames(Case):
    """A test folder the system refuses, or that is no folder, fails its own
    test; the others run."""

    def test_refused_or_wrong_folders_fail_their_test(self):
        (self.series.root / "datei").write_text("kein Ordner")
        os.mkfifo(self.series.root / "fifo")
        cases = [  # (folder, message)
            (LONG_COMPONENT, "der Ordner %s kann nicht geöffnet werden (File name too long)" % LONG_COMPONENT),
            (LONG_PATH, "der Ordner %s kann nicht geöffnet werden (File name too long)" % LONG_PATH),
            ("datei", "datei: ist kein Ordner"),
            ("fifo", "fifo: ist kein Ordner"),
            ("fehlt", "der Ordner fehlt fehlt"),
        ]
        text = test_table("peakrate", "peakrate") + "".join(
            test_table("peakrate", folder, name="t%d" % n) for n, (folder, _) in enumerate(cases))
        code, err = self.run_series(text, "--quiet")
        self.assertEqual(code, 3, err)
        tests = support.summary(self.report)["tests"]
        self.assertEqual([(t["verdict"], t["message"]) for t in tests],
                         [("not_judged", "kein Kriterium")] + [("failed", message) for _, message in cases])

    def test_a_symlink_is_named_by_its_link(self):
        (self.series.root / "verweis").symlink_to("peakrate")
        (self.series.root / "runs").mkdir()
        (self.series.root / "runs" / "g-link").symlink_to("../peakrate")
        code, err = self.run_series(test_table("peakrate", "verweis") + test_table("peakrate", "runs/g*"), "--quiet")
        self.assertEqual(code, 0, err)
        self.assertEqual([(t["name"], t["folder"]) for t in support.summary(self.report)["tests"]],
                         [("verweis", "verweis"), ("g-link", "runs/g-link")])

    def test_output_names_too_long_and_as_long_as_allowed(self):
        self.series.write(test_table("peakrate", "peakrate"))
        for output in (LONG_COMPONENT, LONG_PATH):
            with self.subTest(len(output)):
                code, out, err = support.run(["series.toml", "-o", output], cwd=self.series.root)
                self.assertEqual((code, out, err),
                                 (2, "", "rateseries: %s: kann nicht geschrieben werden (File name too long)\n"
                                  % output))
        # 255 bytes, the most a name may have: the temporary folders beside it have short names of their own.
        longest = "r" * 255
        for run in (1, 2):  # the second run replaces the first report
            with self.subTest(run=run):
                code, _, err = support.run(["series.toml", "-o", longest, "--quiet"], cwd=self.series.root)
                self.assertEqual(code, 0, err)
                self.assertEqual(support.summary(self.series.root / longest)["tests"][0]["verdict"], "not_judged")
        self.assertEqual(sorted(p.name for p in self.series.root.iterdir() if p.name.startswith(".")), [])
        # A name that is no UTF-8 reads in the closing line as in every other message: by ISO-8859-1.
        code, _, err = support.run(["series.toml", "-o", os.fsdecode(b"o\x01\xff"), "--quiet"], cwd=self.series.root)
        self.assertEqual(code, 0, err)
        self.assertTrue(err.endswith("; Bericht: o\\x01\u00ff/report.html\n"), err)


class SeriesFile(Case):
    def test_thresholds_no_float_holds(self):
        big = "1" + "0" * 400
        for what, text, line in [
            ("top", "threshold = %s\n" % big + windrate_table("windrate"),
             'oben, Zeile 1: "threshold" muss zwischen 0 und 100 liegen'),
            ("test", windrate_table("windrate", threshold=int(big)),
             'Test 1, Zeile 6: "threshold" muss zwischen 0 und 100 liegen'),
            ("negative", windrate_table("windrate", threshold=-int(big)),
             'Test 1, Zeile 6: "threshold" muss zwischen 0 und 100 liegen'),
            ("float past the doubles", windrate_table("windrate", threshold="1e400").replace('"1e400"', "1e400"),
             'Test 1, Zeile 6: "threshold" muss eine Zahl sein'),
        ]:
            with self.subTest(what):
                code, err = self.run_series(text)
                self.assertEqual((code, err), (2, "rateseries: series.toml: %s\n" % line))
                self.assertFalse(self.report.exists())

    def test_a_pattern_names_its_tests_by_what_its_wildcards_matched(self):
        for run in ("lauf-a", "lauf-b"):
            self.series.copy_example("peakrate", "runs/%s/peak" % run)
        self.series.copy_example("peakrate", "runs/lauf-a/peak2")
        text = (test_table("peakrate", "runs/*/peak") + test_table("peakrate", "runs/*/peak", name="P") +
                test_table("peakrate", "runs/lauf-?/peak[2]") +
                # One folder matching: named as every pattern's tests are.
                test_table("peakrate", "runs/lauf-a/p*2", name="Q"))
        code, err = self.run_series(text, "--quiet")
        self.assertEqual(code, 0, err)
        self.assertEqual([(t["name"], t["folder"]) for t in support.summary(self.report)["tests"]], [
            ("lauf-a/peak", "runs/lauf-a/peak"), ("lauf-b/peak", "runs/lauf-b/peak"),
            ("P/lauf-a/peak", "runs/lauf-a/peak"), ("P/lauf-b/peak", "runs/lauf-b/peak"),
            ("lauf-a/peak2", "runs/lauf-a/peak2"), ("Q/peak2", "runs/lauf-a/peak2")])


class SourceDateEpoch(Case):
    def test_the_date_of_every_epoch_datetime_holds(self):
        for epoch, iso, shown in [("-61000000000", "0036-12-26T11:33:20Z", "26.12.0036, 11:33 UTC"),
                                  ("-62135596800", "0001-01-01T00:00:00Z", "01.01.0001, 00:00 UTC"),
                                  ("253402300799", "9999-12-31T23:59:59Z", "31.12.9999, 23:59 UTC")]:
            with self.subTest(epoch):
                code, err = self.run_series(test_table("peakrate", "peakrate"), "--quiet",
                                            env={"SOURCE_DATE_EPOCH": epoch})
                self.assertEqual(code, 0, err)
                doc = support.summary(self.report)
                jsonschema.validate(doc, json.loads(support.SCHEMA.read_text()),
                                    format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)
                self.assertEqual(doc["date"], iso)
                self.assertIn("<dd>%s</dd>" % shown, (self.report / "report.html").read_text())
                self.assertIn('timestamp="%s"' % iso.rstrip("Z"), (self.report / "junit.xml").read_text())

    def test_a_malformed_or_unreachable_epoch_is_one_line(self):
        for epoch, line in [
            ("1_000", "SOURCE_DATE_EPOCH=1_000 ist keine Zeit in Sekunden"),
            (" 42", "SOURCE_DATE_EPOCH= 42 ist keine Zeit in Sekunden"),
            ("+42", "SOURCE_DATE_EPOCH=+42 ist keine Zeit in Sekunden"),
            ("٤٢", "SOURCE_DATE_EPOCH=٤٢ ist keine Zeit in Sekunden"),
            ("1.5", "SOURCE_DATE_EPOCH=1.5 ist keine Zeit in Sekunden"),
            ("-62135596801", "SOURCE_DATE_EPOCH=-62135596801 liegt nicht zwischen den Jahren 1 und 9999"),
            ("253402300800", "SOURCE_DATE_EPOCH=253402300800 liegt nicht zwischen den Jahren 1 und 9999"),
            ("9" * 5000, "SOURCE_DATE_EPOCH=%s liegt nicht zwischen den Jahren 1 und 9999" % ("9" * 5000)),
        ]:
            with self.subTest(epoch[:20]):
                code, err = self.run_series(test_table("peakrate", "peakrate"), env={"SOURCE_DATE_EPOCH": epoch})
                self.assertEqual((code, err), (2, "rateseries: %s\n" % line))
                self.assertFalse(self.report.exists())


class Arguments(Case):
    def test_no_argument_of_the_series_file_reads_as_an_option(self):
        # The real windrate: "--help" as its data set is a file it does not find, not its help.
        self.series.copy_example("peakrate", "--json")
        code, err = self.run_series(windrate_table("windrate", data="--help", threshold=50) +
                                    test_table("peakrate", "--json"), "--quiet")
        self.assertEqual(code, 3, err)
        first, second = support.summary(self.report)["tests"]
        self.assertEqual(first["command"], ["windrate", "--json", "--", "windrate", "wind.dmna", "--help"])
        self.assertEqual(first["verdict"], "failed")
        self.assertIn("--help", first["message"])
        self.assertNotIn("Aufruf:", (self.report / "tests" / "001-windrate.txt").read_text(encoding="latin-1"))
        self.assertEqual((second["name"], second["command"], second["verdict"]),
                         ("--json", ["peakrate", "--json", "--", "--json"], "not_judged"))

    def test_every_argument_reaches_the_program_as_written(self):
        # A stand-in that writes what it got, one argument a line.
        folder = self.fake_bin(windrate='[ "$1" = --version ] && { echo windrate 1.1.0; exit 0; }\n'
                                        'printf "%s\\n" "$@" >> argumente.txt; exit 1')
        self.series.copy_example("windrate", "-w")
        code, err = self.run_series(windrate_table("-w", wind="-l", data="--version", threshold=50),
                                    "--bin", folder, "--quiet")
        self.assertEqual(code, 3, err)
        self.assertEqual((self.series.root / "argumente.txt").read_text().split("\n"),
                         ["--json", "--", "-w", "-l", "--version", "--", "-w", "-l", "--version", "-l", ""])


def windrate_rates(folder, rows):
    """A windrate data set of `rows` (u hit, v hit) at one point inside the
    box whose model is (0.669, 0, 0): a hit where the reference is the model,
    a miss where it is 5 m/s off."""
    lines = ["%6d %7.1f %7.1f %6.1f %7.3f %7.3f %7.3f" % (n + 1, -100.0, -40.0, 2.0, 0.669 if u else 5.0,
                                                          0.0 if v else 5.0, 0.0)
             for n, (u, v) in enumerate(rows)]
    (folder / "vdi.dat").write_text("\n".join(lines) + "\n")


class Shown(Case):
    def test_a_rate_below_its_threshold_never_reads_as_reaching_it(self):
        # u 65.9 % (6590 of 10000), v 65.99 % (6599 of 10000): against 66 both miss, against 65.9 u just reaches it.
        self.series.copy_example("windrate", "knapp")
        windrate_rates(self.series.root / "knapp", [(n < 6590, n < 6599) for n in range(10000)])
        code, err = self.run_series(windrate_table("knapp", threshold=66, name="streng") +
                                    windrate_table("knapp", threshold=65.9, name="mild"), "--quiet")
        self.assertEqual(code, 1, err)
        html = (self.report / "report.html").read_text()
        strict = "u 65.9 % (10000), v 65.99 % (10000), w 100.0 % (10000)"
        mild = "u 65.9 % (10000), v 66.0 % (10000), w 100.0 % (10000)"
        for cells in (strict, mild):
            # The overview and the test's section, the normalisation speed after the rates.
            self.assertEqual(html.count('<td class="figures">%s, Normierung ' % cells), 1, cells)
            self.assertEqual(html.count("<dd>%s, Normierung " % cells), 1, cells)
        self.assertIn("<dd>65.9 %</dd>", html)
        # The figures too: the test's panel titles, and the summary figure's labels beside their bars.
        for text in ("Trefferquote u: 65.9 % (10000 Werte)", "Trefferquote v: 65.99 % (10000 Werte)", "v 65.99 %"):
            self.assertIn(text, html)
        self.assertIn("Trefferquote v: 66 % (10000 Werte)", html)  # against 65.9, where v reaches it
        failures = {case.get("name"): case.find("failure")
                    for case in ET.parse(self.report / "junit.xml").iter("testcase")}
        self.assertEqual(failures["streng"].get("message"),
                         "u 65.9 % < 66 %, v 65.99 % < 66 %; schwacher Test: w (Nullmodell w 100.0 % >= 66 %)")
        self.assertIsNone(failures["mild"])
        # rateplot's table of the same document follows the same rule.
        (self.series.root / "knapp.json").write_bytes((self.report / "tests" / "001-streng.json").read_bytes())
        table = subprocess.run([sys.executable, str(support.PROGRAMS / "rateplot"), "--threshold", "66", "-o",
                                "reihe.svg", "knapp.json", "knapp.json"], cwd=self.series.root, check=False,
                               stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.assertEqual(table.returncode, 1)
        self.assertIn(b"  65.9   65.99   100.0  nein\n", table.stdout)
        pages = [(self.series.root / ("reihe-%d.svg" % n)).read_text() for n in (1, 2, 3)]
        self.assertIn("Trefferquote v: 65.99 % (10000 Werte)", pages[0])
        self.assertIn("v 65.99 %", pages[2])

    def test_summary_and_overview_keep_the_documents_numbers(self):
        # The real peakrate: a reference maximum of 4.564e-305 makes ratios past 1e300.
        self.series.copy_example("peakrate", "riesig")
        grid = self.series.root / "riesig" / "ohne" / "xx-j00z.dmna"
        head, body = grid.read_text().split("*\n", 1)
        rows = [line if line.startswith("*") else " ".join("%.3e" % (float(v) * 1e-300) for v in line.split())
                for line in body.splitlines()]
        grid.write_text(head + "*\n" + "\n".join(rows) + "\n")
        code, err = self.run_series(test_table("peakrate", "riesig"), "--quiet")
        self.assertEqual(code, 0, err)
        test = support.summary(self.report)["tests"][0]
        document = json.loads((self.report / test["document"]).read_text())
        self.assertEqual(test["figures"]["cases"],
                         [{"name": c["name"], "ratio": c["ratio"]} for c in document["cases"]])
        self.assertGreater(test["figures"]["cases"][1]["ratio"], 1e300)
        self.assertIn('<td class="figures">ohne 1.00, lee 2.52e+300, luv 1.38e+300</td>',
                      (self.report / "report.html").read_text())

    def test_report_bounded_whatever_a_program_prints(self):
        # A text report of one 3 MB line, and one of 3,000 lines of 4,000 characters.
        folder = self.fake_bin(peakrate='[ "$1" = --version ] && { echo peakrate 1.1.0; exit 0; }\n'
                                        '[ "$1" = --json ] && exec %s "$3" --json\n'
                                        'case "$2" in\n'
                                        '  peakrate) head -c 3000000 /dev/zero | tr "\\0" x;;\n'
                                        '  *) yes "$(head -c 4000 /dev/zero | tr "\\0" y)" | head -n 3000;;\n'
                                        'esac' % (support.PROGRAMS / "peakrate"))
        self.series.copy_example("peakrate", "breit")
        code, err = self.run_series(test_table("peakrate", "peakrate") + test_table("peakrate", "breit"),
                                    "--bin", folder, "--quiet")
        self.assertEqual(code, 0, err)
        html = (self.report / "report.html").read_text()
        self.assertLess(len(html.encode()), 2_000_000)
        self.assertIn('<p class="note">1 Zeile nach 500 Zeichen gekürzt; der ganze Bericht steht in '
                      "tests/001-peakrate.txt.</p>", html)
        self.assertIn('<p class="note">2000 Zeilen ausgelassen, 1000 Zeilen nach 500 Zeichen gekürzt; der ganze '
                      "Bericht steht in tests/002-breit.txt.</p>", html)
        self.assertIn("<pre>" + "x" * 500 + "…</pre>", html)
        self.assertEqual(len((self.report / "tests" / "001-peakrate.txt").read_bytes()), 3_000_000)
        self.assertEqual(len((self.report / "tests" / "002-breit.txt").read_bytes()), 3000 * 4001)

    def test_control_characters_escaped_in_every_output(self):
        # ESC and a right-to-left override in the title, a program's version, a case name and a message.
        nasty = "a\x1b[31mb\u202ec"
        shown = "a\\x1b[31mb\\u202ec"
        document = json.loads((support.EXAMPLES / "peakrate" / "expected.json").read_text())
        document["cases"][1]["name"] = nasty
        (self.series.root / "doc.json").write_text(json.dumps(document), encoding="utf-8")
        (self.series.root / "fehler.json").write_text(error_document("profrate", "kaputt " + nasty), encoding="utf-8")
        folder = self.fake_bin(peakrate='[ "$1" = --version ] && { printf "peakrate 1.1\\033[0m\\n"; exit 0; }\n'
                                        'cat doc.json', profrate='cat fehler.json; exit 1')
        code, err = self.run_series("title = %s\n" % json.dumps(nasty) + test_table("peakrate", "peakrate") +
                                    test_table("profrate", "profrate"), "--bin", folder, "--quiet")
        self.assertEqual(code, 3, err)
        outputs = {name: (self.report / name).read_text(encoding="utf-8")
                   for name in ("report.html", "summary.json", "junit.xml")}
        for name, text in outputs.items():
            with self.subTest(name):
                self.assertIsNone(re.search("[\x00-\x08\x0b-\x1f\x7f-\x9f\u202a-\u202e\u2066-\u2069]", text))
        doc = support.summary(self.report)
        self.assertEqual(doc["title"], shown)
        self.assertEqual(doc["programs"]["peakrate"], "1.1\\x1b[0m")
        self.assertEqual(doc["tests"][0]["figures"]["cases"][1]["name"], shown)
        self.assertEqual(doc["tests"][1]["message"], "profrate ist gescheitert (Exit-Code 1): kaputt " + shown)
        self.assertIn("peakrate 1.1\\x1b[0m", outputs["report.html"])
        self.assertIn('<td class="figures">ohne 1.00, %s 2.52, luv 1.38</td>' % shown, outputs["report.html"])


    def test_one_spelling_of_a_folder_in_every_output(self):
        # ESC, a right-to-left override and bytes that are no UTF-8 in a
        # folder's name: every valid UTF-8 sequence kept, every other byte
        # as ISO-8859-1, control characters escaped, as the programs name
        # it in their documents; the same text wherever the folder is named.
        raw = b"peak-\x1b\xe2\x80\xae-\xff\xc3\xa4"
        shown = "peak-\\x1b\\u202e-\u00ff\u00e4"
        self.series.copy_example("peakrate", os.fsdecode(raw))
        # The second folder's grid is empty: peakrate's message names its path.
        self.series.copy_example("peakrate", os.fsdecode(raw) + "-leer")
        (self.series.root / os.fsdecode(raw + b"-leer") / "lee" / "xx-j00z.dmna").write_text("")
        self.series.write(test_table("peakrate", "peak-*"))
        code, _, err = support.run(["series.toml"], cwd=self.series.root)
        self.assertEqual(code, 3, err)
        doc = support.summary(self.report)
        first, second = doc["tests"]
        self.assertEqual((first["name"], first["folder"], first["command"][-1]), (shown, shown, shown))
        self.assertEqual({i["path"].split("/")[0] for i in first["inputs"]}, {shown})
        self.assertEqual((second["name"], second["folder"]), (shown + "-leer", shown + "-leer"))
        # The program's own message names the folder by the same rule.
        self.assertIn('"%s-leer/lee/xx-j00z.dmna"' % shown, second["message"])
        self.assertIn("] %s (peakrate): nicht bewertet\n" % shown, err)
        report = (self.report / "report.html").read_text(encoding="utf-8")
        self.assertIn("<dt>Ordner</dt><dd>%s</dd>" % shown, report)
        # What the program read is found by that name too, and fingerprinted.
        self.assertTrue(all(i["sha256"] is not None for i in first["inputs"]), first["inputs"])
        names = [case.get("name") for case in ET.parse(self.report / "junit.xml").iter("testcase")]
        self.assertEqual(names, [shown, shown + "-leer"])


class Numbering(Case):
    def test_test_files_sort_in_series_order_past_999_tests(self):
        # 1,001 tests of a stand-in that fails at once: no figure to draw, so the run is quick.
        for n in range(1001):
            (self.series.root / "t" / ("%d" % n)).mkdir(parents=True)
        (self.series.root / "fehler.json").write_text(error_document("profrate", "nichts"))
        folder = self.fake_bin(profrate='[ "$1" = --version ] && { echo profrate 1.1.0; exit 0; }\n'
                                        'cat fehler.json; exit 1')
        # Sorted by name: 0, 1, 10, 100, 1000, 101, ...; the files must keep that order.
        code, err = self.run_series(test_table("profrate", "t/*"), "--bin", folder, "--quiet")
        self.assertEqual(code, 3, err)
        tests = support.summary(self.report)["tests"]
        self.assertEqual(len(tests), 1001)
        self.assertEqual([t["document"] for t in tests[:3]], ["tests/0001-0.json", "tests/0002-1.json",
                                                              "tests/0003-10.json"])
        files = sorted(p.name for p in (self.report / "tests").iterdir())
        self.assertEqual(files, [t["document"][len("tests/"):-len("json")] + suffix
                                 for t in tests for suffix in ("json", "txt")])


if __name__ == "__main__":
    unittest.main()
