"""The line of a key in the series file, as its faults name it: past
multi-line strings and comments, in arrays of tables and their sub-tables,
quoted or bare, a key of an inline table on the line its table begins."""

import unittest

import support  # noqa: F401  (puts the source on the path)

from rateseries.tomllines import key_line  # noqa: E402

TEXT = '''\
title = "Reihe"   # line 1
description = """
threshold = 1
[[test]]
"""
"threshold" = 66

[criteria.fac2]
limit = 0.5

[[test]]
program = 'windrate'
name = "a = b"
  threshold = 101

[test.criteria]
fac2 = 0.3

[[ test ]]  # the third
folder = "x"
inline = { threshold = 5 }
'''


class KeyLine(unittest.TestCase):
    def test_lines_of_keys_and_headers(self):
        cases = [
            # (table, key, line)
            ((), "title", 1),
            ((), "description", 2),
            ((), "threshold", 6),  # quoted, and not the look-alike inside the multi-line string
            (("criteria", "fac2"), "limit", 9),
            (("test", 1), None, 11),  # a missing key names the table's header
            (("test", 1), "program", 12),
            (("test", 1), "threshold", 14),  # indented
            (("test", 1, "criteria"), "fac2", 17),
            (("test", 2), None, 19),
            (("test", 2), "folder", 20),
            (("test", 2), "threshold", None),  # inside an inline table: not this table's key
            (("test", 2, "inline"), "threshold", 21),  # ... but the inline table's, on its line
            (("test", 3), None, None),
            ((), None, None),
            (("test", 1), "fac2", None),  # a key of another table
        ]
        for table, key, line in cases:
            with self.subTest(table=table, key=key):
                self.assertEqual(key_line(TEXT, table, key), line)


if __name__ == "__main__":
    unittest.main()
