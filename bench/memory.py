#!/usr/bin/env python3
"""Peak resident memory of windrate in text and JSON mode on a large
reference data set.

Writes a test folder with a small wind field and POINTS reference points,
every one inside the evaluation box, so that the JSON document lists them
all, and runs windrate on it in text mode, in text mode with the listing
(-l) and with --json, each three times under /usr/bin/time; prints the
largest peak resident memory of each mode, the size of its output and the
JSON mode's memory over the text mode's.

  python3 bench/memory.py [--points N] [--bin DIR]... [--data FOLDER]

--bin names a folder that holds a windrate binary (default: build-bench/bin,
built as bench/run.py builds it); given more than once, one row per binary,
so that two versions can be set side by side. --data keeps the generated
folder there and reuses it.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-bench")
MIB = 1024 * 1024

# A flat field of 20 x 20 cells of 10 m, 10 layers, wind from the west.
NX, NY, NZ = 20, 20, 10


def write_folder(folder, points):
    os.makedirs(folder, exist_ok=True)
    stamp = os.path.join(folder, ".complete-%d" % points)
    if os.path.exists(stamp):
        return
    with open(os.path.join(folder, "wind.dmna"), "w") as f:
        f.write('sequ "i,j,k"\nsize 16\nxmin 0\nymin 0\ndelta 10\nlowb 0 0 0\nhghb %d %d %d\n*\n' % (NX, NY, NZ))
        for _ in range(NX + 1):
            for _ in range(NY + 1):
                for k in range(NZ + 1):
                    f.write("%d %.3f 0.100 0.010\n" % (10 * k, 2.0 + 0.1 * k))
    rng = random.Random(1)
    with open(os.path.join(folder, "vdi.dat"), "w") as f:
        f.write("# index x y z vx vy vz\n")
        for n in range(1, points + 1):
            f.write("%d %.1f %.1f %.1f %.3f %.3f %.3f\n" % (
                n, rng.uniform(10, 190), rng.uniform(10, 190), rng.uniform(1, 90),
                rng.uniform(0.8, 1.6), rng.uniform(-0.1, 0.1), rng.uniform(-0.05, 0.05)))
    with open(os.path.join(folder, "vdi.TXT"), "w") as f:
        f.write("xmin 0\nxmax 200\nymin 0\nymax 200\nzmin 0\nzmax 100\n"
                "refx 100\nrefy 100\nrefz 10\nrefr 270\nwfac 0.05\ndfac 0.25\n")
    open(stamp, "w").close()


def peak(command):
    """Largest peak resident memory (bytes) of three runs, and the output's size."""
    largest = 0
    size = 0
    for _ in range(3):
        with tempfile.TemporaryFile() as out:
            result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=out, stderr=subprocess.PIPE,
                                    text=True)
            if result.returncode != 0:
                sys.exit("failed (exit %d): %s" % (result.returncode, " ".join(command)))
            size = out.tell()
        largest = max(largest, int(result.stderr.strip().splitlines()[-1]) * 1024)
    return largest, size


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--points", type=int, default=1000000)
    parser.add_argument("--bin", action="append", help="folder of a windrate binary")
    parser.add_argument("--data", help="keep the generated folder here")
    args = parser.parse_args()
    if not args.bin:
        subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", BUILD, "-j", "4", "--target", "windrate"], check=True,
                       stdout=subprocess.DEVNULL)
        args.bin = [os.path.join(BUILD, "bin")]
    data = args.data or tempfile.mkdtemp(prefix="windrate-memory-")
    try:
        folder = os.path.join(data, "points-%d" % args.points)
        write_folder(folder, args.points)
        print("| binary | text (MiB) | text -l (MiB) | --json (MiB) | --json - text (MiB) | listing (MB) | document (MB) |")
        print("|---|---:|---:|---:|---:|---:|---:|")
        for binary_dir in args.bin:
            windrate = os.path.join(binary_dir, "windrate")
            base = [windrate, folder, "wind.dmna", "vdi.dat"]
            text, _ = peak(base)
            listed, listing_size = peak(base + ["-l"])
            document, document_size = peak(base + ["--json"])
            print("| %s | %.1f | %.1f | %.1f | %.1f | %.0f | %.0f |" % (
                binary_dir, text / MIB, listed / MIB, document / MIB, (document - text) / MIB,
                listing_size / 1e6, document_size / 1e6))
    finally:
        if not args.data:
            shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
