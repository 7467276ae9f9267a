"""What every figure shares: matplotlib's own defaults whatever a user's
matplotlibrc says, so that the same document gives the same picture on every
machine; the colours and markers; number texts."""

import matplotlib

matplotlib.use("Agg")
matplotlib.rcdefaults()
# The ids in an SVG are hashes salted with this; fixed, so a figure's bytes repeat.
matplotlib.rcParams["svg.hashsalt"] = "rateplot"
# Folder and file names are shown as they are, "$" included, never as formulas.
matplotlib.rcParams["text.parse_math"] = False

import functools  # noqa: E402

from matplotlib import ticker  # noqa: E402
from matplotlib.font_manager import FontProperties  # noqa: E402
from matplotlib.textpath import text_to_path  # noqa: E402

from rateplot import rates  # noqa: E402
from rateplot.messages import visible  # noqa: E402

DPI = 100
# Hits dark, misses light: the two still part in greyscale, and by marker.
HIT = dict(color="#08306b", marker="o", s=16, linewidths=0)
MISS = dict(color="#e6550d", marker="x", s=22, linewidths=1.2)
# A value beyond the axis, drawn at its limit.
CLIPPED = dict(color="#a50f15", marker="^", s=30, linewidths=0)
BAND = "#c6dbef"
MODEL = "#08306b"
MEASURED = "#e6550d"
# The series summary: u, v, w told apart by shade and by hatch.
COMPONENT_STYLE = {
    "u": dict(color="#08306b", hatch=""),
    "v": dict(color="#4292c6", hatch="//"),
    "w": dict(color="#c6dbef", hatch=".."),
}


@functools.lru_cache(maxsize=4096)
def label_extent(text, size):
    """(width, height) in points of a tick label of font size `size`."""
    width, height, _ = text_to_path.get_text_width_height_descent(text, FontProperties(size=size), ismath=False)
    return width, height


class FittingLocator(ticker.AutoLocator):
    """matplotlib's default ticks, but as many fewer as it takes for the
    labels not to run together along their axis: between two ticks there
    is room for half of each neighbour's label and a gap of GAP ems. Its
    guess of the room a label needs (three ems) leaves a label such as
    "−0.100" overlapping its neighbours on a narrow panel."""

    GAP = 0.5

    def __init__(self):
        super().__init__()
        # matplotlib asks several times a drawing (the minor ticks ask too): the answer for the last question.
        self._last = None

    def tick_values(self, vmin, vmax):
        if self.axis is None:
            return super().tick_values(vmin, vmax)
        box, dpi = self.axis.axes.bbox, self.axis.figure.dpi
        # The frame in inches, not in pixels: the answer is the same at every
        # resolution, and a figure is laid out at one and written at another.
        question = (vmin, vmax, round(box.width / dpi, 9), round(box.height / dpi, 9))
        if self._last is not None and self._last[0] == question:
            return self._last[1].copy()
        most = int(max(1, min(self.axis.get_tick_space(), 9)))
        for nbins in range(most, 0, -1):
            self.set_params(nbins=nbins)
            try:
                ticks = super().tick_values(vmin, vmax)
            finally:
                self.set_params(nbins="auto")
            if nbins == 1 or self._fits(ticks, vmin, vmax):
                break
        self._last = (question, ticks.copy())
        return ticks

    def _fits(self, ticks, vmin, vmax):
        low, high = min(vmin, vmax), max(vmin, vmax)
        slack = (high - low) * 1e-9
        shown = [t for t in ticks if low - slack <= t <= high + slack]
        if len(shown) < 2 or high <= low:
            return True
        axis = self.axis
        size = FontProperties(size=matplotlib.rcParams["%stick.labelsize" % axis.axis_name]).get_size_in_points()
        labels = axis.major.formatter.format_ticks(shown)
        along = 0 if axis.axis_name == "x" else 1
        extents = [label_extent(label, size)[along] for label in labels]
        box = axis.axes.bbox
        length = (box.width if along == 0 else box.height) / axis.figure.dpi * 72
        room = length * (shown[1] - shown[0]) / (high - low)
        need = max((a + b) / 2 for a, b in zip(extents, extents[1:])) + self.GAP * size
        return need <= room


def clear(ax):
    """Every artist drawn into `ax` removed and its limits left to the next
    artists, its scales, locators and ticks kept: an axes refilled for the
    next document, which costs a fraction of a new one (whose every tick is
    made anew)."""
    # A container only groups artists of the lists below (a bar's error bars are one of its own too).
    ax.containers.clear()
    for artist in [*ax.lines, *ax.patches, *ax.collections, *ax.texts, *ax.images]:
        artist.remove()
    if ax.get_legend() is not None:
        ax.get_legend().remove()
    ax.relim()
    ax.set_autoscale_on(True)


def place(ax, left, bottom, right, top):
    """`ax` in the frame [left, right] × [bottom, top] of its figure."""
    ax.set_position([left, bottom, right - left, top - bottom])


def name(text, limit=40):
    """A folder or file name for a figure: control characters as visible
    escapes (an svg must stay valid XML), a long one cut in the middle, so
    the title fits the page (the table on standard output keeps it whole)."""
    text = visible(text)
    if len(text) <= limit:
        return text
    return text[:limit // 2 - 1] + "…" + text[-(limit // 2):]


def number(value):
    """A real as short as it reads: 0.05, 270, 1e-05."""
    return "%g" % value


def percent(value, threshold=None):
    """A hit rate as a figure prints it: a whole percent, more decimals
    where these would cross `threshold` (rates.rate_text)."""
    return rates.rate_text(value, threshold, decimals=0)


# Where the title of a figure of fixed frames stands: at the top edge, as
# a layout engine would put it.
TITLE_Y = 0.99


def title(figure, heading, text, y=None):
    """The figure's title; a --title heading goes on a line above it. At
    `y` for a figure of fixed frames; without, where its layout engine puts it."""
    return figure.suptitle(text if heading is None else heading + "\n" + text, **({} if y is None else {"y": y}))


# How many of the clipped fields a figure names; the count tells the rest.
CLIPPED_SHOWN = 3


NOTE = dict(fontsize="small", color="#a50f15")


def clipped_text(clipped):
    """The line naming the values the document gave beyond what a figure
    can draw, each drawn at the nearer limit; "" for none."""
    if not clipped:
        return ""
    shown = ", ".join("%s = %s" % pair for pair in clipped[:CLIPPED_SHOWN])
    more = " und %d weitere" % (len(clipped) - CLIPPED_SHOWN) if len(clipped) > CLIPPED_SHOWN else ""
    return "Am Rand begrenzt gezeichnet: %s%s" % (shown, more)
