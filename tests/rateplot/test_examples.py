"""The example figures committed in examples/ and shown in the README are
what rateplot draws today from the examples' documents: each is drawn
afresh and compared with matplotlib's image comparison, so that a change to
a figure shows here and the committed picture is redrawn with it."""

import tempfile
import unittest
from pathlib import Path

import support
from matplotlib.testing.compare import compare_images

# RMS of the colour difference (0..255). A changed digit in a title gives
# about 1.8; one machine and the next with the same packages give 0.
TOLERANCE = 0.5


class ExampleFigures(unittest.TestCase):
    def test_committed_figures_are_current(self):
        with tempfile.TemporaryDirectory(prefix="rateplot-examples-") as scratch:
            for program, arguments in support.EXAMPLE_ARGUMENTS.items():
                with self.subTest(program):
                    expected = support.EXAMPLES / program / "figure.png"
                    actual = Path(scratch) / ("%s.png" % program)
                    result = support.run_rateplot(["-", "-o", actual], scratch, support.example_document(program))
                    self.assertEqual(result.returncode, 0, result.stderr)
                    redraw = "in examples/: %s %s --json | rateplot - -o %s/figure.png" % (
                        program, " ".join(arguments), program)
                    self.assertIsNone(compare_images(str(expected), str(actual), TOLERANCE),
                                      "examples/%s/figure.png is not the current figure; redraw it %s" % (program, redraw))


if __name__ == "__main__":
    unittest.main()
