"""A long series' listings written with tabs: each stands, at its tab
size, exactly as with its blanks (str.expandtabs places tab stops as CSS
tab-size does in a <pre>), is shorter, and a line whose columns a tab
could shift keeps its blanks."""

import unittest

import support  # noqa: F401  (puts rateseries on the path)

from rateseries.writing import tabs  # noqa: E402

# A windrate listing's head and points: padded columns.
COLUMNS = "\n".join([
    "Test runs/w:",
    " nr index   x(m)   y(m)   z(m)  vdi/vx  vdi/vy  vdi/vz    wnd/vx  wnd/vy  wnd/vz    x y z",
    "  1     1 -100.0  -40.0    2.0   0.580  -0.038  -0.001     0.669   0.000   0.000    1 1 1",
    " 12    12 -100.0    0.0   50.0   1.421   0.022  -0.027     1.303   0.000   0.000    1 1 1",
    "Anstroemung (Grad):  270",
    "Trefferquote u    :  99 Prozent ( 90 Werte)",
])


class Tabbed(unittest.TestCase):
    def test_a_listing_stands_as_with_its_blanks_and_is_shorter(self):
        cases = [
            ("columns", COLUMNS),
            ("Latin-1 letters, one column each", "Höhe   Wert\nÄnderung   3.5\n\xa0x    y"),
            ("blank lines and a listing's end", "\n a    b\n\n   c      d\n"),
            ("a run at a line's start", "        eight\n    four"),
        ]
        for name, text in cases:
            with self.subTest(name):
                shorter, size = tabs.tabbed(text)
                self.assertIn(size, tabs.SIZES)
                self.assertLess(len(shorter), len(text))
                self.assertEqual(shorter.expandtabs(size), text)
                self.assertIn("\t", shorter)

    def test_a_line_a_tab_could_shift_keeps_its_blanks(self):
        padded = "a" + " " * 9 + "b"
        cases = [
            ("a soft hyphen, which takes no column", "ab\xadc" + " " * 9 + "d"),
            ("a character past ISO-8859-1", "…" + " " * 9 + "d"),
            ("a line that may wrap on paper", "x" * (tabs.WIDEST - 9) + " " * 9 + "d"),
            ("blanks that end the line", "ab" + " " * 9),
            ("single blanks", "a b c d e f g h"),
        ]
        for name, line in cases:
            with self.subTest(name):
                shorter, size = tabs.tabbed(padded + "\n" + line)
                self.assertEqual(shorter.split("\n")[1], line)
                self.assertEqual(shorter.expandtabs(size), padded + "\n" + line)

    def test_nothing_to_gain(self):
        for text in ("", "a b c", "…" + " " * 20 + "x", "x" * 200 + " " * 20 + "y"):
            with self.subTest(text[:12]):
                self.assertIsNone(tabs.tabbed(text))


if __name__ == "__main__":
    unittest.main()
