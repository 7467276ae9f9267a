"""Figures into files: the format from the file's extension, metadata fixed
so that the same figures give the same bytes, several pages as one pdf or
as numbered png and svg files. Everything is drawn in memory first, so a
failure leaves no partial file behind."""

import io
from pathlib import Path

from matplotlib.backends.backend_pdf import PdfPages

from rateplot import messages, style  # noqa: F401  (style sets the backend and rc defaults)

# No date and no version: a figure committed once compares equal later.
METADATA = {
    "png": {"Software": None},
    "svg": {"Date": None, "Creator": "rateplot"},
    "pdf": {"Creator": "rateplot", "Producer": "rateplot", "CreationDate": None, "ModDate": None},
}



def format_of(path):
    fmt = Path(path).suffix.lower().lstrip(".")
    if fmt not in METADATA:
        raise messages.Failure(messages.UNKNOWN_EXTENSION.format(path=path, suffix=Path(path).suffix))
    return fmt


def page_paths(path, count):
    """The file of each page: `path` itself for one, else path's stem with -1,
    -2, … (zero-padded to equal width), so the files sort in page order."""
    path = Path(path)
    if count == 1:
        return [path]
    digits = len(str(count))
    return [path.with_name("%s-%0*d%s" % (path.stem, digits, n, path.suffix)) for n in range(1, count + 1)]


def render(figures, path):
    """(file, bytes) for each file that `figures` make at `path`."""
    fmt = format_of(path)
    if fmt == "pdf":
        buffer = io.BytesIO()
        with PdfPages(buffer, metadata=METADATA["pdf"]) as pdf:
            for figure in figures:
                pdf.savefig(figure)
        return [(Path(path), buffer.getvalue())]
    files = []
    for page, figure in zip(page_paths(path, len(figures)), figures):
        buffer = io.BytesIO()
        figure.savefig(buffer, format=fmt, metadata=METADATA[fmt])
        files.append((page, buffer.getvalue()))
    return files


def write(files):
    """Writes each (file, bytes); on a failure removes what this call wrote."""
    written = []
    for path, data in files:
        try:
            with open(path, "wb") as file:
                written.append(path)
                file.write(data)
        except OSError as e:
            for done in written:
                try:
                    done.unlink()
                except OSError:
                    pass
            raise messages.Failure(messages.WRITE_FAILED.format(path=path, reason=e.strerror or e)) from None
