"""The report stays bounded: a windrate test with 100,000 compared points
adds at most 300 KB to report.html, its point clouds drawn as images inside
the SVG, its listing cut to head and tail with the whole in its .txt file."""

import unittest

import support
from support import windrate_table

POINTS = 100_000
LIMIT = 300_000


class Size(unittest.TestCase):
    def test_many_points_add_at_most_300_kb(self):
        series = support.SeriesFolder()
        self.addCleanup(series.remove)
        series.copy_example("windrate")
        series.many_points(POINTS)
        sizes = []
        for n, text in enumerate((windrate_table("windrate"), windrate_table("windrate") + windrate_table("dicht"))):
            path = series.write("threshold = 0\n" + text)
            code, _, err = support.run([path.name, "-o", "out%d" % n, "--quiet"], cwd=series.root)
            self.assertEqual(code, 0, err)
            sizes.append((series.root / ("out%d" % n) / "report.html").stat().st_size)
        test = support.summary(series.root / "out1")["tests"][1]
        self.assertEqual(test["figures"]["components"]["u"]["compared"], POINTS)
        self.assertLessEqual(sizes[1] - sizes[0], LIMIT, sizes)
        html = (series.root / "out1" / "report.html").read_text(encoding="utf-8")
        self.assertIn("<image", html)
        self.assertIn("Zeilen ausgelassen; der ganze Bericht steht in tests/002-dicht.txt", html)
        self.assertGreater(len((series.root / "out1" / "tests" / "002-dicht.txt").read_bytes().splitlines()), POINTS)


if __name__ == "__main__":
    unittest.main()
