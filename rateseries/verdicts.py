"""A test's verdict from its program's run and its figures, and the series'
exit code from all verdicts. A windrate test passes when every compared
component reaches its threshold; one that compared nothing has no evidence
and does not pass. profrate and peakrate pass when their program succeeds.
A test that would pass but fell below the baseline by more than --max-drop
is regressed (baseline.judge)."""

from rateseries import facts, messages

PASSED = "passed"
BELOW = "below_threshold"
REGRESSED = "regressed"
NO_VALUES = "no_values"
FAILED = "failed"
ALL = (PASSED, BELOW, REGRESSED, NO_VALUES, FAILED)
# As the report says them.
WORDS = {PASSED: "bestanden", BELOW: "unter der Schwelle", REGRESSED: "schlechter als die Basis",
         NO_VALUES: "keine Werte", FAILED: "Fehler"}


def of(program, threshold, figures):
    """The verdict of a test whose program succeeded and gave `figures`."""
    if program != "windrate":
        return PASSED
    rates = facts.compared_rates(figures)
    if not rates:
        return NO_VALUES
    return PASSED if all(rate >= threshold for rate in rates.values()) else BELOW


def exit_code(verdicts):
    """3 when a program failed (it wins), else 1 when a test did not pass, else 0."""
    if FAILED in verdicts:
        return messages.PROGRAM_FAILED
    if BELOW in verdicts or REGRESSED in verdicts or NO_VALUES in verdicts:
        return messages.BELOW_THRESHOLD
    return messages.PASSED


def counts(verdicts):
    return {v: sum(1 for x in verdicts if x == v) for v in ALL}
