"""A series of windrate tests against a threshold: one summary row per
test, the plain table on standard output and whether every compared
component reaches the threshold. rateseries builds the same rows."""

from dataclasses import dataclass

from rateplot import rates
from rateplot.documents import COMPONENTS
from rateplot.messages import visible


@dataclass(frozen=True)
class SummaryRow:
    """One test of the summary: its name, the hit rate in percent of each
    component with compared values ("u", "v", "w"; a key is absent where
    nothing was compared) and its threshold, or None; where the caller has
    them, each rate's confidence interval as (low, high)."""
    name: str
    rates: dict
    threshold: float | None
    intervals: dict | None = None


def compared_rates(report):
    """Component letter -> hit rate, for the components with compared values."""
    return {c: report.components[c].hit_rate for c in COMPONENTS if report.components[c].compared > 0}


def row_of(report, threshold):
    return SummaryRow(report.folder, compared_rates(report), threshold)


def reaches(rates, threshold):
    """Whether every compared component's rate reaches `threshold`."""
    return all(rate >= threshold for rate in rates.values())


def table(rows):
    """One line per test: its name with control characters escaped, the
    rates of u, v, w in percent ("-" where nothing was compared), and "ja"
    or "nein" for the threshold (the rows share one)."""
    names = [visible(row.name) for row in rows]
    width = max([len("Test")] + [len(n) for n in names])
    lines = ["%-*s %7s %7s %7s  >= %s %%" % (width, "Test", *COMPONENTS, rates.threshold_text(rows[0].threshold))]
    for name, row in zip(names, rows):
        cells = [rates.rate_text(row.rates[c], row.threshold) if c in row.rates else "-" for c in COMPONENTS]
        verdict = "ja" if reaches(row.rates, row.threshold) else "nein"
        lines.append("%-*s %7s %7s %7s  %s" % (width, name, *cells, verdict))
    return "\n".join(lines) + "\n"
