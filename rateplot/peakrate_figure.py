"""peakrate's three building cases as bars of Cm/Cm0, with error bars from
the deviation and the distance of the maximum written on each bar; in a
series with criteria, each bounded case's [low, high] as dashed lines
across its bar.

A series draws one for each of its peakrate tests: a figure made by
new_figure is refilled for each report, its frame fixed rather than laid
out by a layout engine."""

from matplotlib.figure import Figure

from rateplot import batched_ticks, documents, style

BOUNDS_LABEL = "Kriterium"
WIDTH, HEIGHT = 7, 5
# The frame in figure fractions: room on the left for the tick labels and
# the axis label, below for the case names, the axis label and a note,
# above for the title's lines.
LEFT, RIGHT = 0.08, 0.99
BOTTOM, BOTTOM_WITH_NOTE = 0.095, 0.13
TOP, TITLE_LINE = 0.94, 0.035


def distance_label(case):
    return "Abstand\n%.0f m" % case.distance if case.distance is not None else ""


def _bounds(ax, names, bounds):
    """Dashed lines at the low and high end of each bounded case's range,
    one collection for all (drawn at the axis limit beyond it)."""
    ys, starts, ends = [], [], []
    for n, name in enumerate(names):
        if name not in bounds:
            continue
        for value in bounds[name]:
            ys.append(max(-documents.AXIS_LIMIT, min(documents.AXIS_LIMIT, value)))
            starts.append(n - 0.42)
            ends.append(n + 0.42)
    if ys:
        ax.hlines(ys, starts, ends, colors=style.MEASURED, linestyles="dashed", linewidth=1.6, label=BOUNDS_LABEL)
        ax.legend(loc="upper right", fontsize="small")


def new_figure():
    figure = Figure(figsize=(WIDTH, HEIGHT), dpi=style.DPI)
    batched_ticks.batch(figure.add_subplot())
    figure.text(0.5, 0.01, "", ha="center", va="bottom", **style.NOTE)
    return figure


def fill(figure, report, heading=None, bounds=None):
    """`figure` (new_figure()) drawn for `report`; `bounds`: case name ->
    (low, high) to draw."""
    (ax,) = figure.axes
    style.clear(ax)
    # Cut and escaped like every name; placed by number, so two equal names stay two bars.
    names = [style.name(case.name, 12) for case in report.cases]
    ratios = [case.ratio if case.ratio is not None else 0.0 for case in report.cases]
    # The deviation is relative to the maximum, so the ratio carries it alike.
    errors = [abs(r) * case.deviation if case.deviation is not None else 0.0 for r, case in zip(ratios, report.cases)]
    bars = ax.bar(range(len(names)), ratios, yerr=errors, capsize=6, color=style.MODEL, ecolor="black", width=0.6)
    ax.bar_label(bars, [distance_label(case) for case in report.cases], label_type="center", color="white")
    ax.set_xticks(range(len(names)), names)
    ax.axhline(1.0, color="black", linewidth=0.6)
    _bounds(ax, [case.name for case in report.cases], bounds or {})
    ax.set_ylabel("Maximum Cm/Cm0")
    ax.set_xlabel("Fall")
    style.title(figure, heading, "Test %s: Konzentrationsmaxima der Gebäudefälle" % style.name(report.folder),
                y=style.TITLE_Y)
    figure.texts[0].set_text(style.clipped_text(report.clipped))
    style.place(ax, LEFT, BOTTOM_WITH_NOTE if report.clipped else BOTTOM, RIGHT,
                TOP - TITLE_LINE * (0 if heading is None else 1))
    return figure


def draw(report, heading=None, bounds=None):
    """The figure; `bounds`: case name -> (low, high) to draw."""
    return fill(new_figure(), report, heading, bounds)
