"""An axis drawn with its ticks batched draws what matplotlib's own drawing
of the same axes draws, to the pixel, with its axis labels where matplotlib
puts them: over linear and log axes, minor ticks, grids of either kind,
shared axes without labels, marks on both sides, an offset text and a label
above the axes."""

import unittest

import numpy
import support  # noqa: F401 - puts the source tree on the path
from matplotlib import ticker
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure

from rateplot import batched_ticks, style


def linear(figure):
    ax = figure.add_subplot()
    ax.plot([0.0, 3.7], [-1.2, 8.4])
    ax.grid(True, linewidth=0.4, color="#dddddd")
    ax.set_xlabel("Konzentration")
    ax.set_ylabel("Höhe z (m)")


def log_log(figure):
    ax = figure.add_subplot()
    ax.scatter([0.02, 0.3, 4.0], [0.05, 0.2, 7.0])
    ax.set_xscale("log")
    ax.set_yscale("log")
    for axis in (ax.xaxis, ax.yaxis):
        axis.set_major_formatter(ticker.FuncFormatter(lambda value, _: style.number(value)))
        axis.set_minor_formatter(ticker.NullFormatter())
    ax.set_xlim(0.005, 30)
    ax.set_ylim(0.005, 30)
    ax.set_aspect("equal", adjustable="box")
    ax.grid(True, which="major", linewidth=0.4, color="#dddddd")
    ax.set_xlabel("Messung")
    ax.set_ylabel("Modell")


def shared(figure):
    first = figure.add_subplot(1, 2, 1)
    second = figure.add_subplot(1, 2, 2, sharey=first)
    second.tick_params(labelleft=False)
    first.plot([0, 1], [0, 250])
    second.plot([0, 5], [10, 120])
    for ax in (first, second):
        ax.grid(True)
        ax.set_xlabel("Konzentration")
    first.set_ylabel("Höhe z (m)")


def both_sides_dashed_grid_and_label_above(figure):
    ax = figure.add_subplot()
    ax.plot([1, 100], [1, 1000])
    ax.set_yscale("log")
    ax.minorticks_on()
    ax.tick_params(which="both", top=True, right=True, direction="in")
    ax.grid(True, which="both", linestyle="--", linewidth=0.5)
    ax.xaxis.set_label_position("top")
    ax.set_xlabel("oben")
    ax.yaxis.set_label_position("right")
    ax.set_ylabel("rechts")


def offset_text(figure):
    ax = figure.add_subplot()
    ax.plot([1e-7, 3e-7], [1000001.0, 1000003.0])
    ax.set_xlabel("klein")
    ax.set_ylabel("versetzt")


CASES = [linear, log_log, shared, both_sides_dashed_grid_and_label_above, offset_text]


def drawn(make, batched):
    """(pixels, axis label positions) of a figure made by `make`."""
    figure = Figure(figsize=(6, 4), dpi=100)
    make(figure)
    if batched:
        for ax in figure.axes:
            batched_ticks.batch(ax)
    canvas = FigureCanvasAgg(figure)
    canvas.draw()
    labels = [axis.label.get_position() for ax in figure.axes for axis in (ax.xaxis, ax.yaxis)]
    return numpy.asarray(canvas.buffer_rgba()), labels


class BatchedTicks(unittest.TestCase):
    def test_the_same_picture_as_matplotlibs_own_drawing(self):
        for make in CASES:
            with self.subTest(make.__name__):
                pixels, labels = drawn(make, batched=False)
                batched_pixels, batched_labels = drawn(make, batched=True)
                self.assertEqual(batched_labels, labels)
                self.assertEqual(int(numpy.any(batched_pixels != pixels, axis=-1).sum()), 0)

    def test_redrawn_after_new_limits(self):
        # The batched lines are kept between drawings: a second drawing with other ticks shows those alone.
        figure = Figure(figsize=(6, 4), dpi=100)
        linear(figure)
        (ax,) = figure.axes
        batched_ticks.batch(ax)
        FigureCanvasAgg(figure).draw()
        ax.set_xlim(-50, 50)
        ax.set_ylim(0.5, 0.75)
        canvas = FigureCanvasAgg(figure)
        canvas.draw()
        fresh = Figure(figsize=(6, 4), dpi=100)
        linear(fresh)
        fresh.axes[0].set_xlim(-50, 50)
        fresh.axes[0].set_ylim(0.5, 0.75)
        expected = FigureCanvasAgg(fresh)
        expected.draw()
        self.assertTrue(numpy.array_equal(numpy.asarray(canvas.buffer_rgba()), numpy.asarray(expected.buffer_rgba())))

    def test_a_labels_box_as_matplotlib_lays_it_out(self):
        # Each alignment, a text with a descender and one without, an empty one, and
        # those it leaves to matplotlib (two lines, turned): the box get_window_extent gives.
        figure = Figure(figsize=(4, 3), dpi=100)
        ax = figure.add_subplot()
        renderer = FigureCanvasAgg(figure).get_renderer()
        for ha in ("left", "center", "right"):
            for va in ("top", "center", "bottom", "baseline", "center_baseline"):
                for shown, rotation in (("0.25", 0), ("−1e+05", 0), ("Höhe gy", 0), ("", 0), ("a\nb", 0), ("10", 90)):
                    with self.subTest(ha=ha, va=va, text=shown, rotation=rotation):
                        text = ax.text(0.3, 0.6, shown, ha=ha, va=va, rotation=rotation, transform=ax.transAxes)
                        expected = text.get_window_extent(renderer)
                        numpy.testing.assert_allclose(batched_ticks.label_box(text, renderer).get_points(),
                                                      expected.get_points(), atol=1e-9)
                        text.remove()


if __name__ == "__main__":
    unittest.main()
