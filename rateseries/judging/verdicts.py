"""A test's verdict from its program's run and the checks of its figures,
and the series' exit code from all verdicts. A windrate test passes when
every compared component reaches its threshold; one that compared nothing
has no evidence and does not pass. profrate and peakrate pass when every
criterion of theirs is met; without a criterion they are not judged, which
is never a pass; a profrate test without a measured layer has no values.
A test that would pass (or is not judged) but fell below the baseline by
more than --max-drop is regressed (baseline.judge). A test that expects its
program to fail is an expected failure, which does not count, when the
program failed as it documents a failure (one of its exit codes, the one
expected where one is, and its failure document); Fehler when it ended
otherwise (a crash, a timeout, a missing folder); and unexpectedly passed,
which counts, when it succeeded, as a strict expected failure of a unit
test does."""

from rateseries.common import messages

PASSED = "passed"
BELOW = "below_threshold"
CRITERIA_MISSED = "criteria_missed"
REGRESSED = "regressed"
NO_VALUES = "no_values"
NOT_JUDGED = "not_judged"
EXPECTED_FAILURE = "expected_failure"
UNEXPECTEDLY_PASSED = "unexpectedly_passed"
FAILED = "failed"
ALL = (PASSED, BELOW, CRITERIA_MISSED, REGRESSED, NO_VALUES, NOT_JUDGED, EXPECTED_FAILURE, UNEXPECTEDLY_PASSED,
       FAILED)
# As the report says them.
WORDS = {PASSED: "bestanden", BELOW: "unter der Schwelle", CRITERIA_MISSED: "Kriterium verfehlt",
         REGRESSED: "schlechter als die Basis", NO_VALUES: "keine Werte", NOT_JUDGED: "nicht bewertet",
         EXPECTED_FAILURE: "erwartet fehlgeschlagen", UNEXPECTEDLY_PASSED: "unerwartet gelaufen", FAILED: "Fehler"}
# The verdicts that make the series' exit code 1.
NOT_PASSED = (BELOW, CRITERIA_MISSED, REGRESSED, NO_VALUES, UNEXPECTEDLY_PASSED)
# Counted in every closing line and header; the others only where a test has them.
ALWAYS_COUNTED = (PASSED, BELOW, NO_VALUES, FAILED)
# What `expect` may say: the program is meant to fail (with any exit code
# of its failures, or with the one a test's expect = {exit_code = N} names).
EXPECT_FAILED = "failed"


def of(program, figures, checks):
    """The verdict of a test whose program succeeded and gave `figures`,
    judged by `checks` (criteria.checks)."""
    if program == "windrate":
        if not checks:
            return NO_VALUES
        return PASSED if all(c["met"] for c in checks) else BELOW
    if program == "profrate" and figures["metrics"]["count"] == 0:
        return NO_VALUES
    if not checks:
        return NOT_JUDGED
    return PASSED if all(c["met"] for c in checks) else CRITERIA_MISSED


def expected(expect, verdict, failure_code):
    """The verdict of a test that expects `expect` of its program (None:
    nothing; "failed"; or the exit code it must fail with), from the verdict
    its run has on its own and the exit code of the program's own failure
    (None where it did not fail so: a signal, a timeout, a folder or
    program missing, a code it does not document stay Fehler)."""
    if expect is None:
        return verdict
    if verdict != FAILED:
        return UNEXPECTEDLY_PASSED
    if failure_code is not None and expect in (EXPECT_FAILED, failure_code):
        return EXPECTED_FAILURE
    return FAILED


def exit_code(verdicts):
    """3 when a program failed (it wins), else 1 when a test did not pass
    (not judged is no failure, nor is an expected failure), else 0."""
    if FAILED in verdicts:
        return messages.PROGRAM_FAILED
    if any(v in NOT_PASSED for v in verdicts):
        return messages.BELOW_THRESHOLD
    return messages.PASSED


def counts(verdicts):
    return {v: sum(1 for x in verdicts if x == v) for v in ALL}


def shown_counts(counts):
    """(verdict, count) as a closing line or header lists them, in the order
    of ALL: the four of every run, a rarer verdict only where a test has it."""
    return [(v, counts[v]) for v in ALL if v in ALWAYS_COUNTED or counts[v]]
