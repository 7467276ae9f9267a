"""Where a key stands in a TOML text. tomllib gives values without their
lines, so the line is found by tomllib itself, with TOML's own rules for
every kind of string, comment and line ending: the text cut after each line
feed is a document of its own or no TOML (a cut inside a multi-line string
or array), and the line of a key is the line after the longest such
document that lacks it. A table is a path: () the top, ("test", 3) the
third [[test]], ("test", 3, "criteria") its [test.criteria],
("criteria", "fac2") a [criteria.fac2]."""

import tomllib


def _holds(doc, path):
    """Whether the parsed `doc` has the key or table `path` (a number the
    entry of an array of tables, from 1)."""
    node = doc
    for part in path:
        if isinstance(part, int):
            if not isinstance(node, list) or not 1 <= part <= len(node):
                return False
            node = node[part - 1]
        elif isinstance(node, dict) and part in node:
            node = node[part]
        else:
            return False
    return True


class _Cuts:
    """The text cut after its n-th line (from 0: none): None where that is
    no TOML, else whether it has the path."""

    def __init__(self, text, path):
        self.ends = [0] + [n + 1 for n, c in enumerate(text) if c == "\n"]
        if self.ends[-1] != len(text):
            self.ends.append(len(text))
        self.text, self.path, self.known = text, path, {}

    def __call__(self, lines):
        if lines not in self.known:
            try:
                self.known[lines] = _holds(tomllib.loads(self.text[:self.ends[lines]]), self.path)
            except (tomllib.TOMLDecodeError, RecursionError):
                self.known[lines] = None
        return self.known[lines]

    def first_valid(self, lines, step, stop):
        """The first cut from `lines` on, by `step`, short of `stop`, that is TOML."""
        while lines != stop:
            if self(lines) is not None:
                return lines
            lines += step
        return None


def key_line(text, table, key=None):
    """The line (from 1) at which `key` is given in the table `table` of the
    TOML `text`, or the table's header line where `key` is None (where the
    table is made by a dotted key, that key's line); None where the text has
    no such key or table. A key inside an inline table or an array is on
    the line where that value begins."""
    path = tuple(table) + ((key,) if key is not None else ())
    if not path:
        return None
    cut = _Cuts(text, path)
    lacking, having = 0, len(cut.ends) - 1
    if not cut(having):
        return None
    # Narrowed down by halves over the cuts that are TOML: the key is there
    # in every one from its line on and in none before.
    while having - lacking > 1:
        middle = (lacking + having) // 2
        probe = cut.first_valid(middle, 1, having)
        if probe is None:
            probe = cut.first_valid(middle - 1, -1, lacking)
            if probe is None:
                break
        if cut(probe):
            having = probe
        else:
            lacking = probe
    return lacking + 1
