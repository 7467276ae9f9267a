"""A legend that keeps its layout draws what a new legend of the same
entries draws, however its texts change between drawings and whichever
renderer draws it."""

import io
import unittest

import numpy
import support  # noqa: F401 - puts the source tree on the path
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure

from rateplot import kept_legend, style  # noqa: F401 - style sets matplotlib's defaults

TEXTS = [("X = 50 m", "X = 100 m", "1:1"), ("X = 1e+06 m", "X = −3 m", "1:1"), ("X = 50 m", "X = 100 m", "1:1"),
         ("Messung gy", "X = 100 m", "Faktor 2")]


def figure_of():
    figure = Figure(figsize=(5, 4), dpi=100)
    ax = figure.add_subplot()
    ax.scatter([1, 2], [1, 2], marker="o", label="a")
    ax.scatter([1, 2], [2, 1], marker="s", label="b")
    ax.plot([0, 3], [0, 3], label="c")
    return figure, ax


def pictures(figure):
    """(pixels at 100 dpi, SVG bytes) of `figure`."""
    canvas = FigureCanvasAgg(figure)
    canvas.draw()
    buffer = io.BytesIO()
    figure.savefig(buffer, format="svg", metadata={"Date": None})
    return numpy.asarray(canvas.buffer_rgba()).copy(), buffer.getvalue()


class KeptLegend(unittest.TestCase):
    def test_the_same_as_a_new_legend_after_other_texts(self):
        kept, ax = figure_of()
        legend = kept_legend.keep_layout(ax.legend(loc="upper left", fontsize="small"))
        for texts in TEXTS:
            with self.subTest(texts):
                for text, shown in zip(legend.get_texts(), texts):
                    text.set_text(shown)
                fresh, fresh_ax = figure_of()
                for artist, shown in zip([*fresh_ax.collections, *fresh_ax.lines], texts):
                    artist.set_label(shown)
                fresh_ax.legend(loc="upper left", fontsize="small")
                (pixels, svg), (fresh_pixels, fresh_svg) = pictures(kept), pictures(fresh)
                self.assertTrue(numpy.array_equal(pixels, fresh_pixels))
                self.assertEqual(svg, fresh_svg)


if __name__ == "__main__":
    unittest.main()
