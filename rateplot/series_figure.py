"""The summary of a series of windrate tests, readable at any count: one row
per test with horizontal bars of u, v and w against its threshold, the
figure growing in height with the rows and split over pages of at most
PAGE_SIZE tests. rateplot draws it as its summary page, rateseries for its
report."""

import math

from matplotlib.figure import Figure
from matplotlib.lines import Line2D
from matplotlib.patches import Patch, Rectangle

from rateplot import batched_ticks, page_frame, style
from rateplot.documents import COMPONENTS

PAGE_SIZE = 40
BAR_HEIGHT = 0.26
# Inches: the frame of a page, and what each row adds to it.
WIDTH = 10.0
FRAME_HEIGHT = 1.9
ROW_HEIGHT = 0.62
NAME_LIMIT = 40

THRESHOLD_LABEL = "Schwelle"
BELOW_LABEL = "unter der Schwelle"
NO_VALUES = "keine Werte"
BELOW = dict(hatch="xxx", edgecolor="#a50f15", linewidth=1.2)
REACHED = dict(edgecolor="black", linewidth=0.5)
THRESHOLD_STYLE = dict(color="#a50f15", linestyle="--", linewidth=1.4)
INTERVAL_LABEL = "Vertrauensbereich"
INTERVAL_STYLE = dict(color="black", linewidth=1.2)
# Under each interval a wider white line: it shows on the darkest bar as on the page.
INTERVAL_HALO = dict(color="white", linewidth=3.0)


def interval_segments(rows_intervals, offset=0.0):
    """(y, low, high) of each drawn interval: `rows_intervals` gives per row
    its components' (low, high), the bars' centres as _row places them,
    `offset` moved off the centre; within 0..100 as the bars are."""
    found = []
    for y, intervals in enumerate(rows_intervals):
        for shift, c in zip((-1, 0, 1), COMPONENTS):
            limits = (intervals or {}).get(c)
            if limits is not None:
                low, high = (drawn_rate(v) for v in limits)
                if low is not None and high is not None:
                    found.append((y + shift * (BAR_HEIGHT + 0.03) + offset, low, high))
    return found


def draw_intervals(ax, segments, **style):
    """All of a page's intervals as one artist, over one of their halo."""
    if segments:
        for drawn in (dict(INTERVAL_HALO, linestyle="solid"), style):
            ax.hlines([s[0] for s in segments], [s[1] for s in segments], [s[2] for s in segments], **drawn)


def label_place(rate, limits):
    """Where a bar's label starts: past the bar and past its interval."""
    high = drawn_rate(limits[1]) if limits is not None else None
    return max(rate, high if high is not None else rate) + 1


def pages(rows, page_size=PAGE_SIZE):
    """`rows` in pages of at most `page_size`."""
    return [rows[n:n + page_size] for n in range(0, len(rows), page_size)]


def drawn_rate(rate):
    """A rate as its bar shows it, within 0..100; None for one that is no number."""
    if not isinstance(rate, (int, float)) or not math.isfinite(rate):
        return None
    return min(max(float(rate), 0.0), 100.0)


def bar(ax, centre, width, **drawn):
    """A bar of `width` from 0 at the row position `centre`: a plain
    rectangle, as barh draws it, without barh's container, data limits and
    legend bookkeeping, which the page sets itself and cost more than the bar."""
    ax.add_artist(Rectangle((0, centre - BAR_HEIGHT / 2), width, BAR_HEIGHT, **drawn))


def _row(ax, y, row, labelled):
    for offset, c in zip((-1, 0, 1), COMPONENTS):
        centre = y + offset * (BAR_HEIGHT + 0.03)
        rate = drawn_rate(row.rates.get(c))
        if rate is None:
            ax.text(1, centre, "%s: %s" % (c, NO_VALUES), va="center", ha="left", fontsize="small",
                    color="#555555", fontstyle="italic")
            continue
        below = row.threshold is not None and rate < row.threshold
        bar(ax, centre, rate, facecolor=style.COMPONENT_STYLE[c]["color"], **(BELOW if below else REACHED))
        labelled.add(c)
        if below:
            labelled.add(BELOW_LABEL)
        ax.text(label_place(rate, (row.intervals or {}).get(c)), centre,
                "%s %s %%" % (c, style.percent(rate, row.threshold)), va="center", ha="left",
                fontsize="small")


def rate_axes(ax, names, right):
    """A page's axes: one row per name from the top, the rates 0..100 across
    with room up to `right` for the labels."""
    ax.set_yticks(range(len(names)), [style.name(name, NAME_LIMIT) for name in names])
    ax.set_ylim(len(names) - 0.5, -0.5)
    ax.set_xlim(0, right)
    ax.set_xticks(range(0, 101, 20))
    ax.set_xlabel("Trefferquote (%)")
    ax.grid(True, axis="x", linewidth=0.4, color="#dddddd")
    ax.set_axisbelow(True)
    # A mark for each row and a grid line for each tick, each kind drawn as one line.
    batched_ticks.batch(ax)


def legend_and_title(figure, ax, handles, heading, what, total, number, count):
    """The legend above the axes and the title with the page's number, the
    axes framed for them and for their tick labels."""
    if handles:
        ax.legend(handles=handles, loc="lower left", bbox_to_anchor=(0, 1.0), ncol=5, fontsize="small",
                  frameon=False)
    page = "" if count == 1 else ", Seite %d von %d" % (number, count)
    page_frame.fix(figure, ax, style.title(figure, heading, "%s (%d Tests%s)" % (what, total, page)))


def new_page(rows):
    """A page's figure for `rows` rows, its frame fixed by legend_and_title."""
    return Figure(figsize=(WIDTH, FRAME_HEIGHT + ROW_HEIGHT * rows), dpi=style.DPI)


def _page(rows, heading, number, count, total):
    figure = new_page(len(rows))
    ax = figure.subplots()
    labelled = set()
    for y, row in enumerate(rows):
        _row(ax, y, row, labelled)
    # Each test's own threshold as a line across its row; one artist for all.
    judged = [(y, row.threshold) for y, row in enumerate(rows) if drawn_rate(row.threshold) is not None]
    if judged:
        ax.vlines([t for _, t in judged], [y - 0.48 for y, _ in judged], [y + 0.48 for y, _ in judged],
                  label=THRESHOLD_LABEL, **THRESHOLD_STYLE)
    segments = interval_segments([row.intervals for row in rows])
    draw_intervals(ax, segments, **INTERVAL_STYLE)
    rate_axes(ax, [row.name for row in rows], 118)
    # The legend names each component by its colour alone and the mark of a bar below the threshold apart.
    handles = [Line2D([], [], label=THRESHOLD_LABEL, **THRESHOLD_STYLE)] if judged else []
    if segments:
        handles.append(Line2D([], [], label=INTERVAL_LABEL, **INTERVAL_STYLE))
    handles += [Patch(facecolor=style.COMPONENT_STYLE[c]["color"], label=c, **REACHED)
                for c in COMPONENTS if c in labelled]
    if BELOW_LABEL in labelled:
        handles.append(Patch(facecolor="white", label=BELOW_LABEL, **BELOW))
    legend_and_title(figure, ax, handles, heading, "Trefferquoten der Testreihe", total, number, count)
    return figure


def rows_fitting(height):
    """How many rows a page of the figure holds within `height` inches."""
    return max(1, math.floor((height - FRAME_HEIGHT) / ROW_HEIGHT))


def draw_pages(rows, heading=None, page_size=PAGE_SIZE):
    """The summary of `rows` (series.SummaryRow) as figures of at most
    `page_size` rows each, in the rows' order; no figure for no rows."""
    split = pages(rows, page_size)
    return [_page(page, heading, n, len(split), len(rows)) for n, page in enumerate(split, 1)]
