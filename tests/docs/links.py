"""The README and the pages in docs/ as a reader follows them: every
relative link and image resolves to a file of the source tree, every
#anchor to a heading of its page (as the usual Markdown hosts name them),
and the README stays a front page of at most 10,000 characters.

    links.py SOURCE_DIR
"""

import re
import sys
import tempfile
import unittest
from pathlib import Path
from urllib.parse import unquote

from markdown_it import MarkdownIt

README_LIMIT = 10_000
SOURCE = Path(sys.argv.pop(1) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])


def tokens(text):
    """Every token of a page, inline children included."""
    for token in MarkdownIt("commonmark").enable("table").parse(text):
        yield token
        yield from token.children or ()


def slug(heading):
    """The anchor of a heading: lower case, punctuation dropped, blanks as hyphens."""
    return re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-")


def anchors(page):
    """The anchors of a page's headings, a repeated one numbered -1, -2, ..."""
    found, seen = set(), {}
    stream = list(MarkdownIt("commonmark").enable("table").parse(page.read_text(encoding="utf-8")))
    for opening, inline in zip(stream, stream[1:]):
        if opening.type == "heading_open":
            name = slug("".join(child.content for child in inline.children))
            count = seen.get(name, 0)
            seen[name] = count + 1
            found.add(name if count == 0 else "%s-%d" % (name, count))
    return found


def targets(page):
    """The relative links and image sources of a page."""
    for token in tokens(page.read_text(encoding="utf-8")):
        target = token.attrs.get("href") if token.type == "link_open" else \
            token.attrs.get("src") if token.type == "image" else None
        if target and not re.match(r"[a-z][a-z0-9+.-]*:", target, re.IGNORECASE):
            yield target


def broken(page, root):
    """What of a page's links leads nowhere, one line each, the page named
    relative to root."""
    for target in targets(page):
        path, _, anchor = target.partition("#")
        file = (page.parent / unquote(path)).resolve() if path else page
        if not file.exists():
            yield "%s: %s: no such file" % (page.relative_to(root), target)
        elif anchor and (file.suffix != ".md" or anchor not in anchors(file)):
            yield "%s: %s: no such heading" % (page.relative_to(root), target)


class Pages(unittest.TestCase):
    def pages(self):
        return [SOURCE / "README.md"] + sorted((SOURCE / "docs").glob("*.md"))

    def test_links_resolve(self):
        for page in self.pages():
            with self.subTest(page=page.name):
                self.assertEqual([], list(broken(page, SOURCE)))

    def test_readme_is_a_front_page(self):
        length = len((SOURCE / "README.md").read_text(encoding="utf-8"))
        self.assertLessEqual(length, README_LIMIT, "README.md has %d characters" % length)

    def test_docs_linked_from_readme(self):
        linked = {(SOURCE / target.partition("#")[0]).resolve() for target in targets(SOURCE / "README.md")}
        for page in self.pages()[1:]:
            self.assertIn(page.resolve(), linked, "%s is not linked from the README" % page.name)


class Checker(unittest.TestCase):
    """The checker itself on pages made for it: a fault of each kind is found."""

    def test_faults_found(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder).resolve()
            (root / "docs").mkdir()
            (root / "docs" / "a.md").write_text(
                "# Page A\n\n## Same\n\n## Same\n\n## `code` and more: yes!\n", encoding="utf-8")
            page = root / "README.md"
            page.write_text(
                "[ok](docs/a.md) [ok](docs/a.md#page-a) [ok](docs/a.md#same-1) "
                "[ok](docs/a.md#code-and-more-yes) [ok](#top) [ok](https://x.invalid/y)\n\n"
                "# Top\n\n"
                "[gone](docs/b.md) [bad](docs/a.md#same-2) ![img](docs/none.png)\n\n"
                "    [in code](docs/c.md)\n", encoding="utf-8")
            self.assertEqual([
                "README.md: docs/b.md: no such file",
                "README.md: docs/a.md#same-2: no such heading",
                "README.md: docs/none.png: no such file",
            ], list(broken(page, root)))


if __name__ == "__main__":
    unittest.main()
