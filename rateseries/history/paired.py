"""The steps.json of a record: every figure's paired difference from the
record before it (the newest record of the history, in the index's order,
when the run is archived) to this run, computed once as the comparison
with a baseline computes it: the bootstrap over both runs' documents with
the run's own resamples, confidence and seeds, so that the bytes are the
same each time. The record is the history's newest when the run starts:
the figure workers resample against it beside the figure (or, where it is
the run's baseline, their differences to the baseline are the steps); one
that came in meanwhile is resampled here. A change counts in either
direction: its two-sided p (twice the smaller share of the paired
resamples on either side of no change), Benjamini-Hochberg over every
comparison of the record at 1 - confidence. The page reads the file;
nothing is resampled to show a history."""

import dataclasses
import json
from dataclasses import dataclass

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


@dataclass(frozen=True)
class Before:
    """The history's newest record as the run starts, read once."""
    record: records.Record
    earlier: baseline.Baseline  # its summary.json read as a baseline is
    is_baseline: bool  # it is the run's baseline: the differences to that are the steps


def before(history, known, reusable=None, settings=bootstrap.Settings()):
    """The Before of a run about to run and be archived into `history`, or
    None where it has no readable record or there are no resamples.
    `reusable`: the run's baseline where it is a record of this history."""
    if settings.resamples <= 0:
        return None
    newest = next(records.newest_first(history, known), None)
    if newest is None:
        return None
    record, data = newest
    run = reusable.run if reusable is not None else None
    if isinstance(run, dict) and run.get("id") == record.id:
        return Before(record, reusable, True)
    try:
        return Before(record, baseline.read(record.folder, None, data=data), False)
    except messages.Failure:
        return None


def compute(history, record_id, results, settings, ahead=None, known=None):
    """steps.json's bytes for the run of `results` about to be archived into
    `history` as `record_id`, or None where there is no earlier record or no
    resamples. `ahead`: the Before the figure workers resampled against;
    `known`: the records read so far (records.load)."""
    if settings.resamples <= 0:
        return None
    newest = next(records.newest_first(history, {} if known is None else known, record_id), None)
    if newest is None:
        return None
    earlier_record = newest[0]
    if ahead is not None and ahead.record.id == earlier_record.id:
        earlier = ahead.earlier

        def sampled_of(result, path):
            return result.differences if ahead.is_baseline else result.steps
    else:
        # A record that came in while the run ran, or sorts before it within its second.
        try:
            earlier = baseline.read(earlier_record.folder, None, data=newest[1])
        except messages.Failure:
            return None

        def sampled_of(result, path):
            return _differences(result, path, settings)
    tests, family = [], []
    for result in results:
        before = earlier.tests.get(result.test.name)
        path = baseline.document_of(earlier, result.test)
        if before is None or path is None or result.document is None or result.figures is None:
            continue
        sampled = sampled_of(result, path)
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

