"""The version of rateplot and rateseries, the one the programs print, and
the commit they were built from: both as the build wrote them into
windrate_tools_version beside the packages (installed, in the build tree
and in the wheel). Run from a source tree that was never built, neither is
known."""

try:
    from windrate_tools_version import COMMIT, VERSION
except ImportError:
    VERSION, COMMIT = "?", None


def text(program):
    """--version's answer: the program and its version in the programs' one
    line, and the commit on a line of its own where the build knew it."""
    line = "%s %s\n" % (program, VERSION)
    return line + ("Commit %s\n" % COMMIT if COMMIT is not None else "")


def document():
    """The tools' versions and the commit, as summary.json holds them."""
    return {"rateseries": VERSION, "rateplot": VERSION, "commit": COMMIT}
