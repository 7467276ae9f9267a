"""What every program's JSON tests share: a run in JSON mode checked against
the text mode of the same run, and the command-line table that holds for all
three programs (--help, --version, the usage line, options in odd places,
"--", folder names, an unwritable standard output).

A program's test module subclasses ProgramTest with its fixture and calls
main(); the command line gives the binary and the expected version.
"""

import os
import shutil
import sys
import tempfile
import unittest

import documents
import modes

HELP_OPTIONS = (
    "  --json      Bericht als JSON-Dokument (UTF-8)\n"
    "  --help      diese Hilfe\n"
    "  --version   Version des Programms\n"
    "  --          Ende der Optionen\n"
    "Mehr: man %(program)s (Windows: man\\%(program)s.txt)\n"
)


class ProgramTest(unittest.TestCase):
    """Subclasses set program, usage, help_lines (before the common ones),
    args (a valid run, the folder b"T" first), tail (an argument a program
    takes or ignores after them), opens (the files a complete run of args
    opens, in order, below its folder) and write(root, folder)."""

    program = None
    binary = None
    version = None
    usage = None
    help_lines = ""
    args = []
    tail = []
    opens = []

    def write(self, root, folder=b"T"):
        raise NotImplementedError

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="json-%s-" % self.program)
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def reset(self):
        """An empty test root again, for the next case of a table."""
        shutil.rmtree(self.root)
        os.mkdir(self.root)

    def opened(self, count=None, folder="T"):
        """The document's "inputs" of a run of args that opened the first
        `count` files (all by default), the folder shown as `folder`."""
        return [folder + "/" + name for name in self.opens[:count]]

    # ------------------------------------------------------------ running

    def text(self, args, cwd=None):
        return documents.run(self.binary, args, cwd or self.root)

    def document(self, args, code=None, cwd=None):
        """Runs args (which hold --json) and the same run in text mode; checks
        what holds for every document and returns it. `code`: the exit code
        the run must end with."""
        doc, got, problems = modes.compare(self.program, self.binary, args, cwd or self.root, self.version)
        shown = [os.fsdecode(a) for a in args]
        self.assertEqual(problems, [], shown)
        if code is not None:
            self.assertEqual(got, code, shown)
        return doc

    def failures(self, args, table):
        """Rows (name, changes, exit code, message, opened, members): each a
        fresh folder written with the changes, then the failure of args with
        the first `opened` files of a complete run as its inputs and the
        members known before it (the parts complete, the input names)."""
        for name, changes, code, message, opened, known in table:
            with self.subTest(name):
                self.reset()
                self.write(self.root, **changes)
                self.failure(args, code, message, inputs=self.opened(opened), **known)

    def failure(self, args, code, message, **known):
        """A failed run: its error and the parts complete before it."""
        doc = self.document(args, code)
        self.assertEqual(doc["error"], {"exit_code": code, "message": message}, args)
        for key, value in known.items():
            self.assertEqual(doc[key], value, "%s of %s" % (key, args))
        return doc

    # ------------------------------------------------------------ the shared table

    def test_help_and_version(self):
        self.write(self.root)
        help_text = (self.usage + "\n" + self.help_lines
                     + HELP_OPTIONS % {"program": self.program}).encode("latin-1")
        version = ("%s %s\n" % (self.program, self.version)).encode("latin-1")
        first = self.args[:1]
        cases = [
            (["--help"], help_text),
            (["--json", "--help"], help_text),
            (self.args + ["--help"], help_text),
            (first + ["--help", "--json"], help_text),
            (["--version", "--help"], help_text),
            (["--help", "--version"], help_text),
            (["--version"], version),
            (["--json", "--version"], version),
            (self.args + self.tail + ["--version"], version),
            (["--version"] + first, version),
        ]
        for args, out in cases:
            with self.subTest(args=args):
                got = self.text(args)
                self.assertEqual((got.out, got.err, got.code), (out, b"", 0))

    def test_usage_line(self):
        usage = self.usage.encode("latin-1") + b"\n"
        for args in [[], ["--"], self.args[:-1]]:
            with self.subTest(args=args):
                got = self.text(args)
                self.assertEqual((got.out, got.code), (usage, 0))
        for args in [["--json"], ["--json", "--"], self.args[:-1] + ["--json"], ["--json", "--"] + self.args[:-1]]:
            with self.subTest(args=args):
                doc = self.document(args, 0)
                self.assertEqual(doc, {"program": self.program, "version": self.version, "usage": self.usage})

    def test_options_anywhere(self):
        """--json before, between and after the positionals, and "--" among
        them, leave the run as it is."""
        self.write(self.root)
        reference = self.document(self.args + ["--json"], 0)
        a = self.args
        json_runs = [["--json"] + a, ["--json", "--json"] + a, ["--json", "--"] + a,
                     a[:1] + ["--json", "--"] + a[1:], a + ["--json", "--"], a + self.tail + ["--json"],
                     a + ["--json"] + self.tail]
        json_runs += [a[:n] + ["--json"] + a[n:] for n in range(1, len(a))]
        for args in json_runs:
            with self.subTest(args=args):
                self.assertEqual(self.document(args), reference)
        # Text mode: "--" anywhere among the positionals changes nothing.
        text_runs = [(["--"] + a, a), (a[:1] + ["--"] + a[1:], a), (a + ["--"], a),
                     (a + ["--"] + self.tail, a + self.tail), (a[:-1] + ["--"] + a[-1:] + self.tail, a + self.tail)]
        for args, same_as in text_runs:
            with self.subTest(args=args):
                got, want = self.text(args), self.text(same_as)
                self.assertEqual((got.out, got.code), (want.out, want.code))

    def test_option_names_as_positionals(self):
        """After "--" an option's name is a positional; so is any other
        argument that begins with "--"; "./--json" names a folder "--json"."""
        self.write(self.root)
        os.symlink("T", os.path.join(self.root, "--json"))
        rest = self.args[1:]
        reference = self.document(self.args + ["--json"], 0)
        for args, folder in [(["--json", "--", "--json"] + rest, "--json"), (["./--json", "--json"] + rest, "./--json"),
                             (["--json", "--", "--help"] + rest, None)]:
            with self.subTest(args=args):
                if folder is None:
                    doc = self.document(args)
                    self.assertEqual(doc["folder"], "--help")
                    self.assertIn("error", doc)
                    self.assertIn('"--help/', doc["error"]["message"])
                else:
                    self.assertEqual(self.document(args), dict(reference, folder=folder,
                                                               inputs=self.opened(folder=folder)))
        # Text mode: the folder "--json" given after "--" is read.
        want = self.text(self.args)
        got = self.text(["--", "--json"] + rest)
        self.assertEqual(got.code, 0)
        self.assertEqual(got.out, want.out.replace(b"Test T:", b"Test --json:", 1)
                         .replace(b"Ordner            : T\n", b"Ordner            : --json\n", 1))
        doc = self.document(["--json", "--other"] + rest, 1)
        self.assertEqual(doc["folder"], "--other")
        self.assertIn('"--other/', doc["error"]["message"])

    def test_folder_names(self):
        """Every valid UTF-8 sequence of a name is kept, every other byte is
        ISO-8859-1; a name in a message reads as it does in "folder"."""
        for folder, shown in [(b"T\xc3\xbc", "T\u00fc"), (b"T\xfc", "T\u00fc"), (b"T \xe4\xf6 x", "T \u00e4\u00f6 x"),
                              (b"T\xc3\xbc\xfc", "T\u00fc\u00fc"), (b"odd/\xc3\xa9\xff", "odd/\u00e9\u00ff")]:
            with self.subTest(folder=folder):
                self.reset()
                self.write(self.root, folder)
                doc = self.document([folder] + self.args[1:] + ["--json"], 0)
                self.assertEqual(doc["folder"], shown)
                self.assertEqual(doc["inputs"], self.opened(folder=shown))
                # The same name, missing: the message shows it as "folder" does.
                doc = self.document([folder + b"x"] + self.args[1:] + ["--json"], 1)
                self.assertEqual(doc["folder"], shown + "x")
                self.assertEqual(doc["inputs"], [])
                self.assertIn('"%sx/' % shown, doc["error"]["message"])

    def test_inputs_as_built(self):
        """Each path as the program joined it, the folder as given, "/" and
        the name: nothing is made canonical, a slash at the folder's end stays."""
        self.write(self.root)
        for folder in ["./T", "T/", "T/../T", os.path.join(self.root, "T")]:
            with self.subTest(folder=folder):
                doc = self.document([folder] + self.args[1:] + ["--json"], 0)
                self.assertEqual(doc["inputs"], self.opened(folder=folder))

    def test_unwritable_output(self):
        """A run that would succeed ends with 1 and the message on standard
        error; a failure keeps its code and says nothing more."""
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        self.write(self.root)
        for args, code in [(self.args + ["--json"], 0), (["--json"], 0), (["--help"], 0), (["--version"], 0),
                           (["--json", "missing"] + self.args[1:], 1)]:
            with self.subTest(args=args):
                self.assertEqual(modes.unwritable(self.binary, args, self.root, code), [])


def main(test_class):
    """Runs the tests of the calling module, test_class among them, with the
    binary and version the command line gives."""
    known, argv = documents.arguments(sys.modules["__main__"].__doc__)
    test_class.binary = known.binary
    test_class.version = known.expected_version
    unittest.main(module="__main__", argv=argv)
