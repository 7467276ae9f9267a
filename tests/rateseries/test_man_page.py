"""rateseries' man page renders without a warning and shows every message
that rateseries can print (the texts of rateseries/messages.py, their
placeholders standing for the page's italic names)."""

import os
import re
import subprocess
import unittest

import support

from rateseries import messages

GROFF = os.environ.get("GROFF") or "groff"
PAGE = support.SOURCE / "man" / "rateseries.1"


def groff(*options):
    return subprocess.run([GROFF, "-man", *options, str(PAGE)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60, check=False)


class ManPage(unittest.TestCase):
    def test_renders_without_warnings(self):
        result = groff("-ww", "-Tutf8")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertNotEqual(result.stdout, b"")

    def test_shows_every_message_and_exit_code(self):
        # Wide lines, so that no message is broken; plain text without bold or underline.
        rendered = groff("-Tutf8", "-P-cbou", "-rLL=400n").stdout.decode("utf-8")
        for message in messages.ALL:
            for piece in re.split(r"\{\w+\}", message):
                with self.subTest(message=message, piece=piece):
                    self.assertTrue(piece in rendered, piece)
        status = rendered[rendered.index("EXIT STATUS"):]
        for code in (messages.PASSED, messages.BELOW_THRESHOLD, messages.USAGE, messages.PROGRAM_FAILED,
                     messages.INTERRUPTED):
            self.assertRegex(status, r"\n\s+%d\s" % code)


if __name__ == "__main__":
    unittest.main()
