#!/usr/bin/env python3
"""Writes the windrate example test folder: wind.dmna, vdi.dat and vdi.TXT.

The wind field is a flat-terrain boundary layer with a logarithmic profile
and an inflow of 270 degrees (wind from the west, blowing toward +x). The
reference data set holds what a wind tunnel would measure in the same flow:
velocities normalised with the speed at the normalisation point, with the
scatter of a measurement, a few points outside the evaluation box and a few
points where only two components were measured (the third given as -99).

The output is deterministic: run it again and the files stay the same.
"""

import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))

# Grid: 30 x 30 cells of 10 m around the origin, 15 layers that grow with height.
XMIN = -150.0
YMIN = -150.0
DELTA = 10.0
NX = 30
NY = 30
LEVELS = [0.0, 2.0, 4.0, 6.0, 9.0, 12.0, 16.0, 20.0, 25.0, 30.0, 40.0, 50.0, 65.0, 80.0, 100.0, 120.0]

# Logarithmic profile u(z) = (u* / kappa) ln(z / z0).
FRICTION_VELOCITY = 0.25  # m/s
KARMAN = 0.4
ROUGHNESS = 0.05  # m
REFERENCE_HEIGHT = 10.0  # m, the normalisation height
TUNNEL_ROUGHNESS = 0.08  # m, of the wind tunnel's floor


def speed(z):
    return FRICTION_VELOCITY / KARMAN * math.log(z / ROUGHNESS)


def write_wind_field(path):
    # The x component of layer k holds the profile at the layer's mid-height;
    # the heights are those of the levels. Vy and Vz are 0: a straight flow
    # over flat ground.
    layer_speed = [0.0] + [speed(0.5 * (LEVELS[k - 1] + LEVELS[k])) for k in range(1, len(LEVELS))]
    lines = [
        "sequ \"i,j,k\"",
        "size 16",
        "xmin %.1f" % XMIN,
        "ymin %.1f" % YMIN,
        "delta %.1f" % DELTA,
        "hghb %d %d %d" % (NX, NY, len(LEVELS) - 1),
        "lowb 0 0 0",
        "*",
    ]
    column = ["%.1f %.4f 0.0000 0.0000" % (LEVELS[k], layer_speed[k]) for k in range(len(LEVELS))]
    for _ in range((NX + 1) * (NY + 1)):
        lines.extend(column)
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def record(index, x, y, z, vx, vy, vz):
    # Rounded first, so that a small negative value never prints as -0.000.
    vx, vy, vz = (round(v, 3) + 0.0 for v in (vx, vy, vz))
    return "%5d %7.1f %7.1f %6.1f %7.3f %7.3f %7.3f" % (index, x, y, z, vx, vy, vz)


def tunnel_speed(z):
    # The tunnel's boundary layer is a little rougher than the model's.
    return math.log(z / TUNNEL_ROUGHNESS) / math.log(REFERENCE_HEIGHT / TUNNEL_ROUGHNESS)


def write_reference(path, rng):
    lines = [
        "# Reference data: flat terrain, inflow 270 degrees",
        "# Velocities normalised with the speed at z = 10 m above the normalisation point",
        "# index   x(m)    y(m)   z(m)    vx      vy      vz",
    ]
    index = 0
    # Vertical profiles on a grid of masts, the points outside the box included.
    masts = [(x, y) for x in (-100.0, -50.0, 0.0, 50.0, 100.0) for y in (-40.0, 0.0, 40.0)]
    heights = (2.0, 5.0, 10.0, 20.0, 35.0, 50.0)
    for mast, (x, y) in enumerate(masts):
        if mast == 7:
            lines.append("# mast at the centre, two-component probe")
        for z in heights:
            index += 1
            vx = tunnel_speed(z) * (1.0 + rng.gauss(0.0, 0.1))
            vy = rng.gauss(0.0, 0.035)
            vz = rng.gauss(0.0, 0.025) if mast != 7 else -99.0
            lines.append(record(index, x, y, z, vx, vy, vz))
    # A few points outside the box: upstream, to the side and above it.
    for x, y, z in ((-130.0, 0.0, 10.0), (0.0, 80.0, 10.0), (50.0, 0.0, 70.0), (120.0, -60.0, 5.0)):
        index += 1
        vx = tunnel_speed(z) * (1.0 + rng.gauss(0.0, 0.1))
        lines.append(record(index, x, y, z, vx, rng.gauss(0.0, 0.035), rng.gauss(0.0, 0.025)))
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def write_parameters(path):
    lines = [
        "# Test parameters of vdi.dat",
        "xmin -100",
        "xmax 100",
        "ymin -50",
        "ymax 50",
        "zmin 1",
        "zmax 60",
        "refx 0",
        "refy 0",
        "refz 10",
        "refr 270",
        "wfac 0.05",
        "dfac 0.25",
    ]
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def main():
    rng = random.Random(20240611)
    write_wind_field(os.path.join(HERE, "wind.dmna"))
    write_reference(os.path.join(HERE, "vdi.dat"), rng)
    write_parameters(os.path.join(HERE, "vdi.TXT"))


if __name__ == "__main__":
    main()
