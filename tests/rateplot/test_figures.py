"""The figures, checked through matplotlib's objects against the real
programs' documents (the examples and generated folders) and against the
numbers of the same runs' text reports."""

import dataclasses
import io
import json
import re
import unittest

import matplotlib
import numpy
import support
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.collections import PolyCollection
from matplotlib.container import BarContainer
from matplotlib.patches import StepPatch

from rateplot import documents, output, peakrate_figure, profrate_figure, series, series_figure, style, windrate_figure

SEEDS = range(1, 61)
WINDRATE_CASES = [("example", support.example_document("windrate"), support.example_report_text("windrate"))] + [
    ("seed %d" % c.seed, c.document, c.report) for c in support.generated("windrate", SEEDS)]
PROFRATE_CASES = [("example", support.example_document("profrate"))] + [
    ("seed %d" % c.seed, c.document) for c in support.generated("profrate", SEEDS)]
PEAKRATE_CASES = [("example", support.example_document("peakrate"), support.example_report_text("peakrate"))] + [
    ("seed %d" % c.seed, c.document, c.report) for c in support.generated("peakrate", SEEDS)]


def by_label(artists, label):
    found = [a for a in artists if a.get_label() == label]
    assert len(found) == 1, "%d artists labelled %r" % (len(found), label)
    return found[0]


def suptitle(figure):
    # The figure's only text with words, where there is no note of clipped values under it.
    (text,) = [t for t in figure.texts if t.get_text()]
    return text.get_text()


def report_rates(text):
    """Component -> (percent, count) from a windrate text report."""
    return {c: (int(p), int(n)) for c, p, n in re.findall(r"Trefferquote (\w) *: *(\d+) Prozent \( *(\d+) Werte\)", text)}


class FigureTest(unittest.TestCase):
    def each_case(self, cases, draw, check):
        """check(document as JSON, its figure, the rest of the case) on every case."""
        self.assertGreater(len(cases), 10)
        for name, document, *rest in cases:
            with self.subTest(name):
                check(json.loads(document), draw(support.report_of(document)), *rest)


class WindrateFigure(FigureTest):
    def test_panels_against_document_and_report(self):
        self.each_case(WINDRATE_CASES, windrate_figure.draw, self.check_figure)

    def check_figure(self, doc, figure, text):
        W, D = doc["parameters"]["W"], doc["parameters"]["D"]
        self.assertIn("Test %s " % style.name(doc["folder"]), suptitle(figure))
        self.assertIn("W = %g, D = %g" % (W, D), suptitle(figure))
        rates = report_rates(text)
        self.assertEqual(len(figure.axes), 3)
        for index, (ax, c) in enumerate(zip(figure.axes, "uvw")):
            self.check_panel(ax, index, c, doc, rates[c], W, D)

    def check_panel(self, ax, index, c, doc, rate, W, D):
        component = doc["components"][c]
        self.assertEqual(ax.get_title(), "Trefferquote %s: %d %% (%d Werte)" % (c, rate[0], rate[1]))
        hits = by_label(ax.collections, windrate_figure.HIT_LABEL).get_offsets()
        misses = by_label(ax.collections, windrate_figure.MISS_LABEL).get_offsets()
        self.assertEqual(len(hits), component["hits"])
        self.assertEqual(len(misses), component["compared"] - component["hits"])

        def pairs(flag):
            return sorted((p["reference"][index], p["model"][index]) for p in doc["points"] if p["hit"][index] is flag)
        self.assertEqual(sorted(map(tuple, hits.tolist())), pairs(True))
        self.assertEqual(sorted(map(tuple, misses.tolist())), pairs(False))

        band = by_label(ax.collections, windrate_figure.BAND_LABEL)
        self.assertIsInstance(band, PolyCollection)
        vertices = band.get_paths()[0].vertices
        low, high = ax.get_xlim()
        self.assertAlmostEqual(vertices[:, 0].min(), low)
        self.assertAlmostEqual(vertices[:, 0].max(), high)
        # Both edges, between their corners too, lie max(W, D·|v|) from the 1:1 line.
        samples = numpy.linspace(low, high, 301)
        for side in (1, -1):
            edge = sorted((v, m) for v, m in vertices if side * (m - v) >= 0)
            drawn = numpy.interp(samples, [v for v, _ in edge], [m for _, m in edge])
            wanted = samples + side * numpy.maximum(W, D * numpy.abs(samples))
            self.assertLess(numpy.abs(drawn - wanted).max(), 1e-9)
        # The points sit on the band's side that their mark says.
        for v, m in hits:
            self.assertLessEqual(abs(m - v), max(W, D * abs(v)) + 1e-9)
        for v, m in misses:
            self.assertGreater(abs(m - v), max(W, D * abs(v)) - 1e-9)


class ProfrateFigure(FigureTest):
    def test_one_step_per_layer_and_one_marker_per_measured_point(self):
        self.each_case(PROFRATE_CASES, profrate_figure.draw, self.check_figure)

    def check_figure(self, doc, figure):
        self.assertEqual(len(figure.axes), len(doc["profiles"]) + 1)
        for ax, profile in zip(figure.axes, doc["profiles"]):
            self.check_panel(ax, profile)
        self.check_scatter(figure.axes[-1], doc["profiles"])

    def check_scatter(self, ax, profiles):
        """Model against measured of each profile, on log axes: only pairs
        above 0 can be drawn there; the 1:1 and factor-of-two lines span
        the square frame."""
        self.assertEqual((ax.get_xscale(), ax.get_yscale()), ("log", "log"))
        for profile in profiles:
            points = by_label(ax.collections, "X = %g m" % profile["x"]).get_offsets()
            pairs = [(layer["measured"]["concentration"], layer["concentration"]) for layer in profile["layers"]
                     if layer["measured"] is not None]
            drawn = [(o, p) for o, p in pairs if o is not None and p is not None and 0 < o < documents.AXIS_LIMIT
                     and 0 < p < documents.AXIS_LIMIT]
            self.assertEqual(sorted(map(tuple, points.tolist())), sorted(drawn))
        low, high = ax.get_xlim()
        self.assertEqual(ax.get_ylim(), (low, high))
        one = by_label(ax.lines, profrate_figure.ONE_TO_ONE_LABEL)
        self.assertEqual((list(one.get_xdata()), list(one.get_ydata())), ([low, high], [low, high]))
        factors = [line for line in ax.lines if line.get_label().endswith(profrate_figure.FACTOR_TWO_LABEL)]
        self.assertEqual(sorted(line.get_ydata()[0] / line.get_xdata()[0] for line in factors), [0.5, 2.0])
        self.assertEqual(sorted(line.get_ydata()[1] / line.get_xdata()[1] for line in factors), [0.5, 2.0])

    def check_panel(self, ax, profile):
        self.assertEqual(ax.get_title(), "X = %g m" % profile["x"])
        layers = sorted(profile["layers"], key=lambda layer: layer["z1"])
        steps = by_label(ax.patches, profrate_figure.MODEL_LABEL)
        self.assertIsInstance(steps, StepPatch)
        values, edges, _ = steps.get_data()
        self.assertEqual(len(values), len(layers))
        self.assertEqual(list(values), [layer["concentration"] for layer in layers])
        self.assertEqual(list(edges), [layer["z1"] for layer in layers] + [layers[-1]["z2"]])
        self.assertEqual([layer["z2"] for layer in layers[:-1]], [layer["z1"] for layer in layers[1:]])
        upper, _, lower = by_label(ax.patches, profrate_figure.BAND_LABEL).get_data()
        for layer, high, low in zip(layers, upper, lower):
            c, d = layer["concentration"], layer["deviation"]
            self.assertAlmostEqual(high, c * (1 + d))
            self.assertAlmostEqual(low, c * (1 - d))
        marks = by_label(ax.lines, profrate_figure.MEASURED_LABEL)
        measured = [layer["measured"] for layer in layers if layer["measured"] is not None]
        self.assertEqual(list(marks.get_xdata()), [m["concentration"] for m in measured])
        self.assertEqual(list(marks.get_ydata()), [m["z"] for m in measured])


class PeakrateFigure(FigureTest):
    def test_three_bars_with_their_deviation_and_distance(self):
        self.each_case(PEAKRATE_CASES, peakrate_figure.draw, self.check_figure)

    def check_figure(self, doc, figure, text):
        (ax,) = figure.axes
        bars = next(c for c in ax.containers if isinstance(c, BarContainer))
        cases = doc["cases"]
        self.assertEqual([t.get_text() for t in ax.get_xticklabels()], ["ohne", "lee", "luv"])
        # A ratio beyond the axis (a real run's, seed 51) is drawn at its limit.
        self.assertEqual([b.get_height() for b in bars], [min(c["ratio"], documents.AXIS_LIMIT) for c in cases])
        errors = bars.errorbar.lines[2][0].get_segments()
        for (bottom, top), case in zip(errors, cases):
            spread = 2 * min(case["ratio"], documents.AXIS_LIMIT) * case["deviation"]
            self.assertAlmostEqual(top[1] - bottom[1], spread, delta=1e-9 * max(1.0, spread))
        # The distance on each bar is the report's Dist(m) column.
        rows = re.findall(r"^(ohne|lee|luv) +[\d.]+ +[\d.]+ +(\d+)$", text, re.M)
        self.assertEqual([t.get_text() for t in ax.texts], ["Abstand\n%s m" % d for _, d in rows])
        self.assertEqual([c for c in ax.collections if c.get_label() == peakrate_figure.BOUNDS_LABEL], [])

    def test_the_bounds_of_a_series_criteria(self):
        report = support.report_of(support.example_document("peakrate"))
        figure = peakrate_figure.draw(report, bounds={"lee": (2.0, 3.2), "luv": (1.0, 1e300), "keiner": (0, 1)})
        (ax,) = figure.axes
        (lines,) = [c for c in ax.collections if c.get_label() == peakrate_figure.BOUNDS_LABEL]
        # Across the bar of its case (lee is the second, luv the third), at each end of
        # the range; an end beyond the axis at its limit; a name without a case draws nothing.
        segments = [(round(a[0] + 0.42, 9), a[1], round(b[0] - 0.42, 9), b[1]) for a, b in lines.get_segments()]
        self.assertEqual(segments, [(1, 2.0, 1, 2.0), (1, 3.2, 1, 3.2), (2, 1.0, 2, 1.0),
                                    (2, documents.AXIS_LIMIT, 2, documents.AXIS_LIMIT)])
        self.assertEqual([t.get_text() for t in ax.get_legend().get_texts()], [peakrate_figure.BOUNDS_LABEL])


def svg(figure):
    buffer = io.BytesIO()
    figure.savefig(buffer, format="svg", metadata=output.METADATA["svg"])
    return buffer.getvalue()


def clipped_windrate():
    """The example's document with a reference beyond the axis: a clipped mark and the note under the figure."""
    doc = json.loads(support.example_document("windrate"))
    doc["points"][3]["reference"][0] = 1.75e308
    return json.dumps(doc).encode()


class RefilledFigures(unittest.TestCase):
    """A series draws each program's tests on one figure per worker: refilled
    after any other document, in any of the ways it can be drawn (a title,
    a threshold, point clouds as an image, criteria's bounds, a clipped
    value's note), it draws to the byte what a new figure draws."""

    def check(self, cases, new, fill):
        figures = {}
        for n, (name, document, options) in enumerate(cases):
            report = support.report_of(document)
            with self.subTest(name, **options):
                kind = new(report)
                if kind not in figures:
                    figures[kind] = new.make(kind)
                self.assertEqual(svg(fill(figures[kind], report, **options)),
                                 svg(fill(new.make(kind), report, **options)))

    @staticmethod
    def kinds(make, kind=lambda report: None):
        kind.make = make
        return kind

    def test_windrate(self):
        documents_ = [document for _, document, _ in WINDRATE_CASES[:12]]
        documents_[4] = documents_[9] = clipped_windrate()
        cases = [("case %d" % n, document, dict(heading="Reihe" if n % 3 == 0 else None,
                                                threshold=66.5 if n % 2 else None,
                                                raster_limit=50 if n % 4 == 1 else None))
                 for n, document in enumerate(documents_)]
        self.check(cases, self.kinds(lambda _: windrate_figure.new_canvas()), windrate_figure.fill)

    def test_profrate(self):
        cases = [(name, document, dict(heading="Reihe" if n % 3 == 0 else None))
                 for n, (name, document) in enumerate(PROFRATE_CASES[:12])]
        self.check(cases, self.kinds(profrate_figure.new_figure, profrate_figure.panels), profrate_figure.fill)

    def test_profrate_without_layers_or_profiles(self):
        # A profile without layers draws no steps and names none in its legend; a
        # report without profiles one empty panel: refilled in between others.
        example = support.example_document("profrate")
        report = support.report_of(example)
        bare = dataclasses.replace(report, profiles=[report.profiles[0],
                                                     dataclasses.replace(report.profiles[1], layers=[])])
        reports = [report, bare, report, dataclasses.replace(report, profiles=[]),
                   support.report_of(PROFRATE_CASES[3][1]), dataclasses.replace(report, profiles=report.profiles[:1])]
        figures = {}
        for n, each in enumerate(reports):
            with self.subTest(n):
                count = profrate_figure.panels(each)
                figures.setdefault(count, profrate_figure.new_figure(count))
                self.assertEqual(svg(profrate_figure.fill(figures[count], each)),
                                 svg(profrate_figure.fill(profrate_figure.new_figure(count), each)))
        legend = profrate_figure.draw(bare).axes[1].get_legend()
        self.assertEqual([t.get_text() for t in legend.get_texts()], [profrate_figure.MEASURED_LABEL])
        self.assertEqual([a.get_legend() for a in profrate_figure.draw(reports[3]).axes[:1]], [None])

    def test_peakrate(self):
        cases = [(name, document, dict(heading="Reihe" if n % 3 == 0 else None,
                                       bounds={"lee": (2.0, 3.2)} if n % 2 else None))
                 for n, (name, document, _) in enumerate(PEAKRATE_CASES[:12])]
        self.check(cases, self.kinds(lambda _: peakrate_figure.new_figure()), peakrate_figure.fill)


def overlapping(boxes, along):
    """The pairs of neighbouring boxes (sorted along x or y) that overlap there."""
    start, end = ("x0", "x1") if along == "x" else ("y0", "y1")
    boxes = sorted(boxes, key=lambda b: getattr(b, start))
    return [(a, b) for a, b in zip(boxes, boxes[1:]) if getattr(b, start) < getattr(a, end)]


class TickLabels(unittest.TestCase):
    # (lowest, highest) value of the v panel: small spans about 0 and away from it, wide ones, huge ones.
    SPANS = [(-0.1, 0.075), (-0.105, 0.078), (0.0, 0.001), (-1e-6, 1e-6), (0.4999, 0.5003), (-1.5, 1.5),
             (-12.5, 37.0), (1234.5, 1236.5), (-70000.0, 80000.0), (1e6, 5e6), (-3e12, 1e12), (1e-300, 3e-300)]

    def report(self, low, high):
        """The example's report with its v values spread evenly over [low, high]."""
        report = support.report_of(support.example_document("windrate"))
        count = len(report.points)
        points = []
        for n, point in enumerate(report.points):
            v = low + (high - low) * n / (count - 1)
            points.append(dataclasses.replace(point, reference=(point.reference[0], v, point.reference[2]),
                                              model=(point.model[0], v, point.model[2]), hit=(True, True, True)))
        return dataclasses.replace(report, points=points)

    def test_no_two_labels_of_an_axis_overlap(self):
        for low, high in self.SPANS:
            with self.subTest(low=low, high=high):
                figure = windrate_figure.draw(self.report(low, high))
                canvas = FigureCanvasAgg(figure)
                canvas.draw()
                renderer = canvas.get_renderer()
                for ax in figure.axes:
                    for axis, along in ((ax.xaxis, "x"), (ax.yaxis, "y")):
                        shown = [t for t in axis.get_ticklabels() if t.get_visible() and t.get_text()]
                        self.assertGreaterEqual(len(shown), 2, [t.get_text() for t in axis.get_ticklabels()])
                        boxes = [t.get_window_extent(renderer) for t in shown]
                        self.assertEqual(overlapping(boxes, along), [], [t.get_text() for t in shown])
                # Nor the y labels of a panel with the panel on its left.
                for left, right in zip(figure.axes, figure.axes[1:]):
                    edge = left.get_window_extent(renderer).x1
                    for label in right.yaxis.get_ticklabels():
                        if label.get_visible() and label.get_text():
                            self.assertGreater(label.get_window_extent(renderer).x0, edge, label.get_text())


class AxisLabels(unittest.TestCase):
    """The windrate figure's axis labels, placed without matplotlib's pass
    over the sibling axes, beside the tick labels at the figure's own
    resolution and at the vector formats' (72 dpi)."""

    @staticmethod
    def shown(axis):
        """The ticks drawn: those within the view."""
        low, high = sorted(axis.get_view_interval())
        slack = (high - low) * 1e-9
        return [t for t in axis.get_major_ticks() if low - slack <= t.get_loc() <= high + slack]

    def drawn(self, low, high, dpi):
        figure = windrate_figure.draw(TickLabels.report(TickLabels(), low, high))
        figure.set_dpi(dpi)
        canvas = FigureCanvasAgg(figure)
        canvas.draw()
        return figure, canvas.get_renderer()

    def test_axis_labels_a_pad_beyond_the_widest_tick_label(self):
        for low, high in TickLabels.SPANS:
            for dpi in (style.DPI, 72):
                with self.subTest(low=low, high=high, dpi=dpi):
                    figure, renderer = self.drawn(low, high, dpi)
                    pad = matplotlib.rcParams["axes.labelpad"] * dpi / 72
                    for ax in figure.axes:
                        ticks = [t.label1.get_window_extent(renderer) for t in self.shown(ax.yaxis)]
                        label = ax.yaxis.label.get_window_extent(renderer)
                        # Left of the widest, never over it, and no farther than matplotlib's own placement puts it.
                        self.assertAlmostEqual(min(t.x0 for t in ticks) - label.x1, pad, delta=1.5)
                        self.assertTrue(ticks[0].y0 < label.y1 and label.y0 < ticks[-1].y1)
                        ticks = [t.label1.get_window_extent(renderer) for t in self.shown(ax.xaxis)]
                        label = ax.xaxis.label.get_window_extent(renderer)
                        self.assertAlmostEqual(min(t.y0 for t in ticks) - label.y1, pad, delta=1.5)
                        self.assertAlmostEqual((label.x0 + label.x1) / 2, ax.bbox.x0 + ax.bbox.width / 2, delta=0.5)


class KeptLegend(unittest.TestCase):
    def test_a_canvas_written_in_turn_at_every_resolution_and_format(self):
        # The first panel's legend keeps its layout: written after the others, each is what a new canvas writes.
        report = support.report_of(support.example_document("windrate"))
        kept = windrate_figure.new_canvas()
        for fmt, dpi in [("png", 100), ("svg", None), ("png", 50), ("pdf", None), ("png", 100), ("svg", None)]:
            with self.subTest(fmt, dpi=dpi):
                written = []
                for canvas in (kept, windrate_figure.new_canvas()):
                    buffer = io.BytesIO()
                    windrate_figure.fill(canvas, report).savefig(buffer, format=fmt, dpi=dpi,
                                                                 metadata=output.METADATA[fmt])
                    written.append(buffer.getvalue())
                self.assertEqual(written[0], written[1])


class KeptMarkerExtents(unittest.TestCase):
    def test_the_extents_of_a_plain_path_under_every_transform(self):
        from matplotlib.markers import MarkerStyle
        from matplotlib.path import Path
        from matplotlib.projections.polar import PolarAxes
        from matplotlib.transforms import Affine2D
        from rateplot.marker_paths import KeptExtents
        transforms = [None, Affine2D(), Affine2D().scale(4.0), Affine2D().scale(2.0, 0.5).rotate_deg(30).translate(5, -3)]
        # More than it keeps, then the first ones again.
        transforms += [Affine2D().scale(1 + n / 10) for n in range(KeptExtents.LIMIT + 2)] + transforms
        for marker in ("o", "x", "^"):
            style_ = MarkerStyle(marker)
            plain = style_.get_path().transformed(style_.get_transform())
            kept = KeptExtents(plain.vertices, plain.codes)
            for n, transform in enumerate(transforms):
                with self.subTest(marker=marker, transform=n):
                    self.assertTrue(numpy.allclose(kept.get_extents(transform).get_points(),
                                                   plain.get_extents(transform).get_points()))
            # One whose answer is changed by its caller leaves the next answer as it was.
            kept.get_extents(transforms[2]).get_points()[:] = 0
            self.assertTrue(numpy.allclose(kept.get_extents(transforms[2]).get_points(),
                                           plain.get_extents(transforms[2]).get_points()))
            polar = PolarAxes.PolarTransform()
            self.assertTrue(numpy.allclose(kept.get_extents(polar).get_points(), plain.get_extents(polar).get_points(),
                                           equal_nan=True))
            self.assertIsInstance(kept.transformed(Affine2D().scale(2.0)), Path)


class SeriesFigure(unittest.TestCase):
    def rows(self, count, threshold=62.5):
        documents = [case[1] for case in WINDRATE_CASES]
        return [series.row_of(support.report_of(documents[n % len(documents)]), threshold) for n in range(count)]

    def test_one_row_per_test_with_bars_against_the_threshold(self):
        # Every case on one page, however many the generated folders give.
        rows = self.rows(len(WINDRATE_CASES))
        (figure,) = series_figure.draw_pages(rows, page_size=len(rows))
        (ax,) = figure.axes
        self.assertEqual([t.get_text() for t in ax.get_yticklabels()], [style.name(row.name) for row in rows])
        drawn = {}
        for patch in ax.patches:
            y = patch.get_y() + patch.get_height() / 2
            drawn[(round(y), round((y - round(y)) / (series_figure.BAR_HEIGHT + 0.03)))] = patch
        notes = [t for t in ax.texts if series_figure.NO_VALUES in t.get_text()]
        for n, row in enumerate(rows):
            for offset, c in zip((-1, 0, 1), "uvw"):
                with self.subTest(row=n, component=c):
                    if c not in row.rates:
                        self.assertNotIn((n, offset), drawn)
                        continue
                    bar = drawn[(n, offset)]
                    self.assertAlmostEqual(bar.get_width(), row.rates[c])
                    # Below the threshold: hatched, not only another colour.
                    self.assertEqual(bool(bar.get_hatch()), row.rates[c] < 62.5)
        self.assertEqual(len(notes), sum(3 - len(row.rates) for row in rows))
        (line,) = [c for c in ax.collections if c.get_label() == series_figure.THRESHOLD_LABEL]
        self.assertEqual(len(line.get_segments()), len(rows))
        self.assertTrue(all(s[0][0] == 62.5 for s in line.get_segments()))
        # The legend names every component by its plain bar, even one whose first bar is below.
        present = [c for c in "uvw" if any(c in row.rates for row in rows)]
        below = any(rate < 62.5 for row in rows for rate in row.rates.values())
        self.assertTrue(below and len(present) == 3, "the cases show no bar below the threshold")
        legend = ax.get_legend()
        self.assertEqual([t.get_text() for t in legend.get_texts()],
                         [series_figure.THRESHOLD_LABEL] + present + [series_figure.BELOW_LABEL] * below)
        self.assertEqual([bool(p.get_hatch()) for p in legend.get_patches()], [False] * len(present) + [True] * below)

    def test_pages_of_at_most_page_size_growing_with_the_rows(self):
        for count, pages in [(1, 1), (series_figure.PAGE_SIZE, 1), (series_figure.PAGE_SIZE + 1, 2), (600, 15)]:
            with self.subTest(count):
                figures = series_figure.draw_pages(self.rows(count, None))
                self.assertEqual(len(figures), pages)
                heights = [f.get_figheight() for f in figures]
                self.assertEqual(heights[0], max(heights))
                self.assertLessEqual(heights[0], series_figure.FRAME_HEIGHT +
                                     series_figure.ROW_HEIGHT * series_figure.PAGE_SIZE)
                self.assertEqual(sum(len(f.axes[0].get_yticks()) for f in figures), count)
                self.assertTrue(all(not f.axes[0].collections for f in figures))
        self.assertEqual(series_figure.draw_pages([]), [])


if __name__ == "__main__":
    unittest.main()
