"""The JSON documents against the text reports of the same runs: each
document, validated against its schema, is printed with the text report's
formats and must give the text mode's bytes back. Runs on the example
folders and on the differential tests' generated folders, valid and broken.

  consistency.py --program peakrate --binary build/release/bin/peakrate \\
                 --seed 1 --count 300 [--keep DIR] [--extra-seeds 7,42] [--full-output-every 10]

"--json" goes to a place among the arguments that the seed decides. Every
mismatch prints one line with the seed and a command that reproduces it;
the last line is "N passed, N failed", and the exit code is non-zero when
anything failed.
"""

import os
import random
import shlex
import subprocess
import sys

import modes
from documents import SOURCE_DIR, differential

EXAMPLES = os.path.join(SOURCE_DIR, "examples")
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


def compare_json(program, binary, case, root, full_output):
    """The differences between the JSON and the text mode on one generated
    folder, for differential.check; "--json" goes to a place that the
    generated arguments decide, so that a seed repeats its run."""
    args = with_json(case.argv[1:], random.Random(b"\0".join(case.argv)))
    try:
        _, code, problems = modes.compare(program, binary, args, root)
        if not problems and full_output:
            problems = modes.unwritable(binary, args, root, code)
    except subprocess.TimeoutExpired:
        problems = ["no end within %d s" % differential.TIMEOUT]
    if problems:
        problems.insert(0, "with the arguments %s" % " ".join(shlex.quote(os.fsdecode(a)) for a in args))
    return problems


def main():
    # Names in the reports are ISO-8859-1 bytes; pass them through unchanged.
    sys.stdout.reconfigure(errors="surrogateescape")
    a = differential.arguments(__doc__)
    problems = check_examples(a.program, a.binary)
    for problem in problems:
        print("MISMATCH %s example: %s" % (a.program, problem), flush=True)
    return differential.run_seeds(a, compare_json, len(problems))


if __name__ == "__main__":
    sys.exit(main())
