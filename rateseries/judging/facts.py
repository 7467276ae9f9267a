"""The figures a test is judged and listed by, taken from its checked
document: windrate's hit rates with their counts and the null model's
(rateseries.judging.nullmodel), and its normalisation speed; peakrate's ratios,
profrate's layers with a measured point and its metrics over them (both
profiles together and each profile). Plain dicts, as summary.json holds
them."""

from rateplot import documents
from rateseries.judging import metrics, nullmodel


def _as_read(value):
    # The document's number as a float where one holds it (2 and 2.0 alike),
    # else as the document wrote it (an integer past the floats).
    try:
        return float(value) if value is not None else None
    except OverflowError:
        return value


def of(report, doc, parameters=None):
    """The facts of `report`, read from the parsed document `doc`: numbers
    as the document holds them, where rateplot clips them into a figure's
    range (a ratio of 1e300 stays 1e300; the figure notes its clipping);
    profrate's metrics with `parameters` (metrics.Parameters, its defaults
    when None)."""
    if isinstance(report, documents.WindrateReport):
        null = nullmodel.rates(report)
        return {"components": {c: {"compared": s.compared, "hits": s.hits, "hit_rate": s.hit_rate,
                                   "null_hit_rate": null[c]}
                               for c, s in report.components.items()},
                "normalisation_speed": _as_read(doc.get("normalisation_speed"))}
    if isinstance(report, documents.PeakrateReport):
        return {"cases": [{"name": case.name, "ratio": _as_read(entry["ratio"])}
                          for case, entry in zip(report.cases, doc["cases"])]}
    parameters = parameters or metrics.Parameters()
    profiles = [metrics.pairs(p) for p in report.profiles]
    return {"metrics": metrics.of([pair for pairs in profiles for pair in pairs], parameters),
            "profiles": [{"x": p.x, "measured_layers": len(pairs), "metrics": metrics.of(pairs, parameters)}
                         for p, pairs in zip(report.profiles, profiles)]}


def compared_rates(facts):
    """Component -> hit rate of a windrate test, only where something was
    compared (as rateplot judges it)."""
    return {c: s["hit_rate"] for c, s in facts["components"].items() if s["compared"] > 0}


def comparable(program, facts):
    """Figure -> value of every figure a test of `program` can be judged or
    compared by: windrate's compared components' hit rates (u, v, w),
    profrate's metrics of both profiles, peakrate's ratio by case (ohne,
    lee, luv; the first of a name). None for a value that is not a number."""
    if facts is None:
        return {}
    if program == "windrate":
        return compared_rates(facts)
    if program == "profrate":
        return dict(facts["metrics"])
    values = {}
    for case in facts["cases"]:
        values.setdefault(case["name"], case["ratio"])
    return values
