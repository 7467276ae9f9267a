"""Each program under a limit of its address space, from the least it
starts with to what a complete run needs, in text and in JSON mode: a lack
of memory wherever it strikes ends the run with the memory message and exit
code 1 after what was printed before (text), or with one valid document of
the failure form (JSON); never an abort. windrate is given a data set large
enough that memory can run out early (the wind field's reading) and late
(the reference records), and both must be seen. And windrate's document of
many points takes no more memory than its text report.

  memory_limits.py --binary BIN --version VERSION [unittest arguments]

BIN is one of the programs; the others are taken from its folder.
"""

import os
import random
import resource
import shutil
import subprocess
import tempfile
import unittest

import documents

SOURCE_DIR = documents.SOURCE_DIR
EXAMPLES = os.path.join(SOURCE_DIR, "examples")

# Every memory message of the programs, as text and as the documents show it.
MEMORY = {
    b"*** Speicher kann nicht reserviert werden!\n": "early",
    b"*** Speicher f\xfcr Winddaten kann nicht reserviert weren!\n": "early",
    b"*** Speicher f\xfcr VDI-Daten kann nicht reserviert weren!\n": "late",
}
MEMORY_JSON = {text[4:-1].decode("latin-1") for text in MEMORY}

# Limits tried between the least and the most a run needs.
STEPS = 24


def run(command, cwd, limit):
    def restrict():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    proc = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          preexec_fn=restrict if limit else None, timeout=300)
    return proc.returncode, proc.stdout, proc.stderr


def peak_rss(command, cwd):
    """The peak resident memory of a run, in bytes."""
    with open(os.devnull, "wb") as sink:
        proc = subprocess.Popen(command, cwd=cwd, stdout=sink)
        _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    assert proc.returncode == 0, command
    return usage.ru_maxrss * 1024


def least(command, cwd, accept, low, high, precision=65536):
    """The least limit (to `precision` bytes) at which `accept` holds for the run's outcome."""
    while high - low > precision:
        middle = (low + high) // 2
        if accept(run(command, cwd, middle)):
            high = middle
        else:
            low = middle
    return high


def windrate_folder(root, points=150000):
    """A flat field of 20 x 20 cells and `points` reference points, all in the box."""
    folder = os.path.join(root, "T")
    os.mkdir(folder)
    with open(os.path.join(folder, "w.dmna"), "w") as f:
        f.write('sequ "i,j,k"\nsize 16\nxmin 0\nymin 0\ndelta 10\nlowb 0 0 0\nhghb 20 20 10\n*\n')
        f.write("".join("%d %.1f 0.1 0.01\n" % (10 * k, 2 + 0.1 * k) for _ in range(21 * 21) for k in range(11)))
    rng = random.Random(3)
    with open(os.path.join(folder, "v.dat"), "w") as f:
        f.write("".join("%d %.1f %.1f %.1f 1.1 0.05 0\n" % (n, rng.uniform(10, 190), rng.uniform(10, 190),
                                                              rng.uniform(1, 90)) for n in range(points)))
    with open(os.path.join(folder, "v.TXT"), "w") as f:
        f.write("xmin 0\nxmax 200\nymin 0\nymax 200\nzmin 0\nzmax 100\nrefx 100\nrefy 100\nrefr 270\n"
                "wfac 0.05\ndfac 0.25\n")
    return ["T", "w.dmna", "v.dat", "-l"]


def peakrate_large_folder(root, line_loop):
    """A case of two grids of 500 x 2000 values of " %10.3e", 11 MB each, read
    in parallel parts on a machine of two or more hardware threads; with
    `line_loop` their first rows are a blank longer, so that the rows are
    not all of one length and are read one after the other."""
    folder = os.path.join(root, "T")
    for case in ("ohne", "lee", "luv"):
        os.makedirs(os.path.join(folder, case))
    first = " " if line_loop else ""
    rows = {
        "z": "".join("".join(" %10.3e" % (1.0 / (1.0 + ((i - 300) ** 2 + (j - 1700) ** 2) * 1e-3))
                             for i in range(1, 501)) + "\n" for j in range(2000, 0, -1)),
        "s": "".join("".join(" %10.3e" % (1.0 + (3 * i + j) % 50) for i in range(1, 501)) + "\n"
                     for j in range(2000, 0, -1)),
    }
    heads = {"z": "xmin -500\nymin -1000\ndelta 1\nhghb 500 2000\n*\n", "s": "hghb 500 2000\n*\n"}
    for kind in ("z", "s"):
        with open(os.path.join(folder, "ohne", "xx-j00%s.dmna" % kind), "w") as f:
            f.write(heads[kind] + first + rows[kind])
    for case in ("lee", "luv"):
        with open(os.path.join(folder, case, "xx-j00z.dmna"), "w") as f:
            f.write("xmin 0\nymin 0\ndelta 10\nhghb 2 2\n*\n0.2 0.1\n0.4 0.3\n")
        with open(os.path.join(folder, case, "xx-j00s.dmna"), "w") as f:
            f.write("hghb 2 2\n*\n9 9\n3 9\n")
    return ["T"]


class MemoryLimits(unittest.TestCase):
    binary_dir = None

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="memory-limits-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def check_text(self, program, outcome, want):
        """The kind of failure ("early", "late"), None for a complete run."""
        code, out, err = outcome
        self.assertEqual(err, b"", program)
        if code == 0:
            self.assertEqual(out, want)
            return None
        self.assertEqual(code, 1, (program, out[-200:]))
        message = next((m for m in MEMORY if out.endswith(m)), None)
        self.assertIsNotNone(message, (program, out[-200:]))
        self.assertTrue(want.startswith(out[:-len(message)]), (program, out[-200:]))
        return MEMORY[message]

    def check_json(self, program, outcome, want):
        code, out, err = outcome
        self.assertEqual(err, b"", program)
        if code == 0:
            self.assertEqual(out, want)
            return
        self.assertEqual(code, 1, (program, out[-200:]))
        doc = documents.read_document(program, out)
        error = doc.pop("error")
        self.assertEqual(error["exit_code"], 1)
        self.assertIn(error["message"], MEMORY_JSON)
        # What the document holds beside the error: the names, and any part
        # (profile, case) that was complete.
        whole = documents.parse(want)
        for key, value in doc.items():
            if isinstance(value, list):
                self.assertEqual(value, whole[key][:len(value)], key)
            else:
                self.assertEqual(value, whole[key], key)

    def scan(self, program, args, cwd):
        binary = os.path.join(self.binary_dir, program)
        starts = least([binary, "--version"], cwd, lambda o: o[0] == 0, 0, 1 << 30)
        kinds = set()
        for mode in ([], ["--json"]):
            command = [binary] + args + mode
            code, want, err = run(command, cwd, 0)
            self.assertEqual((code, err), (0, b""), command)
            enough = least(command, cwd, lambda o: o[0] == 0, starts, 1 << 31)
            # Until the command line is read a run is in text mode: the
            # document starts where its names can be made.
            first = least(command, cwd, lambda o: o[1] not in MEMORY, starts, enough) if mode else starts
            for step in range(STEPS + 1):
                limit = first + (enough - first) * step // STEPS
                with self.subTest(program=program, mode=mode, limit=limit):
                    outcome = run(command, cwd, limit)
                    if mode:
                        self.check_json(program, outcome, want)
                    else:
                        kinds.add(self.check_text(program, outcome, want))
        return kinds

    def test_below_the_runtimes_reserve(self):
        """From the least limit the loader needs up to where --version
        succeeds, the runtime may lack even the memory for the exception of
        a lack of memory: still the memory message and exit code 1, or a
        complete run; never an abort. With --json the message is a failure
        document, or the text message when memory ran out before the
        command line was read (the document needs its names)."""
        runs = {"windrate": windrate_folder(self.root, points=10), "profrate": ["profrate"], "peakrate": ["peakrate"]}
        for program in ("profrate", "peakrate"):
            shutil.copytree(os.path.join(EXAMPLES, program), os.path.join(self.root, program))
        for program, args in runs.items():
            binary = os.path.join(self.binary_dir, program)
            version = [binary, "--version"]
            loads = least(version, self.root, lambda o: o[0] != 127, 0, 1 << 30, 4096)
            starts = least(version, self.root, lambda o: o[0] == 0, loads, 1 << 30, 4096)
            for limit in range(loads, starts + 8 * 4096, 4096):
                for command in (version, [binary] + args, [binary] + args + ["--json"]):
                    with self.subTest(command=command[1:], limit=limit):
                        code, out, err = run(command, self.root, limit)
                        self.assertIn(code, (0, 1), (out[-200:], err))
                        self.assertEqual(err, b"")
                        if code == 0:
                            continue
                        if command[-1] == "--json" and out not in MEMORY:
                            self.assertIn(documents.read_document(program, out)["error"]["message"], MEMORY_JSON)
                        else:
                            self.assertIn(out, MEMORY)

    def test_windrate(self):
        args = windrate_folder(self.root)
        kinds = self.scan("windrate", args, self.root)
        self.assertTrue({"early", "late", None} <= kinds, kinds)

    def test_windrate_document_streams(self):
        """The document of 150,000 points costs no more memory than the text
        report: its points are written as they go, not held."""
        args = windrate_folder(self.root)
        command = [os.path.join(self.binary_dir, "windrate")] + args
        text = peak_rss(command, self.root)
        document = peak_rss(command + ["--json"], self.root)
        self.assertLess(document, text + 4 * 1024 * 1024, (text, document))

    def test_profrate(self):
        shutil.copytree(os.path.join(EXAMPLES, "profrate"), os.path.join(self.root, "profrate"))
        kinds = self.scan("profrate", ["profrate"], self.root)
        self.assertTrue({"early", None} <= kinds, kinds)

    def test_parallel_read_takes_no_more_than_the_row_loop(self):
        """A large grid read in parallel parts leaves the grids read behind
        it as much address space as the row loop does: the least limit of a
        complete run is the same (within a few pages), and so is the report."""
        binary = os.path.join(self.binary_dir, "peakrate")
        outcomes = []
        for line_loop in (True, False):
            root = os.path.join(self.root, "row-loop" if line_loop else "parallel")
            os.mkdir(root)
            command = [binary] + peakrate_large_folder(root, line_loop)
            code, want, err = run(command, root, 0)
            self.assertEqual((code, err), (0, b""), line_loop)
            outcomes.append((least(command, root, lambda o: o[0] == 0, 1 << 20, 1 << 31, 4096), want))
        (row_loop, row_report), (parallel, parallel_report) = outcomes
        self.assertEqual(parallel_report, row_report)
        self.assertLessEqual(parallel, row_loop + 4 * 4096, (row_loop, parallel))

    def test_peakrate(self):
        shutil.copytree(os.path.join(EXAMPLES, "peakrate"), os.path.join(self.root, "peakrate"))
        kinds = self.scan("peakrate", ["peakrate"], self.root)
        self.assertTrue({"early", None} <= kinds, kinds)


if __name__ == "__main__":
    known, argv = documents.arguments(__doc__)
    MemoryLimits.binary_dir = os.path.dirname(known.binary)
    unittest.main(argv=argv)
