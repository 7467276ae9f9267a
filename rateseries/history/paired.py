"""The steps.json of a record: every figure's paired difference from the
record before it (the newest record of the history, in the index's order,
when the run is archived) to this run, computed once as the comparison
with a baseline computes it: the bootstrap over both runs' documents with
the run's own resamples, confidence and seeds, so that the bytes are the
same each time. A change counts in either direction: its two-sided p (twice
the smaller share of the paired resamples on either side of no change),
Benjamini-Hochberg over every comparison of the record at 1 - confidence.
The page reads the file; nothing is resampled to show a history."""

import dataclasses
import json

from rateplot import documents, messages as rateplot_messages
from rateseries.common import messages
from rateseries.judging import baseline, bootstrap, directions, facts, sampling
from rateseries.history import records

FILE = records.STEPS


def _direction(figure, change):
    worse = directions.worsening(figure, change["before"], change["after"]) \
        if directions.has_direction(figure) else None
    if worse is None or worse == 0:
        return None
    return "worse" if worse > 0 else "better"


def _differences(result, document, settings):
    """The resampled differences of `result`'s figures to the earlier document at `document` (a path)."""
    program = result.test.program
    try:
        report = documents.parse(result.test.name, result.document, program)
        doc = json.loads(result.document.decode("utf-8"))
    except (rateplot_messages.Failure, ValueError):
        return None
    parameters = result.test.judged.parameters
    job = sampling.Job(settings, bootstrap.seed(result.test.name, result.inputs), document)
    return sampling.add(facts.of(report, doc, parameters), report, doc, parameters, job, program)


def compute(history, record_id, results, settings):
    """steps.json's bytes for the run of `results` about to be archived into
    `history` as `record_id`, or None where there is no earlier record or no
    resamples."""
    if settings.resamples <= 0:
        return None
    earlier_record = records.newest(history, record_id)
    if earlier_record is None:
        return None
    try:
        earlier = baseline.read(earlier_record.folder, None)
    except messages.Failure:
        return None
    tests, family = [], []
    for result in results:
        before = earlier.tests.get(result.test.name)
        path = baseline.document_of(earlier, result.test)
        if before is None or path is None or result.document is None or result.figures is None:
            continue
        sampled = _differences(result, path, settings)
        if not sampled:
            continue
        changes = baseline.changes(before, dataclasses.replace(result, differences=sampled))
        figures = {}
        for figure, change in changes.items():
            p = sampled[figure].get("two_sided") if figure in sampled else None
            if change["interval"] is None or p is None:
                continue
            figures[figure] = {"difference": change["difference"], "interval": change["interval"],
                               "paired": change["paired"], "p": p, "significant": None,
                               "direction": _direction(figure, change)}
            family.append(figures[figure])
        if figures:
            tests.append({"test": result.test.name, "figures": figures})
    for change, significant in zip(family, bootstrap.benjamini_hochberg([c["p"] for c in family],
                                                                        1 - settings.confidence)):
        change["significant"] = bool(significant)
    document = {"against": earlier_record.id, "resamples": settings.resamples, "confidence": settings.confidence,
                "tests": tests}
    return (json.dumps(document, ensure_ascii=False, indent=1, allow_nan=False) + "\n").encode("utf-8")

