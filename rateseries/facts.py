"""The figures a test is judged and listed by, taken from its checked
document: windrate's hit rates with their counts and the null model's
(rateseries.nullmodel), and its normalisation speed; peakrate's ratios,
profrate's layers with a measured point. Plain dicts, as summary.json
holds them."""

from rateplot import documents
from rateseries import nullmodel


def of(report):
    if isinstance(report, documents.WindrateReport):
        null = nullmodel.rates(report)
        return {"components": {c: {"compared": s.compared, "hits": s.hits, "hit_rate": s.hit_rate,
                                   "null_hit_rate": null[c]}
                               for c, s in report.components.items()},
                "normalisation_speed": report.normalisation_speed}
    if isinstance(report, documents.PeakrateReport):
        return {"cases": [{"name": case.name, "ratio": case.ratio} for case in report.cases]}
    return {"profiles": [{"x": p.x, "measured_layers": sum(1 for layer in p.layers if layer.measured is not None)}
                         for p in report.profiles]}


def compared_rates(facts):
    """Component -> hit rate of a windrate test, only where something was
    compared (as rateplot judges it)."""
    return {c: s["hit_rate"] for c, s in facts["components"].items() if s["compared"] > 0}
