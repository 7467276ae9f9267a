"""junit.xml for CI servers: one testcase per test, named by the test and
classed by its program, with the program's wall time and start, a failure
with the figure against its threshold, an error with the program's message,
an expected failure skipped, and the program's text report (cut as in the
report) with the figure's path as its output. A convenience: the exit code
stays the gate."""

import xml.etree.ElementTree as ET

from rateseries import facts, messages, nullmodel, report, verdicts


def _x(text):
    # XML 1.0 has no control characters: they are shown as escapes.
    return messages.visible(text) if text is not None else ""


def _below(result):
    rates = facts.compared_rates(result.figures)
    if not rates:
        return "keine verglichenen Werte"
    return ", ".join("%s %.1f %% < %g %%" % (c, rate, result.test.threshold)
                     for c, rate in rates.items() if rate < result.test.threshold)


def _weak(result):
    """The weak components with their null model's rates, or None."""
    if nullmodel.weak_text(result) is None:
        return None
    scores = result.figures["components"]
    return "%s (Nullmodell %s)" % (nullmodel.weak_text(result), ", ".join(
        "%s %.1f %% >= %g %%" % (c, scores[c]["null_hit_rate"], result.test.threshold)
        for c in nullmodel.weak_components(result.figures, result.test.threshold)))


def _message(result, text):
    weak = _weak(result)
    return text if weak is None else "%s; %s" % (text, weak)


def _verdict_element(case, result):
    words = verdicts.WORDS[result.verdict]
    if result.verdict == verdicts.FAILED:
        ET.SubElement(case, "error", message=_x(result.message), type=words).text = _x(result.message)
    elif result.verdict in (verdicts.BELOW, verdicts.NO_VALUES):
        text = _message(result, _below(result))
        ET.SubElement(case, "failure", message=text, type=words).text = text
    elif result.verdict == verdicts.EXPECTED_FAILURE:
        text = "%s: %s" % (words, _x(result.message))
        ET.SubElement(case, "skipped", message=text).text = text
    elif result.verdict == verdicts.UNEXPECTEDLY_PASSED:
        text = "%s: %s sollte scheitern und ist gelaufen" % (words, result.test.program)
        ET.SubElement(case, "failure", message=text, type=words).text = text


def _output(result):
    """What the test's program left: its figure's path, a weak test's note,
    its text report."""
    lines = []
    if result.svg is not None:
        lines.append("Figur: tests/%s.svg" % result.stem)
    weak = _weak(result)
    if weak is not None and result.verdict not in (verdicts.BELOW, verdicts.NO_VALUES):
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
                          failures=str(counts[verdicts.BELOW] + counts[verdicts.NO_VALUES]
                                       + counts[verdicts.UNEXPECTEDLY_PASSED]),
                          errors=str(counts[verdicts.FAILED]), skipped=str(counts[verdicts.EXPECTED_FAILURE]),
                          timestamp=run.date.rstrip("Z"))
    for result in run.results:
        case = ET.SubElement(suite, "testcase", name=_x(result.test.name), classname=result.test.program)
        _timing(case, result, run.fixed_date)
        _verdict_element(case, result)
        output = _output(result)
        if output:
            ET.SubElement(case, "system-out").text = output
    ET.indent(suites)
    return ET.tostring(suites, encoding="utf-8", xml_declaration=True) + b"\n"
