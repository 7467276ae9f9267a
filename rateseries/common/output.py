"""The output folder: checked before anything runs (not a file, not an
input nor inside one, not a folder holding anything rateseries did not
write), built in a temporary folder beside it and put in its place at the
end, so that an interrupted or failed run leaves the previous report as it
was and never half a report. The report lists what it holds in its
manifest, so that the next run knows every entry it may remove."""

import errno
import json
import os
import shutil
import signal
import tempfile
from pathlib import Path, PurePosixPath

from rateseries.common import messages
from rateseries.common.messages import rateplot_messages

MARK = "summary.json"
# The temporary folders beside the output folder: a short name of their own,
# so that an output name as long as the system allows still has room.
TEMPORARY = ".rateseries-"
# Every file the run wrote into the report, by its path inside it.
MANIFEST = "manifest.json"
# What a report of a rateseries without manifests holds: these three,
# and in tests/ each test's document and figure as summary.json names them,
# the text report beside the document.
EARLIER_FILES = {"report.html", MARK, "junit.xml"}


def default(series_path):
    """Beside the series file: its name with -report."""
    path = Path(series_path)
    return path.with_name(path.stem + "-report")


def _inside(path, folder):
    return path == folder or folder in path.parents


def _ours(path):
    """The JSON object in the file `path` when rateseries wrote it, else None."""
    try:
        if not path.is_file() or path.is_symlink():
            return None
        doc = json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError, RecursionError):
        return None
    return doc if isinstance(doc, dict) and doc.get("program") == "rateseries" else None


def written(folder):
    """The paths (relative, with "/") of the files rateseries wrote into the
    report `folder`: from its manifest, or for a report without one from
    its summary.json; None when `folder` is no report of rateseries."""
    folder = Path(folder)
    manifest = _ours(folder / MANIFEST)
    if manifest is not None:
        files = manifest.get("files")
        if isinstance(files, list) and all(isinstance(f, str) for f in files):
            return set(files) | {MANIFEST}
        return None
    summary = _ours(folder / MARK)
    if summary is None:
        return None
    files = set(EARLIER_FILES)
    tests = summary.get("tests")
    for test in tests if isinstance(tests, list) else []:
        for key in ("document", "figure"):
            name = test.get(key) if isinstance(test, dict) else None
            if isinstance(name, str) and name.startswith("tests/"):
                files.add(name)
                if key == "document" and name.endswith(".json"):
                    files.add(name[:-len(".json")] + ".txt")
    return files


def is_written_report(folder):
    """Whether `folder` is a report rateseries wrote: its manifest lists its
    summary.json and report.html, and every file it lists is there (a copy
    of a summary.json alone, kept beside a run, makes no report)."""
    folder = Path(folder)
    files = written(folder)
    # Only a manifest lists itself: what written() finds from a summary.json alone is no report.
    if files is None or MANIFEST not in files or not {MARK, "report.html"} <= files:
        return False
    return all(_inside(Path(os.path.realpath(folder / f)), Path(os.path.realpath(folder))) and
               (folder / f).is_file() and not (folder / f).is_symlink() for f in files)


def foreign_entry(folder):
    """The first entry, at any depth, of the report `folder` that rateseries
    did not write there (a symlink, a folder or file of the user's, a file
    where it wrote a folder), as a path inside it; None when there is none.
    OSError when a folder inside cannot be read."""
    files = written(folder)
    if files is None:
        return "."
    # Every folder on the way to a file written.
    folders = {str(parent) for name in files for parent in PurePosixPath(name).parents} - {"."}
    # A stack, not recursion: a folder nested deeper than the interpreter's limit is told, not a crash.
    pending = [""]
    while pending:
        inside = pending.pop()
        with os.scandir(Path(folder) / inside) as entries:
            for entry in sorted(entries, key=lambda e: e.name):
                name = inside + entry.name
                if entry.is_dir(follow_symlinks=False) and name in folders:
                    pending.append(name + "/")
                elif not (entry.is_file(follow_symlinks=False) and name in files):
                    return name
    return None


def check_replaceable(path, shown):
    """Refuses the existing folder `path` unless it is empty or a report
    whose every entry rateseries wrote: replacing it removes them all."""
    try:
        if not any(path.iterdir()):
            return
        foreign = foreign_entry(path)
    except OSError as e:
        raise messages.Failure(messages.WRITE_FAILED.format(path=shown, reason=e.strerror or e)) from None
    if foreign == ".":
        raise messages.Failure(messages.OUTPUT_NOT_REPORT.format(path=shown))
    if foreign is not None:
        raise messages.Failure(messages.OUTPUT_FOREIGN.format(path=shown, entry=messages.shown(foreign)))


def check(target, inputs):
    """The output folder `target` as an absolute path, refused when it is
    empty text, a file, is or holds one of `inputs` (series file, test
    folders), which putting the new report in its place would remove, lies
    inside one (the next run would read the report as a test's data), or is
    a folder with an entry that no run of rateseries wrote."""
    if os.fsdecode(target) == "":
        raise messages.Failure(messages.USAGE_LINE.format(message=messages.OUTPUT_EMPTY))
    shown = messages.shown(os.fsdecode(target))
    path = Path(os.path.realpath(target))
    # lexists: a symlink loop is there but no folder either.
    if os.path.lexists(path) and not path.is_dir():
        raise messages.Failure(messages.OUTPUT_IS_FILE.format(path=shown))
    for item in inputs:
        real = Path(os.path.realpath(item))
        if _inside(real, path) or (real.is_dir() and _inside(path, real)):
            raise messages.Failure(messages.OUTPUT_IS_INPUT.format(path=shown, other=messages.shown(os.fsdecode(item))))
    if path.is_dir():
        check_replaceable(path, shown)
    # The first folder that exists on the way up must be one, to make the rest in.
    ancestor = path.parent
    while not ancestor.exists():
        ancestor = ancestor.parent
    if not ancestor.is_dir():
        raise messages.Failure(messages.WRITE_FAILED.format(path=shown, reason=os.strerror(errno.ENOTDIR)))
    return path


# What ends a run from outside; rateplot's guard turns each into an interrupt.
ENDING = {signal.SIGINT} | set(rateplot_messages.ENDING_SIGNALS)


def ignore_ending_signals():
    """From now on Ctrl-C, SIGTERM and SIGHUP are ignored: the run is ending
    already (its report in place, or an interrupt being answered), and a
    second signal must not cut short what is left to do, which takes no
    longer than ending the children and removing a folder. Ignored, not
    handled: the interpreter keeps an ignored signal so to its last step,
    where a handler of its own would be gone and the signal end the process.
    No child starts after this, which would inherit it."""
    for number in ENDING:
        signal.signal(number, signal.SIG_IGN)



def readable_mode(folder=False):
    """The mode of a file (or folder) the user makes: mkstemp and mkdtemp make private ones."""
    umask = os.umask(0)
    os.umask(umask)
    return (0o777 if folder else 0o666) & ~umask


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
        self.files = []

    def _failure(self, e):
        return messages.Failure(messages.WRITE_FAILED.format(path=self.shown, reason=e.strerror or e))

    def write(self, name, data):
        path = self.folder / name
        try:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
        except OSError as e:
            raise self._failure(e) from None
        self.files.append(name)

    def commit(self):
        """Writes the manifest and puts the report in target's place. From
        here the run is done: Ctrl-C or SIGTERM no longer interrupts it (an
        interrupt must mean the previous report is there as it was), the
        run ends with its own exit code."""
        self.write(MANIFEST, (json.dumps({"program": "rateseries", "files": sorted(self.files)}, indent=2)
                              + "\n").encode("utf-8"))
        ignore_ending_signals()
        self._swap()

    def _swap(self):
        old = None
        try:
            # What a user put into the old report while the series ran is not lost either.
            if self.target.exists():
                check_replaceable(self.target, self.shown)
            # mkdtemp makes a private folder; a report is as readable as any file the user writes.
            os.chmod(self.folder, readable_mode(folder=True))
            if self.target.exists():
                old = Path(tempfile.mkdtemp(prefix=TEMPORARY, dir=self.target.parent))
                os.rmdir(old)
                os.replace(self.target, old)
            os.replace(self.folder, self.target)
        except (OSError, messages.Failure) as e:
            if old is not None and old.exists() and not self.target.exists():
                os.replace(old, self.target)
            self.discard()
            if isinstance(e, messages.Failure):
                raise
            raise self._failure(e) from None
        if old is not None:
            shutil.rmtree(old, ignore_errors=True)

    def discard(self):
        shutil.rmtree(self.folder, ignore_errors=True)
