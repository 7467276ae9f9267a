"""The command line and the faults of the Windows programs, run under Wine
from the Linux side on copies of the example test folders:

  command_line.py BIN EXAMPLES

BIN holds windrate, profrate and peakrate (here scripts that start the .exe
under Wine), EXAMPLES the example folders with their expected reports.
Standard output, standard error and the exit code as the shell sees it are
compared byte for byte: LF line ends and the programs' ISO-8859-1 bytes, in
arguments too (Wine passes those unchanged only under a Latin-1 locale).
Each case prints ok or FAIL; the exit code is 1 when any failed.
"""

import os
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from typing import Callable, Optional

WRITE_FAILURE = b"*** Fehler beim Schreiben der Ausgabe!\n"
# How long a program may run before the case calls it hung, as the other
# Python tests wait (their support.py's HANG): no case measures speed.
HANG = 300


@dataclass
class Case:
    name: str
    program: str
    argv: list            # the arguments (bytes) after the program name
    out: bytes            # standard output
    code: int             # the exit code as the shell sees it
    setup: Optional[Callable] = None  # changes the copy of the examples folder
    stdout: str = "pipe"  # or "full" (/dev/full) or "closed" (a pipe nobody reads)
    err: bytes = b""


def report(examples, name):
    with open(os.path.join(examples, name), "rb") as f:
        return f.read()


def cannot_read(path):
    return b'*** Datei "%s" kann nicht gelesen werden!\n' % path


def lines(text, count):
    """The first `count` lines of a report."""
    return b"".join(text.splitlines(keepends=True)[:count])


def rename(old, new):
    return lambda root: os.rename(os.path.join(root, old), os.path.join(root, os.fsdecode(new)))


def into_folder(path):
    def setup(root):
        os.remove(os.path.join(root, path))
        os.mkdir(os.path.join(root, path))
    return setup


def remove(path):
    return lambda root: shutil.rmtree(os.path.join(root, path))


def edit(path, old, new):
    """Replaces the last `old` in the file with `new`."""
    def setup(root):
        full = os.path.join(root, path)
        with open(full, "rb") as f:
            before, found, after = f.read().rpartition(old)
        assert found, (path, old)
        with open(full, "wb") as f:
            f.write(before + new + after)
    return setup


def crlf(folder):
    """Every file below folder with CR LF line ends."""
    def setup(root):
        for top, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                full = os.path.join(top, name)
                with open(full, "rb") as f:
                    text = f.read()
                with open(full, "wb") as f:
                    f.write(text.replace(b"\n", b"\r\n"))
    return setup


def cases(examples):
    wind = report(examples, "windrate/expected.txt")
    summary = report(examples, "windrate/expected-summary.txt")
    prof = report(examples, "profrate/expected.txt")
    peak = report(examples, "peakrate/expected.txt")
    wind_args = [b"windrate", b"wind.dmna", b"vdi.dat"]
    test_windrate = b"Test windrate:\n"
    return [
        Case("windrate usage line", "windrate", [],
             b"Aufruf: windrate <Ordner> <Windfelddatei> <VDI-Datensatz> [-l]\n", 0),
        Case("windrate usage line with two arguments", "windrate", [b"windrate", b"wind.dmna"],
             b"Aufruf: windrate <Ordner> <Windfelddatei> <VDI-Datensatz> [-l]\n", 0),
        Case("profrate usage line", "profrate", [], b"Aufruf: profrate <Ordner>\n", 0),
        Case("peakrate usage line", "peakrate", [], b"Aufruf: peakrate <Ordner>\n", 0),

        Case("windrate wind field missing", "windrate", [b"windrate", b"nix.dmna", b"vdi.dat"],
             test_windrate + cannot_read(b"windrate/nix.dmna"), 1),
        Case("windrate parameter file missing", "windrate", wind_args,
             test_windrate + cannot_read(b"windrate/vdi.TXT"), 1, setup=lambda r: os.remove(r + "/windrate/vdi.TXT")),
        Case("profrate folder missing", "profrate", [b"nix"], b"Test nix:\n" + cannot_read(b"nix/xx-001z.dmna"), 1),
        Case("peakrate case folder missing", "peakrate", [b"peakrate"],
             lines(peak, 3) + cannot_read(b"peakrate/lee/xx-j00z.dmna"), 1, setup=remove("peakrate/lee")),

        Case("windrate data set is a folder", "windrate", wind_args,
             test_windrate + cannot_read(b"windrate/vdi.dat"), 1, setup=into_folder("windrate/vdi.dat")),
        Case("profrate deviations are a folder", "profrate", [b"profrate"],
             b"Test profrate:\n" + cannot_read(b"profrate/xx-001s.dmna"), 1,
             setup=into_folder("profrate/xx-001s.dmna")),
        Case("peakrate luv grid is a folder", "peakrate", [b"peakrate"],
             lines(peak, 4) + cannot_read(b"peakrate/luv/xx-j00z.dmna"), 1,
             setup=into_folder("peakrate/luv/xx-j00z.dmna")),

        # -1 and -2 are exit code 255 to the shell, as on Linux.
        Case("windrate normalisation point outside the field", "windrate", wind_args,
             test_windrate + b"*** Fehler bei der Auswertung (-1)!\n", 255,
             setup=edit("windrate/vdi.TXT", b"refx 0\n", b"refx 100000\n")),
        Case("windrate inflow against the wind", "windrate", wind_args,
             test_windrate + b"*** Fehler bei der Auswertung (-2)!\n", 255,
             setup=edit("windrate/vdi.TXT", b"refr 270\n", b"refr 90\n")),
        Case("windrate element not readable", "windrate", wind_args,
             test_windrate + b"3.tes Datenelement in (30,30,15) nicht lesbar!\n", 4,
             setup=edit("windrate/wind.dmna", b"120.0 4.8101 0.0000 0.0000\n", b"120.0 4.8101 0.0000 -\n")),

        Case("windrate files with CR LF line ends", "windrate", wind_args + [b"-l"], wind, 0,
             setup=crlf("windrate")),
        Case("profrate files with CR LF line ends", "profrate", [b"profrate"], prof, 0, setup=crlf("profrate")),
        Case("peakrate files with CR LF line ends", "peakrate", [b"peakrate"], peak, 0, setup=crlf("peakrate")),
        Case("windrate header line of megabytes", "windrate", wind_args, summary, 0,
             setup=edit("windrate/wind.dmna", b"lowb 0 0 0\n", b"lowb 0 0 0\nname " + b"x" * (5 << 20) + b"\n")),

        # Names: what a Windows user types.
        Case("windrate folder name with a space", "windrate", [b"test folder", b"wind.dmna", b"vdi.dat"],
             summary.replace(b"windrate", b"test folder"), 0, setup=rename("windrate", "test folder")),
        Case("profrate folder given with backslashes", "profrate", [b"sub\\profrate"],
             prof.replace(b"Test profrate:", b"Test sub\\profrate:"), 0, setup=lambda r: into_sub(r, "profrate")),
        # The document lists each file by the path as the program joined
        # it: the folder as given, backslashes and all, "/" and the name.
        Case("profrate document of a folder given with backslashes", "profrate", [b"sub\\profrate", b"--json"],
             report(examples, "profrate/expected.json").replace(b'"folder":"profrate"', b'"folder":"sub\\\\profrate"')
             .replace(b'"profrate/', b'"sub\\\\profrate/'), 0, setup=lambda r: into_sub(r, "profrate")),
        Case("windrate names in another case", "windrate", [b"WindRate", b"WIND.DMNA", b"Vdi.Dat"],
             summary.replace(b"windrate", b"WindRate").replace(b"wind.dmna", b"WIND.DMNA")
             .replace(b"vdi.dat", b"Vdi.Dat"), 0),
        Case("peakrate ISO-8859-1 folder name", "peakrate", [b"Pr\xfcf\xe4ll"],
             peak.replace(b"peakrate", b"Pr\xfcf\xe4ll"), 0, setup=rename("peakrate", b"Pr\xfcf\xe4ll")),
        Case("windrate ISO-8859-1 file name missing", "windrate", [b"windrate", b"f\xfcr.dmna", b"vdi.dat"],
             test_windrate + cannot_read(b"windrate/f\xfcr.dmna"), 1),

        # Output that cannot be written: a success becomes 1 with the one
        # message on standard error, a failure keeps its code.
        Case("windrate output to a full disk", "windrate", wind_args, b"", 1, stdout="full", err=WRITE_FAILURE),
        Case("profrate failure on a full disk", "profrate", [b"nix"], b"", 1, stdout="full"),
        Case("peakrate output to a closed pipe", "peakrate", [b"peakrate"], b"", 1, stdout="closed",
             err=WRITE_FAILURE),
    ]


def into_sub(root, folder):
    os.mkdir(os.path.join(root, "sub"))
    os.rename(os.path.join(root, folder), os.path.join(root, "sub", folder))


def run(binary, case, cwd):
    """(stdout, stderr, exit code) of one case."""
    argv = [os.fsencode(binary)] + case.argv
    if case.stdout == "pipe":
        proc = subprocess.run(argv, cwd=cwd, capture_output=True, timeout=HANG)
        return proc.stdout, proc.stderr, proc.returncode & 0xFF
    if case.stdout == "full":
        with open("/dev/full", "wb") as full:
            proc = subprocess.run(argv, cwd=cwd, stdout=full, stderr=subprocess.PIPE, timeout=HANG)
        return b"", proc.stderr, proc.returncode & 0xFF
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        proc = subprocess.run(argv, cwd=cwd, stdout=write_end, stderr=subprocess.PIPE, timeout=HANG)
    finally:
        os.close(write_end)
    return b"", proc.stderr, proc.returncode & 0xFF


def main():
    bin_dir, examples = sys.argv[1], os.path.abspath(sys.argv[2])
    failed = 0
    for case in cases(examples):
        with tempfile.TemporaryDirectory(prefix="wine-cases-") as root:
            for name in ("windrate", "profrate", "peakrate"):
                shutil.copytree(os.path.join(examples, name), os.path.join(root, name))
            if case.setup:
                case.setup(root)
            got = run(os.path.join(bin_dir, case.program), case, root)
        want = (case.out, case.err, case.code)
        if got == want:
            print("ok    " + case.name)
            continue
        failed = 1
        print("FAIL  %s:" % case.name)
        for what, g, w in zip(("stdout", "stderr", "exit code"), got, want):
            if g != w:
                print("  %s %r\n  expected %r" % (what, g[:400] if isinstance(g, bytes) else g,
                                                  w[:400] if isinstance(w, bytes) else w))
    return failed


if __name__ == "__main__":
    sys.exit(main())
