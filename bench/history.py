#!/usr/bin/python3
"""Benchmark of a model's history: the page of 200 runs of 200 tests.

Writes a history folder of RUNS records, each a summary.json of TESTS tests
(windrate, profrate and peakrate mixed, every figure judged and with a
confidence interval; now and then a verdict flips, a test's reference data
or a tool's version changes, and each run is compared with the run before
as its baseline, a figure's change significant now and then), then times

  show         rateseries --history DIR --show: the index's records read,
               history.html and history.json written
  archive      one more record added to the history by the same code a run
               ends with (index, page and history.json rebuilt whole)

and prints the median wall time, the peak memory, and the sizes of
history.html (with its share of the matrix and of the lines) and
history.json. The records are made here, not by running the series 200
times: the page reads only their summary.json and steps.json.

  /usr/bin/python3 bench/history.py [--runs N] [--tests N] [--rounds N] [--build DIR] [--keep DIR]
"""

import argparse
import hashlib
import json
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from datetime import datetime, timedelta, timezone

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, ROOT)
from rateseries.history import records  # noqa: E402  (the id a run's record is named by)
START = datetime(2025, 1, 1, tzinfo=timezone.utc)
PROGRAMS = ("windrate", "windrate", "profrate", "peakrate")
FIGURES = {"windrate": ("u", "v", "w"), "profrate": ("fac2", "fb", "nmse", "r"), "peakrate": ("ohne", "lee", "luv")}
# Each figure's typical value, and its criterion's bounds.
TYPICAL = {"u": 85.0, "v": 80.0, "w": 90.0, "fac2": 0.7, "fb": 0.05, "nmse": 1.5, "r": 0.9, "ohne": 1.0, "lee": 2.5,
           "luv": 1.3}
BOUNDS = {"u": (66.0, None), "v": (66.0, None), "w": (66.0, None), "fac2": (0.5, None), "fb": (-0.3, 0.3),
          "nmse": (None, 4.0), "r": (0.8, None), "ohne": (0.9, 1.1), "lee": (2.0, 3.2), "luv": (1.0, 1.6)}


def summary(run, tests, rng, previous, state):
    """The summary.json of run number `run` and its record id; `state` carries each test's level and data."""
    date = START + timedelta(days=run)
    entries, steps = [], {}
    for n in range(tests):
        program = PROGRAMS[n % len(PROGRAMS)]
        name = "%s-%03d" % (program, n)
        level = state.setdefault(name, {"shift": 0.0, "data": "0" * 64})
        if rng.random() < 0.02:
            level["data"] = hashlib.sha256(("%s%d" % (name, run)).encode()).hexdigest()
        if rng.random() < 0.05:
            level["shift"] += rng.gauss(0, 0.05)
        checks, intervals, changes = [], {}, {}
        for figure in FIGURES[program]:
            low, high = BOUNDS[figure]
            value = TYPICAL[figure] * (1 + level["shift"] + rng.gauss(0, 0.02))
            width = abs(value) * 0.03
            met = (low is None or value >= low) and (high is None or value <= high)
            checks.append({"figure": figure, "value": value, "min": low, "max": high, "met": met})
            intervals[figure] = {"low": value - width, "high": value + width, "method": "BCa"}
            changes[figure] = {"before": value, "after": value, "significant": rng.random() < 0.03}
            if previous:
                steps.setdefault(name, {})[figure] = {
                    "difference": 0.0, "interval": {"low": -width, "high": width, "method": "BCa"}, "paired": True,
                    "p": 0.01 if changes[figure]["significant"] else 0.5, "significant": changes[figure]["significant"],
                    "direction": rng.choice(["better", "worse"])}
        verdict = "passed" if all(c["met"] for c in checks) else \
            ("below_threshold" if program == "windrate" else "criteria_missed")
        entries.append({"name": name, "program": program, "folder": "runs/" + name, "checks": checks,
                        "figures": {"intervals": intervals}, "verdict": verdict,
                        "inputs": [{"path": name + "/model.dmna", "bytes": 1, "sha256": "1" * 64},
                                   {"path": name + "/data", "bytes": 1, "sha256": level["data"]}],
                        "baseline": {"verdict": verdict, "inputs_changed": False, "changes": changes},
                        "document": None})
    counts = {v: sum(1 for e in entries if e["verdict"] == v) for v in ("passed", "below_threshold",
                                                                        "criteria_missed")}
    doc = {"program": "rateseries", "title": "Benchmark", "model": "Modell 1.%d" % run,
           "date": date.strftime("%Y-%m-%dT%H:%M:%SZ"), "series_file": {"path": "series.toml", "sha256": "2" * 64},
           "baseline": {"path": "H", "run": {"id": previous, "model": None, "date": None}} if previous else None,
           "programs": {"windrate": "1.1.0", "profrate": "1.1.0", "peakrate": "1.1.%d" % (run // 50)},
           "tools": {"rateseries": "1.2.0", "rateplot": "1.2.0", "commit": "abc%d" % (run // 40)},
           "exit_code": 0 if counts["passed"] == len(entries) else 1, "counts": counts, "tests": entries}
    data = (json.dumps(doc, indent=2) + "\n").encode()
    # Each record's steps.json, as a run archived after another writes it: the page reads it.
    step_file = (json.dumps({"against": previous, "resamples": 999, "confidence": 0.95,
                             "tests": [{"test": t, "figures": f} for t, f in steps.items()]}, indent=1) + "\n").encode() \
        if previous else None
    return data, records.record_id(date, data), step_file


def make_history(folder, runs, tests):
    rng = random.Random(1)
    state, previous = {}, None
    for run in range(runs):
        data, record, step_file = summary(run, tests, rng, previous, state)
        os.makedirs(os.path.join(folder, "runs", record))
        with open(os.path.join(folder, "runs", record, "summary.json"), "wb") as f:
            f.write(data)
        if step_file is not None:
            with open(os.path.join(folder, "runs", record, "steps.json"), "wb") as f:
                f.write(step_file)
        previous = record
    return rng, state, previous


def measure(command, **kwargs):
    """(wall seconds, peak memory of the largest child in MiB)."""
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)
    wall = time.monotonic() - start
    return wall, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024


ARCHIVE = """
import sys
from datetime import datetime, timezone
from pathlib import Path
sys.path.insert(0, sys.argv[1])
from rateseries.history import archive
data = Path(sys.argv[3]).read_bytes()
archive.add(Path(sys.argv[2]), "H", datetime(2030, 1, 1, tzinfo=timezone.utc), data, [])
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--tests", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--keep")
    args = parser.parse_args()
    rateseries = os.path.join(os.path.abspath(args.build), "bin", "rateseries")
    work = args.keep or tempfile.mkdtemp(prefix="rateseries-history-bench-")
    try:
        history = os.path.join(work, "H")
        shutil.rmtree(history, ignore_errors=True)
        rng, state, previous = make_history(history, args.runs, args.tests)
        show = [measure([sys.executable, rateseries, "--history", history, "--show"]) for _ in range(args.rounds)]
        page = os.path.getsize(os.path.join(history, "history.html"))
        rows = os.path.getsize(os.path.join(history, "history.json"))
        with open(os.path.join(history, "history.html"), encoding="utf-8") as f:
            text = f.read()
        matrix = text.index('<section class="lines"') - text.index('<section class="matrix"')
        extra, _, _ = summary(args.runs, args.tests, rng, previous, state)
        with open(os.path.join(work, "extra.json"), "wb") as f:
            f.write(extra)
        added = measure([sys.executable, "-c", ARCHIVE, os.path.join(args.build, "share", "windrate-tools"), history,
                         os.path.join(work, "extra.json")])
        print("history: %d runs x %d tests, %d lines" % (args.runs, args.tests, text.count('<svg class="line"')))
        print("show     wall (s) %s, median %.2f; peak memory %.0f MiB" % (
            " ".join("%.2f" % w for w, _ in show), statistics.median(w for w, _ in show), max(m for _, m in show)))
        print("archive  one more run: %.2f s (index, page and history.json of %d runs)" % (added[0], args.runs + 1))
        print("history.html %.2f MB (matrix %.2f MB, lines %.2f MB), history.json %.2f MB" % (
            page / 1e6, matrix / 1e6, (page - matrix) / 1e6, rows / 1e6))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
