"""An axis drawn with its ticks batched: the grid lines of its major ticks
as one line broken between them, the marks of each kind (major or minor,
either side) as one line of markers, instead of an artist each. The ticks
stay matplotlib's own objects, placed by its locators and labelled by its
formatters, and the picture is the one matplotlib's own drawing makes;
only the number of artists drawn changes, which is most of a figure's cost
with a log axis's minor ticks and three panels' grids (a line each)."""

import functools

import numpy
from matplotlib import transforms
from matplotlib.lines import Line2D

# The parts of a tick drawn batched, in the order a tick draws them.
LINES = ("gridline", "tick1line", "tick2line")


def _batched(lines, made):
    """One line standing for `lines`, which share their style: their data
    joined, broken between them; made once for each style and kept in `made`."""
    first = lines[0]
    key = _style(first)
    line = made.get(key)
    if line is None:
        line = made[key] = Line2D([], [])
        line.update_from(first)
        line.set_figure(first.figure)
    xs, ys = [], []
    for other in lines:
        xs += [*other.get_xdata(orig=False), numpy.nan]
        ys += [*other.get_ydata(orig=False), numpy.nan]
    line.set_data(xs[:-1], ys[:-1])
    return line


def _style(line):
    """What must agree for lines to be drawn as one."""
    return (id(line.get_transform()), line.get_linestyle(), line.get_linewidth(), str(line.get_color()),
            line.get_marker(), line.get_markersize(), line.get_markeredgewidth(), str(line.get_markeredgecolor()),
            line.get_alpha(), line.get_zorder(), line.get_clip_on(), id(line.get_clip_path()),
            id(line.get_clip_box()), line.get_gid(), line.get_url(), line.get_rasterized())


def _draw_lines(ticks, renderer, made):
    for part in LINES:
        groups = {}
        for tick in ticks:
            line = getattr(tick, part)
            if line.get_visible():
                groups.setdefault(_style(line), []).append(line)
        for lines in groups.values():
            (lines[0] if len(lines) == 1 else _batched(lines, made)).draw(renderer)


def _place_label(axis, boxes, boxes2, renderer):
    """The axis label where matplotlib puts it: `labelpad` off the tick
    labels' boxes and the spine, counting no sibling axes (none is aligned)."""
    if not axis._autolabelpos:
        return
    side = axis.label_position
    if side not in ("bottom", "left") or axis.axes.figure._align_label_groups[axis.axis_name].get_siblings(axis.axes) \
            != [axis.axes]:
        axis._update_label_position(renderer)
        return
    spine = axis.axes.spines.get(side)
    box = transforms.Bbox.union(boxes + [spine.get_window_extent() if spine is not None else axis.axes.bbox])
    pad = axis.labelpad * axis.figure.dpi / 72
    x, y = axis.label.get_position()
    axis.label.set_position((x, box.y0 - pad) if side == "bottom" else (box.x0 - pad, y))


def _draw(axis, made, renderer, *args, **kwargs):
    if not axis.get_visible():
        return
    renderer.open_group("matplotlib.axis", gid=axis.get_gid())
    ticks = axis._update_ticks()
    boxes, boxes2 = axis._get_ticklabel_bboxes(ticks, renderer)
    _draw_lines(ticks, renderer, made)
    for tick in ticks:
        tick.label1.draw(renderer)
        tick.label2.draw(renderer)
    _place_label(axis, boxes, boxes2, renderer)
    axis.label.draw(renderer)
    axis._update_offset_text_position(boxes, boxes2)
    axis.offsetText.set_text(axis.major.formatter.get_offset())
    axis.offsetText.draw(renderer)
    renderer.close_group("matplotlib.axis")
    axis.stale = False


def batch(ax):
    """`ax`'s two axes drawn with their ticks batched from now on."""
    for axis in (ax.xaxis, ax.yaxis):
        axis.draw = functools.partial(_draw, axis, {})
    return ax
