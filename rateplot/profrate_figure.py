"""profrate's two vertical profiles, X = 50 m and X = 100 m: height upwards,
the model's layer values as a step profile over the layers' bounds with a
band of ± the deviation, the measured points as markers at their height;
beside them model against measurement on log axes with the 1:1 line and the
factor-of-two lines, the standard picture of dispersion-model evaluation.

A series draws one for each of its profrate tests: a figure made by
new_figure is refilled for each report of as many profiles, its artists
made once and given each report's data, its legends kept while their
entries stay, its ticks drawn batched, its frame fixed rather than laid
out by a layout engine, which cost more than the drawing itself. A
refilled figure draws exactly what a new one draws."""

import dataclasses
import math
import weakref

import numpy
from matplotlib import ticker, transforms
from matplotlib.collections import PathCollection
from matplotlib.figure import Figure
from matplotlib.lines import Line2D
from matplotlib.path import Path

from rateplot import batched_ticks, kept_legend, marker_paths, style

MODEL_LABEL = "Modell"
BAND_LABEL = "Modell ± Abweichung"
MEASURED_LABEL = "Messung"
ONE_TO_ONE_LABEL = "1:1"
FACTOR_TWO_LABEL = "Faktor 2"
# One marker per profile in the scatter, the profiles told apart by shape.
MARKERS = "os^Dv<>p"
WIDTH, HEIGHT = 14, 6.5
# The frame in figure fractions: the profiles side by side from LEFT, the
# scatter from SCATTER_LEFT; above, room for the title's lines and the
# panels' titles, below for the tick labels, the axis label and a note.
LEFT, PROFILES_RIGHT, GAP, SCATTER_LEFT, RIGHT = 0.04, 0.595, 0.01, 0.645, 0.99
BOTTOM, BOTTOM_WITH_NOTE = 0.075, 0.105
TOP, TITLE_LINE = 0.925, 0.03


@dataclasses.dataclass
class Panel:
    """A profile's panel and what is refilled in it."""
    ax: object
    band: object
    model: object
    measured: object


@dataclasses.dataclass
class Parts:
    """What a figure of new_figure refills for each report."""
    panels: list
    scatter: object
    # One collection per profile, its marker by its place.
    points: list
    one_to_one: object
    factors: list
    note: object
    # The handles each axes' legend was made from: a legend stays while they do.
    legends: dict = dataclasses.field(default_factory=dict)


# The parts of each figure new_figure made.
_parts = weakref.WeakKeyDictionary()


def _legend(parts, ax, loc):
    """`ax`'s legend of its labelled artists: kept where its entries are the
    same artists, only their texts set, since a legend costs more to make than
    to refill; none without an entry."""
    handles, labels = ax.get_legend_handles_labels()
    legend = ax.get_legend()
    if legend is not None and parts.legends.get(ax) == handles:
        for text, label in zip(legend.get_texts(), labels):
            text.set_text(label)
        return
    if legend is not None:
        legend.remove()
    parts.legends.pop(ax, None)
    if handles:
        legend = kept_legend.keep_layout(ax.legend(handles, labels, loc=loc, fontsize="small"))
        parts.legends[ax] = handles
        for handle in legend.legendHandles:
            if isinstance(handle, PathCollection):
                marker_paths.keep_extents(handle)


def _new_panel(ax):
    band = ax.stairs([0.0], [0.0, 1.0], baseline=[0.0], orientation="horizontal", fill=True, color=style.BAND,
                     linewidth=0, label=BAND_LABEL)
    model = ax.stairs([0.0], [0.0, 1.0], baseline=None, orientation="horizontal", color=style.MODEL,
                      linewidth=1.4, label=MODEL_LABEL)
    measured, = ax.plot([], [], linestyle="none", marker="o", markersize=5, color=style.MEASURED,
                        label=MEASURED_LABEL)
    ax.set_xlabel("Konzentration Cm/Cs")
    ax.grid(True, linewidth=0.4, color="#dddddd")
    return Panel(ax, band, model, measured)


def _limits_of(ax, artists, extra):
    """`ax`'s data limits those of `artists` (visible lines and patches in
    data coordinates) and the points `extra`, as adding them anew would
    make them, without walking the patches' curves."""
    ax.dataLim.set_points(transforms.Bbox.null().get_points())
    ax.ignore_existing_data_limits = True
    # The view back at a new axes' own: autoscaling keeps limits once set where there is no data.
    ax.viewLim.set_points(transforms.Bbox.unit().get_points())
    for artist in artists:
        if not artist.get_visible():
            continue
        if isinstance(artist, Line2D):
            points = artist.get_xydata()
        else:
            path = artist.get_path()
            points = path.vertices if path.codes is None else path.vertices[path.codes != Path.CLOSEPOLY]
        if len(points):
            ax.update_datalim(points)
    if extra:
        ax.update_datalim(extra)


def _fill_panel(panel, profile):
    """The panel drawn for `profile` (None: an empty panel); the points its
    data limits take in besides its artists."""
    layers = sorted(profile.layers, key=lambda layer: layer.z1) if profile is not None else []
    edges = [layer.z1 for layer in layers] + [layers[-1].z2] if layers else []
    values = [layer.concentration if layer.concentration is not None else math.nan for layer in layers]
    # The deviation is relative: the band spans c·(1 − dev) to c·(1 + dev).
    spread = [abs(c) * layer.deviation if layer.deviation is not None else 0.0 for c, layer in zip(values, layers)]
    extra = []
    for patch, label in ((panel.band, BAND_LABEL), (panel.model, MODEL_LABEL)):
        patch.set_visible(bool(layers))
        patch.set_label(label if layers else "_" + label)
        # A hidden patch's sticky edge would still hold the autoscaled limits.
        patch.sticky_edges.x[:] = []
    if layers:
        baseline = [c - s for c, s in zip(values, spread)]
        panel.band.set_data([c + s for c, s in zip(values, spread)], edges, baseline)
        panel.model.set_data(values, edges)
        # As stairs() would: the lowest baseline (0 for none) kept as the axis's sticky edge and counted.
        for patch, low in ((panel.band, numpy.min(baseline)), (panel.model, 0)):
            patch.sticky_edges.x[:] = [low]
            extra.append((low, edges[0]))
    measured = [layer.measured for layer in layers if layer.measured is not None and None not in layer.measured]
    panel.measured.set_data([c for _, c in measured], [z for z, _ in measured])
    panel.measured.set_label(MEASURED_LABEL if profile is not None else "_" + MEASURED_LABEL)
    # At a fixed height: placing it by the decorations costs a layout of every tick label.
    panel.ax.set_title("X = %s m" % style.number(profile.x) if profile is not None else "", y=1.0)
    return extra


def scatter_pairs(profile):
    """(measured, model) of the profile's layers with a measured value where
    both are above 0: what a log axis can show."""
    pairs = []
    for layer in profile.layers:
        if layer.measured is None:
            continue
        o, p = layer.measured[1], layer.concentration
        if o is not None and p is not None and o > 0 and p > 0:
            pairs.append((o, p))
    return pairs


def _fill_scatter(parts, profiles):
    drawn = []
    for n, points in enumerate(parts.points):
        pairs = scatter_pairs(profiles[n]) if n < len(profiles) else []
        drawn += pairs
        points.set_offsets(numpy.array(pairs, dtype=float).reshape(-1, 2))
        points.set_label("X = %s m" % style.number(profiles[n].x) if n < len(profiles) else "_")
    values = [v for pair in drawn for v in pair]
    # Square and a factor of three beyond the points, so the factor-of-two lines show.
    low, high = (min(values) / 3, max(values) * 3) if values else (0.1, 10.0)
    parts.one_to_one.set_data([low, high], [low, high])
    for line, factor in zip(parts.factors, (2.0, 0.5)):
        line.set_data([low, high], [low * factor, high * factor])
    parts.scatter.set_xlim(low, high)
    parts.scatter.set_ylim(low, high)
    _legend(parts, parts.scatter, "upper left")


def _new_scatter(ax, count):
    points = [ax.scatter([], [], marker=MARKERS[n % len(MARKERS)], s=22, color=style.MEASURED,
                         edgecolors=style.MODEL, linewidths=0.5, label="_") for n in range(count)]
    for collection in points:
        marker_paths.keep_extents(collection)
    one_to_one, = ax.plot([0.1, 10.0], [0.1, 10.0], color="black", linewidth=0.9, label=ONE_TO_ONE_LABEL)
    factors = [ax.plot([0.1, 10.0], [0.1 * factor, 10.0 * factor], color="black", linewidth=0.7, linestyle="--",
                       label=label)[0] for factor, label in ((2.0, FACTOR_TWO_LABEL), (0.5, "_" + FACTOR_TWO_LABEL))]
    ax.set_xscale("log")
    ax.set_yscale("log")
    for axis in (ax.xaxis, ax.yaxis):
        # Plain numbers: the figures show no formulas (text.parse_math is off).
        axis.set_major_formatter(ticker.FuncFormatter(lambda value, _: style.number(value)))
        axis.set_minor_formatter(ticker.NullFormatter())
    ax.set_aspect("equal", adjustable="box")
    ax.set_title("Modell gegen Messung", y=1.0)
    ax.set_xlabel("Messung Cme/Cs")
    ax.set_ylabel("Modell Cm/Cs")
    ax.grid(True, which="major", linewidth=0.4, color="#dddddd")
    return points, one_to_one, factors


def panels(report):
    """How many profile panels the figure of `report` has: at least one."""
    return max(len(report.profiles), 1)


def new_figure(count):
    """A figure of `count` profile panels, sharing their heights, and the scatter."""
    figure = Figure(figsize=(WIDTH, HEIGHT), dpi=style.DPI)
    first = figure.add_subplot()
    for _ in range(1, count):
        figure.add_subplot(sharey=first).tick_params(labelleft=False)
    panels_ = [_new_panel(ax) for ax in figure.axes]
    first.set_ylabel("Höhe z (m)")
    scatter = figure.add_subplot()
    points, one_to_one, factors = _new_scatter(scatter, count)
    note = figure.text(0.5, 0.01, "", ha="center", va="bottom", **style.NOTE)
    for ax in figure.axes:
        batched_ticks.batch(ax)
    _parts[figure] = Parts(panels_, scatter, points, one_to_one, factors, note)
    return figure


def fill(figure, report, heading=None):
    """`figure` (new_figure(panels(report))) drawn for `report`."""
    parts = _parts[figure]
    profiles = report.profiles
    extras = [_fill_panel(panel, profiles[n] if n < len(profiles) else None) for n, panel in enumerate(parts.panels)]
    # Every panel's data first: they share their heights, autoscaled over all of them.
    for panel, extra in zip(parts.panels, extras):
        _limits_of(panel.ax, (panel.band, panel.model, panel.measured), extra)
    for panel in parts.panels:
        panel.ax.set_autoscale_on(True)
        panel.ax.autoscale_view()
        panel.ax.set_xlim(left=0)
        _legend(parts, panel.ax, "upper right")
    _fill_scatter(parts, profiles)
    style.title(figure, heading, "Test %s: Vertikalprofile bei y = 0 m" % style.name(report.folder), y=style.TITLE_Y)
    parts.note.set_text(style.clipped_text(report.clipped))
    top = TOP - TITLE_LINE * (0 if heading is None else 1)
    bottom = BOTTOM_WITH_NOTE if report.clipped else BOTTOM
    axes = [panel.ax for panel in parts.panels]
    width = (PROFILES_RIGHT - LEFT - GAP * (len(axes) - 1)) / len(axes)
    for n, ax in enumerate(axes):
        left = LEFT + n * (width + GAP)
        style.place(ax, left, bottom, left + width, top)
    style.place(parts.scatter, SCATTER_LEFT, bottom, RIGHT, top)
    return figure


def draw(report, heading=None):
    return fill(new_figure(panels(report)), report, heading)
