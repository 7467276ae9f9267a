"""The three programs rateseries may run: found in one folder (beside
rateseries as installed, or --bin), never on PATH and never anything a
series file names, and their version as --version tells it."""

import os
import subprocess
from pathlib import Path

from rateseries import messages

VERSION_TIMEOUT = 30


def _executable(folder, program):
    for name in (program, program + ".exe"):
        path = Path(folder).resolve() / name
        if path.is_file() and os.access(path, os.X_OK):
            return path
    return None


def find(folder, needed):
    """program -> path for each program in `needed`; a missing one is a
    usage error before anything runs."""
    if folder is None:
        raise messages.Failure(messages.PROGRAMS_UNKNOWN)
    found = {}
    for program in sorted(needed):
        path = _executable(folder, program)
        if path is None:
            raise messages.Failure(messages.PROGRAM_MISSING.format(
                program=program, folder=messages.visible(os.fsdecode(folder))))
        found[program] = path
    return found


def version(path):
    """The last word of the program's --version line, or "?" when it gives none."""
    try:
        proc = subprocess.run([str(path), "--version"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=VERSION_TIMEOUT, check=False)
    except (OSError, subprocess.SubprocessError):
        return "?"
    words = proc.stdout.decode("latin-1").split()
    return words[-1] if proc.returncode == 0 and words else "?"
