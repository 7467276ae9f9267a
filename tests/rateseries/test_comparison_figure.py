"""The comparison figure of the windrate tests against the baseline, checked
through matplotlib's objects: per test and component this run's rate as a
bar and the baseline's as a dashed outline, the change beside it, a note
where neither compared anything, the thresholds, the legend, and the pages
of at most PAGE_SIZE tests that grow with their rows as the summary's do."""

import re
import unittest

import support  # noqa: F401  (puts the sources on the path)

from rateplot import series_figure, style
from rateseries import comparison_figure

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
        from rateseries import drawing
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


if __name__ == "__main__":
    unittest.main()
