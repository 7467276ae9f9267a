"""Reference model of windrate: what the program prints and how it ends.

run(argv, root) takes the whole argument vector (argv[0] the program name,
all items bytes) and the folder the program is started in, and returns
(stdout bytes, exit code as the shell sees it).
"""

import math

from text_rules import (
    Stop, cannot_read, fdiv, fold_lower, lines_of, no_data_part, printf,
    read_double, read_file, read_ints, scan_format, scan_number, tokens_of)

UNSET = -1e-9
DEG = 0.017453292
ROTATION_OFFSET = 4.71238884
NO_WIND = -999.0
MISSING = -99.0
MAX_LAYERS = 199
# Byte sizes of the wind-field array that no machine can reserve; the
# generator writes no grid between a few megabytes and this size.
UNREACHABLE_BYTES = 2**46
RECORD_BYTES = 32


class WindField:
    pass


def read_wnd(root, folder, name):
    path = folder + b"/" + name
    data = read_file(root, path)
    if data is None:
        raise cannot_read(path)
    lines = lines_of(data)

    size = -1
    hghb = [None, None, None]
    lowb = [None, None, None]
    xmin = ymin = dd = UNSET
    sequ = None
    separator = False
    pos = 0
    for pos, raw in enumerate(lines):
        line = fold_lower(raw)
        if line.startswith(b"sequ"):
            sequ = line[5:]
        elif line.startswith(b"xmin"):
            v = read_double(line[4:])
            if v is not None:
                xmin = v
        elif line.startswith(b"ymin"):
            v = read_double(line[4:])
            if v is not None:
                ymin = v
        elif line.startswith(b"delta"):
            v = read_double(line[5:])
            if v is not None:
                dd = v
        elif line.startswith(b"size"):
            v = read_ints(line[4:], 1)
            if v:
                size = v[0]
        elif line.startswith(b"hghb"):
            for n, v in enumerate(read_ints(line[4:], 3)):
                hghb[n] = v
        elif line.startswith(b"lowb"):
            for n, v in enumerate(read_ints(line[4:], 3)):
                lowb[n] = v
        if line.startswith(b"*"):
            separator = True
            break

    if not separator:
        raise no_data_part(path)
    if sequ is None or (b'"i,j,k"' not in sequ and b'"i+,j+,k+"' not in sequ):
        raise Stop(2, b'*** sequ "i,j,k" erforderlich in Datei "%s"!\n' % path)
    dims = [None if h is None or l is None else h - l for h, l in zip(hghb, lowb)]
    if size != 16 or any(d is None or d <= 0 for d in dims):
        raise Stop(2, b'*** ung\xfcltige Dimensionierung oder size!=16 in Datei "%s"!\n' % path)
    if xmin == UNSET or ymin == UNSET or dd == UNSET:
        raise Stop(2, b'*** ung\xfcltiges Gitter xmin/ymin/dd in Datei "%s"!\n' % path)
    nx, ny, nz = dims
    count = (nx + 1) * (ny + 1) * (nz + 1)
    if count * RECORD_BYTES >= UNREACHABLE_BYTES:
        raise Stop(1, b"*** Speicher f\xfcr Winddaten kann nicht reserviert weren!\n")

    wnd = [None] * count
    i, j, k = 0, 0, -1
    for raw in lines[pos + 1:]:
        if raw.startswith(b"*"):
            break
        toks = tokens_of(raw)
        if not toks:
            continue
        k += 1
        if k > nz:
            k = 0
            j += 1
        if j > ny:
            j = 0
            i += 1
        if i > nx:
            raise Stop(6, b"Fehler in der Anzahl der Datenzeilen!\n")
        element = []
        for s in range(4):
            if s >= len(toks):
                raise Stop(5, b"%d.tes Datenelement in (%d,%d,%d) nicht gefunden!\n" % (s, i, j, k))
            r = scan_number(toks[s])
            if r is None:
                raise Stop(4, b"%d.tes Datenelement in (%d,%d,%d) nicht lesbar!\n" % (s, i, j, k))
            element.append(r[0])
        wnd[(i * (ny + 1) + j) * (nz + 1) + k] = element
    if not (i == nx and j == ny and k == nz):
        raise Stop(6, b"Fehler in der Anzahl der Datenzeilen!\n")

    field = WindField()
    field.nx, field.ny, field.nz = nx, ny, nz
    field.xmin, field.ymin, field.dd = xmin, ymin, dd
    field.wnd = wnd
    return field


PARAMETER_KEYS = (b"xmin", b"xmax", b"ymin", b"ymax", b"zmin", b"zmax",
                  b"refx", b"refy", b"refz", b"refr", b"wfac", b"dfac")


def is_record(line):
    return not line.startswith(b"#") and len(scan_format(line, "dffffff")) == 7


def read_vdi(root, folder, name):
    path = folder + b"/" + name
    data = read_file(root, path)
    if data is None:
        raise cannot_read(path)
    records = []
    for line in lines_of(data):
        if line.startswith(b"#"):
            continue
        values = scan_format(line, "dffffff")
        if len(values) == 7:
            records.append(values)

    dot = name.rfind(b".")
    base = name[:dot] if dot >= 0 else name
    ppath = folder + b"/" + base + b".TXT"
    pdata = read_file(root, ppath)
    if pdata is None:
        raise cannot_read(ppath)
    params = {key: 0.0 for key in PARAMETER_KEYS}
    params[b"refz"] = 10.0
    for line in lines_of(pdata):
        if line.startswith(b"#"):
            continue
        for key in PARAMETER_KEYS:
            if line[:4] == key:
                v = read_double(line[4:])
                if v is not None:
                    params[key] = v * DEG if key == b"refr" else v
                break
    return records, params


def interpolate_vv(u, h, z, n):
    if n < 1:
        return 0.0
    k = None
    for kk in range(1, n + 1):
        if h[kk] - h[0] >= z:
            k = kk
            break
    if k is None:
        return 0.0
    d = h[k] - h[k - 1]
    mk = (h[k - 1] + h[k]) * 0.5 - h[0]
    t = fdiv(z - h[k - 1] + h[0], d)
    if k == 1:
        mlo = -mk
        ulo = -u[1]
    else:
        mlo = (h[k - 2] + h[k - 1]) * 0.5 - h[0]
        ulo = u[k - 1]
    p = ulo + fdiv((u[k] - ulo) * (z - mlo), mk - mlo)
    if k == n:
        return p
    mk1 = (h[k] + h[k + 1]) * 0.5 - h[0]
    q = u[k] + fdiv((u[k + 1] - u[k]) * (z - mk), mk1 - mk)
    return (1 - t) * p + t * q


def cell_index(position, count):
    """Truncates position + 1 toward zero; None when that is no cell 1..count."""
    t = position + 1
    if not math.isfinite(t):
        return None
    i = math.trunc(t)
    if i < 1 or i > count:
        return None
    return i


def get_u(field, x, y, z):
    """(code, (vx, vy, vz)); ends the run on the layer limit or uneven ground."""
    nx, ny, nz = field.nx, field.ny, field.nz
    wnd = field.wnd

    def at(i, j, k):
        return wnd[(i * (ny + 1) + j) * (nz + 1) + k]

    a = fdiv(x - field.xmin, field.dd)
    i = cell_index(a, nx)
    if i is None:
        return -12, None
    fx = a - (i - 1)
    b = fdiv(y - field.ymin, field.dd)
    j = cell_index(b, ny)
    if j is None:
        return -13, None
    fy = b - (j - 1)
    if nz > MAX_LAYERS:
        raise Stop(1, b"*** maximal %d Vertikalintervalle erlaubt!\n" % MAX_LAYERS)
    h = [0.0] * (nz + 1)
    for k in range(nz + 1):
        z00 = at(i - 1, j - 1, k)[0]
        z10 = at(i, j - 1, k)[0]
        z01 = at(i - 1, j, k)[0]
        z11 = at(i, j, k)[0]
        if z01 != z00 or z10 != z00 or z11 != z00:
            raise Stop(1, b"*** Auswertung nur f\xfcr ebenes Gel\xe4nde implementiert!\n")
        h[k] = z00 + (z10 - z00) * fx + (z01 - z00) * fy + fx * fy * (z00 + z11 - z10 - z01)
    big_k = None
    for kk in range(1, nz + 1):
        if h[kk] - h[0] >= z:
            big_k = kk
            break
    if big_k is None:
        return -14, None
    u = [0.0] * (nz + 1)
    for k in range(1, nz + 1):
        lo = at(i - 1, j, k)[1]
        hi = at(i, j, k)[1]
        u[k] = lo + (hi - lo) * fx
    vx = interpolate_vv(u, h, z, nz)
    for k in range(1, nz + 1):
        lo = at(i, j - 1, k)[2]
        hi = at(i, j, k)[2]
        u[k] = lo + (hi - lo) * fy
    vy = interpolate_vv(u, h, z, nz)
    fz = fdiv(z - (h[big_k - 1] - h[0]), h[big_k] - h[big_k - 1])
    lo = at(i, j, big_k - 1)[3]
    hi = at(i, j, big_k)[3]
    vz = lo + (hi - lo) * fz
    return 0, (vx, vy, vz)


def evaluate(out, field, records, params, listing, folder, wnd_name, vdi_name):
    refr = params[b"refr"]
    code, ref = get_u(field, params[b"refx"], params[b"refy"], params[b"refz"])
    if code < 0:
        return -1
    ux, uy, _ = ref
    u0 = -ux * math.sin(refr) - uy * math.cos(refr)
    if u0 <= 0:
        return -2

    model = []
    for rec in records:
        code, w = get_u(field, rec[1], rec[2], rec[3])
        if code < 0:
            model.append((False, tuple(NO_WIND / u0 for _ in range(3))))
        else:
            model.append((True, tuple(c / u0 for c in w)))

    wfac, dfac = params[b"wfac"], params[b"dfac"]
    compared = [0, 0, 0]
    hits = [0, 0, 0]
    angle = refr - ROTATION_OFFSET
    ca, sa = math.cos(angle), math.sin(angle)
    if listing:
        out += (b" nr index   x(m)   y(m)   z(m)  vdi/vx  vdi/vy  vdi/vz"
                b"    wnd/vx  wnd/vy  wnd/vz    x y z\n")
    r = 1
    for rec, (has_wind, w) in zip(records, model):
        index, x, y, z = rec[0], rec[1], rec[2], rec[3]
        xr = x * ca - y * sa
        yr = x * sa + y * ca
        if not (params[b"xmin"] <= xr <= params[b"xmax"]
                and params[b"ymin"] <= yr <= params[b"ymax"]
                and params[b"zmin"] <= z <= params[b"zmax"]):
            continue
        marks = []
        for c in range(3):
            v = rec[4 + c]
            wc = w[c]
            mark = b"-"
            if has_wind and not (v <= MISSING or wc <= MISSING):
                hit = (v != 0 and abs((wc - v) / v) <= dfac) or abs(wc - v) <= wfac
                compared[c] += 1
                if hit:
                    hits[c] += 1
                mark = b"1" if hit else b"0"
            marks.append(mark)
        if listing:
            out += printf(b"%3d %5d %6.1lf %6.1lf %6.1lf %7.3lf %7.3lf %7.3lf"
                          b"   %7.3lf %7.3lf %7.3lf    %c %c %c\n",
                          r, index, x, y, z, rec[4], rec[5], rec[6],
                          w[0], w[1], w[2], *marks)
        r += 1

    out += printf(b"Ordner            : %s\n", folder)
    out += printf(b"Windfelddatei     : %s\n", wnd_name)
    out += printf(b"VDI-Datensatz     : %s\n", vdi_name)
    out += printf(b"Parameter W       : %4.2f\n", wfac)
    out += printf(b"Parameter D       : %4.2f\n", dfac)
    out += printf(b"Anstroemung (Grad): %4.0f\n", refr / DEG)
    out += printf(b"Normierung (m/s)  : %4.2f\n", u0)
    out += printf(b"x (m) vor Drehung : [%6.1f,%6.1f]\n", params[b"xmin"], params[b"xmax"])
    out += printf(b"y (m) vor Drehung : [%6.1f,%6.1f]\n", params[b"ymin"], params[b"ymax"])
    out += printf(b"z (m)             : [%6.1f,%6.1f]\n", params[b"zmin"], params[b"zmax"])
    for c, letter in enumerate(b"uvw"):
        rate = hits[c] / compared[c] * 100.0 if compared[c] else 0.0
        out += printf(b"Trefferquote %c    : %3.0f Prozent (%3d Werte)\n",
                      letter, rate, compared[c])
    out += b"\n"
    return 0


def run(argv, root):
    out = bytearray()
    try:
        args = argv[1:]
        if len(args) < 3:
            out += b"Aufruf: windrate <Ordner> <Windfelddatei> <VDI-Datensatz> [-l]\n"
            return bytes(out), 0
        folder, wnd_name, vdi_name = args[0], args[1], args[2]
        out += b"Test %s:\n" % folder
        field = read_wnd(root, folder, wnd_name)
        records, params = read_vdi(root, folder, vdi_name)
        listing = 1 if len(args) >= 4 and args[3][:2] == b"-l" else 0
        result = evaluate(out, field, records, params, listing, folder, wnd_name, vdi_name)
        if result < 0:
            raise Stop(-1, b"*** Fehler bei der Auswertung (%d)!\n" % result)
        return bytes(out), 0
    except Stop as stop:
        out += stop.message
        return bytes(out), stop.code & 0xFF
