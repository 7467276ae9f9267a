"""The output folder: checked before anything runs (not a file, not an
input, not a folder rateseries did not write), built in a temporary folder
beside it and put in its place at the end, so that an interrupted or failed
run leaves the previous report as it was and never half a report."""

import contextlib
import errno
import json
import os
import shutil
import signal
import tempfile
from pathlib import Path

from rateseries import messages
from rateseries.messages import rateplot_messages

MARK = "summary.json"
# The temporary folders beside the output folder: a short name of their own,
# so that an output name as long as the system allows still has room.
TEMPORARY = ".rateseries-"
# Everything a report folder holds; a file beside them is the user's and
# would be lost with the old report.
CONTENTS = {"report.html", MARK, "junit.xml", "tests"}


def default(series_path):
    """Beside the series file: its name with -report."""
    path = Path(series_path)
    return path.with_name(path.stem + "-report")


def _inside(path, folder):
    return path == folder or folder in path.parents


def _is_report(folder):
    try:
        if not {entry.name for entry in folder.iterdir()} <= CONTENTS:
            return False
        doc = json.loads((folder / MARK).read_text(encoding="utf-8"))
    except (OSError, ValueError, RecursionError):
        return False
    return isinstance(doc, dict) and doc.get("program") == "rateseries"


def check(target, inputs):
    """The output folder `target` as an absolute path, refused when it is a
    file, is or holds one of `inputs` (series file, test folders), which
    putting the new report in its place would remove, or is a folder with
    content that no run of rateseries wrote. Inside a test folder it may lie."""
    shown = messages.shown(os.fsdecode(target))
    path = Path(os.path.realpath(target))
    # lexists: a symlink loop is there but no folder either.
    if os.path.lexists(path) and not path.is_dir():
        raise messages.Failure(messages.OUTPUT_IS_FILE.format(path=shown))
    for item in inputs:
        real = Path(os.path.realpath(item))
        if _inside(real, path):
            raise messages.Failure(messages.OUTPUT_IS_INPUT.format(path=shown, other=messages.shown(os.fsdecode(item))))
    if path.is_dir():
        try:
            empty = not any(path.iterdir())
        except OSError as e:
            raise messages.Failure(messages.WRITE_FAILED.format(path=shown, reason=e.strerror or e)) from None
        if not empty and not _is_report(path):
            raise messages.Failure(messages.OUTPUT_NOT_REPORT.format(path=shown))
    # The first folder that exists on the way up must be one, to make the rest in.
    ancestor = path.parent
    while not ancestor.exists():
        ancestor = ancestor.parent
    if not ancestor.is_dir():
        raise messages.Failure(messages.WRITE_FAILED.format(path=shown, reason=os.strerror(errno.ENOTDIR)))
    return path


# What ends a run from outside; rateplot's guard turns each into an interrupt.
ENDING = {signal.SIGINT} | set(rateplot_messages.ENDING_SIGNALS)


@contextlib.contextmanager
def _signals_held():
    """Ctrl-C, SIGTERM and SIGHUP held back while the block runs: each is
    noted and the interrupt raised as the block ends. A signal the caller
    ignores (nohup) stays ignored."""
    came = []
    saved = {number: signal.getsignal(number) for number in ENDING}
    saved = {number: handler for number, handler in saved.items() if handler not in (signal.SIG_IGN, None)}
    for number in saved:
        signal.signal(number, lambda number, frame: came.append(number))
    try:
        yield
    finally:
        for number, handler in saved.items():
            signal.signal(number, handler)
    if came:
        raise KeyboardInterrupt


class Building:
    """A temporary folder beside `target`; commit() puts it in target's place,
    discard() removes it."""

    def __init__(self, target, shown):
        self.target = target
        self.shown = messages.shown(os.fsdecode(shown))
        try:
            target.parent.mkdir(parents=True, exist_ok=True)
            self.folder = Path(tempfile.mkdtemp(prefix=TEMPORARY, dir=target.parent))
        except OSError as e:
            raise self._failure(e) from None

    def _failure(self, e):
        return messages.Failure(messages.WRITE_FAILED.format(path=self.shown, reason=e.strerror or e))

    def write(self, name, data):
        path = self.folder / name
        try:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
        except OSError as e:
            raise self._failure(e) from None

    def commit(self):
        # Between the two renames the old report is out of its place: an
        # interrupt there would leave no report, and the old one in a hidden
        # folder. The ending signals wait until the swap is done.
        with _signals_held():
            self._swap()

    def _swap(self):
        old = None
        try:
            # mkdtemp makes a private folder; a report is as readable as any file the user writes.
            umask = os.umask(0)
            os.umask(umask)
            os.chmod(self.folder, 0o777 & ~umask)
            if self.target.exists():
                old = Path(tempfile.mkdtemp(prefix=TEMPORARY, dir=self.target.parent))
                os.rmdir(old)
                os.replace(self.target, old)
            os.replace(self.folder, self.target)
        except OSError as e:
            if old is not None and old.exists() and not self.target.exists():
                os.replace(old, self.target)
            self.discard()
            raise self._failure(e) from None
        if old is not None:
            shutil.rmtree(old, ignore_errors=True)

    def discard(self):
        shutil.rmtree(self.folder, ignore_errors=True)
