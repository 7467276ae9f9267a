"""history.json: the page's figures for scripts, one row per test, judged
figure and run, as schema/rateseries-history.schema.json describes it."""

import json


def _rows(timeline):
    for test in timeline.tests:
        for line in test.lines:
            for column, point in zip(timeline.columns, line.points):
                if point is not None:
                    yield {"test": test.name, "figure": line.figure, "run": column.id, "value": point.value,
                           "low": point.low, "high": point.high, "min": point.min, "max": point.max,
                           "verdict": point.verdict}


# One encoder for every row: json.dumps would make one a row.
_json = json.JSONEncoder(ensure_ascii=False, allow_nan=False).encode


def render(timeline):
    """One row a line: at 200 runs of 200 tests the file holds some hundred thousand."""
    rows = ",\n".join(_json(row) for row in _rows(timeline))
    return ('{"program": "rateseries",\n"runs": %s,\n"rows": [\n%s\n]}\n'
            % (_json([c.id for c in timeline.columns]), rows)).encode("utf-8")
