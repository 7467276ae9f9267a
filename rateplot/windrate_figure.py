"""windrate's hit-rate test as three scatter panels, u, v and w: normalised
model against reference, the 1:1 line and the hit region
|w − v| ≤ max(W, D·|v|) shaded, hits and misses apart.

A series draws thousands of these, so the figure is a Canvas whose artists
are made once and refilled for each report (one collection per class of
point), laid out by fixed margins rather than by a layout engine, which
cost more than the drawing itself. A refilled canvas draws exactly what a
new one draws."""

import dataclasses

import numpy
from matplotlib.figure import Figure

from rateplot import batched_ticks, kept_legend, marker_paths, style
from rateplot.documents import COMPONENTS

HIT_LABEL = "Treffer"
MISS_LABEL = "außerhalb der Toleranz"
CLIPPED_LABEL = "am Rand begrenzt"
BAND_LABEL = "Trefferbereich"
IDENTITY_LABEL = "Modell = Referenz"
EMPTY_TEXT = "keine verglichenen Werte"
WIDTH, HEIGHT = 13, 4.7
# The panels' frame in figure fractions: room on the left of each for its
# tick labels (seven characters) and axis label, below for the tick labels
# and axis label, above for the panels' titles and the title's lines.
LEFT, RIGHT, WSPACE = 0.05, 0.985, 0.28
BOTTOM, BOTTOM_WITH_NOTE = 0.11, 0.15
TITLE_LINE = 0.05
TOP_ROOM = 0.09


def half_width(v, W, D):
    """How far a model value may lie from the reference v and still hit."""
    return max(W, D * abs(v))


def band_nodes(low, high, W, D):
    """The references at which the band's edges are drawn: the ends and
    every kink of max(W, D·|v|) between them, so the straight pieces are exact."""
    nodes = {low, high}
    if D > 0:
        nodes.update(v for v in (-W / D, W / D) if low < v < high)
    return sorted(nodes)


def panel_title(letter, component, threshold=None):
    """The panel's title; against `threshold` its rate never rounds across it."""
    return "Trefferquote %s: %s %% (%d Werte)" % (letter, style.percent(component.hit_rate, threshold),
                                                component.compared)


def _limits(values):
    if not values:
        return -1.0, 1.0
    low, high = min(values), max(values)
    # Never an empty span, however close the values lie.
    pad = max(0.05 * (high - low), 1e-6 * max(abs(low), abs(high)), 1e-6)
    return low - pad, high + pad


@dataclasses.dataclass
class Panel:
    ax: object
    band: object
    identity: object
    hits: object
    misses: object
    clipped: object
    empty: object


@dataclasses.dataclass
class Canvas:
    figure: Figure
    panels: list
    # The line under the panels naming the clipped values, empty for none.
    note: object
    # The first panel's legend without and with the clipped mark: made once,
    # since its entries never change otherwise and making it costs a layout.
    legends: dict


def _new_panel(ax):
    band = ax.fill_between([0.0, 1.0], [0.0, 0.0], [0.0, 0.0], color=style.BAND, linewidth=0, label=BAND_LABEL)
    identity, = ax.plot([0.0, 1.0], [0.0, 1.0], color="black", linewidth=0.8, label=IDENTITY_LABEL)
    hits = ax.scatter([], [], label=HIT_LABEL, zorder=3, **style.HIT)
    misses = ax.scatter([], [], label=MISS_LABEL, zorder=3, **style.MISS)
    clipped = ax.scatter([], [], label=CLIPPED_LABEL, zorder=4, **style.CLIPPED)
    for collection in (hits, misses, clipped):
        marker_paths.keep_extents(collection)
    empty = ax.text(0.5, 0.5, EMPTY_TEXT, transform=ax.transAxes, ha="center", va="center")
    ax.set_aspect("equal")
    for axis in (ax.xaxis, ax.yaxis):
        axis.set_major_locator(style.FittingLocator())
    # The ticks of each axis drawn batched, its label placed without matplotlib's second pass.
    batched_ticks.batch(ax)
    return Panel(ax, band, identity, hits, misses, clipped, empty)


def new_canvas():
    figure = Figure(figsize=(WIDTH, HEIGHT), dpi=style.DPI)
    panels = [_new_panel(ax) for ax in figure.subplots(1, 3)]
    legends = {}
    for clipped in (False, True):
        # The legend names a clipped mark only where there is one.
        panels[0].clipped.set_label(CLIPPED_LABEL if clipped else "_" + CLIPPED_LABEL)
        legends[clipped] = kept_legend.keep_layout(panels[0].ax.legend(loc="upper left", fontsize="small"))
    # Where the figure's x label would stand.
    return Canvas(figure, panels, figure.text(0.5, 0.01, "", ha="center", va="bottom", **style.NOTE), legends)


def _offsets(pairs):
    return numpy.array(pairs, dtype=float).reshape(-1, 2)


def _fill_panel(panel, letter, index, report, threshold, dense):
    hits, misses, clipped = [], [], []
    for point in report.points:
        hit = point.hit[index]
        model = point.model[index]
        if hit is None or model is None or point.reference[index] is None:
            continue
        # A value the document gave beyond the axis is drawn at its limit, as a mark of its own.
        (clipped if point.clipped[index] else hits if hit else misses).append((point.reference[index], model))
    compared = hits + misses + clipped
    low, high = _limits([value for pair in compared for value in pair])

    nodes = band_nodes(low, high, report.W, report.D)
    lower = [(v, v - half_width(v, report.W, report.D)) for v in nodes]
    upper = [(v, v + half_width(v, report.W, report.D)) for v in reversed(nodes)]
    panel.band.set_verts([lower + upper])
    panel.identity.set_data([low, high], [low, high])
    for collection, pairs in ((panel.hits, hits), (panel.misses, misses), (panel.clipped, clipped)):
        collection.set_offsets(_offsets(pairs))
        collection.set_rasterized(dense)
        # An empty one draws nothing but still costs its marker's extents.
        collection.set_visible(bool(pairs))
    panel.empty.set_visible(not compared)

    ax = panel.ax
    ax.set_xlim(low, high)
    ax.set_ylim(low, high)
    # At a fixed height: placing it by the decorations costs a layout of every tick label.
    ax.set_title(panel_title(letter, report.components[letter], threshold), y=1.0)
    ax.set_xlabel("Referenz %s (normiert)" % letter)
    ax.set_ylabel("Modell %s (normiert)" % letter)


def fill(canvas, report, heading=None, threshold=None, raster_limit=None):
    """The canvas drawn for `report`, its figure returned; past
    `raster_limit` points the point clouds become an image inside the
    vector figure, which so stays a few hundred KB."""
    figure = canvas.figure
    dense = raster_limit is not None and len(report.points) > raster_limit
    for index, (panel, letter) in enumerate(zip(canvas.panels, COMPONENTS)):
        _fill_panel(panel, letter, index, report, threshold, dense)
    first = canvas.panels[0]
    first.ax.legend_ = canvas.legends[bool(len(first.clipped.get_offsets()))]
    style.title(figure, heading, "Test %s (%s gegen %s): W = %s, D = %s" % (
        style.name(report.folder), style.name(report.wind_field), style.name(report.reference_data),
        style.number(report.W), style.number(report.D)), y=style.TITLE_Y)
    canvas.note.set_text(style.clipped_text(report.clipped))
    lines = 1 if heading is None else 2
    figure.subplots_adjust(left=LEFT, right=RIGHT, wspace=WSPACE, top=1 - TOP_ROOM - TITLE_LINE * (lines - 1),
                           bottom=BOTTOM_WITH_NOTE if report.clipped else BOTTOM)
    return figure


def draw(report, heading=None, threshold=None):
    return fill(new_canvas(), report, heading, threshold)
