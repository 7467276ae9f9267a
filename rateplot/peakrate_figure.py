"""peakrate's three building cases as bars of Cm/Cm0, with error bars from
the deviation and the distance of the maximum written on each bar."""

from rateplot import style


def distance_label(case):
    return "Abstand\n%.0f m" % case.distance if case.distance is not None else ""


def draw(report, heading=None):
    figure = style.new_figure(7, 5)
    ax = figure.subplots()
    # Cut and escaped like every name; placed by number, so two equal names stay two bars.
    names = [style.name(case.name, 12) for case in report.cases]
    ratios = [case.ratio if case.ratio is not None else 0.0 for case in report.cases]
    # The deviation is relative to the maximum, so the ratio carries it alike.
    errors = [abs(r) * case.deviation if case.deviation is not None else 0.0 for r, case in zip(ratios, report.cases)]
    bars = ax.bar(range(len(names)), ratios, yerr=errors, capsize=6, color=style.MODEL, ecolor="black", width=0.6)
    ax.bar_label(bars, [distance_label(case) for case in report.cases], label_type="center", color="white")
    ax.set_xticks(range(len(names)), names)
    ax.axhline(1.0, color="black", linewidth=0.6)
    ax.set_ylabel("Maximum Cm/Cm0")
    ax.set_xlabel("Fall")
    style.title(figure, heading, "Test %s: Konzentrationsmaxima der Gebäudefälle" % style.name(report.folder))
    style.clipped_note(figure, report.clipped)
    return figure
