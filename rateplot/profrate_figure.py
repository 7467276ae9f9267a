"""profrate's two vertical profiles, X = 50 m and X = 100 m: height upwards,
the model's layer values as a step profile over the layers' bounds with a
band of ± the deviation, the measured points as markers at their height;
beside them model against measurement on log axes with the 1:1 line and the
factor-of-two lines, the standard picture of dispersion-model evaluation.

A series draws one for each of its profrate tests: a figure made by
new_figure is refilled for each report of as many profiles, its frame
fixed rather than laid out by a layout engine, which cost more than the
drawing itself."""

import math

from matplotlib import ticker
from matplotlib.figure import Figure

from rateplot import style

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


def _panel(ax, profile):
    layers = sorted(profile.layers, key=lambda layer: layer.z1)
    edges = [layer.z1 for layer in layers] + [layers[-1].z2] if layers else []
    values = [layer.concentration if layer.concentration is not None else math.nan for layer in layers]
    # The deviation is relative: the band spans c·(1 − dev) to c·(1 + dev).
    spread = [abs(c) * layer.deviation if layer.deviation is not None else 0.0 for c, layer in zip(values, layers)]
    if layers:
        ax.stairs([c + s for c, s in zip(values, spread)], edges, baseline=[c - s for c, s in zip(values, spread)],
                  orientation="horizontal", fill=True, color=style.BAND, linewidth=0, label=BAND_LABEL)
        ax.stairs(values, edges, baseline=None, orientation="horizontal", color=style.MODEL, linewidth=1.4,
                  label=MODEL_LABEL)
    measured = [layer.measured for layer in layers if layer.measured is not None and None not in layer.measured]
    ax.plot([c for _, c in measured], [z for z, _ in measured], linestyle="none", marker="o", markersize=5,
            color=style.MEASURED, label=MEASURED_LABEL)
    # At a fixed height: placing it by the decorations costs a layout of every tick label.
    ax.set_title("X = %s m" % style.number(profile.x), y=1.0)
    ax.set_xlabel("Konzentration Cm/Cs")
    ax.set_xlim(left=0)
    ax.grid(True, linewidth=0.4, color="#dddddd")
    ax.legend(loc="upper right", fontsize="small")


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


def _scatter(ax, profiles):
    drawn = []
    for n, profile in enumerate(profiles):
        pairs = scatter_pairs(profile)
        drawn += pairs
        ax.scatter([o for o, _ in pairs], [p for _, p in pairs], marker=MARKERS[n % len(MARKERS)], s=22,
                   color=style.MEASURED, edgecolors=style.MODEL, linewidths=0.5,
                   label="X = %s m" % style.number(profile.x))
    values = [v for pair in drawn for v in pair]
    # Square and a factor of three beyond the points, so the factor-of-two lines show.
    low, high = (min(values) / 3, max(values) * 3) if values else (0.1, 10.0)
    ax.plot([low, high], [low, high], color="black", linewidth=0.9, label=ONE_TO_ONE_LABEL)
    for factor in (2.0, 0.5):
        ax.plot([low, high], [low * factor, high * factor], color="black", linewidth=0.7, linestyle="--",
                label=FACTOR_TWO_LABEL if factor == 2.0 else "_" + FACTOR_TWO_LABEL)
    ax.set_xlim(low, high)
    ax.set_ylim(low, high)
    ax.set_title("Modell gegen Messung", y=1.0)
    ax.set_xlabel("Messung Cme/Cs")
    ax.set_ylabel("Modell Cm/Cs")
    ax.grid(True, which="major", linewidth=0.4, color="#dddddd")
    ax.legend(loc="upper left", fontsize="small")


def panels(report):
    """How many profile panels the figure of `report` has: at least one."""
    return max(len(report.profiles), 1)


def new_figure(count):
    """A figure of `count` profile panels, sharing their heights, and the scatter."""
    figure = Figure(figsize=(WIDTH, HEIGHT), dpi=style.DPI)
    first = figure.add_subplot()
    for _ in range(1, count):
        figure.add_subplot(sharey=first).tick_params(labelleft=False)
    ax = figure.add_subplot()
    ax.set_xscale("log")
    ax.set_yscale("log")
    for axis in (ax.xaxis, ax.yaxis):
        # Plain numbers: the figures show no formulas (text.parse_math is off).
        axis.set_major_formatter(ticker.FuncFormatter(lambda value, _: style.number(value)))
        axis.set_minor_formatter(ticker.NullFormatter())
    ax.set_aspect("equal", adjustable="box")
    figure.text(0.5, 0.01, "", ha="center", va="bottom", **style.NOTE)
    return figure


def fill(figure, report, heading=None):
    """`figure` (new_figure(panels(report))) drawn for `report`."""
    *axes, scatter = figure.axes
    note = figure.texts[0]
    for ax in figure.axes:
        style.clear(ax)
    for ax, profile in zip(axes, report.profiles):
        _panel(ax, profile)
    axes[0].set_ylabel("Höhe z (m)")
    _scatter(scatter, report.profiles)
    style.title(figure, heading, "Test %s: Vertikalprofile bei y = 0 m" % style.name(report.folder), y=style.TITLE_Y)
    note.set_text(style.clipped_text(report.clipped))
    top = TOP - TITLE_LINE * (0 if heading is None else 1)
    bottom = BOTTOM_WITH_NOTE if report.clipped else BOTTOM
    width = (PROFILES_RIGHT - LEFT - GAP * (len(axes) - 1)) / len(axes)
    for n, ax in enumerate(axes):
        left = LEFT + n * (width + GAP)
        style.place(ax, left, bottom, left + width, top)
    style.place(scatter, SCATTER_LEFT, bottom, RIGHT, top)
    return figure


def draw(report, heading=None):
    return fill(new_figure(panels(report)), report, heading)
