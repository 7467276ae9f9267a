"""The comparison figure of the windrate tests against the baseline, checked
through matplotlib's objects: per test and component this run's rate as a
bar and the baseline's as a dashed outline, the change beside it, a note
where neither compared anything, the thresholds, the legend, and the pages
of at most PAGE_SIZE tests that grow with their rows as the summary's do."""

import re
import unittest

import matplotlib.colors

import support  # noqa: F401  (puts the sources on the path)

from rateplot import series_figure, style
from rateseries.writing import comparison_figure

# (name, before, after, threshold): a fall, a rise, one component new, one
# no longer compared, nothing compared, a rate past 100 as a bar shows it.
ROWS = [
    ("fällt", {"u": 98.9, "v": 83.3, "w": 96.4}, {"u": 73.3, "v": 83.3, "w": 96.4}, 66.0),
    ("steigt", {"u": 50.0}, {"u": 62.0}, 60.0),
    ("neu und weg", {"v": 70.0}, {"u": 80.0}, None),
    ("leer", {}, {}, 66.0),
    ("über 100", {"u": 100.0}, {"u": 120.0}, 66.0),
]


def bars_and_outlines(ax):
    """(row, component offset) -> (bar, outline) as drawn."""
    drawn = {}
    for patch in ax.patches:
        y = patch.get_y() + patch.get_height() / 2
        key = (round(y), round((y - round(y)) / (series_figure.BAR_HEIGHT + 0.03)))
        bar, outline = drawn.get(key, (None, None))
        if patch.get_fill():
            bar = patch
        else:
            outline = patch
        drawn[key] = (bar, outline)
    return drawn


class ComparisonFigure(unittest.TestCase):
    def test_each_component_before_and_after(self):
        (figure,) = comparison_figure.draw_pages(ROWS)
        (ax,) = figure.axes
        self.assertEqual([t.get_text() for t in ax.get_yticklabels()], [style.name(row[0]) for row in ROWS])
        drawn = bars_and_outlines(ax)
        for n, (name, before, after, _) in enumerate(ROWS):
            for offset, c in zip((-1, 0, 1), "uvw"):
                with self.subTest(test=name, component=c):
                    bar, outline = drawn.get((n, offset), (None, None))
                    if c in after:
                        self.assertAlmostEqual(bar.get_width(), min(after[c], 100.0))
                    else:
                        self.assertIsNone(bar)
                    if c in before:
                        self.assertAlmostEqual(outline.get_width(), before[c])
                        self.assertEqual(outline.get_linestyle(), "--")
                    else:
                        self.assertIsNone(outline)
        labels = [t.get_text() for t in ax.texts]
        for label in ("u 73 % (-25.6)", "v 83 % (±0)", "u 62 % (+12.0)", "u 80 % (neu)", "v – (vorher 70 %)",
                      "u 100 % (±0)"):
            self.assertIn(label, labels)
        neither = sum(1 for _, before, after, _ in ROWS for c in "uvw" if c not in before and c not in after)
        self.assertEqual(sum(comparison_figure.NOT_COMPARED in text for text in labels), neither)
        (thresholds,) = ax.collections
        self.assertEqual(sorted(s[0][0] for s in thresholds.get_segments()), [60.0, 66.0, 66.0, 66.0])
        legend = [t.get_text() for t in ax.get_legend().get_texts()]
        self.assertEqual(legend, [series_figure.THRESHOLD_LABEL, "u", "v", "w", comparison_figure.BEFORE_LABEL])
        self.assertEqual(figure.texts[0].get_text(), "Vergleich mit der Basis (5 Tests)")

    def test_a_failed_program_is_drawn_as_failed(self):
        # (name, before, after, threshold, failed): the program failed this time, nothing to compare.
        (figure,) = comparison_figure.draw_pages([("kaputt", {"u": 98.9, "w": 96.4}, {}, 66.0, True)])
        (ax,) = figure.axes
        labels = [t.get_text() for t in ax.texts]
        self.assertEqual(labels, ["u: Fehler (vorher 99 %)", "v: Fehler", "w: Fehler (vorher 96 %)"])
        self.assertNotIn(comparison_figure.NOT_COMPARED, " ".join(labels))
        # The baseline's rates stay drawn as outlines, this run has no bar.
        self.assertEqual(sorted(p.get_width() for p in ax.patches), [96.4, 98.9])
        self.assertFalse(any(p.get_fill() for p in ax.patches))

    def test_the_intervals_before_and_after(self):
        rows = [("fällt", {"u": 98.9, "v": 83.3}, {"u": 73.3, "v": 83.3}, 66.0, False,
                 {"u": (95.6, 100.0)}, {"u": (64.4, 82.2), "v": (74.4, 90.0)})]
        (figure,) = comparison_figure.draw_pages(rows)
        (ax,) = figure.axes
        lines = {}
        for collection in ax.collections:
            colour = matplotlib.colors.to_hex(collection.get_colors()[0])
            lines.setdefault(colour, []).extend(collection.get_segments())
        # This run's intervals black over their white halo at the bars' centres, the baseline's grey above.
        after = sorted((s[0][0], s[1][0], round(s[0][1], 2)) for s in lines["#000000"])
        self.assertEqual(after, [(64.4, 82.2, -0.29), (74.4, 90.0, 0.0)])
        self.assertEqual(sorted(s.tolist() for s in lines["#ffffff"]),
                         sorted(s.tolist() for s in lines["#000000"] + lines["#555555"]))
        (before,) = lines["#555555"]
        self.assertEqual((before[0][0], before[1][0]), (95.6, 100.0))
        self.assertLess(before[0][1], -0.29)
        # A label starts past the bar and its interval.
        self.assertGreater(next(t for t in ax.texts if t.get_text().startswith("u 73")).get_position()[0], 100.0)
        legend = [t.get_text() for t in ax.get_legend().get_texts()]
        self.assertIn(series_figure.INTERVAL_LABEL, legend)
        self.assertIn("%s, %s" % (series_figure.INTERVAL_LABEL, comparison_figure.BEFORE_LABEL), legend)

    def test_the_summary_draws_each_rate_with_its_interval(self):
        from rateplot.series import SummaryRow
        rows = [SummaryRow("a", {"u": 80.0, "v": 60.0}, 66.0, {"u": (70.0, 88.0), "v": (50.0, 70.0)}),
                SummaryRow("b", {"u": 90.0}, 66.0)]
        (figure,) = series_figure.draw_pages(rows)
        (ax,) = figure.axes
        drawn = [c for c in ax.collections if c.get_colors()[0][0] == 0.0 and len(c.get_segments()) == 2]
        self.assertEqual(len(drawn), 1)
        self.assertEqual(sorted((s[0][0], s[1][0]) for s in drawn[0].get_segments()), [(50.0, 70.0), (70.0, 88.0)])
        self.assertIn(series_figure.INTERVAL_LABEL, [t.get_text() for t in ax.get_legend().get_texts()])
        # Without intervals (rateplot's own summary) nothing is drawn for them.
        (plain,) = series_figure.draw_pages([SummaryRow("b", {"u": 90.0}, 66.0)])
        self.assertNotIn(series_figure.INTERVAL_LABEL, [t.get_text() for t in plain.axes[0].get_legend().get_texts()])

    def test_pages_of_at_most_page_size(self):
        for count, pages in [(1, 1), (series_figure.PAGE_SIZE, 1), (series_figure.PAGE_SIZE + 1, 2)]:
            with self.subTest(count):
                rows = [("t%d" % n, {"u": 80.0}, {"u": 70.0}, 66.0) for n in range(count)]
                figures = comparison_figure.draw_pages(rows)
                self.assertEqual(len(figures), pages)
                heights = [f.get_figheight() for f in figures]
                self.assertEqual(heights[0], max(heights))
                self.assertLessEqual(heights[0], series_figure.FRAME_HEIGHT +
                                     series_figure.ROW_HEIGHT * series_figure.PAGE_SIZE)
                self.assertEqual(sum(len(f.axes[0].get_yticks()) for f in figures), count)
                if pages > 1:
                    self.assertEqual(figures[-1].texts[0].get_text(),
                                     "Vergleich mit der Basis (%d Tests, Seite 2 von 2)" % count)
        self.assertEqual(comparison_figure.draw_pages([]), [])

    def test_report_pages_fit_a_printed_page_as_the_summary_does(self):
        # The report's pages: printed, each must fit an A4 page with its
        # heading, or the figure is split and a heading left alone.
        from rateplot.series import SummaryRow
        from rateseries.writing import drawing
        for count in (18, 19, 41):
            with self.subTest(count):
                rows = [("t%d" % n, {"u": 80.0}, {"u": 70.0}, 66.0) for n in range(count)]
                pages = drawing.comparison(rows, None)
                summary = drawing.summary([SummaryRow("t%d" % n, {"u": 70.0}, 66.0) for n in range(count)], None)
                self.assertEqual(len(pages), len(summary))
                for svg in pages:
                    width, height = (float(re.search(rb'<svg[^>]* %s="([0-9.]+)pt"' % key, svg).group(1))
                                     for key in (b"width", b"height"))
                    self.assertLessEqual(height / width * drawing.PRINTED_WIDTH, drawing.PRINTED_HEIGHT)


class PageFrames(unittest.TestCase):
    """A page's frame is fixed by hand where the constrained layout put it:
    for long and short names, with a heading or none, a legend of one row
    or two, as the report's SVG is written."""

    @staticmethod
    def frame(figure):
        box = figure.axes[0].get_position()
        width, height = figure.get_size_inches() * 72
        return [box.x0 * width, box.x1 * width, box.y0 * height, box.y1 * height]

    def check_as_laid_out(self, figure):
        from rateseries.writing import drawing
        fixed = self.frame(figure)
        title = figure.texts[0].get_position()
        figure.set_layout_engine("constrained")
        drawing._svg(figure)
        for side, (mine, laid_out) in zip(("left", "right", "bottom", "top"), zip(fixed, self.frame(figure))):
            self.assertAlmostEqual(mine, laid_out, delta=0.5, msg=side)
        self.assertAlmostEqual(figure.texts[0].get_position()[1], title[1])

    def test_where_the_constrained_layout_put_it(self):
        from rateplot.series import SummaryRow
        for name, rows, heading in [("one short name", 1, None), ("names of forty characters", 7, "Reihe"),
                                    ("a page of forty", 40, "Reihe\nzweite Zeile")]:
            names = ["t%d" % n if name.startswith("one") else ("x" * 35 + "%05d" % n) for n in range(rows)]
            cases = [("summary", series_figure.draw_pages([SummaryRow(n, {"u": 70.0, "v": 50.0}, 66.0) for n in names],
                                                          heading)[0]),
                     ("summary, no legend", series_figure.draw_pages([SummaryRow(n, {}, None) for n in names],
                                                                     heading)[0]),
                     # Seven entries: the legend in two rows.
                     ("comparison", comparison_figure.draw_pages(
                         [(n, {"u": 98.9, "v": 83.3}, {"u": 73.3, "v": 83.3, "w": 50.0}, 66.0, False,
                           {"u": (95.6, 100.0)}, {"u": (64.4, 82.2)}) for n in names], heading)[0])]
            for kind, figure in cases:
                with self.subTest(name, figure=kind):
                    self.check_as_laid_out(figure)

    def test_a_label_past_a_full_bar_stays_on_the_page(self):
        # The constrained layout let it run past the page's margin.
        from matplotlib.backends.backend_agg import FigureCanvasAgg
        # Long names leave the axes narrow.
        (figure,) = comparison_figure.draw_pages([("kaputt" + "x" * 34, {"u": 100.0, "w": 99.0}, {}, 66.0, True)] +
                                                 [("x" * 39 + "%d" % n, {"u": 80.0}, {"u": 70.0}, 66.0) for n in range(3)])
        canvas = FigureCanvasAgg(figure)
        canvas.draw()
        renderer = canvas.get_renderer()
        edge = figure.bbox.x1 - matplotlib.rcParams["figure.constrained_layout.w_pad"] * figure.dpi
        (ax,) = figure.axes
        ends = [t.get_window_extent(renderer).x1 for t in ax.texts]
        self.assertLessEqual(max(ends), edge + 1)
        self.assertGreater(max(ends), edge - 2)
        # Every bar still starts at the axes' left edge and the names left of it.
        self.assertTrue(all(abs(p.get_window_extent(renderer).x0 - ax.bbox.x0) < 0.01 for p in ax.patches))
        self.assertLess(max(t.get_window_extent(renderer).x1 for t in ax.get_yticklabels()), ax.bbox.x0)
        self.assertGreater(min(t.get_window_extent(renderer).x0 for t in ax.get_yticklabels()), 0)


if __name__ == "__main__":
    unittest.main()
