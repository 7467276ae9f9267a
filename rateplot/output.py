"""Figures into files: the format from the file's extension, metadata fixed
so that the same figures give the same bytes, several pages as one pdf or as
numbered png and svg files.

No output may touch an input, and a failure must leave every file as it
was: every page is written to a temporary file in its target's folder and
renamed over the target only when all pages (and the threshold table) are
written. An output that is a symbolic link is written as its target, as cp
does, with the same rename of the target; the link stays."""

import contextlib
import errno
import os
import signal
import stat
import tempfile
from pathlib import Path

from matplotlib.backends.backend_pdf import PdfPages

from rateplot import documents, messages, style  # noqa: F401  (style sets the backend and rc defaults)

# No date and no version: a figure committed once compares equal later.
METADATA = {
    "png": {"Software": None},
    "svg": {"Date": None, "Creator": "rateplot"},
    "pdf": {"Creator": "rateplot", "Producer": "rateplot", "CreationDate": None, "ModDate": None},
}


# The temporary pages, hidden in their target's folder until renamed.
TEMPORARY_PREFIX = ".rateplot-"
# Held off while a temporary page is made and noted, so that an interrupt
# cannot fall between the two and leave a page nobody removes.
_HELD = {signal.SIGINT} | {getattr(signal, name) for name in ("SIGTERM", "SIGHUP") if hasattr(signal, name)}


@contextlib.contextmanager
def _signals_held():
    if not hasattr(signal, "pthread_sigmask"):  # Windows: no signal masks
        yield
        return
    saved = signal.pthread_sigmask(signal.SIG_BLOCK, _HELD)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, saved)


def format_of(path):
    fmt = Path(path).suffix.lower().lstrip(".")
    if fmt not in METADATA:
        raise messages.Failure(messages.UNKNOWN_EXTENSION.format(path=messages.system_text(str(path)),
                                                                  suffix=messages.system_text(Path(path).suffix)))
    return fmt


def page_paths(path, count):
    """The file of each page: `path` itself for one, else path's stem with -1,
    -2, … (zero-padded to equal width), so the files sort in page order."""
    path = Path(path)
    if count == 1:
        return [path]
    digits = len(str(count))
    return [path.with_name("%s-%0*d%s" % (path.stem, digits, n, path.suffix)) for n in range(1, count + 1)]


def _identity(path):
    try:
        info = os.stat(path)
    except OSError:
        return None
    return info.st_dev, info.st_ino


def _input_identities(inputs):
    """(device, inode) -> shown name of each input that is a file."""
    found = {}
    for name in inputs:
        if name == documents.STANDARD_INPUT:
            try:
                info = os.fstat(0)
            except OSError:
                continue
            if stat.S_ISREG(info.st_mode):
                found[(info.st_dev, info.st_ino)] = documents.STANDARD_INPUT_NAME
            continue
        identity = _identity(name)
        if identity is not None:
            found[identity] = messages.system_text(name)
    return found


def refuse_inputs(outputs, inputs):
    """Raises Failure when an output is, by any path or link, one of the inputs."""
    known = _input_identities(inputs)
    for path in outputs:
        identity = _identity(path)
        if identity in known:
            raise messages.Failure(messages.OUTPUT_IS_INPUT.format(path=messages.system_text(str(path)),
                                                                    name=known[identity]))


def refuse_shared_pages(targets):
    """Raises Failure when two pages are, through links, one file: the later
    page would be renamed over the earlier, and the run end as if both were
    written."""
    seen = {}
    for path in targets:
        real = os.path.realpath(path)
        if real in seen:
            raise messages.Failure(messages.SAME_PAGE_FILE.format(path=messages.system_text(str(path)),
                                                                  other=messages.system_text(str(seen[real]))))
        seen[real] = path


def _new_mode(target):
    # A file put in place keeps the mode of the one it replaces; a new one
    # gets what open() would have given it.
    try:
        return stat.S_IMODE(os.stat(target).st_mode)
    except OSError:
        mask = os.umask(0)
        os.umask(mask)
        return 0o666 & ~mask


class Pages:
    """The output files of one run. write() draws the figures into
    temporary files, commit() puts them in place; leaving the block without
    commit() removes the temporary files and changes nothing."""

    def __init__(self, target, count, inputs):
        self.format = format_of(target)
        self.targets = [Path(target)] if self.format == "pdf" else page_paths(target, count)
        refuse_inputs(self.targets, inputs)
        refuse_shared_pages(self.targets)
        self.pending = []  # (temporary file, the file it replaces)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for temporary, _ in self.pending:
            try:
                os.unlink(temporary)
            except OSError:
                pass
        self.pending = []
        return False

    def _open(self, target):
        # Through a symbolic link to its target, as cp writes.
        real = Path(os.path.realpath(target))
        if real.is_symlink():
            # A loop of links: realpath stops at a link, which the rename
            # would replace by a file.
            raise self._failed(target, OSError(errno.ELOOP, os.strerror(errno.ELOOP)))
        if real.is_dir():
            # The rename would fail only after other pages were put in place.
            raise self._failed(target, IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR)))
        if real.exists() and not real.is_file():
            # A device or a pipe is never replaced by a file (as root, /dev/null could be).
            raise messages.Failure(messages.WRITE_FAILED.format(path=messages.system_text(str(target)),
                                                                reason=messages.NOT_A_FILE))
        with _signals_held():
            try:
                # A name of its own, not the target's with more around it: a
                # target's name may already be as long as the file system allows.
                fd, temporary = tempfile.mkstemp(prefix=TEMPORARY_PREFIX, suffix=".tmp", dir=real.parent)
            except OSError as e:
                raise self._failed(target, e) from None
            self.pending.append((temporary, real))
        os.chmod(temporary, _new_mode(real))
        return os.fdopen(fd, "wb")

    @staticmethod
    def _failed(target, error):
        return messages.Failure(messages.WRITE_FAILED.format(path=messages.system_text(str(target)),
                                                             reason=messages.reason(error)))

    def write(self, figures):
        """Draws each figure of the iterable `figures` into its page."""
        if self.format == "pdf":
            self._write_pdf(figures)
            return
        for target, figure in zip(self.targets, figures):
            try:
                with self._open(target) as file:
                    figure.savefig(file, format=self.format, metadata=METADATA[self.format])
            except OSError as e:
                raise self._failed(target, e) from None

    def _write_pdf(self, figures):
        target = self.targets[0]
        try:
            with self._open(target) as file, PdfPages(file, metadata=METADATA["pdf"]) as pdf:
                for figure in figures:
                    pdf.savefig(figure)
        except OSError as e:
            raise self._failed(target, e) from None

    def commit(self):
        """Renames every page over its target."""
        for temporary, real in self.pending:
            try:
                os.replace(temporary, real)
            except OSError as e:
                raise self._failed(real, e) from None
        self.pending = []
