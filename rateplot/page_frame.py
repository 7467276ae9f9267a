"""The frame of a series page's one axes fixed where matplotlib's
constrained layout puts it: its pads around the tick labels and the axis
label, the legend above the axes and the title at the top. Computed from
the extents of those few texts, where the layout engine drew the whole page
once more to find them, which cost a third of a page."""

import io

import matplotlib
from matplotlib.font_manager import FontProperties

from rateplot import style, svg_backend


def fix(figure, ax, title):
    """`ax` placed in `figure` as the constrained layout would, `title`
    (the figure's suptitle) at the top edge; the figure then has no layout
    engine to run."""
    rc = matplotlib.rcParams
    w_pad, h_pad = rc["figure.constrained_layout.w_pad"] * 72, rc["figure.constrained_layout.h_pad"] * 72
    width, height = figure.get_size_inches() * 72
    dpi = figure.dpi
    # Measured as the SVG writer draws, a pixel a point.
    figure.dpi = 72
    try:
        renderer = svg_backend.Renderer(width, height, io.StringIO())
        size = FontProperties(size=rc["ytick.labelsize"]).get_size_in_points()
        names = [label.get_text() for label in ax.get_yticklabels()]
        left = rc["ytick.major.size"] + rc["ytick.major.pad"] + max(
            (style.label_extent(name, size)[0] for name in names if name), default=-rc["ytick.major.pad"])
        ticks = [label for label in ax.get_xticklabels() if label.get_text()]
        bottom = rc["xtick.major.size"] + (
            rc["xtick.major.pad"] + max(label.get_window_extent(renderer).height for label in ticks) if ticks else 0)
        if ax.xaxis.label.get_text():
            bottom += ax.xaxis.labelpad + ax.xaxis.label.get_window_extent(renderer).height
        top = title.get_window_extent(renderer).height + 2 * h_pad if title.get_text() else 0
        right = _right(ax, w_pad + left, width - w_pad, renderer)
        style.place(ax, (w_pad + left) / width, (h_pad + bottom) / height, right / width, 1 - (h_pad + top) / height)
        legend = ax.get_legend()
        if legend is not None:
            # The legend stands above the axes: the axes lower by as much as it reaches above them.
            above = legend.get_window_extent(renderer).y1 - ax.bbox.y1
            style.place(ax, (w_pad + left) / width, (h_pad + bottom) / height, right / width,
                        1 - (h_pad + top + above) / height)
    finally:
        figure.dpi = dpi
    title.set_y(1 - h_pad / height)
    figure.set_layout_engine("none")


def _right(ax, left, edge, renderer):
    """Where in points the axes ends on the right for its texts (each
    starting at its x) to end by `edge`, the axes starting at `left`: a
    long label beside a full bar (a failed test's "vorher 100 %") reaches
    past the axes, and would past the page."""
    low, high = ax.get_xlim()
    right = edge
    for text in ax.texts:
        share = (text.get_position()[0] - low) / (high - low)
        if share > 0 and text.get_text():
            extent = renderer.get_text_width_height_descent(text.get_text(), text.get_fontproperties(), False)[0]
            right = min(right, (edge - extent - left * (1 - share)) / share)
    return right
