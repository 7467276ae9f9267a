"""The figures a test is judged and listed by, taken from its checked
document: windrate's hit rates with their counts, peakrate's ratios,
profrate's layers with a measured point. Plain dicts, as summary.json
holds them."""

from rateplot import documents


def _as_read(value):
    # The document's number as a float where one holds it (2 and 2.0 alike),
    # else as the document wrote it (an integer past the floats).
    try:
        return float(value) if value is not None else None
    except OverflowError:
        return value


def of(report, doc):
    """The facts of `report`, read from the parsed document `doc`: numbers
    as the document holds them, where rateplot clips them into a figure's
    range (a ratio of 1e300 stays 1e300; the figure notes its clipping)."""
    if isinstance(report, documents.WindrateReport):
        return {"components": {c: {"compared": s.compared, "hits": s.hits, "hit_rate": s.hit_rate}
                               for c, s in report.components.items()}}
    if isinstance(report, documents.PeakrateReport):
        return {"cases": [{"name": case.name, "ratio": _as_read(entry["ratio"])}
                          for case, entry in zip(report.cases, doc["cases"])]}
    return {"profiles": [{"x": p.x, "measured_layers": sum(1 for layer in p.layers if layer.measured is not None)}
                         for p in report.profiles]}


def compared_rates(facts):
    """Component -> hit rate of a windrate test, only where something was
    compared (as rateplot judges it)."""
    return {c: s["hit_rate"] for c, s in facts["components"].items() if s["compared"] > 0}


def comparable(program, figures):
    """Figure -> value of a test, the figures a baseline compares: windrate's
    compared hit rates, profrate's metrics of both profiles, peakrate's
    ratio of each case (the first of a name); {} for no figures."""
    if not figures:
        return {}
    if program == "windrate":
        return compared_rates(figures)
    if program == "peakrate":
        ratios = {}
        for case in figures["cases"]:
            ratios.setdefault(case["name"], case["ratio"])
        return ratios
    return dict(figures.get("metrics") or {})
