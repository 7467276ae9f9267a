"""The JSON documents against the text reports of the same runs: each
document, validated against its schema, is printed with the text report's
formats and must give the text mode's bytes back. Runs on the example
folders and on the differential tests' generated folders, valid and broken.

  consistency.py --program peakrate --binary build/release/bin/peakrate \\
                 --seed 1 --count 300 [--keep DIR] [--full-output-every 10]

"--json" goes to a place among the arguments chosen by the seed. Every
mismatch prints one line with the seed and a command that reproduces it;
the last line is "N passed, N failed", and the exit code is non-zero when
anything failed.
"""

import argparse
import os
import random
import shlex
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "oracle"))

import documents  # noqa: E402
import generate  # noqa: E402
import modes  # noqa: E402

EXAMPLES = os.path.join(documents.SOURCE_DIR, "examples")
# The example runs, in examples/ as the reports show them.
EXAMPLE_ARGS = {"windrate": ["windrate", "wind.dmna", "vdi.dat"], "profrate": ["profrate"], "peakrate": ["peakrate"]}


def with_json(args, rng):
    at = rng.randint(0, len(args))
    return args[:at] + [b"--json"] + args[at:]


def check_examples(program, binary):
    args = EXAMPLE_ARGS[program]
    problems = []
    for json_args in [args + ["--json"], ["--json"] + args]:
        doc, code, found = modes.compare(program, binary, json_args, EXAMPLES)
        if code != 0 or "error" in (doc or {}):
            found.append("exit code %d" % code)
        problems += ["%s: %s" % (" ".join(json_args), p) for p in found]
    return problems


def check_seed(program, binary, seed, keep_dir, full_output):
    """None when both modes agree on the folder of `seed`, else a report."""
    root = tempfile.mkdtemp(prefix="json-%s-%d-" % (program, seed))
    keep_root = False
    try:
        case = generate.generate(program, seed, root)
        args = with_json(case.argv[1:], random.Random("json-%d" % seed))
        try:
            _, code, problems = modes.compare(program, binary, args, root)
            if not problems and full_output:
                problems = modes.unwritable(binary, args, root, code)
        except Exception as e:  # a time-out or a crash of the checks: reported, not fatal
            problems = ["%s: %s" % (type(e).__name__, e)]
        if not problems:
            return None
        kept = root
        if keep_dir:
            kept = os.path.join(keep_dir, "%s-%d" % (program, seed))
            shutil.rmtree(kept, ignore_errors=True)
            shutil.copytree(root, kept, symlinks=True)
        else:
            keep_root = True
        command = " ".join(shlex.quote(os.fsdecode(a)) for a in [os.fsencode(binary)] + args)
        return ("MISMATCH %s seed %d (%s): %s\n  reproduce: cd %s && %s"
                % (program, seed, case.note, "; ".join(problems), shlex.quote(kept), command))
    finally:
        if not keep_root:
            shutil.rmtree(root, ignore_errors=True)


def main():
    # Names in the reports are ISO-8859-1 bytes; pass them through unchanged.
    sys.stdout.reconfigure(errors="surrogateescape")
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, choices=sorted(EXAMPLE_ARGS))
    parser.add_argument("--binary", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--keep", help="folder that receives a copy of every mismatching case")
    parser.add_argument("--full-output-every", type=int, default=10,
                        help="every n-th passing case is run again with standard output on /dev/full (0: never)")
    a = parser.parse_args()
    binary = os.path.abspath(a.binary)
    if a.keep:
        os.makedirs(a.keep, exist_ok=True)
    passed = failed = 0
    for problem in check_examples(a.program, binary):
        failed += 1
        print("MISMATCH %s example: %s" % (a.program, problem), flush=True)
    for n, seed in enumerate(range(a.seed, a.seed + a.count)):
        full = a.full_output_every > 0 and n % a.full_output_every == 0 and os.path.exists("/dev/full")
        report = check_seed(a.program, binary, seed, a.keep, full)
        if report is None:
            passed += 1
        else:
            failed += 1
            print(report, flush=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
