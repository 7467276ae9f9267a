#!/usr/bin/env python3
"""Writes the example test folder of peakrate: three cases of a plume from a
stack at (0, 0), the wind along x, on 60 x 40 cells of 10 m at ground level.

  ohne  no building: the plume keeps its full effective height
  lee   the stack stands in the lee of a building: downwash pulls the plume
        down and widens it, so the maximum is higher and nearer the stack
  luv   the building stands downwind of the stack: the plume meets it and is
        mixed down behind it, a smaller rise of the maximum

Each case folder gets the concentration grid "xx-j00z.dmna" and the grid of
its statistical deviations in percent "xx-j00s.dmna". The values carry the
noise of a particle model, from a fixed seed, so the files are the same on
every run. Run it from anywhere: it writes beside itself.
"""

import math
import os
import random

NX, NY = 60, 40
DELTA = 10.0
XMIN, YMIN = -100.0, -200.0
WIND = 3.0      # m/s
EMISSION = 1.0  # g/s

# case: effective source height (m), initial spread (m), relative deviation
# at the maximum (from the number of particles of the run), seed
CASES = {
    "ohne": (40.0, 0.0, 0.030, 11),
    "lee": (26.0, 8.0, 0.045, 12),
    "luv": (34.0, 4.0, 0.025, 13),
}


def sigmas(x, spread):
    """Lateral and vertical spread of the plume at distance x (m)."""
    sy = math.hypot(0.22 * x / math.sqrt(1 + 0.0001 * x), spread)
    sz = math.hypot(0.20 * x, spread)
    return sy, sz


def ground_level(x, y, height, spread):
    """Concentration at the ground (g/m3) with reflection at the ground."""
    if x <= 0.0:
        return 0.0
    sy, sz = sigmas(x, spread)
    return (EMISSION / (math.pi * WIND * sy * sz)
            * math.exp(-0.5 * (y / sy) ** 2) * math.exp(-0.5 * (height / sz) ** 2))


def case_grids(height, spread, noise, seed):
    """Concentrations and deviations, indexed [j][i] from 0."""
    rng = random.Random(seed)
    exact = [[ground_level(XMIN + (i + 0.5) * DELTA, YMIN + (j + 0.5) * DELTA, height, spread)
              for i in range(NX)] for j in range(NY)]
    peak = max(max(row) for row in exact)
    conc = [[0.0] * NX for _ in range(NY)]
    dev = [[0.0] * NX for _ in range(NY)]
    for j in range(NY):
        for i in range(NX):
            c = exact[j][i]
            if c < 1e-4 * peak:
                continue
            # Fewer particles reach the thinner parts of the plume.
            relative = min(noise * math.sqrt(peak / c), 0.999)
            conc[j][i] = max(c * (1.0 + relative * rng.gauss(0.0, 1.0)), 0.0)
            dev[j][i] = 100.0 * relative
    return conc, dev


def header(name, unit, form):
    return (
        f'form\t"{form}"\n'
        'vldf\t"V"\n'
        'dims\t2\n'
        'mode\t"text"\n'
        'sequ\t"j-,i+"\n'
        f'xmin\t{XMIN:.1f}\n'
        f'ymin\t{YMIN:.1f}\n'
        f'delta\t{DELTA:.1f}\n'
        'lowb\t1\t1\n'
        f'hghb\t{NX}\t{NY}\n'
        f'name\t"{name}"\n'
        f'unit\t"{unit}"\n'
        '*\n'
    )


def write_grid(path, head, grid, form):
    with open(path, "w", newline="\n", encoding="ascii") as out:
        out.write(head)
        for row in reversed(grid):  # the row of the largest j comes first
            out.write(" ".join(form % value for value in row) + "\n")
        out.write("***\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for case, (height, spread, noise, seed) in CASES.items():
        folder = os.path.join(here, case)
        os.makedirs(folder, exist_ok=True)
        conc, dev = case_grids(height, spread, noise, seed)
        write_grid(os.path.join(folder, "xx-j00z.dmna"), header("xx-j00z", "g/m3", "%10.3e"), conc, "%.3e")
        write_grid(os.path.join(folder, "xx-j00s.dmna"), header("xx-j00s", "%", "%5.1f"), dev, "%.1f")


if __name__ == "__main__":
    main()
