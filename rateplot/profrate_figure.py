"""profrate's two vertical profiles, X = 50 m and X = 100 m: height upwards,
the model's layer values as a step profile over the layers' bounds with a
band of ± the deviation, the measured points as markers at their height."""

import math

from rateplot import style

MODEL_LABEL = "Modell"
BAND_LABEL = "Modell ± Abweichung"
MEASURED_LABEL = "Messung"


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
    ax.set_ylabel("Höhe z (m)")
    ax.set_xlim(left=0)
    ax.grid(True, linewidth=0.4, color="#dddddd")
    ax.legend(loc="upper right", fontsize="small")


def draw(report, heading=None):
    figure = style.new_figure(10, 6.5)
    axes = figure.subplots(1, max(len(report.profiles), 1), sharey=True, squeeze=False)[0]
    for ax, profile in zip(axes, report.profiles):
        _panel(ax, profile)
    style.title(figure, heading, "Test %s: Vertikalprofile bei y = 0 m" % style.name(report.folder))
    style.clipped_note(figure, report.clipped)
    return figure
