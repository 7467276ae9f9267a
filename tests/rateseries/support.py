"""What the rateseries tests share: series folders built from the examples
and the oracle's generated folders, and rateseries run as a command the way
a user runs it (the build tree's bin/rateseries beside the built programs).

The build's bin/ comes in RATESERIES_PROGRAMS (set by CMake)."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE / "examples"
SCHEMA = SOURCE / "schema" / "rateseries.schema.json"
sys.path.insert(0, str(SOURCE))
sys.path.insert(0, str(SOURCE / "tests" / "oracle"))

import generate  # noqa: E402

PROGRAMS = Path(os.environ["RATESERIES_PROGRAMS"])
COMMAND = PROGRAMS / "rateseries"
# A sanitizer build's programs reserve terabytes of address space: there
# they run under a limit past that.
SANITIZED = os.environ.get("RATESERIES_SANITIZED") == "ON"
OPTIONS = ["--memory", str(1 << 30)] if SANITIZED else []
COMMAND_LINE = [sys.executable, str(COMMAND)] + OPTIONS
EPOCH = "1766534400"  # 24.12.2025, 00:00 UTC
# How long a test waits for a command, or for a state it is to reach, before
# it calls it hung: far past what a loaded machine of two cores needs (the
# test's own limit in CMake is above it). No test measures speed; bench/ does.
HANG = 300
# A wall time that shows a run did not wait for the stand-ins that sleep 300 s.
NOT_WAITED = 150


def toml_string(text):
    return json.dumps(text, ensure_ascii=False)


def test_table(program, folder, **keys):
    lines = ["[[test]]", "program = %s" % toml_string(program), "folder = %s" % toml_string(folder)]
    for key, value in keys.items():
        lines.append("%s = %s" % (key, toml_string(value) if isinstance(value, str) else value))
    return "\n".join(lines) + "\n"


def windrate_table(folder, **keys):
    return test_table("windrate", folder, **dict(dict(wind="wind.dmna", data="vdi.dat"), **keys))


class SeriesFolder:
    """A scratch folder holding test folders and a series file over them."""

    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="rateseries-test-"))

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def copy_example(self, program, name=None):
        target = self.root / (name or program)
        shutil.copytree(EXAMPLES / program, target)
        return target.name

    def no_values(self, name="leer"):
        """A windrate folder whose only reference point lies outside the box."""
        self.copy_example("windrate", name)
        (self.root / name / "vdi.dat").write_text("    1  -130.0     0.0   10.0   0.500   0.000   0.000\n")
        return name

    def broken(self, name="kaputt"):
        """A windrate folder without its wind field: windrate fails with exit code 1."""
        self.copy_example("windrate", name)
        (self.root / name / "wind.dmna").unlink()
        return name

    def hanging(self, name="haengt"):
        """A peakrate folder whose first grid is a FIFO nobody writes: peakrate waits for ever."""
        self.copy_example("peakrate", name)
        grid = next((self.root / name / "ohne").glob("*.dmna"))
        grid.unlink()
        os.mkfifo(grid)
        return name

    def scale_measured(self, name="profrate"):
        """Doubles three and quadruples four measured values of the profrate
        folder `name`: fewer hits, fewer pairs within a factor of two, a
        larger nmse."""
        path = self.root / name / "D1-4-TR.TXT"
        lines = path.read_text(encoding="latin-1").split("\n")
        for n in range(4, 11):
            value = lines[n].split()[-1]
            lines[n] = lines[n][:lines[n].rindex(value)] + "%.4E" % (float(value) * (2 if n < 8 else 4))
        path.write_text("\n".join(lines), encoding="latin-1")

    def many_points(self, count, name="dicht"):
        """A windrate folder with `count` reference points inside the box."""
        self.copy_example("windrate", name)
        lines = []
        for n in range(count):
            x = -95.0 + 190.0 * (n % 997) / 997
            y = -45.0 + 90.0 * (n % 89) / 89
            z = 2.0 + 50.0 * (n % 101) / 101
            lines.append("%6d %7.1f %7.1f %6.1f %7.3f %7.3f %7.3f" % (n + 1, x, y, z, 0.9 + (n % 7) * 0.03,
                                                                  0.01 * (n % 5), -0.01 * (n % 3)))
        (self.root / name / "vdi.dat").write_text("\n".join(lines) + "\n")
        return name

    def generated(self, program, seeds):
        """(name, folder, arguments) of the oracle's generated cases among
        `seeds` whose arguments are text a series file can hold."""
        cases = []
        for seed in seeds:
            base = self.root / "gen" / ("%s-%d" % (program, seed))
            base.mkdir(parents=True)
            case = generate.generate(program, seed, str(base))
            needed = 4 if program == "windrate" else 2
            try:
                argv = [a.decode("ascii") for a in case.argv[:needed]]
            except UnicodeDecodeError:
                continue
            if len(argv) < needed:
                continue
            cases.append(("%s-%d" % (program, seed), os.path.relpath(base / argv[1], self.root), argv[2:]))
        return cases

    def write(self, text, name="series.toml"):
        path = self.root / name
        path.write_text(text, encoding="utf-8")
        return path


class ExamplesCase(unittest.TestCase):
    """A test in a scratch folder holding the three example folders."""

    def setUp(self):
        self.series = SeriesFolder()
        self.addCleanup(self.series.remove)
        for program in ("windrate", "profrate", "peakrate"):
            self.series.copy_example(program)

    def run_series(self, text, *options, env=None):
        """rateseries on `text` as series.toml: (exit code, standard error)."""
        path = self.series.write(text)
        code, out, err = run([path.name, *options], cwd=self.series.root, env=env)
        self.assertEqual(out, "")
        return code, err


def run(arguments, cwd=None, env=None, timeout=HANG, stdin=subprocess.DEVNULL):
    """rateseries as a command: (exit code, standard output, standard error)."""
    environment = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH)
    environment.update(env or {})
    proc = subprocess.run(COMMAND_LINE + [str(a) for a in arguments], cwd=cwd, env=environment,
                          stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, check=False)
    return proc.returncode, proc.stdout.decode("utf-8", "replace"), proc.stderr.decode("utf-8", "replace")


def summary(folder):
    return json.loads((Path(folder) / "summary.json").read_text(encoding="utf-8"))


def tree(folder):
    """path -> bytes of every file below `folder`."""
    folder = Path(folder)
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


def version():
    """The built programs' version, as --version tells it."""
    out = subprocess.run([str(PROGRAMS / "windrate"), "--version"], stdout=subprocess.PIPE, check=True).stdout
    return out.decode().split()[-1]
