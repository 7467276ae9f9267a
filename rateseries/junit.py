"""junit.xml for CI servers: one testcase per test, a failure with the
figure against its threshold or criterion, an error with the program's
message, a test no criterion judges skipped. A convenience: the exit code
stays the gate."""

import xml.etree.ElementTree as ET

from rateseries import criteria, facts, messages, verdicts
from rateseries.rates import rate_text, threshold_text


def _x(text):
    # XML 1.0 has no control characters: they are shown as escapes.
    return messages.visible(text) if text is not None else ""


def _below(result):
    rates = facts.compared_rates(result.figures)
    threshold = result.test.threshold
    return ", ".join("%s %s %% < %s %%" % (c, rate_text(rate, threshold), threshold_text(threshold))
                     for c, rate in rates.items() if rate < threshold)


def _no_values(result):
    return "keine verglichenen Werte" if result.test.program == "windrate" else "keine Schicht mit Messwert"


def _missed(result):
    return "; ".join(criteria.missed_text(c) for c in result.checks if not c["met"])


# The failure's text of each verdict that fails a test.
def _regressed(result):
    # baseline.judge's message names each figure that fell, its value, the baseline's and the fall against --max-drop.
    return result.message


FAILURES = {verdicts.BELOW: _below, verdicts.NO_VALUES: _no_values, verdicts.CRITERIA_MISSED: _missed,
            verdicts.REGRESSED: _regressed}
NOT_JUDGED = "kein Kriterium"


def render(run):
    counts = run.counts
    suites = ET.Element("testsuites", name=_x(run.title))
    suite = ET.SubElement(suites, "testsuite", name=_x(run.title), tests=str(len(run.results)),
                          failures=str(sum(counts[v] for v in FAILURES)), errors=str(counts[verdicts.FAILED]),
                          skipped=str(counts[verdicts.NOT_JUDGED]), timestamp=run.date.rstrip("Z"))
    for result in run.results:
        case = ET.SubElement(suite, "testcase", name=_x(result.test.name), classname=result.test.program)
        if result.verdict == verdicts.FAILED:
            ET.SubElement(case, "error", message=_x(result.message), type="Fehler").text = _x(result.message)
        elif result.verdict in FAILURES:
            text = _x(FAILURES[result.verdict](result))
            ET.SubElement(case, "failure", message=text, type=verdicts.WORDS[result.verdict]).text = text
        elif result.verdict == verdicts.NOT_JUDGED:
            ET.SubElement(case, "skipped", message=NOT_JUDGED)
    ET.indent(suites)
    return ET.tostring(suites, encoding="utf-8", xml_declaration=True) + b"\n"
