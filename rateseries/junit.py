"""junit.xml for CI servers: one testcase per test, a failure with the
figure against its threshold, an error with the program's message. A
convenience: the exit code stays the gate."""

import xml.etree.ElementTree as ET

from rateseries import facts, messages, verdicts
from rateseries.rates import rate_text, threshold_text


def _x(text):
    # XML 1.0 has no control characters: they are shown as escapes.
    return messages.visible(text) if text is not None else ""


def _below(result):
    rates = facts.compared_rates(result.figures)
    if not rates:
        return "keine verglichenen Werte"
    threshold = result.test.threshold
    return ", ".join("%s %s %% < %s %%" % (c, rate_text(rate, threshold), threshold_text(threshold))
                     for c, rate in rates.items() if rate < threshold)


def render(run):
    counts = run.counts
    suites = ET.Element("testsuites", name=_x(run.title))
    suite = ET.SubElement(suites, "testsuite", name=_x(run.title), tests=str(len(run.results)),
                          failures=str(counts[verdicts.BELOW] + counts[verdicts.REGRESSED] + counts[verdicts.NO_VALUES]),
                          errors=str(counts[verdicts.FAILED]), skipped="0", timestamp=run.date.rstrip("Z"))
    for result in run.results:
        case = ET.SubElement(suite, "testcase", name=_x(result.test.name), classname=result.test.program)
        if result.verdict == verdicts.FAILED:
            ET.SubElement(case, "error", message=_x(result.message), type="Fehler").text = _x(result.message)
        elif result.verdict == verdicts.REGRESSED:
            # The message names each figure that fell, its value, the baseline's and the drop against --max-drop.
            ET.SubElement(case, "failure", message=_x(result.message), type=verdicts.WORDS[result.verdict]).text = \
                _x(result.message)
        elif result.verdict in (verdicts.BELOW, verdicts.NO_VALUES):
            text = _below(result)
            ET.SubElement(case, "failure", message=text, type=verdicts.WORDS[result.verdict]).text = text
    ET.indent(suites)
    return ET.tostring(suites, encoding="utf-8", xml_declaration=True) + b"\n"
