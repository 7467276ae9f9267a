"""profrate's two vertical profiles, X = 50 m and X = 100 m: height upwards,
the model's layer values as a step profile over the layers' bounds with a
band of ± the deviation, the measured points as markers at their height;
beside them model against measurement on log axes with the 1:1 line and the
factor-of-two lines, the standard picture of dispersion-model evaluation."""

import math

from matplotlib import ticker

from rateplot import style

MODEL_LABEL = "Modell"
BAND_LABEL = "Modell ± Abweichung"
MEASURED_LABEL = "Messung"
ONE_TO_ONE_LABEL = "1:1"
FACTOR_TWO_LABEL = "Faktor 2"
# One marker per profile in the scatter, the profiles told apart by shape.
MARKERS = "os^Dv<>p"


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
    ax.set_title("X = %s m" % style.number(profile.x))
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
    ax.set_xscale("log")
    ax.set_yscale("log")
    for axis in (ax.xaxis, ax.yaxis):
        # Plain numbers: the figures show no formulas (text.parse_math is off).
        axis.set_major_formatter(ticker.FuncFormatter(lambda value, _: style.number(value)))
        axis.set_minor_formatter(ticker.NullFormatter())
    ax.plot([low, high], [low, high], color="black", linewidth=0.9, label=ONE_TO_ONE_LABEL)
    for factor in (2.0, 0.5):
        ax.plot([low, high], [low * factor, high * factor], color="black", linewidth=0.7, linestyle="--",
                label=FACTOR_TWO_LABEL if factor == 2.0 else "_" + FACTOR_TWO_LABEL)
    ax.set_xlim(low, high)
    ax.set_ylim(low, high)
    ax.set_aspect("equal", adjustable="box")
    ax.set_title("Modell gegen Messung")
    ax.set_xlabel("Messung Cme/Cs")
    ax.set_ylabel("Modell Cm/Cs")
    ax.grid(True, which="major", linewidth=0.4, color="#dddddd")
    ax.legend(loc="upper left", fontsize="small")


def draw(report, heading=None):
    figure = style.new_figure(14, 6.5)
    count = max(len(report.profiles), 1)
    grid = figure.add_gridspec(1, count + 1, width_ratios=[1] * count + [1.3])
    first = figure.add_subplot(grid[0])
    axes = [first] + [figure.add_subplot(grid[n], sharey=first) for n in range(1, count)]
    for ax, profile in zip(axes, report.profiles):
        _panel(ax, profile)
    first.set_ylabel("Höhe z (m)")
    for ax in axes[1:]:
        ax.tick_params(labelleft=False)
    _scatter(figure.add_subplot(grid[count]), report.profiles)
    style.title(figure, heading, "Test %s: Vertikalprofile bei y = 0 m" % style.name(report.folder))
    style.clipped_note(figure, report.clipped)
    return figure
