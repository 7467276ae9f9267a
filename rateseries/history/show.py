"""rateseries --history DIR --show: the page of a history, made from its
records without running anything: into DIR (history.html and history.json)
or into the file -o names, of the tests --tests matches and the last
--last runs."""

import os
import stat
from pathlib import Path

from rateseries.common import messages, regular
from rateseries.history import archive, folder, index, records


def show(given, target=None, pattern=None, last=None):
    shown = folder.shown(given)
    history = Path(given)
    if not history.is_dir():
        raise messages.Failure(messages.HISTORY_MISSING.format(path=shown))
    found, unreadable = records.read(history)
    if not found:
        raise messages.Failure(messages.HISTORY_EMPTY.format(path=shown))
    if target is not None:
        if os.fsdecode(target) == "":
            raise messages.Failure(messages.USAGE_LINE.format(message=messages.OUTPUT_EMPTY))
        real = Path(os.path.realpath(target))
        runs = Path(os.path.realpath(history / records.RUNS))
        own = {Path(os.path.realpath(history / name)) for name in (index.INDEX, folder.PAGE, folder.ROWS)}
        # The records are never changed: no page goes among them, nor in
        # place of the files the history is rebuilt into.
        if runs == real or runs in real.parents or real in own:
            raise messages.Failure(messages.HISTORY_OVERLAPS.format(path=shown, what=messages.OVERLAP_OUTPUT,
                                                                    other=folder.shown(target)))
        # The page is written beside its place and renamed into it: a FIFO
        # or a device there would be replaced by a file, not written to.
        if os.path.exists(target) and not stat.S_ISREG(os.stat(target).st_mode) and not os.path.isdir(target):
            raise messages.Failure(messages.WRITE_FAILED.format(path=folder.shown(target), reason=regular.NOT_REGULAR))
        target = Path(target)
    archive.write_views(history, shown, found, unreadable, target, pattern, last)
    return messages.PASSED
