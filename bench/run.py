#!/usr/bin/env python3
"""Benchmark of the three readers on large generated inputs.

Builds the programs and the benchmark tools in build-bench/ (Release, with
-DBUILD_BENCHMARKS=ON), writes the inputs with bench_generate into a
temporary folder, and times each program end to end, after a warm-up run,
against two yardsticks measured in the same run on the same files:

  wc -l           the floor for touching every byte once
  bench_baseline  the straightforward reader (getline, strtok, sscanf "%lf")

It prints one table row per program: median wall time, MB/s over the bytes
the program reads, peak resident memory and how far it lies above the
program's large arrays, the two ratios, and the doubling test (the time on a
grid twice the size over the time on the standard grid), and the cost of the
JSON document: the time with --json over the time of the text report on the
standard input. hyperfine does the
timing where it is installed, /usr/bin/time measures the memory.

  python3 bench/run.py [--runs N] [--baseline-runs N] [--data FOLDER] [--callgrind]

--data keeps the generated inputs in FOLDER (made if missing, reused when it
already holds inputs of the same sizes); otherwise they live in a temporary
folder that is removed at the end. --callgrind adds the instruction counts of
each program per byte read and per value of its grids, and the doubling
test in instructions, which no
load on the machine disturbs (slow: valgrind runs each program on both sizes).
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-bench")
MIB = 1024 * 1024

# input kind of bench_generate: (generator arguments of the standard input,
# of the doubled one). The program is the kind's first word; the "-tail"
# kinds are a plume's far field (see generate.cc). The profrate grid is at
# its limit of 100 cells per axis, so its doubling test compares half the
# layers with the full grid.
INPUTS = {
    "windrate": (["300", "300", "40", "10000", "1"], ["300", "600", "40", "10000", "1"]),
    "profrate": (["100", "100", "100", "2"], ["100", "100", "50", "2"]),
    "peakrate": (["4000", "4000", "3"], ["4000", "8000", "3"]),
    "windrate-tail": (["300", "300", "40", "10000", "1"], ["300", "600", "40", "10000", "1"]),
    "peakrate-tail": (["4000", "4000", "3"], ["4000", "8000", "3"]),
}


def program_of(kind):
    return kind.split("-")[0]


def tool(name):
    return os.path.join(BUILD, "bench", name)


def program(name):
    return os.path.join(BUILD, "bin", name)


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_BENCHMARKS=ON",
                    "-DBUILD_TESTING=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", "4", "--target", "windrate", "profrate", "peakrate",
                    "bench_generate", "bench_baseline", "bench_scan"], check=True, stdout=subprocess.DEVNULL)


def generate(data, name, arguments):
    """The folder of one input, written unless it already holds these sizes."""
    folder = os.path.join(data, name + "-" + "x".join(arguments))
    stamp = os.path.join(folder, ".complete")
    if not os.path.exists(stamp):
        shutil.rmtree(folder, ignore_errors=True)
        subprocess.run([tool("bench_generate"), name, folder] + arguments, check=True)
        open(stamp, "w").close()
        # Written back to the disk now rather than while the programs are timed.
        os.sync()
    return folder


def files_read(name, folder):
    """The files the program reads, the same ones the yardsticks read."""
    if name == "windrate":
        names = ["wind.dmna", "vdi.dat", "vdi.TXT"]
    elif name == "profrate":
        names = ["xx-001z.dmna", "xx-001s.dmna", "D1-4-TR.TXT"]
    else:
        names = [os.path.join(case, grid) for case in ("ohne", "lee", "luv") for grid in ("xx-j00z.dmna", "xx-j00s.dmna")]
    return [os.path.join(folder, n) for n in names]


def program_command(name, folder):
    if name == "windrate":
        return [program(name), folder, "wind.dmna", "vdi.dat"]
    return [program(name), folder]


def baseline_command(name, folder):
    if name == "windrate":
        return [tool("bench_baseline"), name, folder, "wind.dmna", "vdi.dat"]
    return [tool("bench_baseline"), name, folder]


def check_run(command):
    result = subprocess.run(command, stdout=subprocess.DEVNULL)
    if result.returncode != 0:
        sys.exit("failed (exit %d): %s" % (result.returncode, " ".join(command)))


def timings(commands, runs):
    """(median, fastest) wall time in seconds of each command, after a warm-up run.

    The runs are taken in rounds of two runs of each command in turn, so that
    a change of the machine's load during the benchmark falls on all of them
    alike and the ratios between them stay fair."""
    for command in commands:
        check_run(command)
    times = [[] for _ in commands]
    for done in range(0, runs, 2):
        per_round = min(2, runs - done)
        if shutil.which("hyperfine"):
            with tempfile.NamedTemporaryFile(suffix=".json") as export:
                subprocess.run(["hyperfine", "-N", "--style", "none", "--runs", str(per_round),
                                "--export-json", export.name] + [" ".join(c) for c in commands],
                               check=True, stdout=subprocess.DEVNULL)
                with open(export.name) as f:
                    for n, r in enumerate(json.load(f)["results"]):
                        times[n].extend(r["times"])
        else:
            for _ in range(per_round):
                for n, command in enumerate(commands):
                    start = time.perf_counter()
                    check_run(command)
                    times[n].append(time.perf_counter() - start)
    return [(statistics.median(t), min(t)) for t in times]


def peak_rss(command):
    """Peak resident memory in bytes, the largest of three runs."""
    largest = 0
    for _ in range(3):
        result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True, check=True)
        largest = max(largest, int(result.stderr.strip().splitlines()[-1]) * 1024)
    return largest


def array_bytes(name, arguments):
    """The large arrays the program holds at once, from the generated sizes."""
    if name == "windrate":
        nx, ny, nz, points = (int(a) for a in arguments[:4])
        return nx * ny * nz * 32 + points * 80  # the wind field and the reference points
    if name == "profrate":
        nx, ny, nz = (int(a) for a in arguments[:3])
        return 2 * nx * ny * nz * 8
    nx, ny = (int(a) for a in arguments[:2])
    return 2 * nx * ny * 8


def values_read(name, arguments):
    """The numbers of the program's grids, from the generated sizes."""
    if name == "windrate":
        nx, ny, nz = (int(a) for a in arguments[:3])
        return nx * ny * nz * 4  # Z, Vx, Vy, Vz of every element
    if name == "profrate":
        nx, ny, nz = (int(a) for a in arguments[:3])
        return 2 * nx * ny * nz
    nx, ny, cases = (int(a) for a in arguments[:3])
    return cases * 2 * nx * ny


def instructions(command):
    with tempfile.TemporaryDirectory() as out:
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + os.path.join(out, "cg")]
                                + command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in result.stderr.splitlines():
            if "Collected" in line:
                return int(line.split()[-1])
    return 0


def load():
    return os.getloadavg()[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=10, help="timed runs of each program and of wc -l")
    parser.add_argument("--baseline-runs", type=int, default=3, help="timed runs of the baseline reader")
    parser.add_argument("--data")
    parser.add_argument("--callgrind", action="store_true")
    args = parser.parse_args()

    build()
    data = args.data or tempfile.mkdtemp(prefix="bench-")
    os.makedirs(data, exist_ok=True)
    try:
        rows = []
        loads = [load()]
        for kind, (standard, doubled) in INPUTS.items():
            name = program_of(kind)
            folder = generate(data, kind, standard)
            other = generate(data, kind, doubled)
            files = files_read(name, folder)
            size = sum(os.path.getsize(f) for f in files)
            (t_program, fastest), (t_wc, _), (t_other, _), (t_json, _) = timings(
                [program_command(name, folder), ["wc", "-l"] + files, program_command(name, other),
                 program_command(name, folder) + ["--json"]], args.runs)
            # The baseline is slow; a few runs give its median well enough.
            [(t_baseline, _)] = timings([baseline_command(name, folder)], args.baseline_runs)
            doubling = t_other / t_program if name != "profrate" else t_program / t_other
            rss = peak_rss(program_command(name, folder))
            arrays = array_bytes(name, standard)
            row = {
                "program": kind, "MB": size / 1e6, "median": t_program, "fastest": fastest,
                "MBps": size / 1e6 / t_program,
                "rss": rss / MIB, "over": (rss - arrays) / MIB, "wc": t_program / t_wc,
                "baseline": t_baseline / t_program, "doubling": doubling, "json": t_json / t_program, "t_wc": t_wc, "t_baseline": t_baseline,
            }
            if args.callgrind:
                counted = instructions(program_command(name, folder))
                counted_other = instructions(program_command(name, other))
                row["instructions"] = counted / size
                row["per_value"] = counted / values_read(name, standard)
                row["instructions_doubling"] = (counted_other / counted if name != "profrate"
                                                else counted / counted_other)
            rows.append(row)
            loads.append(load())
            print("%s done, load average %.1f" % (kind, loads[-1]), file=sys.stderr)
    finally:
        if not args.data:
            shutil.rmtree(data, ignore_errors=True)

    print("cores: %d, load average (1 min) during the run: %.1f to %.1f, %d runs (baseline %d) after a warm-up"
          % (os.cpu_count(), min(loads), max(loads), args.runs, args.baseline_runs))
    print()
    print("| program | MB read | median (s) | fastest (s) | MB/s | peak RSS (MiB) | RSS - arrays (MiB) | x wc -l | baseline / program"
          " | doubled / standard | --json / text |" + (" instr./byte | instr./value | instr. doubled / standard |" if args.callgrind else ""))
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|" + ("---:|---:|---:|" if args.callgrind else ""))
    for r in rows:
        print("| %s | %.0f | %.3f | %.3f | %.0f | %.1f | %.1f | %.1f | %.1f | %.2f | %.3f |" % (
            r["program"], r["MB"], r["median"], r["fastest"], r["MBps"], r["rss"], r["over"], r["wc"], r["baseline"],
            r["doubling"], r["json"]) + (" %.1f | %.0f | %.2f |" % (r["instructions"], r["per_value"], r["instructions_doubling"])
                              if args.callgrind else ""))
    print()
    print("yardsticks (s): " + ", ".join("%s wc -l %.3f, baseline %.3f" % (r["program"], r["t_wc"], r["t_baseline"])
                                         for r in rows))


if __name__ == "__main__":
    main()
