"""An axis drawn with its ticks batched: the grid lines of its major ticks
as one line broken between them, the marks of each kind (major or minor,
either side) as one line of markers, instead of an artist each. The ticks
stay matplotlib's own objects, placed by its locators and labelled by its
formatters, and the picture is the one matplotlib's own drawing makes;
only the number of artists drawn changes, which is most of a figure's cost
with a log axis's minor ticks and three panels' grids (a line each). It
stands in for the axis' own drawing and so leans on the steps of it that
matplotlib keeps to itself (the ticks' update, the labels' placement);
its tests hold it to matplotlib's own drawing, pixel for pixel."""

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


# How far a text's box reaches to the left of its anchor, as a fraction of its width.
_ACROSS = {"left": 0.0, "center": 0.5, "right": 1.0}
# How far its bottom lies below its anchor, by its line's height and depth, as matplotlib lays out one line.
_BELOW = {"top": lambda height, depth: height, "center": lambda height, depth: height / 2,
          "baseline": lambda height, depth: depth, "bottom": lambda height, depth: 0.0,
          "center_baseline": lambda height, depth: height - (height - depth) / 2}


def _plain(text):
    """Whether matplotlib lays `text` out as one plain line, unturned."""
    shown = text.get_text()
    return ("\n" not in shown and text.get_rotation() == 0 and text.get_rotation_mode() != "anchor"
            and not text.get_usetex() and not (text.get_parse_math() and "$" in shown)
            and text.get_horizontalalignment() in _ACROSS and text.get_verticalalignment() in _BELOW)


def label_box(text, renderer):
    """`text`'s box in display coordinates, as its get_window_extent gives it,
    from the metrics of its line and of "lp" (a line's least height and
    depth) alone where it is one plain line: its layout, done again for
    each tick label, costs more than the drawing."""
    if not _plain(text):
        return text.get_window_extent(renderer)
    x, y = text.get_transform().transform(text.get_unitless_position())
    shown = text.get_text()
    if not shown:
        return transforms.Bbox.from_bounds(x, y, 0, 0)
    font = text.get_fontproperties()
    width, height, descent = renderer.get_text_width_height_descent(shown, font, ismath=False)
    _, lp_height, lp_descent = renderer.get_text_width_height_descent("lp", font, ismath=False)
    height, descent = max(height, lp_height), max(descent, lp_descent)
    below = _BELOW[text.get_verticalalignment()](height, descent)
    return transforms.Bbox.from_bounds(x - _ACROSS[text.get_horizontalalignment()] * width, y - below, width, height)


def _label_boxes(ticks, renderer):
    """The boxes of the ticks' visible first and second labels."""
    return ([label_box(tick.label1, renderer) for tick in ticks if tick.label1.get_visible()],
            [label_box(tick.label2, renderer) for tick in ticks if tick.label2.get_visible()])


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
    boxes, boxes2 = _label_boxes(ticks, renderer)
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
