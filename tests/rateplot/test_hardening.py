"""The hostile and odd inputs that once crashed rateplot or destroyed a
file, each once, through the real command line: every one ends with a
figure (values beyond the axes clipped and noted) or with one line and exit
code 2, and every file that existed before is as it was."""

import errno
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import unittest.mock
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import support

from rateplot import messages, series_figure

EXAMPLE = {p: (support.EXAMPLES / p / "expected.json").read_bytes() for p in ("windrate", "profrate", "peakrate")}
SUCCESS, BELOW_THRESHOLD, FAILURE = 0, 1, 2
CLIPPED_NOTE = "Am Rand begrenzt gezeichnet: "


def edited(program, edit):
    doc = json.loads(EXAMPLE[program])
    edit(doc)
    return json.dumps(doc).encode()


def put(path, *keys_value):
    def edit(doc):
        *keys, last, value = keys_value
        for key in keys:
            doc = doc[key]
        doc[last] = value
    return edit


def replaced(program, old, new):
    assert old in EXAMPLE[program]
    return EXAMPLE[program].replace(old, new, 1)


def limit(kind, size):
    return lambda: resource.setrlimit(kind, (size, size))


class Case:
    """inputs: file name -> bytes; run: rateplot's arguments; then either
    `drawn` (files the run must write; `shows` a text in the first svg) or
    `message` (the start of the one line on standard error)."""

    def __init__(self, name, inputs, arguments, message=None, drawn=(), shows=None, stdin=b"", code=None,
                 preexec=None, streams=None, env=None):
        self.name, self.inputs, self.arguments, self.message = name, inputs, arguments, message
        self.env = env or {}  # variables set, or left out where None
        self.drawn, self.shows, self.stdin, self.preexec, self.streams = drawn, shows, stdin, preexec, streams
        self.code = code if code is not None else (FAILURE if message is not None else SUCCESS)


W, P, K = EXAMPLE["windrate"], EXAMPLE["profrate"], EXAMPLE["peakrate"]
ODD_FOLDER = edited("peakrate", lambda d: d.update(folder="lauf\n\x1b[31mrot", error={"exit_code": 4,
                                                                                     "message": "x\x1b]0;y\x07"}))
CASES = [
    Case("negative peakrate deviation: drawn without its error bar, noted",
         {"k.json": edited("peakrate", put(0, "cases", 1, "deviation", -0.04))}, ["k.json", "-o", "k.svg"],
         drawn=["k.svg"], shows=CLIPPED_NOTE + "cases[1].deviation = -0.04"),
    Case("windrate reference of 1.75e308 beside normal points",
         {"w.json": edited("windrate", put(0, "points", 3, "reference", 0, 1.75e308))}, ["w.json", "-o", "w.svg"],
         drawn=["w.svg"], shows=CLIPPED_NOTE + "points[3].reference[0] = 1.75e+308"),
    Case("profrate concentrations of 1.7e308",
         {"p.json": edited("profrate", lambda d: [layer.update(concentration=1.7e308)
                                                  for layer in d["profiles"][0]["layers"]])},
         ["p.json", "-o", "p.svg"], drawn=["p.svg"], shows=CLIPPED_NOTE + "profiles[0].layers[0].concentration"),
    Case("a layer bound of 1.7e308", {"p.json": edited("profrate", put(0, "profiles", 1, "layers", 0, "z2", 1.7e308))},
         ["p.json"], "rateplot: p.json: profiles[1].layers[0].z2 = 1.7e+308 ist unzulässig ("),
    Case("1e400", {"w.json": replaced("windrate", b'"D":0.25', b'"D":1e400')}, ["w.json"],
         "rateplot: w.json: parameters.D = inf ist unzulässig (0 bis 1e+15)"),
    Case("an integer of 400 digits", {"w.json": replaced("windrate", b'"hits":75', b'"hits":' + b"7" * 400)},
         ["w.json"], "rateplot: w.json: components.v.hits = 777777… (400 Ziffern) ist unzulässig (0 bis 1e+15)"),
    Case("counts and hit rate that contradict each other",
         {"w.json": edited("windrate", put(0, "components", "u", {"compared": 10, "hits": 0, "hit_rate": 100}))},
         ["w.json"], "rateplot: w.json: components.u.hit_rate = 100 ist unzulässig (0 von 10 sind 0 %, "
                     "Toleranz 1e-09)"),
    Case("a hit rate where nothing was compared",
         {"w.json": edited("windrate", put(0, "components", "w", {"compared": 0, "hits": 0, "hit_rate": 50}))},
         ["w.json"], "rateplot: w.json: components.w.hit_rate = 50 ist unzulässig (0 von 0 sind 0 %, Toleranz 1e-09)"),
    # Both numbers with the digits that tell them apart, however close they lie.
    Case("a hit rate rounded to six digits",
         {"w.json": edited("windrate", put(0, "components", "u", {"compared": 90, "hits": 89, "hit_rate": 98.8889}))},
         ["w.json"], "rateplot: w.json: components.u.hit_rate = 98.8889 ist unzulässig (89 von 90 sind 98.88889 %, "
                     "Toleranz 1e-09)"),
    Case("a hit rate just past the tolerance",
         {"w.json": edited("windrate", put(0, "components", "u", {"compared": 90, "hits": 89,
                                                                   "hit_rate": 98.88888889}))},
         ["w.json"], "rateplot: w.json: components.u.hit_rate = 98.88888889 ist unzulässig (89 von 90 sind "
                     "98.888888889 %, Toleranz 1e-09)"),
    Case("nested 100,000 deep", {"d.json": b"[" * 100000 + b"]" * 100000}, ["d.json"],
         "rateplot: d.json: kein gültiges JSON (tiefer verschachtelt als ein Dokument)"),
    Case("standard input closed", {}, ["-", "-o", "s.png"], "rateplot: Standardeingabe: geschlossen", stdin=None),
    Case("threshold table to a closed standard output", {"w.json": W, "v.json": W},
         ["w.json", "v.json", "--threshold", "50", "-o", "s.png"],
         "rateplot: Standardausgabe kann nicht geschrieben werden (", streams="closed"),
    Case("threshold table to a full disk", {"w.json": W, "v.json": W}, ["w.json", "v.json", "--threshold", "50",
                                                                        "-o", "s.png"],
         "rateplot: Standardausgabe kann nicht geschrieben werden (No space left on device)",
         streams="full"),
    Case("threshold table to a closed pipe", {"w.json": W, "v.json": W}, ["w.json", "v.json", "--threshold", "50",
                                                                          "-o", "s.png"],
         "rateplot: Standardausgabe kann nicht geschrieben werden (Broken pipe)", streams="pipe"),
    Case("help to a closed standard output", {}, ["--help"],
         "rateplot: Standardausgabe kann nicht geschrieben werden (geschlossen)", streams="closed"),
    Case("a device as output is never replaced", {"w.json": W, "null.png": "/dev/null"}, ["w.json", "-o", "null.png"],
         "rateplot: null.png: Datei kann nicht geschrieben werden (keine gewöhnliche Datei)"),
    Case("a title of 10,000 characters", {"w.json": W}, ["w.json", "--title", "x" * 10000],
         "rateplot: --title: 10000 Zeichen, höchstens 160 (rateplot --help)"),
    Case("under a memory limit with a large document",
         {"w.json": edited("windrate", lambda d: d.update(points=d["points"] * 2000))}, ["w.json"],
         "rateplot: zu wenig Speicher", preexec=limit(resource.RLIMIT_AS, 300 << 20)),
    Case("a title and a name not UTF-8 to svg", {"w.json": edited("windrate", put(0, "folder", "lauf\x1b\udcff"))},
         ["w.json", "--title", os.fsdecode(b"Reihe \xfc\xff\x1b"), "-o", "w.svg"], drawn=["w.svg"],
         shows="Reihe üÿ\\x1b"),
    Case("a failure document with a line feed and escapes in its names", {"e.json": ODD_FOLDER}, ["e.json"],
         "rateplot: e.json: peakrate ist gescheitert (Exit-Code 4): x\\x1b]0;y\\x07"),
    Case("standard error closed: nothing on standard output either", {"w.json": W}, ["w.json", "-o", "w.jpg"], "",
         streams="no stderr"),
    Case("the threshold table shows names with visible escapes",
         {"w.json": edited("windrate", put(0, "folder", "a\nb\x1b")), "v.json": W},
         ["w.json", "v.json", "--threshold", "90", "-o", "s.pdf"], drawn=["s.pdf"], code=BELOW_THRESHOLD,
         shows="a\\nb\\x1b    98.9    83.3    96.4  nein\n"),
    Case("an input as output", {"w.svg": W}, ["w.svg", "-o", "w.svg"],
         "rateplot: w.svg: ist die Eingabe w.svg, sie würde überschrieben"),
    Case("inputs as the numbered pages", {"s-1.png": W, "s-2.png": P}, ["s-1.png", "s-2.png", "-o", "s.png"],
         "rateplot: s-1.png: ist die Eingabe s-1.png, sie würde überschrieben"),
    Case("a symbolic link to an input as output", {"w.json": W, "link.png": "w.json"}, ["w.json", "-o", "link.png"],
         "rateplot: link.png: ist die Eingabe w.json, sie würde überschrieben"),
    Case("a hard link to an input as output", {"w.json": W, "hard.png": ("w.json",)}, ["w.json", "-o", "hard.png"],
         "rateplot: hard.png: ist die Eingabe w.json, sie würde überschrieben"),
    Case("standard input as output", {"w.png": W}, ["-", "-o", "w.png"],
         "rateplot: w.png: ist die Eingabe Standardeingabe, sie würde überschrieben", stdin="w.png"),
    Case("a failed write leaves the figure that was there", {"w.json": W, "w.png": b"old figure"}, ["w.json"],
         "rateplot: w.png: Datei kann nicht geschrieben werden (File too large)",
         preexec=limit(resource.RLIMIT_FSIZE, 20000)),
    Case("a failed write over pages that were inputs of another run", {"w.json": W, "s-1.png": b"1", "s-2.png": b"2"},
         ["w.json", "w.json", "-o", "s.png"], "rateplot: s-",
         preexec=limit(resource.RLIMIT_FSIZE, 50000)),
    Case("no cache folder can be written: the figure, and nothing from matplotlib's log beside it", {"w.json": W},
         ["w.json", "-o", "w.svg"], drawn=["w.svg"],
         env={"MPLCONFIGDIR": None, "HOME": "/proc/self", "XDG_CACHE_HOME": "/proc/self", "XDG_CONFIG_HOME": "/proc/self"}),
    Case("a numbered page that is a link to another page", {"w.json": W, "s-1.png": b"old", "s-2.png": "s-1.png"},
         ["w.json", "w.json", "-o", "s.png"], "rateplot: s-2.png: ist dieselbe Datei wie s-1.png, eine Seite ginge"),
    Case("a loop of symbolic links as output: refused, the links kept",
         {"w.json": W, "a.png": "b.png", "b.png": "a.png"}, ["w.json", "-o", "a.png"],
         "rateplot: a.png: Datei kann nicht geschrieben werden (Too many levels of symbolic links)"),
    Case("an empty -o is a name without an extension, not the default", {"w.json": W}, ["w.json", "-o", ""],
         'rateplot: : unbekannte Endung "" (png, svg oder pdf)'),
    Case("an output name as long as the file system allows", {"w.json": W}, ["w.json", "-o", "a" * 251 + ".png"],
         drawn=["a" * 251 + ".png"]),
    Case("a symbolic link as output is written as its target, the link kept",
         {"w.json": W, "old.png": b"old", "link.png": "old.png"}, ["w.json", "-o", "link.png"],
         drawn=["old.png"]),
]


def contents(folder):
    """Each file's bytes, each symbolic link's target."""
    return {p.name: ("->", os.readlink(p)) if p.is_symlink() else p.read_bytes() for p in folder.iterdir()}


class Hardening(unittest.TestCase):
    def test_each_case(self):
        for case in CASES:
            with self.subTest(case.name), tempfile.TemporaryDirectory(prefix="rateplot-hard-") as scratch:
                self.check(case, Path(scratch))

    def check(self, case, folder):
        for name, data in case.inputs.items():
            if isinstance(data, str):
                (folder / name).symlink_to(data)
            elif isinstance(data, tuple):
                os.link(folder / data[0], folder / name)
            else:
                (folder / name).write_bytes(data)
        before = contents(folder)
        out, err, code = self.run_rateplot(case, folder)
        after = contents(folder)
        self.assertEqual(code, case.code, err)
        if case.message is not None:
            self.assertEqual(after, before, "a file changed")
            self.assertEqual(out, b"")
            if case.streams == "no stderr":
                return
            self.assertTrue(err.decode().startswith(case.message), err)
            self.assertEqual(err.count(b"\n"), 1, err)
            return
        self.assertEqual(err, b"")
        for name in before:
            if name not in case.drawn:
                self.assertEqual(after[name], before[name], name)
        for name in case.drawn:
            self.assertNotEqual(after[name], before.get(name), name)
        for name in case.drawn:
            self.assertTrue(name.endswith(".svg") or after[name].startswith(b"\x89PNG") or
                            after[name].startswith(b"%PDF-"), name)
        svgs = [n for n in case.drawn if n.endswith(".svg")]
        for name in svgs:
            ElementTree.parse(folder / name)
        if case.shows:
            shown = out.decode() if not svgs else (folder / svgs[0]).read_text(encoding="utf-8")
            self.assertIn(case.shows, shown)

    def run_rateplot(self, case, folder):
        env = dict(os.environ, PYTHONPATH=str(support.SOURCE), **case.env)
        env = {k: v for k, v in env.items() if v is not None}
        command = [sys.executable, "-m", "rateplot"] + case.arguments
        streams = {"stdout": subprocess.PIPE, "stderr": subprocess.PIPE}
        opened = []
        if case.stdin is None:
            command = ["sh", "-c", 'exec "$@" <&-', "sh"] + command
        elif isinstance(case.stdin, str):
            streams["stdin"] = open(folder / case.stdin, "rb")
            opened.append(streams["stdin"])
        else:
            streams["input"] = case.stdin
        if case.streams == "closed":
            command = ["sh", "-c", 'exec "$@" >&-', "sh"] + command
        elif case.streams == "no stderr":
            command = ["sh", "-c", 'exec "$@" 2>&-', "sh"] + command
        elif case.streams == "full":
            streams["stdout"] = open("/dev/full", "wb")
            opened.append(streams["stdout"])
        elif case.streams == "pipe":
            read, write = os.pipe()
            os.close(read)
            streams["stdout"] = open(write, "wb")
            opened.append(streams["stdout"])
        try:
            proc = subprocess.run(command, cwd=folder, env=env, preexec_fn=case.preexec, timeout=support.HANG, check=False,
                                  **streams)
        finally:
            for file in opened:
                file.close()
        return proc.stdout or b"", proc.stderr, proc.returncode


class LongSeries(unittest.TestCase):
    def test_summary_over_pages_of_bounded_size(self):
        # Documents without points draw quickly; the summary is what grows.
        # One document past a summary page is enough to make the command
        # page it (test_figures has the paging itself, up to 600 rows):
        # every document costs its own page.
        empty = edited("windrate", lambda d: d.update(points=[]))
        count = series_figure.PAGE_SIZE + 1
        with tempfile.TemporaryDirectory(prefix="rateplot-long-") as scratch:
            folder = Path(scratch)
            names = []
            for n in range(count):
                names.append("t%02d.json" % n)
                (folder / names[-1]).write_bytes(empty)
            result = support.run_rateplot(names + ["-o", "s.pdf", "--threshold", "50"], folder)
            self.assertEqual(result.returncode, SUCCESS, result.stderr)
            pdf = (folder / "s.pdf").read_bytes()
            self.assertEqual(pdf.count(b"/Type /Page\n") + pdf.count(b"/Type /Page "), count + 2)


class Interrupted(unittest.TestCase):
    """Ended from outside while a page is being drawn: one line, 130, and
    neither the figure that was there nor a temporary page is left changed."""

    def test_terminate_and_hangup(self):
        large = edited("windrate", lambda d: d.update(points=d["points"] * 1500))
        env = dict(os.environ, PYTHONPATH=str(support.SOURCE))
        for number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal.Signals(number).name), tempfile.TemporaryDirectory(prefix="rateplot-int-") as d:
                folder = Path(d)
                (folder / "w.json").write_bytes(large)
                (folder / "s-1.png").write_bytes(b"old figure")
                before = contents(folder)
                proc = subprocess.Popen([sys.executable, "-m", "rateplot", "w.json", "w.json", "-o", "s.png"], cwd=folder,
                                        env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                # The first page is complete in its temporary file when the second is begun.
                deadline = time.monotonic() + support.HANG
                while len(list(folder.glob(".rateplot-*"))) < 2 and proc.poll() is None and time.monotonic() < deadline:
                    time.sleep(0.005)
                proc.send_signal(number)
                out, err = proc.communicate(timeout=support.HANG)
                self.assertEqual((proc.returncode, out, err), (130, b"", b"rateplot: abgebrochen\n"))
                self.assertEqual(contents(folder), before)


    def test_interrupt_as_a_temporary_page_is_made(self):
        # The instant between making a temporary page and noting it for
        # removal: an interrupt there left the empty page behind.
        from rateplot import output
        made = tempfile.mkstemp

        def interrupted(*args, **kwargs):
            result = made(*args, **kwargs)
            os.kill(os.getpid(), signal.SIGINT)
            return result

        with tempfile.TemporaryDirectory(prefix="rateplot-int-") as d:
            folder = Path(d)
            with unittest.mock.patch.object(output.tempfile, "mkstemp", interrupted):
                with self.assertRaises(KeyboardInterrupt), output.Pages(folder / "s.svg", 1, []) as pages:
                    pages.write([object()])
            self.assertEqual(list(folder.iterdir()), [])


class Visible(unittest.TestCase):
    def test_what_a_terminal_or_svg_must_not_get_raw(self):
        for text, shown in [("lauf 1 ä €", "lauf 1 ä €"), ("a\nb\x1b[2J", "a\\nb\\x1b[2J"),
                            ("\x7f\x85", "\\x7f\\x85"), ("name\udcff", "name\\udcff"), ("x\uffff", "x\\uffff"),
                            # A right-to-left override would show "gnp.exe" of "exe.png".
                            ("lauf\u202egnp.exe", "lauf\\u202egnp.exe"), ("a\u2066b\u2069", "a\\u2066b\\u2069")]:
            with self.subTest(text=text):
                self.assertEqual(messages.visible(text), shown)


class Guard(unittest.TestCase):
    def test_every_exception_one_line_and_its_code(self):
        missing = ModuleNotFoundError("No module named 'jinja2'", name="jinja2")
        cases = [
            (messages.Failure("a: kaputt"), "rateplot: a: kaputt\n", FAILURE),
            (MemoryError(), "rateplot: zu wenig Speicher\n", FAILURE),
            (RecursionError(), "rateplot: zu tief verschachtelt\n", FAILURE),
            (OSError(errno.ENOMEM, "Cannot allocate memory"), "rateplot: zu wenig Speicher\n", FAILURE),
            (ImportError("Original error was: x.so: failed to map segment from shared object"),
             "rateplot: zu wenig Speicher\n", FAILURE),
            (BrokenPipeError(32, "Broken pipe"), "rateplot: interner Fehler (BrokenPipeError: Broken pipe)\n", FAILURE),
            (KeyboardInterrupt(), "rateplot: abgebrochen\n", 130),
            (ValueError("x\ny"), "rateplot: interner Fehler (ValueError: x\\ny)\n", FAILURE),
            (missing, "rateplot: das Python-Modul jinja2 fehlt (Debian-Paket python3-jinja2 installieren)\n", FAILURE),
        ]
        for error, line, code in cases:
            with self.subTest(type(error).__name__):
                def main(argv, error=error):
                    raise error
                with tempfile.TemporaryFile("w+") as err:
                    saved, sys.stderr = sys.stderr, err
                    try:
                        self.assertEqual(messages.guard("rateplot", main, []), code)
                    finally:
                        sys.stderr = saved
                    err.seek(0)
                    self.assertEqual(err.read(), line)

    def test_the_launcher_tells_a_lack_of_memory_as_the_guard_does(self):
        # Before the guard can be imported, the launcher has only its own copy of the line.
        launcher = (support.SOURCE / "rateplot" / "launcher.py").read_text(encoding="utf-8")
        self.assertIn('"rateplot: %s\\n"' % messages.NO_MEMORY, launcher)

    def test_a_folder_as_standard_input_through_the_launcher(self):
        # The interpreter itself refuses to start on it; the launcher's shell
        # lines close it first, so that it is told as a closed input.
        with tempfile.TemporaryDirectory(prefix="rateplot-stdin-") as scratch:
            folder = os.open(scratch, os.O_RDONLY)
            try:
                result = subprocess.run([str(support.PROGRAMS / "rateplot"), "-", "-o", "x.png"], cwd=scratch,
                                        stdin=folder, capture_output=True, timeout=support.HANG, check=False)
            finally:
                os.close(folder)
            self.assertEqual((result.returncode, result.stdout, result.stderr),
                             (FAILURE, b"", b"rateplot: Standardeingabe: geschlossen\n"))
            self.assertEqual(os.listdir(scratch), [])

    def test_without_matplotlib_one_line_naming_the_package(self):
        # -S leaves out the site packages, where Debian's matplotlib lives.
        with tempfile.TemporaryDirectory(prefix="rateplot-bare-") as scratch:
            tree = Path(scratch)
            (tree / "bin").mkdir()
            (tree / "share" / "windrate-tools").mkdir(parents=True)
            shutil.copy(support.SOURCE / "rateplot" / "launcher.py", tree / "bin" / "rateplot")
            (tree / "share" / "windrate-tools" / "rateplot").symlink_to(support.SOURCE / "rateplot")
            env = dict(os.environ, PYTHONPATH=str(support.SOURCE))
            for command in ([sys.executable, "-S", "-m", "rateplot", "x.json"],
                            [sys.executable, "-S", str(tree / "bin" / "rateplot"), "x.json"]):
                with self.subTest(command[2]):
                    result = subprocess.run(command, cwd=scratch, env=env, capture_output=True, timeout=support.HANG, check=False)
                    self.assertEqual((result.returncode, result.stdout), (FAILURE, b""))
                    self.assertEqual(result.stderr.decode(), "rateplot: das Python-Modul matplotlib fehlt "
                                                             "(Debian-Paket python3-matplotlib installieren)\n")


if __name__ == "__main__":
    unittest.main()
