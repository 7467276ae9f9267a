"""Why a test has its verdict, in one line: the text junit.xml gives its
failure, error or skipped element and summary.json its `message`, written
here once for both. A test that passed needs none."""

from rateseries.judging import criteria, facts, nullmodel, verdicts
from rateseries.judging.rates import rate_text, threshold_text

NOT_JUDGED = "kein Kriterium"


def weak(result):
    """The weak components with their null model's rates, or None."""
    text = nullmodel.weak_text(result)
    if text is None:
        return None
    threshold = result.test.threshold
    scores = result.figures["components"]
    return "%s (Nullmodell %s)" % (text, ", ".join(
        "%s %s %% >= %s %%" % (c, rate_text(scores[c]["null_hit_rate"], threshold), threshold_text(threshold))
        for c in nullmodel.weak_components(result.figures, threshold)))


def _below(result):
    rates = facts.compared_rates(result.figures)
    threshold = result.test.threshold
    text = ", ".join("%s %s %% < %s %%" % (c, rate_text(rate, threshold), threshold_text(threshold))
                     for c, rate in rates.items() if rate < threshold)
    shown = weak(result)
    return text if shown is None else "%s; %s" % (text, shown)


def _no_values(result):
    return "keine verglichenen Werte" if result.test.program == "windrate" else "keine Schicht mit Messwert"


def _missed(result):
    return "; ".join(criteria.missed_text(c) for c in result.checks if not c["met"])


def _regressed(result):
    # baseline.judge's message names each figure that fell, its value, the baseline's and the fall against --max-drop.
    return result.message


def _unexpected(result):
    return "%s: %s sollte scheitern und ist gelaufen" % (verdicts.WORDS[result.verdict], result.test.program)


def _expected(result):
    return "%s: %s" % (verdicts.WORDS[result.verdict], result.message)


def _failed(result):
    return result.message


# The text of each verdict that fails a test, of the one whose program
# failed, and of each that is left aside (skipped).
FAILURES = {verdicts.BELOW: _below, verdicts.NO_VALUES: _no_values, verdicts.CRITERIA_MISSED: _missed,
            verdicts.REGRESSED: _regressed, verdicts.UNEXPECTEDLY_PASSED: _unexpected}
ERRORS = {verdicts.FAILED: _failed}
SKIPPED = {verdicts.NOT_JUDGED: lambda result: NOT_JUDGED, verdicts.EXPECTED_FAILURE: _expected}


def text(result):
    """Why `result` has its verdict; None for a pass."""
    for table in (FAILURES, ERRORS, SKIPPED):
        if result.verdict in table:
            return table[result.verdict](result)
    return None
