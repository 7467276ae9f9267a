"""rateplot's man page renders without a warning and shows every message
that rateplot can print (the texts of rateplot/messages.py, their
placeholders standing for the page's italic names)."""

import sys
import unittest

import support

sys.path.insert(0, str(support.SOURCE / "tests" / "support"))

import man_page  # noqa: E402
from rateplot import messages  # noqa: E402

PAGE = support.SOURCE / "man" / "rateplot.1"


class ManPage(unittest.TestCase):
    def test_renders_without_warnings(self):
        result = man_page.groff(PAGE, "-ww", "-Tlatin1")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertNotEqual(result.stdout, b"")

    def test_shows_every_message(self):
        self.assertEqual(man_page.missing_pieces(man_page.rendered(PAGE), messages.ALL), [])


if __name__ == "__main__":
    unittest.main()
