"""Where a figure changed by more than chance from one run to the next: the
paired difference of the two runs' documents, as the comparison with a
baseline computes it. A run compared with the run just before it (its
--baseline that run's record, or its report, by the SHA-256 of its
summary.json) holds that comparison already, figure by figure, in its
summary.json; the history takes it from there rather than compute it a
second time. A pair of runs without it shows no step."""

from rateseries.history import records


def compared_with(summary, record):
    """Whether the run of `summary` was compared with the run of `record`."""
    baseline = summary.get("baseline")
    if not isinstance(baseline, dict):
        return False
    run = baseline.get("run")
    if isinstance(run, dict) and run.get("id") == record.id:
        return True
    digest = baseline.get("summary_sha256")
    return isinstance(digest, str) and len(digest) >= records.HASH_DIGITS and \
        record.id[17:17 + records.HASH_DIGITS] == digest[:records.HASH_DIGITS]


def significant(earlier_record, earlier, later_record, later, figures):
    """The figures among `figures` whose change from the test's entry
    `earlier` to its entry `later` was significant."""
    if not compared_with(later_record.summary, earlier_record):
        return []
    comparison = later.get("baseline")
    changes = comparison.get("changes") if isinstance(comparison, dict) else None
    if not isinstance(changes, dict):
        return []
    return [f for f in figures if isinstance(changes.get(f), dict) and changes[f].get("significant") is True]
