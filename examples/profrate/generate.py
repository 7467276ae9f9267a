#!/usr/bin/env python3
"""Writes the example test folder of profrate and the report expected for it.

A plume from a source at x = 0, y = 0, 10 m above the ground, spreads
downwind along +x over the fixed 81 x 41 x 21 grid (3 m cells, 2 m layers,
lower left corner at x = -81.5, y = -61.5). The model grid "xx-001z.dmna"
holds the plume, "xx-001s.dmna" its deviation in percent, and "D1-4-TR.TXT"
45 measured points, many of them on the two profiles x = 50 m and
x = 100 m on y = 0. The report is computed here from the files as written,
so expected.txt checks the program against a second, independent reading.

Run: python3 generate.py   (deterministic; writes into this folder)
"""

import math
import os
import random

NX, NY, NZ = 81, 41, 21
X0, Y0, DX, DY, DZ = -81.5, -61.5, 3.0, 3.0, 2.0
SOURCE_HEIGHT = 10.0
PROFILES = [(50.0, 0.0), (100.0, 0.0)]
HERE = os.path.dirname(os.path.abspath(__file__))


def plume(x, y, z):
    """Normalised concentration of an elevated source, ground reflection included."""
    if x <= 0.0:
        return 0.0
    sy = 0.22 * x ** 0.9 + 1.0
    sz = 0.28 * x ** 0.9 + 1.0
    lateral = math.exp(-y * y / (2.0 * sy * sy))
    vertical = math.exp(-(z - SOURCE_HEIGHT) ** 2 / (2.0 * sz * sz)) + math.exp(
        -(z + SOURCE_HEIGHT) ** 2 / (2.0 * sz * sz))
    return 2500.0 * lateral * vertical / (sy * sz)


def cell_centre(i, j, k):
    return X0 + (i - 0.5) * DX, Y0 + (j - 0.5) * DY, (k - 0.5) * DZ


def concentration_text(value):
    return "0" if value < 1e-3 else "%.3e" % value


def deviation_text(value, rng):
    if value < 1e-3:
        return "0"
    # Few particles reach the plume's edge: its statistical deviation is larger.
    return "%.1f" % (2.0 + 40.0 / (1.0 + value) + rng.random())


def write_grid(name, texts):
    """texts[(i, j, k)] gives each value as written; blocks k = 1.., rows j = NY..1."""
    lines = [
        "xmin  %.1f" % X0,
        "ymin  %.1f" % Y0,
        "delta %.1f" % DX,
        "sequ  \"k+,j-,i+\"",
        "lowb  1 1 1",
        "hghb  %d %d %d" % (NX, NY, NZ),
        "*",
    ]
    for k in range(1, NZ + 1):
        for j in range(NY, 0, -1):
            lines.append(" ".join(texts[(i, j, k)] for i in range(1, NX + 1)))
        lines.append("")
    lines.append("***")
    with open(os.path.join(HERE, name), "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def measured_points(rng):
    """45 points: x, y, z, concentration in the file's unit (the model's / 1000)."""
    points = []
    for x in (50.0, 100.0):
        for z in (0.5, 1.5, 3.0, 4.0, 6.5, 8.0, 10.0, 12.5, 15.0, 19.0, 24.0, 30.0, 38.0, 41.5):
            points.append((x, 0.0, z))
    # A second point in a layer that already has one: only the first is shown.
    points.append((50.0, 0.0, 11.0))
    points.append((100.0, 0.0, 7.5))
    # Near the profiles but not on them, and elsewhere in the plume.
    points += [(50.0, 6.0, 10.0), (50.0, -6.0, 10.0), (100.0, 12.0, 8.0), (49.0, 0.0, 10.0),
               (25.0, 0.0, 10.0), (25.0, 0.0, 4.0), (75.0, 0.0, 10.0), (75.0, 0.0, 20.0),
               (125.0, 0.0, 10.0), (150.0, 0.0, 12.0), (150.0, 9.0, 12.0), (100.0, 0.0, 44.0),
               (50.0, 0.0, -1.0), (100.0, 0.0, 34.0)]
    # Off the axis by less than the matching tolerance: still on the profile.
    points.append((50.0, 0.0005, 17.0))
    rows = []
    for x, y, z in points:
        measured = plume(x, y, z) * (0.8 + 0.4 * rng.random()) / 1000.0
        rows.append((x, y, z, measured))
    assert len(rows) == 45
    return rows


def write_measured(rows):
    lines = [
        "Ausbreitungsversuch 1-4, Traceremission bei 10 m Hoehe",
        "Messpunkte im Lee der Quelle, Konzentration normiert",
        "",
        "   Nr        x        y        z          c",
    ]
    for n, (x, y, z, c) in enumerate(rows, start=1):
        record = "%5d %8.1f %8.4f %8.1f %12.4E" % (n, x, y, z, c)
        lines.append(("S = 3" if n == 1 else "     ") + record)
    with open(os.path.join(HERE, "D1-4-TR.TXT"), "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def expected_report(conc, dev, records):
    """The report as the program is to print it, from the values as written."""
    out = ["Test profrate:\n"]
    for px, py in PROFILES:
        i = next(n for n in range(1, NX + 1) if n * DX + X0 > px)
        j = next(n for n in range(1, NY + 1) if n * DY + Y0 > py)
        out.append(" X = %1.0lf m:\n" % px)
        out.append(" Z1(m)  Z2(m)     Ze(m)    Dev Cm/Cs  Cme/Cs\n")
        for k in range(NZ, 0, -1):
            z2 = k * DZ
            z1 = z2 - DZ
            d = float(dev[(i, j, k)]) / 100.0
            c = float(conc[(i, j, k)])
            hit = next((r for r in records if abs(r[0] - px) < 0.001 and abs(r[1] - py) < 0.001
                        and z1 <= r[2] < z2), None)
            if hit:
                out.append("   %3.0lf    %3.0lf      %4.1f   %4.2lf %5.2lf   %5.2lf\n" %
                           (z1, z2, hit[2], d, c, 1000.0 * hit[3]))
            else:
                out.append("   %3.0lf    %3.0lf      %4s   %4.2lf %5.2lf   %5s\n" %
                           (z1, z2, "----", d, c, "----"))
    out.append("\n")
    return "".join(out)


def main():
    rng = random.Random(20240601)
    conc, dev = {}, {}
    for k in range(1, NZ + 1):
        for j in range(1, NY + 1):
            for i in range(1, NX + 1):
                value = plume(*cell_centre(i, j, k))
                conc[(i, j, k)] = concentration_text(value)
                dev[(i, j, k)] = deviation_text(float(conc[(i, j, k)]), rng)
    write_grid("xx-001z.dmna", conc)
    write_grid("xx-001s.dmna", dev)
    rows = measured_points(rng)
    write_measured(rows)
    # Read the records back from the text, as the program sees them.
    records = []
    with open(os.path.join(HERE, "D1-4-TR.TXT")) as f:
        started = False
        for line in f:
            if line.startswith("S = 3"):
                started = True
                line = line[5:]
            if started:
                _, x, y, z, c = line.split()
                records.append((float(x), float(y), float(z), float(c)))
    with open(os.path.join(HERE, "expected.txt"), "w", newline="\n") as out:
        out.write(expected_report(conc, dev, records))


if __name__ == "__main__":
    main()
