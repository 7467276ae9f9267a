"""The three programs rateseries may run: found in one folder (beside
rateseries as installed, or --bin), never on PATH and never anything a
series file names, and their version as --version tells it."""

import os
from pathlib import Path

from rateseries.common import messages

NAMES = ("windrate", "profrate", "peakrate")
# The exit codes with which each program documents a failure of its own
# (its man page), each with its failure document under --json.
FAILURE_CODES = {"windrate": (1, 2, 4, 5, 6, 255), "profrate": (1, 2, 3, 4, 5, 10),
                 "peakrate": (1, 2, 3, 4, 5, 7, 10)}
VERSION_TIMEOUT = 30
VERSION_LIMIT = 40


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
                program=program, folder=messages.shown(os.fsdecode(folder))))
        found[program] = path
    return found


def version(path, children):
    """The last word of the program's --version line, or "?" when it gives none
    (run as the tests are, so that a program that hangs or floods is ended)."""
    try:
        out, code = children.run([str(path), "--version"], None, VERSION_TIMEOUT)
    except OSError:
        return "?"
    words = out.decode("latin-1").split() if isinstance(out, bytes) else []
    # Shown in every output, so under their one rule (an ESC in it is \x1b).
    return messages.visible(words[-1][:VERSION_LIMIT]) if code == 0 and words else "?"
