"""peakrate's three building cases as bars of Cm/Cm0, with error bars from
the deviation and the distance of the maximum written on each bar."""

from rateplot import style


def distance_label(case):
    return "Abstand\n%.0f m" % case.distance if case.distance is not None else ""


def draw(report, heading=None):
    figure = style.new_figure(7, 5)
    ax = figure.subplots()
    names = [case.name for case in report.cases]
    ratios = [case.ratio if case.ratio is not None else 0.0 for case in report.cases]
    # The deviation is relative to the maximum, so the ratio carries it alike.
    errors = [r * case.deviation if case.deviation is not None else 0.0 for r, case in zip(ratios, report.cases)]
    bars = ax.bar(names, ratios, yerr=errors, capsize=6, color=style.MODEL, ecolor="black", width=0.6)
    ax.bar_label(bars, [distance_label(case) for case in report.cases], label_type="center", color="white")
    ax.axhline(1.0, color="black", linewidth=0.6)
    ax.set_ylabel("Maximum Cm/Cm0")
    ax.set_xlabel("Fall")
    style.title(figure, heading, "Test %s: Konzentrationsmaxima der Gebäudefälle" % style.name(report.folder))
    return figure
