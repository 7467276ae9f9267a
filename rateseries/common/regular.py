"""Reading a file rateseries is given (the series file, a baseline's
summary.json) whole: only a regular file, since a FIFO without a writer
would wait for ever and a device such as /dev/zero never ends."""

import errno
import os
import stat

NOT_REGULAR = "keine reguläre Datei"


def read_bytes(path):
    """The bytes of the regular file `path`; OSError for anything else."""
    fd = os.open(path, os.O_RDONLY | getattr(os, "O_NONBLOCK", 0) | getattr(os, "O_BINARY", 0))
    mode = os.fstat(fd).st_mode
    if not stat.S_ISREG(mode):
        os.close(fd)
        # A folder keeps the system's own words.
        if stat.S_ISDIR(mode):
            raise OSError(errno.EISDIR, os.strerror(errno.EISDIR))
        raise OSError(errno.EINVAL, NOT_REGULAR)
    with open(fd, "rb") as f:
        return f.read()
