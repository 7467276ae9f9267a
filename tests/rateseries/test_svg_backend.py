"""The figure workers' SVG writer, which keeps the texts' metrics from one
figure to the next: it writes each figure to the byte as matplotlib's own
does, whatever figures came before it (other texts, other font sizes, the
same text in another size), a page of constrained layout and point clouds
rasterised inside the vector figure among them."""

import io
import unittest

import matplotlib
import matplotlib.figure

import support  # noqa: F401  (puts the sources on the path)

from rateplot import documents, output, series, series_figure, windrate_figure
from rateseries.writing import drawing


def matplotlibs_own(figure):
    buffer = io.BytesIO()
    with matplotlib.rc_context({"svg.fonttype": "none"}):
        figure.savefig(buffer, format="svg", metadata=output.METADATA["svg"], dpi=drawing.RASTER_DPI)
    return buffer.getvalue()


def windrate_report(count, scale):
    """A windrate report of `count` points spread over ±`scale`, every third a miss."""
    points = [documents.Point(
        reference=(scale * (n / count - 0.5),) * 3, model=(scale * (n / count - 0.5) * (1.3 if n % 3 else 1.0),) * 3,
        hit=(n % 3 != 0,) * 3, clipped=(False,) * 3) for n in range(count)]
    components = {c: documents.Component(compared=count, hits=sum(p.hit[0] for p in points),
                                         hit_rate=100.0 * sum(p.hit[0] for p in points) / count) for c in "uvw"}
    return documents.WindrateReport(name="reihe.json", folder="reihe", wind_field="wind.dmna", reference_data="vdi.dat", W=0.05, D=0.25,
                                    components=components, points=points, clipped=[])


class SameBytes(unittest.TestCase):
    def test_each_figure_as_matplotlib_writes_it(self):
        canvas = windrate_figure.new_canvas()
        rows = [series.SummaryRow("test %d" % n, {"u": 40.0 + n, "v": 70.5}, 66.0) for n in range(5)]
        def same_text_two_sizes():
            figure = matplotlib.figure.Figure(figsize=(3, 2))
            ax = figure.subplots()
            ax.set_title("0.5", fontsize=20)
            ax.set_xlabel("0.5", fontsize=6)
            return figure
        cases = [
            ("small", lambda: windrate_figure.fill(canvas, windrate_report(30, 1.0), threshold=66.0)),
            ("other ticks, a heading", lambda: windrate_figure.fill(canvas, windrate_report(60, 2e4), "Reihe")),
            ("rasterised", lambda: windrate_figure.fill(canvas, windrate_report(400, 0.01), raster_limit=100)),
            ("constrained layout", lambda: series_figure.draw_pages(rows, "Reihe")[0]),
            ("the same text in two sizes", same_text_two_sizes),
            ("small again", lambda: windrate_figure.fill(canvas, windrate_report(30, 1.0), threshold=66.0)),
        ]
        for name, draw in cases:
            with self.subTest(name):
                figure = draw()
                self.assertEqual(drawing._svg(figure), matplotlibs_own(figure))


if __name__ == "__main__":
    unittest.main()
