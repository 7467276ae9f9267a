"""A test's verdict from its program's run and the checks of its figures,
and the series' exit code from all verdicts. A windrate test passes when
every compared component reaches its threshold; one that compared nothing
has no evidence and does not pass. profrate and peakrate pass when every
criterion of theirs is met; without a criterion they are not judged, which
is never a pass; a profrate test without a measured layer has no values.
A test that would pass (or is not judged) but fell below the baseline by
more than --max-drop is regressed (baseline.judge)."""

from rateseries import messages

PASSED = "passed"
BELOW = "below_threshold"
CRITERIA_MISSED = "criteria_missed"
REGRESSED = "regressed"
NO_VALUES = "no_values"
NOT_JUDGED = "not_judged"
FAILED = "failed"
ALL = (PASSED, BELOW, CRITERIA_MISSED, REGRESSED, NO_VALUES, NOT_JUDGED, FAILED)
# As the report says them.
WORDS = {PASSED: "bestanden", BELOW: "unter der Schwelle", CRITERIA_MISSED: "Kriterium verfehlt",
         REGRESSED: "schlechter als die Basis", NO_VALUES: "keine Werte", NOT_JUDGED: "nicht bewertet",
         FAILED: "Fehler"}
# The verdicts that make the series' exit code 1.
NOT_PASSED = (BELOW, CRITERIA_MISSED, REGRESSED, NO_VALUES)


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


def exit_code(verdicts):
    """3 when a program failed (it wins), else 1 when a test did not pass
    (not judged is no failure), else 0."""
    if FAILED in verdicts:
        return messages.PROGRAM_FAILED
    if any(v in NOT_PASSED for v in verdicts):
        return messages.BELOW_THRESHOLD
    return messages.PASSED


def counts(verdicts):
    return {v: sum(1 for x in verdicts if x == v) for v in ALL}
