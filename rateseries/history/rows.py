"""history.json: the page's figures for scripts, one row per test, judged
figure and run, as schema/rateseries-history.schema.json describes it."""

import json


def document(timeline):
    rows = []
    for test in timeline.tests:
        for line in test.lines:
            for column, point in zip(timeline.columns, line.points):
                if point is None:
                    continue
                rows.append({"test": test.name, "figure": line.figure, "run": column.id,
                             "value": point.value, "low": point.low, "high": point.high,
                             "min": point.min, "max": point.max, "verdict": point.verdict})
    return {"program": "rateseries", "runs": [c.id for c in timeline.columns], "rows": rows}


def _json(value):
    return json.dumps(value, ensure_ascii=False, allow_nan=False)


def render(timeline):
    """One row a line: at 200 runs of 200 tests the file holds some hundred thousand."""
    doc = document(timeline)
    rows = ",\n".join(_json(row) for row in doc["rows"])
    return ('{"program": "rateseries",\n"runs": %s,\n"rows": [\n%s\n]}\n'
            % (_json(doc["runs"]), rows)).encode("utf-8")
