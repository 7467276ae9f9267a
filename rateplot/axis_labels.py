"""An axes' x and y labels put where matplotlib's own placement puts them,
beside the tick labels, but computed from the tick labels' cached extents:
its placement lays out every tick label of the axis once more at each
drawing, which over a series of thousands of figures costs more than the
labels themselves."""

import matplotlib
from matplotlib import lines
from matplotlib.font_manager import FontProperties

from rateplot import style


def shown_ticks(axis):
    """(location, label text) of the major ticks drawn within the axis'
    view, picked as matplotlib picks them (a hair's breadth beyond the
    limits still counts)."""
    locations = axis.get_major_locator()()
    labels = axis.major.formatter.format_ticks(locations)
    low, high = sorted(axis.get_view_interval())
    slack = (high - low) * 1e-10
    return [(location, label) for location, label in zip(locations, labels) if low - slack <= location <= high + slack]


def reach(axis, ticks):
    """How far in points the axis' `ticks` (shown_ticks) and their labels
    reach out from the axes' edge: across it for the y axis, down from it
    for the x axis."""
    rc = matplotlib.rcParams
    name = axis.axis_name
    labels = [label for _, label in ticks if label]
    if not labels:
        return rc["%stick.major.size" % name]
    size = FontProperties(size=rc["%stick.labelsize" % name]).get_size_in_points()
    if name == "x":
        # A label is as high as its line, never lower than a line with an ascender and a descender.
        extent = max(style.label_extent(label, size)[1] for label in [*labels, "lp"])
    else:
        extent = max(style.label_extent(label, size)[0] for label in labels)
    return rc["%stick.major.size" % name] + rc["%stick.major.pad" % name] + extent


def place(ax, xticks, yticks):
    """`ax`'s x label below its x tick labels and its y label left of its y
    tick labels, for its ticks (shown_ticks) and its frame as they are now
    (after apply_aspect, where the axes keeps an aspect)."""
    box = ax.get_position()
    width, height = ax.figure.get_size_inches() * 72
    ax.xaxis.set_label_coords(0.5, -(reach(ax.xaxis, xticks) + ax.xaxis.labelpad) / (box.height * height))
    ax.yaxis.set_label_coords(-(reach(ax.yaxis, yticks) + ax.yaxis.labelpad) / (box.width * width), 0.5)


def tick_marks(ax):
    """The marks of `ax`'s major ticks at the bottom and the left as two
    artists, matplotlib's own marks hidden (their labels stay where they
    were): a mark of its own for each tick costs a drawing of its own.
    Returns the x and y artists, which set_marks fills."""
    rc = matplotlib.rcParams
    marks = []
    for name, marker, transform in (("x", lines.TICKDOWN, ax.get_xaxis_transform(which="tick1")),
                                    ("y", lines.TICKLEFT, ax.get_yaxis_transform(which="tick1"))):
        color = rc["%stick.color" % name]
        marks.append(ax.add_line(lines.Line2D(
            [], [], linestyle="none", marker=marker, color=color, markeredgecolor=color, label="_tick marks",
            markersize=rc["%stick.major.size" % name], markeredgewidth=rc["%stick.major.width" % name],
            transform=transform, clip_on=False)))
    ax.tick_params(bottom=False, left=False)
    return marks


def set_marks(marks, xticks, yticks):
    """The tick_marks artists at the ticks (shown_ticks) of their axes."""
    x, y = marks
    x.set_data([location for location, _ in xticks], [0.0] * len(xticks))
    y.set_data([0.0] * len(yticks), [location for location, _ in yticks])
