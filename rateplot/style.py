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

from matplotlib.figure import Figure  # noqa: E402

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


def new_figure(width, height):
    return Figure(figsize=(width, height), dpi=DPI, layout="constrained")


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


def title(figure, heading, text):
    """The figure's title; a --title heading goes on a line above it."""
    figure.suptitle(text if heading is None else heading + "\n" + text)


# How many of the clipped fields a figure names; the count tells the rest.
CLIPPED_SHOWN = 3


def clipped_note(figure, clipped):
    """A line under the figure naming the values the document gave beyond
    what it can draw, each drawn at the nearer limit."""
    if not clipped:
        return
    shown = ", ".join("%s = %s" % pair for pair in clipped[:CLIPPED_SHOWN])
    more = " und %d weitere" % (len(clipped) - CLIPPED_SHOWN) if len(clipped) > CLIPPED_SHOWN else ""
    figure.supxlabel("Am Rand begrenzt gezeichnet: %s%s" % (shown, more), fontsize="small", color="#a50f15")
