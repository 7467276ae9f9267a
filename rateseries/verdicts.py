"""A test's verdict from its program's run and its figures, and the series'
exit code from all verdicts. A windrate test passes when every compared
component reaches its threshold; one that compared nothing has no evidence
and does not pass. profrate and peakrate pass when their program succeeds.
A test that expects its program to fail turns Fehler into an expected
failure, which does not count, and any other verdict into unexpectedly
passed, which does, as a strict expected failure of a unit test does."""

from rateseries import facts, messages

PASSED = "passed"
BELOW = "below_threshold"
NO_VALUES = "no_values"
EXPECTED_FAILURE = "expected_failure"
UNEXPECTEDLY_PASSED = "unexpectedly_passed"
FAILED = "failed"
ALL = (PASSED, BELOW, NO_VALUES, EXPECTED_FAILURE, UNEXPECTEDLY_PASSED, FAILED)
# As the report says them.
WORDS = {PASSED: "bestanden", BELOW: "unter der Schwelle", NO_VALUES: "keine Werte",
         EXPECTED_FAILURE: "erwartet fehlgeschlagen", UNEXPECTEDLY_PASSED: "unerwartet gelaufen", FAILED: "Fehler"}
# Counted in every closing line and header; the others only where a test has them.
ALWAYS_COUNTED = (PASSED, BELOW, NO_VALUES, FAILED)
# What `expect` may say: the program is meant to fail.
EXPECT_FAILED = "failed"


def of(program, threshold, figures):
    """The verdict of a test whose program succeeded and gave `figures`."""
    if program != "windrate":
        return PASSED
    rates = facts.compared_rates(figures)
    if not rates:
        return NO_VALUES
    return PASSED if all(rate >= threshold for rate in rates.values()) else BELOW


def expected(expect, verdict):
    """The verdict of a test that expects `expect` of its program (None:
    nothing), from the verdict its run has on its own."""
    if expect != EXPECT_FAILED:
        return verdict
    return EXPECTED_FAILURE if verdict == FAILED else UNEXPECTEDLY_PASSED


def exit_code(verdicts):
    """3 when a program failed (it wins), else 1 when a test did not pass, else 0.
    An expected failure counts as neither."""
    if FAILED in verdicts:
        return messages.PROGRAM_FAILED
    if BELOW in verdicts or NO_VALUES in verdicts or UNEXPECTEDLY_PASSED in verdicts:
        return messages.BELOW_THRESHOLD
    return messages.PASSED


def counts(verdicts):
    return {v: sum(1 for x in verdicts if x == v) for v in ALL}


def shown_counts(counts):
    """(verdict, count) as a closing line or header lists them, in the order
    of ALL: the four of every run, a rarer verdict only where a test has it."""
    return [(v, counts[v]) for v in ALL if v in ALWAYS_COUNTED or counts[v]]
