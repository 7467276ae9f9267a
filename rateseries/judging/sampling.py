"""What the bootstrap adds to a test in the figure worker, beside its
figure: the intervals of its figures, written into its facts
(`intervals`, and each profrate profile's own), and with the baseline's
document of the test each figure's difference to it with its interval and
p-value. peakrate's ratios rest on one maximum per case: no sample, no
interval."""

import copy
import dataclasses
import json
from dataclasses import dataclass

from rateplot import documents, messages as rateplot_messages
from rateseries.common import regular
from rateseries.judging import bootstrap, metrics, profile_sample, wind_sample


@dataclass(frozen=True)
class Job:
    settings: bootstrap.Settings
    seed: int
    earlier: str | None = None  # the baseline's document of the test, where it has one
    # The document of the test in the history's record before this run, where that record is not the baseline.
    before: str | None = None


def _positions(doc):
    try:
        return [(p["x"], p["y"], p["z"]) for p in doc["points"]]
    except (KeyError, TypeError):
        return None


def _earlier(job, program):
    """(report, its document's bytes) of the baseline's document, or None
    where it cannot be read or is no successful run of `program`."""
    if job.earlier is None:
        return None
    try:
        data = regular.read_bytes(job.earlier)
        return documents.parse(job.earlier, data, program), data
    except (OSError, rateplot_messages.Failure):
        return None


def _earlier_positions(data):
    """The points' places of the baseline's windrate document (its bytes), or None."""
    try:
        return _positions(json.loads(data.decode("utf-8")))
    except ValueError:
        return None


def add(facts, report, doc, parameters, job, program):
    """Writes the intervals into `facts` (null each without resamples) and
    returns the differences to the baseline's document ({figure: {interval,
    paired, p}}), or None where there is none to resample."""
    on = job is not None and job.settings.resamples > 0
    if program == "windrate":
        if not on:
            facts["intervals"] = dict.fromkeys(facts["components"])
            return None
        earlier = _earlier(job, program)
        intervals, differences = wind_sample.analyse(
            report, job.settings, job.seed, _positions(doc),
            earlier[0] if earlier else None, _earlier_positions(earlier[1]) if earlier else None)
        facts["intervals"] = intervals
        return differences if earlier else None
    if program == "profrate":
        if not on:
            facts["intervals"] = dict.fromkeys(profile_sample.FIGURES)
            for profile in facts["profiles"]:
                profile["intervals"] = dict.fromkeys(profile_sample.FIGURES)
            return None
        earlier = _earlier(job, program)
        together, profiles, differences = profile_sample.analyse(report, parameters or metrics.Parameters(),
                                                                 job.settings, job.seed,
                                                                 earlier[0] if earlier else None)
        facts["intervals"] = together
        for profile, intervals in zip(facts["profiles"], profiles):
            profile["intervals"] = intervals
        return differences if earlier else None
    return None


def steps(facts, report, doc, parameters, job, program):
    """The differences to the document of the history's record before this
    run (job.before) as add() finds those to the baseline's, with the same
    seed, or None without one; `facts` are left as they are."""
    if job is None or job.before is None:
        return None
    return add(copy.deepcopy(facts), report, doc, parameters,
               dataclasses.replace(job, earlier=job.before, before=None), program)
