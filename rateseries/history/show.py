"""rateseries --history DIR --show: the page of a history, made from its
records without running anything: into DIR (history.html and history.json)
or into the file -o names, of the tests --tests matches and the last
--last runs."""

import os
from pathlib import Path

from rateseries.common import messages
from rateseries.history import archive, folder, records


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
        # The records are never changed: no page goes among them.
        if runs == real or runs in real.parents:
            raise messages.Failure(messages.HISTORY_OVERLAPS.format(path=shown, what=messages.OVERLAP_OUTPUT,
                                                                    other=folder.shown(target)))
        target = Path(target)
    archive.write_views(history, shown, found, unreadable, target, pattern, last)
    return messages.PASSED
