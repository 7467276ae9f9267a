"""summary.json: what scripts read of a run, as schema/rateseries.schema.json
describes it."""

import json

from rateseries import baseline, messages, verdicts


def _test(result):
    return {
        "name": result.test.name,
        "program": result.test.program,
        "folder": messages.shown(result.test.folder),
        "command": [messages.shown(a) for a in result.command],
        "exit_code": result.exit_code,
        "threshold": result.test.threshold,
        "figures": result.figures,
        "verdict": result.verdict,
        "message": result.message,
        "inputs": result.inputs,
        "baseline": result.baseline,
        "document": "tests/%s.json" % result.stem if result.document is not None else None,
        "figure": "tests/%s.svg" % result.stem if result.svg is not None else None,
    }


def document(run):
    counts = run.counts
    return {
        "program": "rateseries",
        "title": run.title,
        "date": run.date,
        "series_file": run.series_file,
        "baseline": baseline.document(run.baseline, run.results) if run.baseline is not None else None,
        "programs": run.versions,
        "exit_code": run.exit_code,
        "counts": {key: counts[key] for key in verdicts.ALL},
        "tests": [_test(r) for r in run.results],
    }


def render(run):
    return (json.dumps(document(run), ensure_ascii=False, indent=2, allow_nan=False) + "\n").encode("utf-8")
