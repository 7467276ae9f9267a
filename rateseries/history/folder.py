"""The history folder given with --history: checked before anything runs.
It is a folder of rateseries' history (or empty, or not there yet, made on
first use), neither inside the output folder nor holding it (replacing the
report would take the records with it), nor one of the series' inputs or
inside one."""

import os
from pathlib import Path

from rateseries.common import messages
from rateseries.history import index, records

PAGE = "history.html"
ROWS = "history.json"
# What a history folder holds at its top.
OURS = {records.RUNS, index.INDEX, PAGE, ROWS}


def shown(given):
    return messages.shown(os.fsdecode(given))


def is_history(folder):
    """Whether `folder` is a history of rateseries: it has its runs/ or its index."""
    folder = Path(folder)
    return (folder / records.RUNS).is_dir() or (folder / index.INDEX).is_file()


def _overlap(a, b):
    return a == b or a in b.parents or b in a.parents


def check(given, output_folder, output_shown, inputs):
    """The history folder `given` as a Path (as given, so that a failure to
    write it names it so); one Failure for one that cannot serve. `inputs`:
    (path, name as the series file gives it) each."""
    if os.fsdecode(given) == "":
        raise messages.Failure(messages.USAGE_LINE.format(message=messages.MISSING_ARGUMENT.format(
            option="--history")))
    name = shown(given)
    path = Path(os.path.realpath(given))
    if os.path.lexists(path) and not path.is_dir():
        raise messages.Failure(messages.OUTPUT_IS_FILE.format(path=name))
    if _overlap(path, Path(os.path.realpath(output_folder))):
        raise messages.Failure(messages.HISTORY_OVERLAPS.format(path=name, what=messages.OVERLAP_OUTPUT,
                                                                other=shown(output_shown)))
    for item, named in inputs:
        real = Path(os.path.realpath(item))
        if real == path or path in real.parents or (real.is_dir() and real in path.parents):
            raise messages.Failure(messages.HISTORY_OVERLAPS.format(path=name, what=messages.OVERLAP_INPUTS,
                                                                    other=shown(named)))
    try:
        if path.is_dir() and not is_history(path) and any(e for e in os.listdir(path) if e not in OURS):
            raise messages.Failure(messages.HISTORY_NOT_HISTORY.format(path=name))
    except OSError as e:
        raise messages.Failure(messages.WRITE_FAILED.format(path=name, reason=e.strerror or e)) from None
    if (path / records.RUNS).exists() and not (path / records.RUNS).is_dir():
        raise messages.Failure(messages.OUTPUT_IS_FILE.format(path=shown(Path(given) / records.RUNS)))
    return Path(given)
