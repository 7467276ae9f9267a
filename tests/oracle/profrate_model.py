"""Reference model of profrate: run(argv, root) -> (stdout bytes, exit code)."""

from text_rules import (
    Stop, bad_structure, cannot_read, lines_of, no_data_part, printf,
    read_file, read_ints, scan_format, scan_number, tokens_of)

FILE_CNC = b"xx-%03dz.dmna" % 1
FILE_DEV = b"xx-%03ds.dmna" % 1
FILE_EXP = b"D1-4-TR.TXT"
NE = 45
X0, Y0, DX, DY, DZ = -81.5, -61.5, 3.0, 3.0, 2.0
PROFILES = ((50.0, 0.0), (100.0, 0.0))
MAX_COUNT = 100


def read_grid(root, folder, name, counts, is_deviation):
    """Reads one grid file; returns (counts, cells) with cells[(i, j, k)]."""
    path = folder + b"/" + name
    data = read_file(root, path)
    if data is None:
        raise cannot_read(path)
    lines = lines_of(data)
    have_counts = False
    start = None
    for n, line in enumerate(lines):
        if line[:4] == b"hghb":
            values = read_ints(line[4:], 3)
            if len(values) < 3 or min(values) < 1:
                raise bad_structure(path)
            if is_deviation:
                if tuple(values) != tuple(counts):
                    raise bad_structure(path)
            else:
                if max(values) > MAX_COUNT:
                    raise bad_structure(path)
                counts = tuple(values)
            have_counts = True
        if line[:1] == b"*":
            if not have_counts:
                raise bad_structure(path)
            start = n + 1
            break
    if start is None:
        raise no_data_part(path)

    nx, ny, nz = counts
    cells = {}
    rows = (line for line in lines[start:] if tokens_of(line))
    for k in range(1, nz + 1):
        for j in range(ny, 0, -1):
            line = next(rows, None)
            if line is None:
                raise Stop(3, b"*** EOF f\xfcr j=%d, k=%d gefunden!\n" % (j, k))
            toks = tokens_of(line)
            for i in range(1, nx + 1):
                if i > len(toks):
                    raise Stop(5, b"Datenelement (%d,%d,%d) nicht gefunden!\n" % (i, j, k))
                r = scan_number(toks[i - 1])
                if r is None:
                    raise Stop(4, b"Datenelement (%d,%d,%d) nicht lesbar!\n" % (i, j, k))
                cells[(i, j, k)] = r[0] / 100 if is_deviation else r[0]
    return counts, cells


def read_measured(root, folder):
    path = folder + b"/" + FILE_EXP
    data = read_file(root, path)
    if data is None:
        raise cannot_read(path)
    slots = [None] * NE
    n = -1
    for line in lines_of(data):
        if line[:5] == b"S = 3":
            n = 0
        if n < 0:
            continue
        line = line.replace(b"E", b"e")
        values = scan_format(line[5:] if n == 0 else line, "dffff")
        if len(values) < 5:
            raise Stop(1, b'*** Datei "%s" kann nicht ausgelesen werden!\n' % path)
        _, x, y, z, c = values
        slots[n] = (x, y, z, 1000 * c)
        n += 1
        if n == NE:
            break
    if n < 0:
        raise Stop(1, b'*** Datei "%s" kann nicht ausgelesen werden!\n' % path)
    return slots


def equals(a, b):
    return 1 if abs(a - b) < 0.001 else 0


def report(out, counts, cc, dd, slots):
    nx, ny, nz = counts
    for px, py in PROFILES:
        i = next((i for i in range(1, nx + 1) if i * DX + X0 > px), None)
        j = next((j for j in range(1, ny + 1) if j * DY + Y0 > py), None)
        if i is None or j is None:
            raise Stop(1, b"*** Falsches Dateiformat!")
        out += printf(b" X = %1.0lf m:\n", px)
        out += b" Z1(m)  Z2(m)     Ze(m)    Dev Cm/Cs  Cme/Cs\n"
        for k in range(nz, 0, -1):
            z2 = k * DZ
            z1 = z2 - DZ
            found = next((s for s in slots if s is not None and equals(s[0], px)
                          and equals(s[1], py) and z1 <= s[2] < z2), None)
            if found is not None:
                out += printf(b"   %3.0lf    %3.0lf      %4.1f   %4.2lf %5.2lf   %5.2lf\n",
                              z1, z2, found[2], dd[(i, j, k)], cc[(i, j, k)], found[3])
            else:
                out += printf(b"   %3.0lf    %3.0lf      %4s   %4.2lf %5.2lf   %5s\n",
                              z1, z2, b"----", dd[(i, j, k)], cc[(i, j, k)], b"----")
    out += b"\n"


def run(argv, root):
    out = bytearray()
    try:
        if len(argv) < 2:
            out += b"Aufruf: profrate <Ordner>\n"
            return bytes(out), 0
        folder = argv[1]
        out += b"Test %s:\n" % folder
        counts, cc = read_grid(root, folder, FILE_CNC, (81, 41, 21), False)
        _, dd = read_grid(root, folder, FILE_DEV, counts, True)
        slots = read_measured(root, folder)
        report(out, counts, cc, dd, slots)
        return bytes(out), 0
    except Stop as stop:
        out += stop.message
        return bytes(out), stop.code & 0xFF
