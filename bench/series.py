#!/usr/bin/python3
"""Benchmark of rateseries against the loop a user writes without it.

Generates a series of 200 tests (windrate, profrate and peakrate mixed,
made from the example folders with the reference values of each windrate
test varied), then times, on the same machine in one run:

  rateseries   the whole series at -j (default: the cores), report included
  loop         a shell loop that runs each test's program with --json and
               then rateplot on the document, one test after the other

and then, back to back in alternating rounds, the same series plain (no
criteria, no baseline) against it with criteria for profrate and peakrate
and a baseline (an earlier run of it) with --max-drop: what judging and
comparing add to the wall time (goal: at most GOAL_JUDGED_COST more); the
judged series with the default resamples against it with --resamples 0:
what the confidence limits and the paired differences add (goal: at most
GOAL_BOOTSTRAP_COST); and the CPU seconds that one windrate test of 2,000
reference points takes for its intervals and its paired differences, in
this process (goal: at most GOAL_BOOTSTRAP_CPU).

Both are measured for wall time and CPU seconds, the CPU of every process
they start included: this script makes itself the child subreaper, so that
rateseries' figure workers, which the fork server starts, are reaped here
too. The programs' own CPU is measured alone, running each command once the
way rateseries runs it (with --json and for the text report), and taken
off, which leaves the CPU seconds per figure that rateseries itself costs.

  /usr/bin/python3 bench/series.py [--tests N] [-j N] [--rounds N] [--build DIR] [--keep DIR]

With --large N it measures instead a series of thousands: N distinct
tests (every folder's parameters and values varied, no two alike), mixed
as above, and N of each program alone, each run once for wall time, CPU a
test (every process it starts), the size of report.html and the peak
memory of the largest process, and of the mixed series the time headless
Chromium takes to show the report's first screen, against that of a
series of SMALL tests (the browser tests' size).

  /usr/bin/python3 bench/series.py --large 2000 [-j N] [--option=--resamples=0 ...]

--build is the build tree with bin/ (default build/release, built first if
bin/rateseries is missing); --keep keeps the generated series there.
"""

import argparse
import ctypes
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(ROOT, "examples")
PR_SET_CHILD_SUBREAPER = 36
GOAL_SPEEDUP = 5.0
GOAL_CPU_PER_FIGURE = 0.15
GOAL_JUDGED_COST = 1.10
GOAL_BOOTSTRAP_COST = 1.3
GOAL_BOOTSTRAP_CPU = 0.5
DENSE_POINTS = 2000
# Every profrate and peakrate test judged: the examples meet these.
CRITERIA = """
[criteria.profrate]
preset = "chang-hanna-2004"
hit_rate = 66

[criteria.peakrate]
lee = [2.0, 3.2]
luv = [1.0, 1.6]
"""


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def reap():
    """Waits for every orphan this subreaper inherited."""
    while True:
        try:
            os.wait()
        except ChildProcessError:
            return


def measure(command, **kwargs):
    """(wall seconds, CPU seconds of all processes started, exit code)."""
    before = children_cpu()
    start = time.monotonic()
    code = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False,
                          **kwargs).returncode
    reap()
    return time.monotonic() - start, children_cpu() - before, code


GOAL_LARGE_CPU = 0.1
GOAL_LARGE_REPORT = 25 << 20
GOAL_LARGE_MEMORY = 1 << 30
GOAL_FIRST_SCREEN = 3.0
SMALL = 40
# Past this a first screen counts as not shown.
FIRST_SCREEN_LIMIT = 300


def varied_reference(source, target, rng):
    with open(source) as data:
        lines = data.read().splitlines()
    out = []
    for line in lines:
        fields = line.split()
        if line.startswith("#") or len(fields) != 7:
            out.append(line)
            continue
        vx = float(fields[4]) * (1.0 + rng.gauss(0.0, 0.08))
        out.append("%5s %7s %7s %6s %7.3f %7s %7s" % (*fields[:4], vx, *fields[5:]))
    with open(target, "w") as data:
        data.write("\n".join(out) + "\n")


def varied_parameters(path, rng):
    """windrate's W and D of the folder at `path` varied within a third."""
    with open(path) as parameters:
        lines = parameters.read().splitlines()
    for n, line in enumerate(lines):
        fields = line.split()
        if len(fields) == 2 and fields[0] in ("wfac", "dfac"):
            lines[n] = "%s %.3f" % (fields[0], float(fields[1]) * rng.uniform(0.67, 1.33))
    with open(path, "w") as parameters:
        parameters.write("\n".join(lines) + "\n")


def varied_measurements(path, rng):
    """profrate's measured concentrations each varied by 15 %."""
    with open(path, encoding="latin-1") as data:
        lines = data.read().splitlines()
    for n, line in enumerate(lines):
        fields = line.rsplit(None, 1)
        try:
            value = float(fields[-1]) if len(fields) == 2 and "E" in fields[-1] else None
        except ValueError:
            value = None
        if value is not None:
            lines[n] = "%s   %.4E" % (fields[0], value * (1.0 + rng.gauss(0.0, 0.15)))
    with open(path, "w", encoding="latin-1") as data:
        data.write("\n".join(lines) + "\n")


def varied_grid(path, factor):
    """A peakrate case's concentration grid scaled by `factor`."""
    with open(path) as grid:
        text = grid.read()
    head, data = text.split("\n*\n", 1)
    body, tail = data.split("\n***", 1)
    body = "\n".join(" ".join("%.1f" % (float(v) * factor) for v in line.split()) for line in body.splitlines())
    with open(path, "w") as grid:
        grid.write(head + "\n*\n" + body + "\n***" + tail)


def vary(program, folder, rng):
    """The folder's parameters and values made its own."""
    if program == "windrate":
        varied_parameters(os.path.join(folder, "vdi.TXT"), rng)
    elif program == "profrate":
        varied_measurements(os.path.join(folder, "D1-4-TR.TXT"), rng)
    else:
        for case in ("lee", "luv", "ohne"):
            varied_grid(os.path.join(folder, case, "xx-j00s.dmna"), rng.uniform(0.8, 1.25))


def generate(root, count, seed=1, programs=("windrate", "windrate", "profrate", "peakrate"), distinct=False):
    """A series file over `count` test folders below `root`, the programs
    in turn from `programs`, with `distinct` each folder's parameters
    varied too; the tests as (program, folder, arguments) for the loop."""
    rng = random.Random(seed)
    tests = []
    lines = ['title = "Benchmark"', "threshold = 66", ""]
    for n in range(count):
        program = programs[n % len(programs)]
        folder = "runs/%s-%04d" % (program, n)
        shutil.copytree(os.path.join(EXAMPLES, program), os.path.join(root, folder),
                        ignore=shutil.ignore_patterns("*.png", "*.py", "expected*"))
        if distinct:
            vary(program, os.path.join(root, folder), rng)
        arguments = []
        lines += ["[[test]]", 'program = "%s"' % program, 'folder = "%s"' % folder]
        if program == "windrate":
            varied_reference(os.path.join(EXAMPLES, program, "vdi.dat"), os.path.join(root, folder, "vdi.dat"), rng)
            arguments = ["wind.dmna", "vdi.dat"]
            lines += ['wind = "wind.dmna"', 'data = "vdi.dat"']
        lines.append("")
        tests.append((program, folder, arguments))
    with open(os.path.join(root, "series.toml"), "w") as series:
        series.write("\n".join(lines))
    return tests


def loop_script(bin_dir, tests):
    """The shell loop as a user writes it: program, then rateplot, per test."""
    lines = ["set -u"]
    for program, folder, arguments in tests:
        args = " ".join([folder] + arguments)
        lines.append('"%s/%s" %s --json > "%s.json"; "%s/rateplot" "%s.json" -o "%s.svg"'
                     % (bin_dir, program, args, folder, bin_dir, folder, folder))
    return "\n".join(lines) + "\n"


def programs_cpu(bin_dir, tests, root):
    """CPU seconds of the programs alone, run as rateseries runs them."""
    total = 0.0
    for program, folder, arguments in tests:
        for extra in (["--json"], ["-l"] if program == "windrate" else []):
            total += measure(["%s/%s" % (bin_dir, program), folder] + arguments + extra, cwd=root)[1]
    return total


def rateplot_launcher(bin_dir, work):
    """bin/rateplot for the loop: the installed layout's launcher where the
    build tree has none, running the sources."""
    path = os.path.join(bin_dir, "rateplot")
    if os.path.exists(path):
        return bin_dir
    folder = os.path.join(work, "bin")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "rateplot"), "w") as launcher:
        launcher.write('#!/bin/sh\nPYTHONPATH="%s" exec /usr/bin/python3 -m rateplot "$@"\n' % ROOT)
    os.chmod(os.path.join(folder, "rateplot"), 0o755)
    for program in ("windrate", "profrate", "peakrate"):
        os.symlink(os.path.join(bin_dir, program), os.path.join(folder, program))
    return folder


def bootstrap_cost(bin_dir, root, jobs, rounds):
    """(wall, CPU seconds) of each round of the judged series against its
    baseline with --resamples 0 and with the default resamples, back to back."""
    rateseries = [sys.executable, os.path.join(bin_dir, "rateseries")]
    judged = ["judged.toml", "-o", "judged", "--baseline", "basis", "--max-drop", "5", "-j", str(jobs), "--quiet"]
    off, on = [], []
    for _ in range(rounds):
        for runs, extra in ((off, ["--resamples", "0"]), (on, [])):
            wall, cpu, code = measure(rateseries + judged + extra, cwd=root)
            if code not in (0, 1):
                raise SystemExit("rateseries %s ended with %d" % (" ".join(judged + extra), code))
            runs.append((wall, cpu))
    return off, on


def dense_cpu(bin_dir, work, rounds):
    """CPU seconds (the fastest of `rounds`) of the intervals and the paired
    differences of one windrate test of DENSE_POINTS reference points
    against a baseline of the same points with other values."""
    sys.path.insert(0, ROOT)
    from rateplot import documents
    from rateseries.judging import bootstrap, sampling
    folder = os.path.join(work, "dense")
    shutil.copytree(os.path.join(EXAMPLES, "windrate"), folder, dirs_exist_ok=True)
    parsed = []
    for seed in (1, 2):
        rng = random.Random(seed)
        with open(os.path.join(folder, "vdi.dat"), "w") as data:
            for n in range(DENSE_POINTS):
                data.write("%6d %7.1f %7.1f %6.1f %7.3f %7.3f %7.3f\n" % (
                    n + 1, -95.0 + 190.0 * (n % 997) / 997, -45.0 + 90.0 * (n % 89) / 89, 2.0 + 50.0 * (n % 101) / 101,
                    0.9 * (1 + rng.gauss(0, 0.2)), rng.gauss(0, 0.05), rng.gauss(0, 0.03)))
        document = subprocess.run([os.path.join(bin_dir, "windrate"), folder, "wind.dmna", "vdi.dat", "--json"],
                                  stdout=subprocess.PIPE, check=True).stdout
        parsed.append((document, documents.parse("dense", document, "windrate")))
    earlier = os.path.join(work, "dense-basis.json")
    with open(earlier, "wb") as out:
        out.write(parsed[1][0])
    import json
    doc = json.loads(parsed[0][0])
    job = sampling.Job(bootstrap.Settings(), 12345, earlier)
    times = []
    for _ in range(rounds):
        facts = {"components": {c: None for c in "uvw"}}
        start = time.process_time()
        differences = sampling.add(facts, parsed[0][1], doc, None, job, "windrate")
        times.append(time.process_time() - start)
    assert differences and all(d["paired"] for d in differences.values())
    return min(times), len(parsed[0][1].points)


def judged_cost(bin_dir, root, jobs, rounds):
    """(wall, CPU seconds) of each round of the plain series and of the same
    series with criteria and a baseline, run back to back."""
    with open(os.path.join(root, "series.toml")) as plain:
        text = plain.read()
    # The criteria's tables before the first test, after the keys of the top.
    head, tests = text.split("[[test]]", 1)
    with open(os.path.join(root, "judged.toml"), "w") as judged:
        judged.write(head + CRITERIA + "\n[[test]]" + tests)
    rateseries = [sys.executable, os.path.join(bin_dir, "rateseries")]
    common = ["-j", str(jobs), "--quiet"]
    # The baseline: an earlier run of the judged series.
    measure(rateseries + ["judged.toml", "-o", "basis"] + common, cwd=root)
    plain_runs, judged_runs = [], []
    judged = ["judged.toml", "-o", "judged", "--baseline", "basis", "--max-drop", "5"]
    for _ in range(rounds):
        for runs, arguments in ((plain_runs, ["series.toml", "-o", "plain"]), (judged_runs, judged)):
            wall, cpu, code = measure(rateseries + arguments + common, cwd=root)
            if code not in (0, 1):
                raise SystemExit("rateseries %s ended with %d" % (" ".join(arguments), code))
            runs.append((wall, cpu))
    return plain_runs, judged_runs


def measure_tree(command, cwd):
    """(wall seconds, CPU seconds of every process started, CPU seconds the
    caller's wait sees, peak memory of the largest process in bytes, exit
    code): what rateseries leaves running past its exit is counted in the
    first (this script reaps it) but not in the second."""
    before = children_cpu()
    start = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    wall = time.monotonic() - start
    reap()
    tree = children_cpu() - before
    return wall, tree, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, process.returncode


def first_screen(report):
    """Seconds headless Chromium takes from opening `report` to a picture of
    its first screen (None past FIRST_SCREEN_LIMIT)."""
    sys.path.insert(0, os.path.join(ROOT, "tests", "rateseries"))
    from browser import Browser
    profile = tempfile.mkdtemp(prefix="rateseries-bench-chromium-")
    browser = Browser(profile)
    try:
        browser.driver.set_page_load_timeout(FIRST_SCREEN_LIMIT)
        start = time.monotonic()
        try:
            browser.driver.get("file://" + os.path.abspath(report))
            browser.driver.get_screenshot_as_png()
        except Exception:  # noqa: BLE001 - the page not shown in time
            return None
        return time.monotonic() - start
    finally:
        browser.quit()
        shutil.rmtree(profile, ignore_errors=True)


def large(bin_dir, work, count, jobs, options=()):
    """The series of thousands: `count` distinct tests mixed and of each
    program alone, and SMALL mixed ones for the first screen's reference,
    rateseries run with `options` more."""
    rateseries = [sys.executable, os.path.join(bin_dir, "rateseries"), "series.toml", "-j", str(jobs), "--quiet",
                  *options]
    print("%d distinct tests a series, -j %d, %d cores" % (count, jobs, os.cpu_count()))
    print("%-10s %6s %9s %12s %14s %12s %12s %14s" % ("series", "tests", "wall (s)", "CPU/test (s)",
                                                      "seen by caller", "report (MB)", "memory (MB)",
                                                      "first screen (s)"))
    results = {}
    cases = [("mixed", SMALL, ("windrate", "windrate", "profrate", "peakrate")),
             ("mixed", count, ("windrate", "windrate", "profrate", "peakrate"))]
    cases += [(program, count, (program,)) for program in ("windrate", "profrate", "peakrate")]
    for name, tests, programs in cases:
        root = os.path.join(work, "%s-%d" % (name, tests))
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(root)
        generate(root, tests, programs=programs, distinct=True)
        wall, cpu, seen, memory, code = measure_tree(rateseries, root)
        if code not in (0, 1):
            raise SystemExit("rateseries ended with %d on the %s series" % (code, name))
        report = os.path.join(root, "series-report", "report.html")
        screen = first_screen(report) if name == "mixed" else None
        # What the browser leaves behind ends before the next series is counted.
        reap()
        size = os.path.getsize(report)
        results[(name, tests)] = (cpu / tests, size, memory, screen)
        print("%-10s %6d %9.1f %12.3f %14.3f %12.1f %12.0f %14s" % (
            name, tests, wall, cpu / tests, seen / tests, size / 1e6, memory / 1e6,
            "–" if name != "mixed" else "%.2f" % screen if screen is not None else "> %d" % FIRST_SCREEN_LIMIT))
        shutil.rmtree(root, ignore_errors=True)
    small_screen = results[("mixed", SMALL)][3]
    screen = results[("mixed", count)][3]
    memory = max(results[(name, tests)][2] for name, tests, _ in cases)
    worst = max(results[(p, count)][0] for p in ("windrate", "profrate", "peakrate"))
    # Every series of `count` tests, mixed or of one program: a program's own report may be the largest.
    largest = max(results[(name, tests)][1] for name, tests, _ in cases if tests == count)
    goals = [("CPU a test of each program at most %.2f s" % GOAL_LARGE_CPU, worst <= GOAL_LARGE_CPU),
             ("report.html of each series of %d at most %d MB" % (count, GOAL_LARGE_REPORT >> 20),
              largest <= GOAL_LARGE_REPORT),
             ("memory at most %d MB" % (GOAL_LARGE_MEMORY >> 20), memory <= GOAL_LARGE_MEMORY),
             ("first screen within %.0fx that of %d tests" % (GOAL_FIRST_SCREEN, SMALL),
              screen is not None and small_screen is not None and screen <= GOAL_FIRST_SCREEN * small_screen)]
    for goal, met in goals:
        print("%s: %s" % (goal, "met" if met else "NOT met"))


def side_by_side(rounds, names):
    """Prints two series' alternating rounds (each a list of (wall, CPU)
    pairs) under their names; returns the median wall time of each and the
    ratio of their median CPU seconds, the second's over the first's."""
    for what, runs in zip(names, rounds):
        print("%-30s wall (s) %s, CPU (s) %s" % (what, " ".join("%.2f" % w for w, _ in runs),
                                                " ".join("%.1f" % c for _, c in runs)))
    first, second = rounds
    return (statistics.median(w for w, _ in first), statistics.median(w for w, _ in second),
            statistics.median(c for _, c in second) / statistics.median(c for _, c in first))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tests", type=int, default=200)
    parser.add_argument("-j", type=int, default=os.cpu_count())
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--keep")
    parser.add_argument("--large", type=int)
    parser.add_argument("--option", action="append", default=[],
                        help="one more argument of rateseries in the large series (--option=--resamples=0)")
    args = parser.parse_args()
    bin_dir = os.path.abspath(os.path.join(args.build, "bin"))
    if not os.path.exists(os.path.join(bin_dir, "rateseries")):
        subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True)
        subprocess.run(["cmake", "--build", "--preset", "release"], cwd=ROOT, check=True)
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

    work = args.keep or tempfile.mkdtemp(prefix="rateseries-bench-")
    os.makedirs(work, exist_ok=True)
    try:
        if args.large:
            large(bin_dir, work, args.large, args.j, args.option)
            return
        root = os.path.join(work, "series")
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(root)
        tests = generate(root, args.tests)
        programs = programs_cpu(bin_dir, tests, root)

        series_wall, series_cpu, code = measure([sys.executable, os.path.join(bin_dir, "rateseries"), "series.toml",
                                                 "-j", str(args.j), "--quiet"], cwd=root)
        if code not in (0, 1):
            raise SystemExit("rateseries ended with %d" % code)
        loop_bin = rateplot_launcher(bin_dir, work)
        with open(os.path.join(work, "loop.sh"), "w") as script:
            script.write(loop_script(loop_bin, tests))
        loop_wall, loop_cpu, _ = measure(["sh", os.path.join(work, "loop.sh")], cwd=root)
        # The loop runs each program once (--json), rateseries twice (and the text report).
        loop_programs = programs_cpu(bin_dir, [(p, f, a) for p, f, a in tests], root) / 2

        figures = len(tests)
        own = (series_cpu - programs) / figures
        speedup = loop_wall / series_wall
        print("tests: %d, -j %d, %d cores" % (figures, args.j, os.cpu_count()))
        print("%-12s %10s %10s %16s" % ("", "wall (s)", "CPU (s)", "CPU/figure (s)"))
        print("%-12s %10.1f %10.1f %16.3f" % ("rateseries", series_wall, series_cpu, own))
        print("%-12s %10.1f %10.1f %16.3f" % ("loop", loop_wall, loop_cpu, (loop_cpu - loop_programs) / figures))
        print("programs alone: %.1f CPU s (rateseries' two runs per test)" % programs)
        print("speed-up: %.1f (goal %.0f), CPU per figure %.3f s (goal %.2f): %s" % (
            speedup, GOAL_SPEEDUP, own, GOAL_CPU_PER_FIGURE,
            "met" if speedup >= GOAL_SPEEDUP and own <= GOAL_CPU_PER_FIGURE else "NOT met"))

        plain, judged, cpu = side_by_side(judged_cost(bin_dir, root, args.j, args.rounds),
                                          ("plain series", "with criteria and a baseline"))
        print("criteria and baseline cost: wall %+.1f %% of the median (goal at most %+.0f %%): %s; CPU %+.1f %%" % (
            (judged / plain - 1) * 100, (GOAL_JUDGED_COST - 1) * 100,
            "met" if judged <= GOAL_JUDGED_COST * plain else "NOT met", (cpu - 1) * 100))

        off, on, cpu = side_by_side(bootstrap_cost(bin_dir, root, args.j, args.rounds),
                                    ("judged, --resamples 0", "judged, default resamples"))
        print("bootstrap cost: wall %.2f times the median without (goal at most %.1f): %s; CPU %.2f times" % (
            on / off, GOAL_BOOTSTRAP_COST, "met" if on <= GOAL_BOOTSTRAP_COST * off else "NOT met", cpu))
        seconds, points = dense_cpu(bin_dir, work, args.rounds)
        print("one windrate test of %d compared points, intervals and paired differences: %.3f CPU s "
              "(goal at most %.1f): %s" % (points, seconds, GOAL_BOOTSTRAP_CPU,
                                           "met" if seconds <= GOAL_BOOTSTRAP_CPU else "NOT met"))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
