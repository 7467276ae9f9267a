"""Where a figure changed by more than chance from one run to the next: the
paired difference of the two runs' documents, as the comparison with a
baseline computes it. A record holds it in its steps.json (history.paired,
computed once when the run was archived, against the record before it),
in either direction. A record an earlier version made has none: there a
run compared with the run just before it (its --baseline that run's
record, or its report, by the SHA-256 of its summary.json) holds the
comparison in its summary.json, a worsening's significance figure by
figure; a pair of runs without either shows no step."""

from rateseries.history import records

WORSE = "worse"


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
    """(figure, direction: "better", "worse" or None where the figure has
    none) of the figures among `figures` whose change from the test's entry
    `earlier` to its entry `later` was significant."""
    if later_record.steps is not None:
        against, tests = later_record.steps
        if against != earlier_record.id:
            return []
        changes = tests.get(later.get("name"), {})
        return [(f, changes[f][1]) for f in figures if f in changes and changes[f][0]]
    if not compared_with(later_record.summary, earlier_record):
        return []
    comparison = later.get("baseline")
    changes = comparison.get("changes") if isinstance(comparison, dict) else None
    if not isinstance(changes, dict):
        return []
    return [(f, WORSE) for f in figures if isinstance(changes.get(f), dict) and changes[f].get("significant") is True]
