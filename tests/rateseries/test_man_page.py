"""rateseries' man page renders without a warning and shows every message
that rateseries can print and every exit code."""

import sys
import unittest

import support

sys.path.insert(0, str(support.SOURCE / "tests" / "support"))

import man_page  # noqa: E402
from rateseries.common import messages  # noqa: E402

PAGE = support.SOURCE / "man" / "rateseries.1"


class ManPage(unittest.TestCase):
    def test_renders_without_warnings(self):
        result = man_page.groff(PAGE, "-ww", "-Tutf8")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertNotEqual(result.stdout, b"")

    def test_shows_every_message_and_exit_code(self):
        text = man_page.rendered(PAGE)
        self.assertEqual(man_page.missing_pieces(text, messages.ALL), [])
        status = text[text.index("EXIT STATUS"):]
        for code in (messages.PASSED, messages.BELOW_THRESHOLD, messages.USAGE, messages.PROGRAM_FAILED,
                     messages.INTERRUPTED):
            self.assertRegex(status, r"\n\s+%d\s" % code)


if __name__ == "__main__":
    unittest.main()
