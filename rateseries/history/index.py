"""index.json: the runs of a history oldest first, one entry each, for a
script that wants to know what is there without opening every record.
Always rebuilt from the records, so a lost or damaged index costs nothing;
schema/rateseries-index.schema.json describes it."""

import json

INDEX = "index.json"


def _sha256(summary):
    series_file = summary.get("series_file")
    return series_file.get("sha256") if isinstance(series_file, dict) else None


def entry(record):
    summary = record.summary
    return {
        "id": record.id,
        "date": summary.get("date"),
        "model": summary.get("model"),
        "title": summary.get("title"),
        "series_file": _sha256(summary),
        "exit_code": summary.get("exit_code"),
        "counts": summary.get("counts"),
        "programs": summary.get("programs"),
        # rateseries' and rateplot's versions and their commit, where the run recorded them.
        "tools": summary.get("tools"),
    }


def render(records):
    doc = {"program": "rateseries", "runs": [entry(r) for r in records]}
    return (json.dumps(doc, ensure_ascii=False, indent=2) + "\n").encode("utf-8")
