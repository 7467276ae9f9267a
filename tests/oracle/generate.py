"""Random test folders for the three programs, valid and broken, from a seed.

generate(program, seed, root) writes one case below the empty folder `root`
and returns a Case: the argument vector (bytes, argv[0] the program name)
and a short note of what was made. Text is built as str and written as
ISO-8859-1, so every byte value can occur.
"""

import math
import os
import random
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import windrate_model  # noqa: E402  (used to aim reference values near the model's)
from text_rules import Stop  # noqa: E402


class Case:
    def __init__(self, argv, notes):
        self.argv = argv
        self.note = ", ".join(notes) if notes else "valid"


def latin1(text):
    return text.encode("latin-1")


class TextFile:
    """A file as lines; the line end and the last line feed are chosen when
    it is written."""

    def __init__(self, lines=None):
        self.lines = list(lines or [])
        self.eol = "\n"
        self.final_eol = True

    def render(self):
        text = self.eol.join(self.lines)
        if self.lines and self.final_eol:
            text += self.eol
        return latin1(text)


class Grid(TextFile):
    """A grid file: header lines, the separator line, data lines, and what
    follows the data part."""

    def __init__(self):
        super().__init__()
        self.header = []
        self.sep = "*"
        self.data = []
        self.trailer = []

    def render(self):
        self.lines = self.header + ([self.sep] if self.sep is not None else []) + self.data + self.trailer
        return super().render()

    def key_index(self, key):
        """Indices of the header lines that begin with key, any case."""
        return [n for n, line in enumerate(self.header) if line[:len(key)].lower() == key]

    def drop_key(self, key):
        self.header = [line for line in self.header if line[:len(key)].lower() != key]

    def set_key(self, key, line):
        idx = self.key_index(key)
        if idx:
            for n in idx[:-1]:
                del self.header[n]
            self.header[self.key_index(key)[-1]] = line
        else:
            self.header.insert(0, line)


class Folder:
    """The files of one case, by path relative to the root; None marks a
    directory in place of a file, a missing entry a missing file."""

    def __init__(self):
        self.files = {}

    def write(self, root):
        for rel, content in self.files.items():
            path = os.path.join(os.fsencode(root), latin1(rel))
            if content is None:
                os.makedirs(path, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content.render() if hasattr(content, "render") else content)


# ---------------------------------------------------------------- numbers

def number(rng, value, exotic=0.1):
    """A text that reads as (about) value, in one of the forms the number
    rule accepts."""
    if rng.random() >= exotic:
        return rng.choice(["%.3f", "%.4g", "%g", "%.6f", "%.2f"]) % value
    style = rng.randrange(8)
    if style == 0:
        return "%.4e" % value
    if style == 1:
        return "%.5E" % value
    if style == 2:
        return ("+%.3f" % value) if value >= 0 else "%.3f" % value
    if style == 3:
        text = "%.3f" % value
        return text.replace("0.", ".", 1) if text.startswith("0.") else text
    if style == 4:
        return repr(float(value))
    if style == 5:
        return "%.0f." % value if value == int(value) else "%.3f" % value
    if style == 6:
        return "%.3f" % value + rng.choice(["abc", ",5", "x", "%"])  # a number then other characters
    return "%.17g" % value


def tail_value(rng):
    """A concentration of a plume's far field as a dispersion model prints
    it: exact zeros, values from 1e-1 down to 1e-300 (a good share beyond
    1e-22, some with three exponent digits), now and then a negative one."""
    if rng.random() < 0.2:
        return 0.0
    value = rng.uniform(1, 10) * 10.0 ** rng.randint(-300, -2)
    return -value if rng.random() < 0.05 else value


def fixed_row(texts):
    """A row of model output: each value printed by " %10.3e"."""
    return "".join(" " + t for t in texts)


def separator(rng):
    return rng.choice([" ", " ", " ", "  ", "\t", " \t "])


def join(rng, fields):
    lead = rng.choice(["", "", "", " ", "  ", "\t"])
    if rng.random() < 0.8:
        return lead + separator(rng).join(fields)
    return lead + "".join(f + (separator(rng) if n < len(fields) - 1 else "") for n, f in enumerate(fields))


# Texts that are not numbers, and texts that read as a number with junk behind.
NOT_NUMBERS = ["\x001", "\xa01", "abc", "nan", "NaN", "inf", "-inf", "infinity", "-", "+", ".", "e5", "E3", "+-1",
               "\x0b1.5", "\x0c2", "1e400", "-1e309", "1" + "0" * 400, ".e1", "--1", "x1", "\xfc"]
ODD_NUMBERS = ["1\x002", "3\xa0", "1,5", "0x1p3", "12abc", "1e-999", "+.5", "5.", "1.5e2", "1.5E+2", "-0", "2e", "3e+",
               "0X10", "1.5.5", "7\x0b", "4e-320", "1e308", "-1.7976931348623157e308", "00012", "1d5"]


# ---------------------------------------------------------------- windrate

WIND_NAMES = ["wind.dmna", "w-001.dmna", "WIND.DMNA", "sub/wnd.dmna", "f\xfcr.dmna", "w"]
VDI_NAMES = ["vdi.txt", "VDI-A1.dat", "set.v1.txt", "ref", "d.x/ref", "sub/vdi.dat", "data.TXT.old"]
FOLDERS = ["T1", "T1/", "test folder", "a/b", "T\xfc\xe4", "./T2", "x" * 200 + "/" + "y" * 200, "t.1", "T-9"]
DIRECTIONS = [270.0, 270.0, 270.0, 180.0, 180.0, 0.0, 90.0, 225.0, 315.5, 45.0, 359.9]


def wind_grid(rng, w):
    """The wind-field file for the geometry in w (a dict)."""
    g = Grid()
    nx, ny, nz = w["n"]
    lowb = w["lowb"]
    keys = [
        "sequ " + rng.choice(['"i,j,k"', '"i+,j+,k+"', '"i,j,k"', '"I,J,K"', 'x "i,j,k" y']),
        "xmin%s%s" % (separator(rng), number(rng, w["xmin"], 0.05)),
        "ymin%s%s" % (separator(rng), number(rng, w["ymin"], 0.05)),
        "delta%s%s" % (separator(rng), number(rng, w["dd"], 0.05)),
        "size%s%s" % (separator(rng), rng.choice(["16", "16", "+16", "016", "16.5"])),
        "hghb%s%d %d %d" % (separator(rng), lowb[0] + nx, lowb[1] + ny, lowb[2] + nz),
        "lowb%s%d %d %d" % (separator(rng), lowb[0], lowb[1], lowb[2]),
    ]
    others = ['form "Z%6.1fVx%6.2fVy%6.2fVz%6.2f"', 'vldf "V"', "dims 3", 'artp "W"', 'axes "xyz"',
              "mode text", 'name "Windfeld"', "  xmin 999", "# comment", "", "zmin 7", "refx 1"]
    lines = keys + rng.sample(others, rng.randint(0, 5))
    rng.shuffle(lines)
    if rng.random() < 0.15:
        lines = [line.upper() if rng.random() < 0.5 else line for line in lines]
    g.header = lines
    g.sep = rng.choice(["*", "*", "**", "* data", "*\t"])
    values = w["values"]
    for i in range(nx + 1):
        for j in range(ny + 1):
            for k in range(nz + 1):
                element = values[(i, j, k)]
                if w.get("fixed"):
                    # As the model writes it: "%7.2f %10.3e %10.3e %10.3e".
                    g.data.append(w["ztext"][(i, j, k)] + fixed_row("%10.3e" % v for v in element[1:]))
                    continue
                fields = [w["ztext"][(i, j, k)]] + [number(rng, v, 0.05) for v in element[1:]]
                if rng.random() < 0.05:
                    fields += ["%.2f" % rng.uniform(-5, 5), "extra"]
                g.data.append(join(rng, fields))
    if rng.random() < 0.3:
        g.trailer = [rng.choice(["*", "***", "* end"]), "junk that is never read", "1 2"]
    return g


def make_wind(rng):
    nx, ny = rng.randint(1, 4), rng.randint(1, 4)
    nz = rng.choice([1, 1, 2, 3, 4, 5, 6])
    w = {"n": (nx, ny, nz)}
    w["lowb"] = [rng.randint(-3, 3) for _ in range(3)]
    w["xmin"] = rng.choice([0.0, -50.0, -12.5, 100.0, round(rng.uniform(-200, 200), 1)])
    w["ymin"] = rng.choice([0.0, -50.0, -7.5, round(rng.uniform(-200, 200), 1)])
    w["dd"] = rng.choice([1.0, 2.5, 5.0, 10.0, 20.0, round(rng.uniform(0.5, 30), 2)])
    ground = rng.choice([0.0, 0.0, 0.0, 5.5, 100.0, -3.25, 437.8, 0.1])
    levels = [ground]
    for _ in range(nz):
        levels.append(levels[-1] + rng.choice([0.5, 1.0, 2.0, 3.0, 5.0, 7.5, 10.0, 0.3]))
    w["levels"] = levels
    w["direction"] = rng.choice(DIRECTIONS + [round(rng.uniform(0, 360), 1)])
    rad = w["direction"] * windrate_model.DEG
    ex, ey = -math.sin(rad), -math.cos(rad)
    values, ztext = {}, {}
    scale = rng.choice([1.0, 1.0, 1.0, 3.0, 8.0, 0.2])
    # Now and then the fixed fields of model output, the vertical wind
    # dying away over many orders of magnitude, of either sign.
    w["fixed"] = rng.random() < 0.2
    for i in range(nx + 1):
        for j in range(ny + 1):
            for k in range(nz + 1):
                speed = scale * (0.5 + 1.5 * k + rng.uniform(-0.5, 0.5))
                vz = round(rng.uniform(-0.4, 0.4), 3)
                if w["fixed"]:
                    vz = rng.choice([-1, 1]) * rng.uniform(1, 10) * 10.0 ** rng.randint(-60, 0)
                values[(i, j, k)] = (levels[k],
                                     round(speed * ex + rng.uniform(-0.3, 0.3), 3),
                                     round(speed * ey + rng.uniform(-0.3, 0.3), 3),
                                     vz)
                ztext[(i, j, k)] = "%7.2f" % levels[k] if w["fixed"] else repr(levels[k])
    w["values"], w["ztext"] = values, ztext
    return w


def field_as_read(grid, w):
    """The wind field as the model reads the file, so that reference values
    can be aimed at the model's own values to the last bit."""
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "w"), "wb") as f:
            f.write(grid.render())
        try:
            return windrate_model.read_wnd(root, b".", b"w")
        except Stop:
            pass
    f = windrate_model.WindField()
    f.nx, f.ny, f.nz = w["n"]
    f.xmin, f.ymin, f.dd = w["xmin"], w["ymin"], w["dd"]
    f.wnd = [None] * ((f.nx + 1) * (f.ny + 1) * (f.nz + 1))
    for (i, j, k), v in w["values"].items():
        f.wnd[(i * (f.ny + 1) + j) * (f.nz + 1) + k] = [float(w["ztext"][(i, j, k)])] + list(v[1:])
    return f


def model_wind(field, x, y, z):
    try:
        return windrate_model.get_u(field, x, y, z)
    except Stop:
        return -1, None


def on_relative_bound(w, d, rng):
    """A reference value v whose relative deviation |(w - v)/v| is exactly d,
    when one lies within a few units in the last place of w/(1 +- d)."""
    if w == 0 or d == 0 or d == 1:
        return w
    centre = w / (1 + d) if rng.random() < 0.5 else w / (1 - d)
    below = above = centre
    for _ in range(40):
        for v in (below, above):
            if v != 0 and abs((w - v) / v) == d:
                return v
        below, above = math.nextafter(below, -math.inf), math.nextafter(above, math.inf)
    return centre


def reference_points(rng, w, params, field):
    nx, ny, nz = w["n"]
    top = w["levels"][-1] - w["levels"][0]
    span_x, span_y = nx * w["dd"], ny * w["dd"]
    code, ref = model_wind(field, params["refx"], params["refy"], params["refz"])
    u0 = None
    if code == 0:
        rad = params["refr"] * windrate_model.DEG
        u0 = -ref[0] * math.sin(rad) - ref[1] * math.cos(rad)
    points = []
    for _ in range(rng.choice([0, 3, 10, 20, 30, 40])):
        kind = rng.random()
        if kind < 0.8:
            x = w["xmin"] + rng.uniform(0, span_x)
            y = w["ymin"] + rng.uniform(0, span_y)
        else:
            x = w["xmin"] + rng.uniform(-0.5, 1.5) * span_x
            y = w["ymin"] + rng.uniform(-0.5, 1.5) * span_y
        if rng.random() < 0.1:
            x = w["xmin"] + rng.randint(0, nx) * w["dd"]  # on a face, the far edge included
        x, y = round(x, rng.choice([1, 2, 3])), round(y, rng.choice([1, 2, 3]))
        if rng.random() < 0.05:
            # just beside the near or the far edge
            x = math.nextafter(rng.choice([w["xmin"], w["xmin"] + span_x]), rng.choice([-math.inf, math.inf]))
            y = math.nextafter(rng.choice([w["ymin"], w["ymin"] + span_y]), rng.choice([-math.inf, math.inf]))
        z = rng.choice([round(rng.uniform(0, top), 2), round(rng.uniform(0, top), 1),
                        w["levels"][rng.randint(0, nz)] - w["levels"][0], 0.0,
                        round(rng.uniform(-1, 0), 1), round(top + rng.uniform(0, 3), 1)])
        z = round(z, 6)
        point = [rng.choice([len(points) + 1, rng.randint(-99, 99999)]), x, y, z]
        code, model = model_wind(field, x, y, z) if u0 and u0 > 0 else (-1, None)
        for c in range(3):
            if code == 0:
                wv = model[c] / u0
                choice = rng.random()
                if params.get("exact"):
                    point.append(wv)
                    continue
                if choice < 0.6:
                    v = wv * (1 + rng.uniform(-2, 2) * params["dfac"]) + rng.uniform(-1, 1) * params["wfac"]
                elif choice < 0.65:
                    v = wv
                elif choice < 0.8:
                    v = on_relative_bound(wv, params["dfac"], rng)
                else:
                    v = rng.uniform(-1.5, 1.5)
            else:
                v = rng.uniform(-1.5, 1.5)
            special = rng.random()
            if special < 0.04:
                v = -99.0
            elif special < 0.07:
                v = -98.9
            elif special < 0.1:
                v = 0.0
            elif special < 0.12:
                v = -150.0
            point.append(v)
        points.append(point)
    return points


def vdi_file(rng, points, exact):
    f = TextFile()
    f.lines.append("# VDI reference data, generated")
    for p in points:
        fields = ["%d" % p[0]] + [number(rng, v, 0.03) if n < 3 else
                                  repr(float(v)) if exact else
                                  rng.choice([repr(float(v)), "%.3f" % v, "%.6g" % v])
                                  for n, v in enumerate(p[1:])]
        f.lines.append(join(rng, fields))
        roll = rng.random()
        if roll < 0.05:
            f.lines.append("# " + join(rng, fields))
        elif roll < 0.08:
            f.lines.append("")
        elif roll < 0.1:
            f.lines.append("%d 1.0 2.0 3.0 4.0 5.0" % p[0])  # five numbers: no record
        elif roll < 0.12:
            f.lines.append("text line 1 2 3 4 5 6 7")
        elif roll < 0.13:
            f.lines.append("1.5 2 3 4 5 6 7")  # Index 1, X 0.5
        elif roll < 0.14:
            f.lines.append("99999999999 1 2 3 4 5 6")  # integer out of range
        elif roll < 0.15:
            f.lines.append("7 1 2 3 4 5 6 8 9")
        elif roll < 0.17:
            f.lines.append(rng.choice(["1,2 3 4 5 6 7 8", "%d 2 3 4 5 6 7abc" % p[0], "1 2 3 4 5 6 nan",
                                       "1 2 3 4 5 6 1e999", "+1 +2 -3 .4 5. 6e0 7E+0", "-0 0x1p3 2 3 4 5 6",
                                       "2147483648 1 2 3 4 5 6", "-2147483648 1 2 3 4 5 6", "1 2 3 4 5 6 -inf"]))
    return f


def param_file(rng, params, points):
    f = TextFile()
    keys = list(windrate_model.PARAMETER_KEYS)
    lines = []
    for key in keys:
        name = key.decode()
        if rng.random() < 0.05:
            continue  # keeps its value before reading
        value = params[name]
        text = rng.choice([repr(float(value)), repr(float(value)), "%g" % value, number(rng, value, 0.1)])
        lines.append(name + separator(rng) + text)
    if rng.random() < 0.3:
        lines.append(rng.choice(["XMIN 1000", " xmin 1000", "# xmin 1000", "xmin=5", "refr abc",
                                 "wfac", "xmaxi 3", "dfac\t%s" % params["dfac"]]))
    if rng.random() < 0.2:
        lines.insert(0, "# parameters of the test")
    rng.shuffle(lines)
    f.lines = lines
    return f


def choose_params(rng, w, points_hint=None):
    nx, ny, nz = w["n"]
    top = w["levels"][-1] - w["levels"][0]
    p = {}
    p["refx"] = round(w["xmin"] + rng.uniform(0.05, 0.95) * nx * w["dd"], 2)
    p["refy"] = round(w["ymin"] + rng.uniform(0.05, 0.95) * ny * w["dd"], 2)
    p["refz"] = round(rng.uniform(0.2, 1.0) * top, 2)
    p["refr"] = w["direction"]
    p["wfac"] = rng.choice([0.0, 0.05, 0.1, 0.25, 0.5, round(rng.uniform(0, 0.5), 3)])
    p["dfac"] = rng.choice([0.0, 0.1, 0.25, 0.5, round(rng.uniform(0, 0.5), 3)])
    if p["dfac"] == 0.0 and rng.random() < 0.5:
        p["wfac"] = 0.0  # only exact agreement is a hit
    return p


def choose_box(rng, w, params, points):
    """Bounds in the rotated frame, sometimes exactly on a point."""
    angle = params["refr"] * windrate_model.DEG - windrate_model.ROTATION_OFFSET
    ca, sa = math.cos(angle), math.sin(angle)
    rotated = [(p[1] * ca - p[2] * sa, p[1] * sa + p[2] * ca, p[3]) for p in points]
    top = w["levels"][-1] - w["levels"][0]
    if not rotated or rng.random() < 0.3:
        big = 1e4
        params.update(xmin=-big, xmax=big, ymin=-big, ymax=big, zmin=rng.choice([-5.0, 0.0]),
                      zmax=rng.choice([top + 5, top]))
        return
    for axis, lo, hi in ((0, "xmin", "xmax"), (1, "ymin", "ymax"), (2, "zmin", "zmax")):
        values = sorted(r[axis] for r in rotated)
        a = values[rng.randrange(len(values))] if rng.random() < 0.4 else values[0] - rng.uniform(0, 5)
        b = values[rng.randrange(len(values))] if rng.random() < 0.4 else values[-1] + rng.uniform(0, 5)
        if a > b:
            a, b = b, a
        params[lo], params[hi] = a, b


def line_ends(rng, files, notes):
    """Mostly line feeds; sometimes carriage return and line feed, rarely
    a carriage return alone (the whole file is then one line)."""
    roll = rng.random()
    if roll < 0.1:
        for f in files:
            f.eol = "\r\n"
        notes.append("CRLF")
    elif roll < 0.12:
        rng.choice(list(files)).eol = "\r"
        notes.append("CR line ends")


def place(folder_files, folder, files):
    """Puts the files of a case into the folder; a file marked missing is
    left out, one marked as a directory becomes an empty folder."""
    for name, content in files.items():
        if getattr(content, "missing", False):
            continue
        folder_files.files[folder + "/" + name] = None if getattr(content, "as_directory", False) else content
    if not folder_files.files:
        folder_files.files[folder + "/.keep"] = b""


def gen_windrate(rng, root):
    notes = []
    folder = rng.choice(FOLDERS)
    wname = rng.choice(WIND_NAMES)
    vname = rng.choice(VDI_NAMES)
    w = make_wind(rng)
    params = choose_params(rng, w)
    mutation = rng.random() < 0.6

    # Faults that must reach the evaluation are made in the geometry first.
    eval_fault = rng.randrange(15) if mutation and rng.random() < 0.35 else None
    if eval_fault == 0:
        params["refx"] = w["xmin"] - rng.choice([0.001, 1, 1e6])
        notes.append("normalisation point left of the field")
    elif eval_fault == 1:
        params["refy"] = w["ymin"] + w["n"][1] * w["dd"] * rng.choice([1, 1.5])
        notes.append("normalisation point beyond y")
    elif eval_fault == 2:
        params["refz"] = w["levels"][-1] - w["levels"][0] + rng.choice([0.001, 10])
        notes.append("normalisation point above the top")
    elif eval_fault == 3:
        params["refr"] = (params["refr"] + 180) % 360
        notes.append("inflow against the wind")
    elif eval_fault == 4:
        params["refz"] = w["levels"][-1] - w["levels"][0]
        notes.append("normalisation point on the top level")
    elif eval_fault == 5:
        # uneven ground, somewhere
        i, j = rng.randint(0, w["n"][0]), rng.randint(0, w["n"][1])
        k = rng.randint(0, w["n"][2])
        z = w["levels"][k]
        w["ztext"][(i, j, k)] = repr(math.nextafter(z, math.inf) if rng.random() < 0.5 else z + 1)
        notes.append("uneven ground at node %d,%d level %d" % (i, j, k))
    elif eval_fault == 6:
        nz = rng.choice([199, 200, 200])
        w["n"] = (1, 1, nz)
        levels = [w["levels"][0] + 0.5 * k for k in range(nz + 1)]
        w["levels"] = levels
        w["values"] = {(i, j, k): (levels[k], 2.0 + 0.01 * k, -0.5, 0.0)
                       for i in range(2) for j in range(2) for k in range(nz + 1)}
        w["ztext"] = {key: repr(v[0]) for key, v in w["values"].items()}
        params["refx"] = w["xmin"] + rng.choice([0.5, -1.0]) * w["dd"]
        params["refy"] = w["ymin"] + 0.5 * w["dd"]
        params["refz"] = 10.0
        notes.append("%d layers" % nz)
    elif eval_fault == 7:
        w["dd"] = rng.choice([0.0, -w["dd"]])
        notes.append("delta %g" % w["dd"])
    elif eval_fault == 8:
        params["refx"] = w["xmin"] + w["n"][0] * w["dd"]
        notes.append("normalisation point on the far x edge")
    elif eval_fault == 9:
        params["refx"], params["refy"] = w["xmin"], w["ymin"]
        notes.append("normalisation point on the origin")
    elif eval_fault == 10:
        params["wfac"], params["dfac"] = 0.0, 0.0
        notes.append("W = D = 0")
    elif eval_fault == 11:
        params["refz"] = rng.choice([0.0, -1.0])
        notes.append("normalisation point at or below the ground")
    elif eval_fault in (13, 14):
        # Only exact agreement is a hit, and every reference value is the
        # model's own: a program that differs in the last bit shows misses.
        params["wfac"], params["dfac"] = 0.0, 0.0
        params["exact"] = True
        notes.append("reference values equal to the model's")
    elif eval_fault == 12:
        for key in rng.sample(sorted(w["values"]), max(1, len(w["values"]) // 4)):
            v = w["values"][key]
            w["values"][key] = (v[0], v[1] * -80, v[2] * rng.choice([1, -120]), v[3] * -400)
        notes.append("strong reverse wind in places")
    grid = wind_grid(rng, w)
    field = field_as_read(grid, w)

    points = reference_points(rng, w, params, field)
    choose_box(rng, w, params, points)
    folder_files = Folder()
    vdi = vdi_file(rng, points, params.get("exact", False))
    par = param_file(rng, params, points)

    if mutation and eval_fault is None:
        notes.append(mutate_windrate(rng, grid, vdi, par, w))
    line_ends(rng, (grid, vdi, par), notes)
    if rng.random() < 0.1:
        rng.choice([grid, vdi, par]).final_eol = False
        notes.append("no last line feed")

    dot = vname.rfind(".")
    pname = (vname[:dot] if dot >= 0 else vname) + ".TXT"
    place(folder_files, folder, {wname: grid, vname: vdi, pname: par})
    folder_files.write(root)

    argv = [b"windrate", latin1(folder), latin1(wname), latin1(vname)]
    roll = rng.random()
    if roll < 0.5:
        argv.append(latin1(rng.choice(["-l", "-l", "-list", "-lx", "-x", "l", "-L", "--l", ""])))
        if rng.random() < 0.2:
            argv.append(b"surplus")
    if rng.random() < 0.02:
        argv = argv[:rng.randint(1, 3)]
        notes.append("usage")
    return Case(argv, notes)


def mutate_windrate(rng, grid, vdi, par, w):
    nx, ny, nz = w["n"]
    m = rng.randrange(49)
    if m == 0:
        grid.missing = True
        return "wind file missing"
    if m == 1:
        grid.as_directory = True
        return "wind file is a folder"
    if m == 2:
        vdi.missing = True
        return "data set missing"
    if m == 3:
        vdi.as_directory = True
        return "data set is a folder"
    if m == 4:
        par.missing = True
        return "parameter file missing"
    if m == 5:
        par.as_directory = True
        return "parameter file is a folder"
    if m == 6:
        grid.header = [line.upper() for line in grid.header]
        return "header in capitals"
    if m == 7:
        grid.sep = None
        if rng.random() < 0.5:
            grid.data = []
        return "no separator line"
    if m == 8:
        grid.header, grid.sep, grid.data, grid.trailer = [], None, [], []
        return "empty wind file"
    if m == 9:
        grid.set_key("sequ", rng.choice(['sequ "j,i,k"', 'sequ\t"i-,j+,k+"', 'sequ i,j,k', 'sequ"i,j,k"',
                                         'sequ', 'sequ  "i,j,k"', 'sequ "i+,j+,k+"', "SEQU \"I,J,K\"\r"]))
        if rng.random() < 0.3:
            grid.drop_key("sequ")
        return "sequ varied"
    if m == 10:
        grid.set_key("size", rng.choice(["size 8", "size", "size abc", "size 16", "size\t+16", "size 1e1",
                                         "size 99999999999", "size16"]))
        if rng.random() < 0.3:
            grid.drop_key("size")
        return "size varied"
    if m == 11:
        key = rng.choice(["hghb", "lowb"])
        lo = w["lowb"]
        hi = [lo[a] + w["n"][a] for a in range(3)]
        vals = hi if key == "hghb" else lo
        choice = rng.randrange(6)
        if choice == 0:
            grid.drop_key(key)
        elif choice == 1:
            grid.set_key(key, "%s %d %d" % (key, vals[0], vals[1]))
        elif choice == 2:
            grid.set_key(key, "%s %d x %d" % (key, vals[0], vals[2]))
        elif choice == 3:
            grid.set_key(key, "%s %d %d %d" % (key, vals[0], vals[1], vals[2]))
            grid.header.append("%s %d" % (key, vals[0]))  # a later partial line
        elif choice == 4:
            axis = rng.randrange(3)
            other = list(hi if key == "lowb" else lo)
            grid.set_key(key, "%s %s" % (key, " ".join("%d" % other[a] if a == axis else "%d" % vals[a]
                                                         for a in range(3))))
        else:
            grid.set_key(key, "%s %d %d %d" % (key, vals[0], vals[1], vals[2] + rng.choice([-1, 1, 99])))
        return "%s varied (%d)" % (key, choice)
    if m == 12:
        key = rng.choice(["xmin", "ymin", "delta"])
        grid.set_key(key, rng.choice([key, "%s -1e-9" % key, "%s -0.000000001" % key, "%s abc" % key,
                                      "%s nan" % key, "%s 0x10" % key, "%s 1e999" % key, "%s-20" % key,
                                      "%s\x0b\x0c 4" % key, "%s -1.0E-9" % key, "%s inf" % key]))
        if rng.random() < 0.3:
            grid.drop_key(key)
        return "%s varied" % key
    if m == 13:
        big = rng.choice([(0, 2000000), (-2000000000, 2000000000), (0, 2147483647), (-2147483648, 2147483647),
                          (0, 100000)])
        grid.set_key("lowb", "lowb %d %d %d" % (big[0], big[0], big[0]))
        grid.set_key("hghb", "hghb %d %d %d" % (big[1], big[1], big[1]))
        return "huge grid"
    if m == 14:
        key = rng.choice(["sequ", "xmin", "delta", "size", "hghb", "lowb"])
        for n in grid.key_index(key):
            grid.header[n] = rng.choice([" ", "\t"]) + grid.header[n]
        return "blank before %s" % key
    if m == 15:
        key = rng.choice(["xmin", "ymin", "delta", "size"])
        grid.header.insert(0, "%s 123" % key)
        if rng.random() < 0.5:
            grid.header.append("%s unreadable" % key)
        return "%s twice" % key
    if m == 16:
        grid.drop_key("sequ")
        grid.drop_key(rng.choice(["size", "hghb"]))
        grid.drop_key("delta")
        if rng.random() < 0.5:
            grid.sep = None
        return "several header faults"
    if m in (17, 18) and grid.data:
        n = rng.randrange(len(grid.data))
        fields = grid.data[n].split()
        grid.data[n] = " ".join(fields[:rng.randint(0, 3)]) + rng.choice(["", " ", "\t"])
        return "short element line %d" % n
    if m in (19, 20) and grid.data:
        n = rng.randrange(len(grid.data))
        fields = grid.data[n].split()
        s = rng.randrange(4)
        fields[s] = rng.choice(NOT_NUMBERS)
        grid.data[n] = " ".join(fields)
        return "not a number at line %d value %d" % (n, s)
    if m in (21, 22) and grid.data:
        for _ in range(rng.randint(1, 5)):
            n = rng.randrange(len(grid.data))
            fields = grid.data[n].split()
            s = rng.randrange(4)
            fields[s] = rng.choice(ODD_NUMBERS)
            grid.data[n] = " ".join(fields)
        return "odd numbers"
    if m == 23:
        for _ in range(rng.randint(1, 4)):
            grid.data.insert(rng.randint(0, len(grid.data)), rng.choice(["", " ", "\t", " \r", "  \t  "]))
        return "blank lines in data"
    if m == 24 and grid.data:
        grid.data.insert(rng.randint(0, len(grid.data)), rng.choice(["\x0b", "\x0c", " \x0b "]))
        return "vertical tab line"
    if m == 25:
        grid.data.insert(rng.randint(0, len(grid.data)), grid.data[0] if grid.data else "1 2 3 4")
        return "one element line too many"
    if m == 26 and grid.data:
        del grid.data[rng.randrange(len(grid.data))]
        return "one element line missing"
    if m == 27 and grid.data:
        grid.data.insert(rng.randint(0, len(grid.data) - 1), rng.choice(["*", "**", "* x"]))
        return "separator inside the data"
    if m == 28:
        grid.data = []
        grid.trailer = []
        return "empty data part"
    if m == 29 and grid.data:
        n = rng.randrange(len(grid.data))
        grid.data[n] = grid.data[n] + " " + " ".join("%d" % (q % 97) for q in range(3000))
        return "very long element line"
    if m == 30:
        grid.header.insert(rng.randint(0, len(grid.header)), "long " + "x" * rng.choice([3998, 3999, 4000, 9000]))
        return "very long header line"
    if m == 31:
        vdi.lines = ["# nothing but comments"] * rng.randint(0, 3)
        return "data set without records"
    if m == 32:
        par.lines = rng.choice([[], ["# nothing"], ["XMIN 1", " refz 4"]])
        return "parameter file without parameters"
    if m == 33:
        par.lines = [line.upper() if rng.random() < 0.3 else line for line in par.lines]
        return "parameter keys in capitals"
    if m == 34:
        for n in range(len(par.lines)):
            if rng.random() < 0.3:
                key = par.lines[n][:4]
                par.lines[n] = key + " " + rng.choice(NOT_NUMBERS + ODD_NUMBERS)
        return "unreadable parameter values"
    if m == 35:
        n = rng.randrange(len(grid.data)) if grid.data else 0
        fields = grid.data[n].split() if grid.data else ["1"] * 4
        fields[rng.randrange(4)] = rng.choice(["1e308", "-1e308", "1.7976931348623157e308", "4.9e-324"])
        if grid.data:
            grid.data[n] = " ".join(fields)
        return "extreme values"
    if m == 36:
        grid.header.append(grid.header.pop(rng.randrange(len(grid.header))).replace(" ", "", 1))
        return "a key without a separator"
    if m == 37:
        grid.trailer = ["*", "this is not read", "abc def"]
        return "text after the data part"
    if m == 38:
        vdi.lines = [rng.choice([" ", "\t", "\x0b", ""]) + line for line in vdi.lines]
        return "white space before records"
    if m == 39:
        vdi.lines = [line.replace(" ", "\t") for line in vdi.lines]
        return "records with tabs"
    if m == 40:
        if grid.data:
            n = rng.randrange(len(grid.data))
            fields = grid.data[n].split()
            fields[0] = repr(w["levels"][n % (nz + 1)] + rng.choice([1e-9, 0.5, -2.0]))
            grid.data[n] = " ".join(fields)
        return "one height changed"
    if m == 41:
        grid.header.insert(0, "hghb 1 1 1")  # overwritten by the later line
        return "hghb twice"
    if m == 42:
        grid.data = [line.replace(" ", "\t") for line in grid.data]
        return "tabs in data"
    if m == 43:
        grid.sep = rng.choice(["*", "*" + "x" * 5000])
        grid.data = [line + "\r" for line in grid.data]
        return "carriage returns in data"
    if m == 44:
        par.lines.append("refr %s" % rng.choice(["270", "180", "0", "-90", "630", "abc"]))
        return "inflow overridden"
    if m == 45:
        grid.header.insert(rng.randint(0, len(grid.header)), rng.choice(["*", "* early", "**"]))
        return "separator inside the header"
    if m == 47:
        first, last = rng.sample(['sequ "i,j,k"', 'sequ "i+,j+,k+"', 'sequ "k,j,i"', "sequ"], 2)
        grid.drop_key("sequ")
        grid.header.insert(0, first)
        grid.header.append(last)
        return "sequ twice"
    if m == 46:
        key = rng.choice(["hghb", "lowb"])
        lo = w["lowb"]
        vals = [lo[a] + w["n"][a] for a in range(3)] if key == "hghb" else lo
        forms = [lambda v: "%+d" % v, lambda v: "%03d" % v, lambda v: "%d.0" % v, lambda v: "%de0" % v,
                 lambda v: "%d," % v, lambda v: "%d" % v]
        grid.set_key(key, key + " " + " ".join(rng.choice(forms)(v) for v in vals))
        return "%s in odd forms" % key
    return "unchanged (%d)" % m


# ---------------------------------------------------------------- profrate

def prof_grid(rng, counts, values, head_counts=None, fixed=False):
    g = Grid()
    nx, ny, nz = counts
    hc = head_counts or counts
    lines = ["xmin -81.5", "ymin -61.5", "delta 3.0", "hghb%s%d %d %d" % (separator(rng), hc[0], hc[1], hc[2]),
             "lowb 1 1 1", 'sequ "k+,j-,i+"', 'form "%7.3e"', "mode text", "artp \"C\""]
    g.header = rng.sample(lines, len(lines))
    g.sep = rng.choice(["*", "*", "***", "* data"])
    for k in range(1, nz + 1):
        for j in range(ny, 0, -1):
            row = [values[(i, j, k)] for i in range(1, nx + 1)]
            g.data.append(fixed_row(row) if fixed else join(rng, row))
        if rng.random() < 0.2:
            g.data.append(rng.choice(["", " ", "\t"]))
    return g


def measured_file(rng, nz, records):
    f = TextFile()
    f.lines = rng.sample(["Messdaten Versuch 1-4", "S = 2  Vorlauf", "s = 3 klein", "x y z c", "", " S = 3"],
                         rng.randint(0, 4))
    for n, (x, y, z, c) in enumerate(records):
        fields = ["%d" % (n + 1), x, y, z, c]
        if n == 0:
            f.lines.append("S = 3" + rng.choice([" ", "  ", "\t", ""]) + join(rng, fields))
        else:
            f.lines.append(join(rng, fields))
    return f


def measured_records(rng, nz, count):
    records = []
    for _ in range(count):
        x = rng.choice(["50", "50.0", "100", "100.0", "50.0005", "49.9991", "100.001", "75", "5.0E1", "1.0e2",
                        "50", "100"])
        y = rng.choice(["0", "0.0", "0", "0.0009", "-0.0009", "0.001", "1.0", "-0.5", "0.0E0"])
        top = 2.0 * nz
        z = rng.choice(["%.1f" % rng.uniform(0, top), "%.2f" % rng.uniform(0, top), "%d" % (2 * rng.randint(0, nz)),
                        "-0.5", "%.1f" % (top + rng.uniform(0, 2)), "%.3f" % rng.uniform(0, top),
                        "%.1f" % rng.uniform(0, top)])
        c = rng.choice(["%.3E" % rng.uniform(0, 0.01), "%.4f" % rng.uniform(0, 0.01), "%.2e" % rng.uniform(0, 0.1),
                        "5E-1", "0.0005"])
        records.append((x, y, z, c))
    return records


def gen_profrate(rng, root):
    notes = []
    folder = rng.choice(FOLDERS)
    roll = rng.random()
    nx = rng.choice([61, 61, 62, 65, 70]) if roll < 0.8 else rng.choice([60, 60, 50, 44, 43, 81])
    ny = rng.choice([21, 21, 22, 25]) if rng.random() < 0.93 else rng.choice([20, 41])
    nz = rng.choice([1, 2, 3, 3, 4, 5])
    if rng.random() < 0.03:
        nx, ny, nz = 81, 41, 21
    counts = (nx, ny, nz)
    cvals, dvals = {}, {}
    amplitude = rng.uniform(0.5, 20)
    form = rng.choice(["%.3e", "%.4f", "%.2f", "%.3E"])
    random_ = rng.random
    # A far field: both grids in the fixed fields of model output, the
    # concentrations down to 1e-300.
    tail = rng.random() < 0.15
    for k in range(1, nz + 1):
        for j in range(1, ny + 1):
            across = -((j - 21) ** 2) / 20.0 - k / 3.0
            for i in range(1, nx + 1):
                c = math.exp(across - ((i - 40) ** 2) / 300.0) * amplitude * (0.5 + random_())
                if tail:
                    cvals[(i, j, k)] = "%10.3e" % (c if c > 1e-4 else tail_value(rng))
                    dvals[(i, j, k)] = "%10.3e" % (80 * random_())
                    continue
                cvals[(i, j, k)] = form % c if c > 1e-4 else "0"
                dvals[(i, j, k)] = "%.1f" % (80 * random_())
    cnc = prof_grid(rng, counts, cvals, fixed=tail)
    dev = prof_grid(rng, counts, dvals, fixed=tail)
    records = measured_records(rng, nz, rng.choice([45, 45, 45, 45, 40, 10, 1, 50]))
    exp = measured_file(rng, nz, records)
    if len(records) > 45:
        exp.lines.extend(["Rest", "nicht gelesen"])

    if rng.random() < 0.6:
        notes.append(mutate_profrate(rng, cnc, dev, exp, counts))
    line_ends(rng, (cnc, dev, exp), notes)
    if rng.random() < 0.08:
        rng.choice([cnc, dev, exp]).final_eol = False
        notes.append("no last line feed")

    files = Folder()
    place(files, folder, {"xx-001z.dmna": cnc, "xx-001s.dmna": dev, "D1-4-TR.TXT": exp})
    files.write(root)
    argv = [b"profrate", latin1(folder)]
    if rng.random() < 0.1:
        argv.append(b"ignored")
    if rng.random() < 0.03:
        argv = [b"profrate"]
        notes.append("usage")
    return Case(argv, notes)


def mutate_profrate(rng, cnc, dev, exp, counts):
    nx, ny, nz = counts
    m = rng.randrange(36)
    target, tname = (cnc, "concentration") if rng.random() < 0.5 else (dev, "deviation")
    if m == 0:
        target.missing = True
        return "%s file missing" % tname
    if m == 1:
        exp.missing = True
        return "measured file missing"
    if m == 2:
        rng.choice([cnc, dev, exp]).as_directory = True
        return "a file is a folder"
    if m == 3:
        target.drop_key("hghb")
        return "%s without counts" % tname
    if m == 4:
        n = target.key_index("hghb")[0]
        target.header[n] = target.header[n].upper()
        return "%s counts key in capitals" % tname
    if m == 5:
        target.set_key("hghb", rng.choice(["hghb 101 41 21", "hghb 100 100 100", "hghb 61 21 101",
                                           "hghb %d %d" % (nx, ny), "hghb %d %d 0" % (nx, ny),
                                           "hghb -1 %d %d" % (ny, nz), "hghb %d x %d" % (nx, nz), "hghb",
                                           "hghb %d %d %d 7" % (nx, ny, nz), "hghb %d %d %d" % (nx, ny, nz + 1),
                                           "hghb %d %d %d" % (nx + 1, ny, nz), "hghb %d %d %d" % (nx, ny - 1, nz),
                                           "hghb 99999999999 1 1", "hghb %d,%d,%d" % (nx, ny, nz),
                                           "hghb %d %d %d.5" % (nx, ny, nz), "hghb +%d 0%d %de1" % (nx, ny, nz)]))
        return "%s counts varied" % tname
    if m == 6:
        target.header.insert(0, rng.choice(["hghb 101 1 1", "hghb 5 5 5", "hghb 1 1"]))
        return "%s counts twice" % tname
    if m == 7:
        target.sep = None
        if rng.random() < 0.5:
            target.data = []
        return "%s without separator" % tname
    if m == 8:
        target.header, target.sep, target.data = [], None, []
        return "%s empty" % tname
    if m == 9 and target.data:
        cut = rng.randint(0, len(target.data) - 1)
        target.data = target.data[:cut]
        return "%s ends after %d rows" % (tname, cut)
    if m in (10, 11) and target.data:
        n = rng.randrange(len(target.data))
        fields = target.data[n].split()
        if fields:
            target.data[n] = " ".join(fields[:rng.randint(0, len(fields) - 1)])
        return "%s short row %d" % (tname, n)
    if m in (12, 13) and target.data:
        n = rng.randrange(len(target.data))
        fields = target.data[n].split()
        if fields:
            fields[rng.randrange(len(fields))] = rng.choice(NOT_NUMBERS)
            target.data[n] = " ".join(fields)
        return "%s not a number in row %d" % (tname, n)
    if m == 14 and target.data:
        for _ in range(5):
            n = rng.randrange(len(target.data))
            fields = target.data[n].split()
            if fields:
                fields[rng.randrange(len(fields))] = rng.choice(ODD_NUMBERS)
                target.data[n] = " ".join(fields)
        return "%s odd numbers" % tname
    if m == 15:
        for _ in range(rng.randint(1, 5)):
            target.data.insert(rng.randint(0, len(target.data)), rng.choice(["", " ", "\t", " \r"]))
        return "%s blank lines" % tname
    if m == 16:
        target.data = [line + " 1 2 3" for line in target.data]
        target.trailer = ["hghb 1 1 1", "1 2 3", "*"]
        return "%s surplus values and lines" % tname
    if m == 17 and target.data:
        n = rng.randrange(len(target.data))
        target.data[n] += " " + " ".join(["1.5"] * 2000)
        return "%s very long row" % tname
    if m == 18 and exp.lines:
        starts = [n for n, line in enumerate(exp.lines) if line.startswith("S = 3")]
        if starts:
            exp.lines[starts[0]] = "S = 3" + rng.choice(["", " ", " 1 50 0", "\t1 50 0 1"])
        return "start line without a record"
    if m == 19:
        starts = [n for n, line in enumerate(exp.lines) if line.startswith("S = 3")]
        if starts and len(exp.lines) > starts[0] + 2:
            n = rng.randint(starts[0] + 1, len(exp.lines) - 1)
            exp.lines[n] = rng.choice(["", "1 50 0 1", "abc", "2 50 0 1 x", " ", "\t", "3 50 0 1 nan",
                                       "3 50 0 1 1e999", "3.5 50 0 1 2", "3 50 0 1 2x", "9999999999 50 0 1 1"])
        return "bad record line"
    if m == 20:
        exp.lines = [line for line in exp.lines if not line.startswith("S = 3")]
        return "no start line"
    if m == 21:
        starts = [n for n, line in enumerate(exp.lines) if line.startswith("S = 3")]
        if starts and len(exp.lines) > starts[0] + 3:
            n = rng.randint(starts[0] + 1, len(exp.lines) - 1)
            exp.lines.insert(n, "S = 3 1 50 0 %s 9.9E-3" % rng.choice(["0.5", "1", "3.0", "7.5"]))
        return "second start line"
    if m == 22:
        exp.lines = exp.lines[:max(1, len(exp.lines) // 2)]
        return "measured file ends early"
    if m == 23:
        exp.lines = [line.replace("e", "E") for line in exp.lines]
        return "capital exponents"
    if m == 24:
        starts = [n for n, line in enumerate(exp.lines) if line.startswith("S = 3")]
        if starts:
            exp.lines[starts[0]] = "S = 30 1 50 0 1 2"
        return "start line S = 30"
    if m == 25:
        starts = [n for n, line in enumerate(exp.lines) if line.startswith("S = 3")]
        if starts:
            del exp.lines[:starts[0]]
        return "start line first"
    if m == 26:
        exp.lines = [line[:5] + line[5:].replace(" ", "\t") if line.startswith("S = 3") else line.replace(" ", "\t")
                     for line in exp.lines]
        return "tabs in measured data"
    if m == 27:
        exp.lines = ["S = 3 1 50 0 %s 0.5" % z for z in ["0", "2", "1.999", "2.0", "-0.0", "%d" % (2 * nz)]] + \
                    ["%d 50.0009 0 %d.5 1E-3" % (n, n % nz) for n in range(39)]
        return "points on layer bounds"
    if m == 28:
        exp.lines.append("S = 3 9 100 0 1 1")
        return "start line after the records"
    if m == 29:
        for f in (cnc, dev):
            f.data = [line.replace(" ", "\t") for line in f.data]
        return "tabs in grids"
    if m == 30:
        target.header.insert(0, " hghb 1 1 1")
        return "counts line with a blank before it"
    if m == 31:
        if target.data:
            n = rng.randrange(len(target.data))
            fields = target.data[n].split()
            if fields:
                fields[rng.randrange(len(fields))] = rng.choice(["1e400", "1e308", "4e-320", "1e-999"])
                target.data[n] = " ".join(fields)
        return "%s extreme values" % tname
    if m == 32:
        exp.lines = [line + " 7 8 9" for line in exp.lines]
        return "surplus values in measured data"
    if m == 33:
        exp.lines.insert(rng.randint(0, len(exp.lines)), "S = 3")
        return "empty start line somewhere"
    if m == 34:
        target.header.insert(rng.randint(0, len(target.header)), "*")
        return "%s separator inside the header" % tname
    if m == 35 and target.data:
        target.data.insert(rng.randint(0, len(target.data)), rng.choice(["*", "* 1 2"]))
        return "%s separator inside the data" % tname
    return "unchanged (%d)" % m


# ---------------------------------------------------------------- peakrate

def peak_grid(rng, nx, ny, values, fold_keys, head=None, fixed=False):
    g = Grid()
    lines = ["xmin%s%s" % (separator(rng), number(rng, head["xmin"], 0.05)),
             "ymin%s%s" % (separator(rng), number(rng, head["ymin"], 0.05)),
             "delta%s%s" % (separator(rng), number(rng, head["delta"], 0.05)),
             "hghb%s%d %d%s" % (separator(rng), nx, ny, rng.choice(["", "", " 1", " 9"])),
             "lowb 1 1", 'sequ "j-,i+"', 'form "%7.3e"', "mode text"]
    if fold_keys and rng.random() < 0.3:
        lines = [rng.choice([line.upper(), line.title(), line]) for line in lines]
    g.header = rng.sample(lines, len(lines))
    g.sep = rng.choice(["*", "*", "**"])
    for j in range(ny, 0, -1):
        row = [values[(i, j)] for i in range(1, nx + 1)]
        g.data.append(fixed_row(row) if fixed else join(rng, row))
        if rng.random() < 0.1:
            g.data.append(rng.choice(["", "  ", "\t"]))
    return g


def peak_case(rng):
    nx, ny = rng.randint(1, 6), rng.randint(1, 6)
    head = {"xmin": rng.choice([-20.0, -100.0, 0.0, round(rng.uniform(-300, 100), 1)]),
            "ymin": rng.choice([-10.0, -50.0, 0.0, round(rng.uniform(-300, 100), 1)]),
            "delta": rng.choice([10.0, 5.0, 2.5, 1.0, round(rng.uniform(0.5, 50), 2)])}
    pool = rng.choice([[0.0, 0.5, 1.0, 2.0, 2.0], [0.0, 0.0, -1.0, 0.3], [1.0], None])
    # A far field: the fixed fields of model output, the values down to
    # 1e-300 (the largest one may lie anywhere in that range).
    tail = rng.random() < 0.2
    cvals, dvals = {}, {}
    for i in range(1, nx + 1):
        for j in range(1, ny + 1):
            if tail:
                cvals[(i, j)] = "%10.3e" % tail_value(rng)
                dvals[(i, j)] = "%10.3e" % rng.uniform(0, 100)
                continue
            v = rng.choice(pool) if pool else round(rng.uniform(-0.5, 5), rng.choice([1, 2, 3]))
            cvals[(i, j)] = number(rng, v, 0.05)
            dvals[(i, j)] = number(rng, rng.uniform(0, 40), 0.05)
    cnc = peak_grid(rng, nx, ny, cvals, True, head, fixed=tail)
    dev = peak_grid(rng, nx, ny, dvals, False, head, fixed=tail)
    return {"n": (nx, ny), "cnc": cnc, "dev": dev}


def worked_example():
    head = {"xmin": -20.0, "ymin": -10.0, "delta": 10.0}
    rng = random.Random(0)
    cvals = {(1, 2): "0.5", (2, 2): "2.0", (3, 2): "1.0", (4, 2): "0.0",
             (1, 1): "1.0", (2, 1): "2.0", (3, 1): "0.3", (4, 1): "0.1"}
    dvals = {key: "4.0" if key == (2, 1) else "1.0" for key in cvals}
    return {"n": (4, 2), "cnc": peak_grid(rng, 4, 2, cvals, False, head),
            "dev": peak_grid(rng, 4, 2, dvals, False, head)}


def gen_peakrate(rng, root):
    notes = []
    folder = rng.choice(FOLDERS)
    cases = {name: peak_case(rng) for name in ("ohne", "lee", "luv")}
    if rng.random() < 0.05:
        cases[rng.choice(list(cases))] = worked_example()
        notes.append("worked example")
    missing = set()
    if rng.random() < 0.6:
        name = rng.choice(list(cases))
        notes.append(mutate_peakrate(rng, cases[name], name, missing))
    line_ends(rng, [c[key] for c in cases.values() for key in ("cnc", "dev")], notes)
    files = Folder()
    for name, c in cases.items():
        if name not in missing:
            place(files, folder + "/" + name, {"xx-j00z.dmna": c["cnc"], "xx-j00s.dmna": c["dev"]})
    files.write(root)
    argv = [b"peakrate", latin1(folder)]
    if rng.random() < 0.1:
        argv.append(b"ignored")
    if rng.random() < 0.03:
        argv = [b"peakrate"]
        notes.append("usage")
    return Case(argv, notes)


def mutate_peakrate(rng, case, name, missing):
    nx, ny = case["n"]
    which = rng.choice(["cnc", "dev"])
    g = case[which]
    m = rng.randrange(32)
    label = "%s %s" % (name, which)
    if m == 0:
        missing.add(name)
        return "case %s missing" % name
    if m == 1:
        g.missing = True
        return "%s missing" % label
    if m == 2:
        g.as_directory = True
        return "%s is a folder" % label
    if m == 3:
        g.sep = None
        if rng.random() < 0.5:
            g.data = []
        return "%s without separator" % label
    if m == 4:
        g.header, g.sep, g.data = [], None, []
        return "%s empty" % label
    if m == 5 and g.data:
        rows = [n for n, line in enumerate(g.data) if line.strip()]
        g.data = g.data[:rows[rng.randrange(len(rows))]]
        return "%s ends early" % label
    if m in (6, 7) and g.data:
        n = rng.randrange(len(g.data))
        fields = g.data[n].split()
        if fields:
            g.data[n] = " ".join(fields[:rng.randint(0, len(fields) - 1)])
        return "%s short row" % label
    if m in (8, 9) and g.data:
        n = rng.randrange(len(g.data))
        fields = g.data[n].split()
        if fields:
            fields[rng.randrange(len(fields))] = rng.choice(NOT_NUMBERS)
            g.data[n] = " ".join(fields)
        return "%s not a number" % label
    if m == 10 and g.data:
        for _ in range(3):
            n = rng.randrange(len(g.data))
            fields = g.data[n].split()
            if fields:
                fields[rng.randrange(len(fields))] = rng.choice(ODD_NUMBERS)
                g.data[n] = " ".join(fields)
        return "%s odd numbers" % label
    if m == 11:
        case["dev"].set_key("hghb", rng.choice(["hghb %d %d" % (nx + 1, ny), "hghb %d %d" % (nx, ny + 1),
                                                "hghb %d %d" % (ny, nx), "hghb %d" % nx, "hghb", "hghb x 1",
                                                "hghb %d %d 5" % (nx, ny)]))
        return "%s deviation size varied" % name
    if m == 12:
        n = case["dev"].key_index("hghb")[0]
        case["dev"].header[n] = case["dev"].header[n].upper()
        return "%s deviation size key in capitals" % name
    if m == 13:
        case["dev"].drop_key("hghb")
        return "%s deviation without size" % name
    if m == 14:
        case["cnc"].set_key("hghb", rng.choice(["hghb %d" % nx, "hghb 0 %d" % ny, "hghb %d -2" % nx, "hghb",
                                                "HGHB %d %d" % (nx, ny), "Hghb %d %d 3" % (nx, ny),
                                                "hghb 99999999999 1"]))
        return "%s concentration size varied" % name
    if m == 15:
        case["cnc"].drop_key("hghb")
        return "%s concentration without size" % name
    if m == 16:
        key = rng.choice(["xmin", "ymin", "delta"])
        case["cnc"].drop_key(key)
        if rng.random() < 0.5:
            case["cnc"].header.append("%s abc" % key)
        return "%s concentration without %s" % (name, key)
    if m == 17:
        case["cnc"].data = [" ".join(rng.choice(["0", "-1", "0.0", "-0.5"]) for _ in line.split())
                            if line.strip() else line for line in case["cnc"].data]
        return "%s nothing above zero" % name
    if m == 18:
        case["cnc"].set_key("hghb", rng.choice(["hghb 2000000000 2000000000", "hghb 2147483647 2147483647",
                                                "hghb 100000000 100000000"]))
        return "%s huge grid" % name
    if m == 19:
        g.data.insert(0, "")
        g.data.insert(rng.randint(0, len(g.data)), " \t ")
        return "%s blank lines" % label
    if m == 20:
        g.data = [line + " 9 9 9" for line in g.data]
        g.trailer = ["garbage", "*"]
        return "%s surplus" % label
    if m == 21:
        n = case["cnc"].key_index("hghb")[0]
        case["cnc"].header[n] = " " + case["cnc"].header[n]
        return "%s size key with a blank before it" % name
    if m == 22:
        case["cnc"].header = [line.upper() for line in case["cnc"].header]
        return "%s concentration header in capitals" % name
    if m == 23:
        case["dev"].header.append("hghb %d %d" % (nx, ny))
        case["dev"].header.append(rng.choice(["hghb %d %d" % (nx, ny), "hghb 1 1"]))
        return "%s deviation size twice" % name
    if m == 24:
        key = rng.choice(["xmin", "ymin", "delta"])
        case["cnc"].header.append("%s%s" % (key.upper(), rng.choice([" 1e999", " nan", " 0x10", "-5", " +7.5"])))
        return "%s %s overridden" % (name, key)
    if m == 25 and g.data:
        n = rng.randrange(len(g.data))
        g.data[n] += " " + " ".join(["0.25"] * 1500)
        return "%s very long row" % label
    if m == 26:
        case["cnc"].header.insert(0, "hghb 1 1")
        return "%s concentration size twice" % name
    if m == 27:
        g.data = [line + "\r" for line in g.data]
        return "%s carriage returns" % label
    if m == 28:
        g.final_eol = False
        return "%s without last line feed" % label
    if m == 29 and g.data:
        n = rng.randrange(len(g.data))
        fields = g.data[n].split()
        if fields:
            fields[rng.randrange(len(fields))] = rng.choice(["1e308", "1e400", "4e-320", "-1e308"])
            g.data[n] = " ".join(fields)
        return "%s extreme values" % label
    if m == 30:
        g.header.insert(rng.randint(0, len(g.header)), "*")
        return "%s separator inside the header" % label
    if m == 31 and g.data:
        g.data.insert(rng.randint(0, len(g.data)), rng.choice(["*", "** 1 2"]))
        return "%s separator inside the data" % label
    return "unchanged (%d)" % m


GENERATORS = {"windrate": gen_windrate, "profrate": gen_profrate, "peakrate": gen_peakrate}


def generate(program, seed, root):
    rng = random.Random("%s-%d" % (program, seed))
    return GENERATORS[program](rng, root)


if __name__ == "__main__":
    import argparse
    parser = argparse.ArgumentParser(description="Writes one generated test folder.")
    parser.add_argument("--program", required=True, choices=sorted(GENERATORS))
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--root", required=True)
    a = parser.parse_args()
    os.makedirs(a.root, exist_ok=True)
    case = generate(a.program, a.seed, a.root)
    print(case.note)
    print(" ".join(os.fsdecode(x) for x in case.argv))
