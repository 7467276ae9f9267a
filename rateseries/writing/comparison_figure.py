"""The comparison of the windrate tests with the baseline, readable at any
count: one row per test, for u, v and w this run's hit rate as a bar and
the baseline's as a dashed outline over it, each with its confidence
interval where the runs have them (this run's solid across the bar, the
baseline's dashed above it), with the change in points beside it; a test
whose program failed this time as failed; paged like the summary figure
(the same frame and rows, as many a page as the caller asks)."""

from matplotlib.lines import Line2D
from matplotlib.patches import Patch

from rateplot import series_figure, style
from rateplot.documents import COMPONENTS

BEFORE_LABEL = "Basis"
BEFORE = dict(fill=False, edgecolor="black", linestyle="--", linewidth=1.0)
AFTER = dict(edgecolor="black", linewidth=0.5)
NOT_COMPARED = "nicht verglichen"
FAILED = "Fehler"
FAILED_STYLE = dict(color="#b00020", fontweight="bold")
BEFORE_INTERVAL = dict(color="#555555", linestyle="--", linewidth=1.0)
# Where the baseline's interval runs: above the bar's centre, apart from this run's.
BEFORE_OFFSET = -series_figure.BAR_HEIGHT * 0.3


def _parts(row):
    """A row's (name, before, after, threshold, failed, before intervals,
    after intervals): the last three may be left off."""
    name, before, after, threshold, *more = row
    more += [False, None, None][len(more):]
    return (name, before, after, threshold, *more)

def _change(before, after):
    if before is None:
        return "neu"
    if after is None:
        return "vorher %s %%" % style.percent(before)
    return "%+.1f" % (after - before) if round(after - before, 1) != 0 else "±0"


def _row(ax, y, row, labelled):
    _, before_rates, after_rates, _, failed, before_intervals, after_intervals = _parts(row)
    for offset, c in zip((-1, 0, 1), COMPONENTS):
        centre = y + offset * (series_figure.BAR_HEIGHT + 0.03)
        before = series_figure.drawn_rate(before_rates.get(c))
        after = series_figure.drawn_rate(after_rates.get(c))
        if failed:
            # The program failed: nothing to compare, and that is no "not compared".
            if before is not None:
                series_figure.bar(ax, centre, before, **BEFORE)
                labelled.add(BEFORE_LABEL)
            ax.text((before or 0) + 1, centre, "%s: %s%s" % (
                c, FAILED, " (vorher %s %%)" % style.percent(before) if before is not None else ""),
                va="center", ha="left", fontsize="small", **FAILED_STYLE)
            continue
        if before is None and after is None:
            ax.text(1, centre, "%s: %s" % (c, NOT_COMPARED), va="center", ha="left", fontsize="small",
                    color="#555555", fontstyle="italic")
            continue
        if after is not None:
            series_figure.bar(ax, centre, after, facecolor=style.COMPONENT_STYLE[c]["color"], **AFTER)
            labelled.add(c)
        if before is not None:
            series_figure.bar(ax, centre, before, **BEFORE)
            labelled.add(BEFORE_LABEL)
        shown = after if after is not None else 0
        ax.text(max(series_figure.label_place(shown, (after_intervals or {}).get(c)),
                    series_figure.label_place(before or 0, (before_intervals or {}).get(c))), centre, "%s %s (%s)" % (
            c, "%s %%" % style.percent(after) if after is not None else "–", _change(before, after)),
            va="center", ha="left", fontsize="small")


def _page(rows, heading, number, count, total):
    figure = series_figure.new_page(len(rows))
    ax = figure.subplots()
    labelled = set()
    for y, row in enumerate(rows):
        _row(ax, y, row, labelled)
    judged = [(y, row[3]) for y, row in enumerate(rows) if series_figure.drawn_rate(row[3]) is not None]
    if judged:
        ax.vlines([t for _, t in judged], [y - 0.48 for y, _ in judged], [y + 0.48 for y, _ in judged],
                  **series_figure.THRESHOLD_STYLE)
    after_intervals = series_figure.interval_segments([_parts(row)[6] for row in rows])
    before_intervals = series_figure.interval_segments([_parts(row)[5] for row in rows], BEFORE_OFFSET)
    series_figure.draw_intervals(ax, after_intervals, **series_figure.INTERVAL_STYLE)
    series_figure.draw_intervals(ax, before_intervals, **BEFORE_INTERVAL)
    series_figure.rate_axes(ax, [row[0] for row in rows], 128)
    handles = [Line2D([], [], label=series_figure.THRESHOLD_LABEL, **series_figure.THRESHOLD_STYLE)] if judged else []
    if after_intervals:
        handles.append(Line2D([], [], label=series_figure.INTERVAL_LABEL, **series_figure.INTERVAL_STYLE))
    if before_intervals:
        handles.append(Line2D([], [], label="%s, %s" % (series_figure.INTERVAL_LABEL, BEFORE_LABEL),
                              **BEFORE_INTERVAL))
    handles += [Patch(facecolor=style.COMPONENT_STYLE[c]["color"], label=c, **AFTER)
                for c in COMPONENTS if c in labelled]
    if BEFORE_LABEL in labelled:
        handles.append(Patch(label=BEFORE_LABEL, **BEFORE))
    series_figure.legend_and_title(figure, ax, handles, heading, "Vergleich mit der Basis", total, number, count)
    return figure


def draw_pages(rows, heading=None, page_size=series_figure.PAGE_SIZE):
    """The comparison of `rows` ((name, before rates, after rates,
    threshold[, failed, before intervals, after intervals]) each, the
    intervals as component -> (low, high)) as figures of at most
    `page_size` rows, in their order."""
    split = series_figure.pages(rows, page_size)
    return [_page(page, heading, n, len(split), len(rows)) for n, page in enumerate(split, 1)]
