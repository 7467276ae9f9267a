"""Writing into the history folder: every file written whole under a
temporary name beside its place and renamed into it, so that a reader (or
a run archiving at the same time) sees the old file or the new one, never
half of either."""

import os
import tempfile
from pathlib import Path

from rateseries.common import messages
from rateseries.common.output import readable_mode
from rateseries.common.messages import rateplot_messages

# The temporary names: hidden, so that no listing of runs/ takes one for a record.
TEMPORARY = ".rateseries-"


def failure(path, error):
    return messages.Failure(messages.WRITE_FAILED.format(path=messages.shown(os.fsdecode(path)),
                                                         reason=rateplot_messages.reason(error)))


def write(path, data):
    """`data` into the file `path`, whole or not at all; one Failure naming it."""
    path = Path(path)
    temporary = None
    try:
        fd, temporary = tempfile.mkstemp(prefix=TEMPORARY, dir=path.parent)
        with open(fd, "wb") as f:
            f.write(data)
        os.chmod(temporary, readable_mode())
        os.replace(temporary, path)
    except OSError as e:
        if temporary is not None:
            try:
                os.unlink(temporary)
            except OSError:
                pass
        raise failure(path, e) from None
