"""Runs a program and its reference model on generated test folders and
compares standard output byte for byte and the exit code.

  differential.py --program windrate --binary build/windrate/windrate \\
                  --seed 1 --count 200 [--keep DIR] [--extra-seeds 7,42]

Every mismatch prints one line with the seed, what was generated and where
the folder was kept; the last line is "N passed, N failed". The exit code is
non-zero when anything failed.
"""

import argparse
import contextlib
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import generate  # noqa: E402
import peakrate_model  # noqa: E402
import profrate_model  # noqa: E402
import text_rules  # noqa: E402
import windrate_model  # noqa: E402

MODELS = {"windrate": windrate_model, "profrate": profrate_model, "peakrate": peakrate_model}
WRITE_FAILURE = b"*** Fehler beim Schreiben der Ausgabe!\n"
TIMEOUT = 300


def child_environment():
    # A sanitizer build aborts on an allocation beyond its limit instead of
    # failing it; let it fail, so the memory message can be checked there too.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "allocator_may_return_null=1"]))
    return env


ENVIRONMENT = child_environment()
SANITIZER_NOTE = re.compile(rb"==\d+==WARNING: AddressSanitizer failed to allocate [^\n]*\n")


# Under Wine a program now and then ends with exit code 1 before it has
# run, writing nothing (about one start in several thousand). The programs
# never end so when they can write: exit code 1 always comes with a message
# (on a full disk the message of a failure is lost, so those runs are not
# judged). With WINE_START_RETRIES=N in the environment (the Windows tests)
# such a run is made again, at most N times, and said on standard error.
START_RETRIES = int(os.environ.get("WINE_START_RETRIES", "0"))


def run_binary(binary, argv, root, stdout_path=None):
    """(stdout, stderr, exit code as the shell sees it); standard output goes
    to stdout_path instead when one is given."""
    args = [os.fsencode(binary)] + argv[1:]
    for attempt in range(START_RETRIES + 1):
        target = open(stdout_path, "wb") if stdout_path else contextlib.nullcontext(subprocess.PIPE)
        with target as out:
            proc = subprocess.run(args, cwd=root, stdout=out, stderr=subprocess.PIPE, timeout=TIMEOUT,
                                  env=ENVIRONMENT)
        seen = stdout_path is None or os.path.isfile(stdout_path)
        wrote = proc.stdout or (stdout_path is not None and os.stat(stdout_path).st_size > 0)
        if not seen or proc.returncode != 1 or proc.stderr or wrote or attempt == START_RETRIES:
            break
        print("note: %s ended with 1 and wrote nothing, as when Wine does not start it; once more"
              % os.fsdecode(binary), file=sys.stderr)
    return proc.stdout or b"", SANITIZER_NOTE.sub(b"", proc.stderr), proc.returncode & 0xFF


def show(data, limit=600):
    text = repr(data)
    return text if len(text) <= limit else text[:limit] + "..."


def first_difference(expected, actual):
    exp_lines = expected.decode("latin-1").splitlines(keepends=True)
    act_lines = actual.decode("latin-1").splitlines(keepends=True)
    diff = list(difflib.unified_diff(exp_lines, act_lines, "model", "program", n=1, lineterm=""))
    return "".join(repr(line)[1:-1] + "\n" for line in diff[:14])


def compare(program, binary, case, root, full_output):
    """The list of differences between program and model on one folder."""
    expected, expected_code = MODELS[program].run(case.argv, root)
    try:
        return differences(binary, case, root, full_output, expected, expected_code)
    except subprocess.TimeoutExpired:
        return ["no end within %d s" % TIMEOUT]


def differences(binary, case, root, full_output, expected, expected_code):
    out, err, code = run_binary(binary, case.argv, root)
    problems = []
    if code != expected_code:
        problems.append("exit code %s, expected %d" % (code, expected_code))
    if out != expected:
        problems.append("stdout differs:\n" + first_difference(expected, out))
    if err:
        problems.append("stderr not empty: " + show(err))
    if not problems and full_output:
        # An unwritable standard output turns success into 1, with the one
        # message on standard error; a failure keeps its code.
        _, err, code = run_binary(binary, case.argv, root, "/dev/full")
        want = 1 if expected_code == 0 else expected_code
        if code != want:
            problems.append("with a full disk: exit code %d, expected %d" % (code, want))
        if expected_code == 0 and err != WRITE_FAILURE:
            problems.append("with a full disk: stderr " + show(err))
    return problems


def check(program, binary, seed, keep_dir, full_output, compare):
    """Returns None when `compare` finds no difference on the folder of
    `seed`, else a report text."""
    root = tempfile.mkdtemp(prefix="oracle-%s-%d-" % (program, seed))
    keep_root = False
    try:
        case = generate.generate(program, seed, root)
        problems = compare(program, binary, case, root, full_output)
        if not problems:
            return None
        kept = root
        if keep_dir:
            kept = os.path.join(keep_dir, "%s-%d" % (program, seed))
            shutil.rmtree(kept, ignore_errors=True)
            shutil.copytree(root, kept, symlinks=True)
        else:
            keep_root = True
        command = " ".join(shlex.quote(os.fsdecode(a)) for a in [os.fsencode(binary)] + case.argv[1:])
        return ("MISMATCH %s seed %d (%s): %s\n  reproduce: cd %s && %s"
                % (program, seed, case.note, "; ".join(problems), shlex.quote(kept), command))
    finally:
        if not keep_root:
            shutil.rmtree(root, ignore_errors=True)


def arguments(description):
    """The command line of a run over generated folders; a.seeds lists them."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, choices=sorted(MODELS))
    parser.add_argument("--binary", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--keep", help="folder that receives a copy of every mismatching case")
    parser.add_argument("--extra-seeds", default="", help="comma-separated seeds run as well (regressions)")
    parser.add_argument("--full-output-every", type=int, default=10,
                        help="every n-th passing case is run again with standard output on /dev/full (0: never)")
    parser.add_argument("--fold-case", action="store_true",
                        help="the program finds file names regardless of case (a Windows program under Wine)")
    a = parser.parse_args()
    text_rules.FOLD_CASE = a.fold_case
    a.binary = os.path.abspath(a.binary)
    if a.keep:
        os.makedirs(a.keep, exist_ok=True)
    a.seeds = list(range(a.seed, a.seed + a.count))
    a.seeds += [int(s) for s in a.extra_seeds.split(",") if s.strip()]
    return a


def run_seeds(a, compare=compare, failed=0):
    """Checks the folder of every seed with `compare`, prints each mismatch
    and the count line, and returns the exit code; `failed` counts what
    failed before."""
    passed = 0
    for n, seed in enumerate(a.seeds):
        full = a.full_output_every > 0 and n % a.full_output_every == 0 and os.path.exists("/dev/full")
        report = check(a.program, a.binary, seed, a.keep, full, compare)
        if report is None:
            passed += 1
        else:
            failed += 1
            print(report, flush=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


def main():
    # Names in the reports are ISO-8859-1 bytes; pass them through unchanged.
    sys.stdout.reconfigure(errors="surrogateescape")
    return run_seeds(arguments(__doc__))


if __name__ == "__main__":
    sys.exit(main())
