"""junit.xml for CI servers: one testcase per test, named by the test and
classed by its program, with the program's wall time and start; a failure
with the figure against its threshold or criterion, or for a program that
ran though it was expected to fail; an error with the program's message; a
test no criterion judges, and an expected failure, skipped; and the
program's text report (cut as in the report) with the figure's path as its
output. A convenience: the exit code stays the gate."""

import xml.etree.ElementTree as ET

from rateseries.common import messages
from rateseries.judging import reasons, verdicts
from rateseries.writing import report


def _x(text):
    # XML 1.0 has no control characters: they are shown as escapes.
    return messages.visible(text) if text is not None else ""


def _output(result):
    """What the test's program left: its figure's path, a weak test's note
    (where no failure says it), its text report."""
    lines = []
    if result.svg is not None:
        lines.append("Figur: tests/%s.svg" % result.stem)
    weak = reasons.weak(result)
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
                          failures=str(sum(counts[v] for v in reasons.FAILURES)), errors=str(sum(counts[v] for v in reasons.ERRORS)),
                          skipped=str(sum(counts[v] for v in reasons.SKIPPED)), timestamp=run.date.rstrip("Z"))
    for result in run.results:
        case = ET.SubElement(suite, "testcase", name=_x(result.test.name), classname=result.test.program)
        _timing(case, result, run.fixed_date)
        words = verdicts.WORDS[result.verdict]
        text = _x(reasons.text(result))
        if result.verdict in reasons.ERRORS:
            ET.SubElement(case, "error", message=text, type=words).text = text
        elif result.verdict in reasons.FAILURES:
            ET.SubElement(case, "failure", message=text, type=words).text = text
        elif result.verdict in reasons.SKIPPED:
            ET.SubElement(case, "skipped", message=text).text = text
        output = _output(result)
        if output:
            ET.SubElement(case, "system-out").text = output
    ET.indent(suites)
    return ET.tostring(suites, encoding="utf-8", xml_declaration=True) + b"\n"
