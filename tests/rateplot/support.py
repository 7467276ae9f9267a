"""What the rateplot tests share: the real programs' documents, of the
example folders and of folders made by the oracle's generator, and rateplot
run as a command as a user runs it.

The build's bin/ comes in RATEPLOT_PROGRAMS (set by CMake)."""

import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE / "examples"
sys.path.insert(0, str(SOURCE))
sys.path.insert(0, str(SOURCE / "tests" / "oracle"))

import generate  # noqa: E402
from rateplot import documents  # noqa: E402

PROGRAMS = Path(os.environ["RATEPLOT_PROGRAMS"])
# How long a test waits for a command, or for a state it is to reach, before
# it calls it hung: far past what a loaded machine of two cores needs (the
# test's own limit in CMake is above it). No test measures speed; bench/ does.
HANG = 300
# Each example as the README runs it, from examples/.
EXAMPLE_ARGUMENTS = {
    "windrate": ["windrate", "wind.dmna", "vdi.dat"],
    "profrate": ["profrate"],
    "peakrate": ["peakrate"],
}


def run_program(program, arguments, cwd):
    """(standard output, exit code) of a built program."""
    proc = subprocess.run([str(PROGRAMS / program)] + arguments, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=HANG, check=False)
    return proc.stdout, proc.returncode


def example_document(program):
    return run_program(program, EXAMPLE_ARGUMENTS[program] + ["--json"], EXAMPLES)[0]


def example_report_text(program):
    """The example's text report, as the program prints it without --json."""
    return run_program(program, EXAMPLE_ARGUMENTS[program], EXAMPLES)[0].decode("latin-1")


class Generated:
    """A generated test folder's document and text report."""

    def __init__(self, seed, document, report):
        self.seed = seed
        self.document = document
        self.report = report

    def json(self):
        return json.loads(self.document)


def generated(program, seeds):
    """The generated cases among `seeds` whose run succeeded."""
    cases = []
    for seed in seeds:
        with tempfile.TemporaryDirectory(prefix="rateplot-%s-" % program) as root:
            case = generate.generate(program, seed, root)
            arguments = [os.fsdecode(a) for a in case.argv[1:]]
            document, _ = run_program(program, arguments + ["--json"], root)
            report, _ = run_program(program, arguments, root)
        doc = json.loads(document)
        if "error" not in doc and "usage" not in doc:
            cases.append(Generated(seed, document, report.decode("latin-1")))
    return cases


def report_of(document, name="dokument.json"):
    return documents.parse(name, document)


def run_rateplot(arguments, cwd, stdin=b""):
    """rateplot as a command, with the interpreter that runs the tests."""
    env = dict(os.environ, PYTHONPATH=str(SOURCE))
    return subprocess.run([sys.executable, "-m", "rateplot"] + [str(a) for a in arguments], cwd=cwd, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=HANG, check=False)
