"""junit.xml for CI servers: one testcase per test, named by the test and
classed by its program, with the program's wall time and start; a failure
with the figure against its threshold or criterion, or for a program that
ran though it was expected to fail; an error with the program's message; a
test no criterion judges, and an expected failure, skipped; and the
program's text report (cut as in the report) with the figure's path as its
output. A convenience: the exit code stays the gate."""

import xml.etree.ElementTree as ET

from rateseries import criteria, facts, messages, nullmodel, report, verdicts
from rateseries.rates import rate_text, threshold_text


def _x(text):
    # XML 1.0 has no control characters: they are shown as escapes.
    return messages.visible(text) if text is not None else ""


def _weak(result):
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
    weak = _weak(result)
    return text if weak is None else "%s; %s" % (text, weak)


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


# The failure's text of each verdict that fails a test, and the skipped one's of each that is left aside.
FAILURES = {verdicts.BELOW: _below, verdicts.NO_VALUES: _no_values, verdicts.CRITERIA_MISSED: _missed,
            verdicts.REGRESSED: _regressed, verdicts.UNEXPECTEDLY_PASSED: _unexpected}
NOT_JUDGED = "kein Kriterium"
SKIPPED = {verdicts.NOT_JUDGED: lambda result: NOT_JUDGED, verdicts.EXPECTED_FAILURE: _expected}


def _output(result):
    """What the test's program left: its figure's path, a weak test's note
    (where no failure says it), its text report."""
    lines = []
    if result.svg is not None:
        lines.append("Figur: tests/%s.svg" % result.stem)
    weak = _weak(result)
    if weak is not None and result.verdict != verdicts.BELOW:
        lines.append(weak)
    text = report.text_report(result)
    if text is not None:
        lines.append(text["text"])
        if text["note"]:
            lines.append(text["note"])
    return "\n".join(lines)


def _timing(case, result, fixed_date):
    """time and timestamp; a fixed date (SOURCE_DATE_EPOCH) stands for every
    start and leaves the wall time out, so that the same inputs give the
    same bytes."""
    if fixed_date is not None:
        case.set("timestamp", fixed_date.isoformat())
        return
    if result.seconds is not None:
        case.set("time", "%.3f" % result.seconds)
    if result.started is not None:
        case.set("timestamp", result.started.isoformat())


def render(run):
    counts = run.counts
    suites = ET.Element("testsuites", name=_x(run.title))
    suite = ET.SubElement(suites, "testsuite", name=_x(run.title), tests=str(len(run.results)),
                          failures=str(sum(counts[v] for v in FAILURES)), errors=str(counts[verdicts.FAILED]),
                          skipped=str(sum(counts[v] for v in SKIPPED)), timestamp=run.date.rstrip("Z"))
    for result in run.results:
        case = ET.SubElement(suite, "testcase", name=_x(result.test.name), classname=result.test.program)
        _timing(case, result, run.fixed_date)
        words = verdicts.WORDS[result.verdict]
        if result.verdict == verdicts.FAILED:
            ET.SubElement(case, "error", message=_x(result.message), type=words).text = _x(result.message)
        elif result.verdict in FAILURES:
            text = _x(FAILURES[result.verdict](result))
            ET.SubElement(case, "failure", message=text, type=words).text = text
        elif result.verdict in SKIPPED:
            text = _x(SKIPPED[result.verdict](result))
            ET.SubElement(case, "skipped", message=text).text = text
        output = _output(result)
        if output:
            ET.SubElement(case, "system-out").text = output
    ET.indent(suites)
    return ET.tostring(suites, encoding="utf-8", xml_declaration=True) + b"\n"
