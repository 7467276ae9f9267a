"""Reference model of peakrate: run(argv, root) -> (stdout bytes, exit code)."""

import math

from text_rules import (
    Stop, bad_structure, cannot_read, fold_lower, lines_of, no_data_part,
    printf, read_double, read_file, read_ints, scan_number, tokens_of)

FILE_CNC = b"xx-j00z.dmna"
FILE_DEV = b"xx-j00s.dmna"
CASES = (b"ohne", b"lee", b"luv")
XQ, YQ = 0.0, 0.0
# Array sizes (bytes) that no machine can reserve; the generator writes no
# grid between a few megabytes and this size.
UNREACHABLE_BYTES = 2**46


def read_rows(lines, start, nx, ny, scale):
    cells = {}
    rows = (line for line in lines[start:] if tokens_of(line))
    for j in range(ny, 0, -1):
        line = next(rows, None)
        if line is None:
            raise Stop(3, b"*** EOF f\xfcr j=%d gefunden!\n" % j)
        toks = tokens_of(line)
        for i in range(1, nx + 1):
            if i > len(toks):
                raise Stop(5, b"Datenelement (%d,%d) nicht gefunden!\n" % (i, j))
            r = scan_number(toks[i - 1])
            if r is None:
                raise Stop(4, b"Datenelement (%d,%d) nicht lesbar!\n" % (i, j))
            cells[(i, j)] = r[0] / 100 if scale else r[0]
    return cells


def check_memory(nx, ny):
    if nx * ny * 8 >= UNREACHABLE_BYTES:
        raise Stop(1, b"*** Speicher kann nicht reserviert werden!\n")


def get_maximum(root, case):
    path = case + b"/" + FILE_CNC
    data = read_file(root, path)
    if data is None:
        raise cannot_read(path)
    lines = lines_of(data)
    grid = {b"xmin": None, b"ymin": None, b"delta": None}
    size = None
    start = None
    for n, raw in enumerate(lines):
        line = fold_lower(raw)
        for key in grid:
            if line.startswith(key):
                v = read_double(line[len(key):])
                if v is not None:
                    grid[key] = v
        if line.startswith(b"hghb"):
            values = read_ints(line[4:], 2)
            if len(values) < 2 or min(values) < 1:
                raise bad_structure(path)
            size = tuple(values)
            check_memory(*size)
        if line.startswith(b"*"):
            if size is None:
                raise bad_structure(path)
            if None in grid.values():
                raise Stop(2, b'*** ung\xfcltiges Gitter xmin/ymin/dd in Datei "%s"!\n' % path)
            start = n + 1
            break
    if start is None:
        raise no_data_part(path)
    nx, ny = size
    cc = read_rows(lines, start, nx, ny, False)

    dpath = case + b"/" + FILE_DEV
    data = read_file(root, dpath)
    if data is None:
        raise cannot_read(dpath)
    lines = lines_of(data)
    matched = False
    start = None
    for n, line in enumerate(lines):
        if line.startswith(b"hghb"):
            values = read_ints(line[4:], 2)
            if len(values) < 2 or values[0] != nx or values[1] != ny:
                raise bad_structure(dpath)
            matched = True
        if line.startswith(b"*"):
            if not matched:
                raise bad_structure(dpath)
            start = n + 1
            break
    if start is None:
        raise no_data_part(dpath)
    dd = read_rows(lines, start, nx, ny, True)

    best = 0.0
    cell = None
    for i in range(1, nx + 1):
        for j in range(1, ny + 1):
            if cc[(i, j)] > best:
                best = cc[(i, j)]
                cell = (i, j)
    if cell is None:
        raise Stop(7, b'*** Kein Maximum in Datei "%s" gefunden!\n' % path)
    i, j = cell
    x = (i - 0.5) * grid[b"delta"] + grid[b"xmin"]
    y = (j - 0.5) * grid[b"delta"] + grid[b"ymin"]
    return x, y, cc[cell], dd[cell]


def run(argv, root):
    out = bytearray()
    try:
        if len(argv) < 2:
            out += b"Aufruf: peakrate <Ordner>\n"
            return bytes(out), 0
        folder = argv[1]
        out += b"Test %s:\n" % folder
        out += b"Fall  Cm/Cm0   Dev  Dist(m)\n"
        cm0 = None
        for name in CASES:
            x, y, cm, dev = get_maximum(root, folder + b"/" + name)
            d = math.sqrt((x - XQ) * (x - XQ) + (y - YQ) * (y - YQ))
            if cm0 is None:
                cm0 = cm
                out += printf(b"ohne   %5.2lf %5.2lf    %5.0lf\n", 1.0, dev, d)
            else:
                out += printf(b"%-7s%5.2lf %5.2lf    %5.0lf\n", name, cm / cm0, dev, d)
        out += b"\n"
        return bytes(out), 0
    except Stop as stop:
        out += stop.message
        return bytes(out), stop.code & 0xFF
