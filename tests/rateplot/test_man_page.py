"""rateplot's man page renders without a warning and shows every message
that rateplot can print (the texts of rateplot/messages.py, their
placeholders standing for the page's italic names)."""

import os
import re
import subprocess
import unittest

import support

from rateplot import messages

GROFF = os.environ.get("GROFF", "groff")
PAGE = support.SOURCE / "man" / "rateplot.1"


def groff(*options):
    return subprocess.run([GROFF, "-man", *options, str(PAGE)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60, check=False)


class ManPage(unittest.TestCase):
    def test_renders_without_warnings(self):
        result = groff("-ww", "-Tlatin1")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertNotEqual(result.stdout, b"")

    def test_shows_every_message(self):
        # Wide lines, so that no message is broken; plain text without bold or underline.
        rendered = groff("-Tlatin1", "-P-cbou", "-rLL=400n").stdout.decode("latin-1")
        for message in messages.ALL:
            for piece in re.split(r"\{\w+\}", message):
                with self.subTest(message=message, piece=piece):
                    self.assertIn(piece, rendered)


if __name__ == "__main__":
    unittest.main()
