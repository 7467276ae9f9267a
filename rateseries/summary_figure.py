"""The summary figure of a series' windrate tests, one row per test, split
over pages. Drawn by rateplot's series figure code; where that has no paged
form yet, its one-page summary per PAGE_SIZE tests stands in."""

import dataclasses

from rateplot import series_figure

PAGE_SIZE = getattr(series_figure, "PAGE_SIZE", 40)


@dataclasses.dataclass(frozen=True)
class Row:
    name: str
    rates: dict  # "u"/"v"/"w" -> hit rate in percent, absent where nothing was compared
    threshold: float | None


def pages(rows, heading):
    if hasattr(series_figure, "draw_pages"):
        from rateplot.series import SummaryRow
        return series_figure.draw_pages([SummaryRow(r.name, r.rates, r.threshold) for r in rows], heading)
    # The one-page form reads reports: stand-ins with the name as folder and the rates.
    from rateplot.documents import COMPONENTS, Component, WindrateReport
    reports = [WindrateReport(r.name, r.name, "", "", 0.0, 0.0,
                              {c: Component(1 if c in r.rates else 0, 0, r.rates.get(c, 0.0)) for c in COMPONENTS}, [])
               for r in rows]
    thresholds = {r.threshold for r in rows}
    threshold = thresholds.pop() if len(thresholds) == 1 else None
    return [series_figure.draw(reports[n:n + PAGE_SIZE], threshold, heading)
            for n in range(0, len(reports), PAGE_SIZE)]
