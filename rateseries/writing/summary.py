"""summary.json: what scripts read of a run, as schema/rateseries.schema.json
describes it."""

import json

from rateseries.common import messages
from rateseries.judging import baseline, bootstrap, reasons, verdicts


def _test(result):
    return {
        "name": result.test.name,
        "program": result.test.program,
        "folder": messages.shown(result.test.folder),
        "command": [messages.shown(a) for a in result.command],
        "exit_code": result.exit_code,
        "threshold": result.test.threshold,
        "expect": {"exit_code": result.test.expect} if isinstance(result.test.expect, int) else result.test.expect,
        "figures": result.figures,
        "checks": result.checks,
        "verdict": result.verdict,
        "message": reasons.text(result),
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
        "model": run.identity.model,
        "description": run.identity.description,
        "series_file": run.series_file,
        "threshold": run.identity.threshold,
        "date": run.date,
        "bootstrap": {"resamples": run.settings.resamples, "confidence": run.settings.confidence,
                      "method": bootstrap.BCA, "generator": bootstrap.GENERATOR, "seeds": bootstrap.SEEDS},
        "baseline": baseline.document(run.baseline, run.results) if run.baseline is not None else None,
        "programs": run.versions,
        "tools": run.tools,
        "host": run.identity.host,
        "user": run.identity.user,
        "exit_code": run.exit_code,
        "counts": {key: counts[key] for key in verdicts.ALL},
        "skipped": [{"folder": messages.shown(s.folder), "test": s.test, "reason": s.reason} for s in run.skipped],
        "tests": [_test(r) for r in run.results],
    }


def _visible(value):
    """Every text in `value` under the report's rule (messages.visible): no
    control character or bidirectional control reaches a script's reader raw."""
    if isinstance(value, str):
        return messages.visible(value)
    if isinstance(value, dict):
        return {_visible(k): _visible(v) for k, v in value.items()}
    if isinstance(value, list):
        return [_visible(v) for v in value]
    return value


def render(run):
    return (json.dumps(_visible(document(run)), ensure_ascii=False, indent=2, allow_nan=False) + "\n").encode("utf-8")
