"""The wings of rateseries import in one direction only: common at the
bottom, then running, judging, writing, the history beside writing (it
shows what writing wrote, in writing's page frame), and the entry point
and the series file on top. Every import statement of every module is read
from its source, so that an upward import fails here whether or not a test
happens to run it; the test also guards the guard, on a small tree of
its own, so that a reader that misses a kind of import statement fails too."""

import ast
import tempfile
import unittest
from pathlib import Path

import support  # puts the sources on the path

# The wings from the bottom up; a module may import its own wing and those
# below it. The package's own folder is the top.
ORDER = ["common", "running", "judging", "writing", "history"]
TOP = len(ORDER)


def _rank(module):
    """The rank of a module of the package by its dotted name."""
    parts = module.split(".")
    return ORDER.index(parts[1]) if len(parts) > 1 and parts[1] in ORDER else TOP


def _imported(tree, package):
    """Every module of `package` that the statements of `tree` import, by its
    dotted name, with the line; `from package import wing` names the wing."""
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            for alias in node.names:
                if alias.name == package or alias.name.startswith(package + "."):
                    yield alias.name, node.lineno
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module and \
                (node.module == package or node.module.startswith(package + ".")):
            for alias in node.names:
                yield node.module + "." + alias.name, node.lineno


def upward(root, package="rateseries"):
    """Each import of the package under `root` that reaches a higher wing:
    (importing file, line, imported module), in file order."""
    found = []
    for path in sorted((root / package).rglob("*.py")):
        module = ".".join(path.relative_to(root).with_suffix("").parts)
        own = _rank(module)
        for name, line in _imported(ast.parse(path.read_text(encoding="utf-8")), package):
            if _rank(name) > own:
                found.append((path.relative_to(root).as_posix(), line, name))
    return found


class Wings(unittest.TestCase):
    def test_no_module_imports_upward(self):
        self.assertEqual(upward(support.SOURCE), [])

    def test_every_module_sits_in_a_wing_or_on_top(self):
        # A new folder of modules is a wing the order must name.
        package = support.SOURCE / "rateseries"
        folders = {p.parent.name for p in package.rglob("*.py") if p.parent != package}
        self.assertEqual(folders - set(ORDER), set())

    def test_each_kind_of_upward_import_is_caught(self):
        modules = {
            "common/__init__.py": "",
            "common/low.py": "import os\nfrom rateseries import cli\n",
            "running/__init__.py": "",
            "running/run.py": "from rateseries.judging import verdict\nfrom rateseries.common import low\n",
            "judging/__init__.py": "",
            "judging/verdict.py": "def later():\n    from rateseries.writing.page import draw\n",
            "writing/__init__.py": "",
            "writing/page.py": "import rateseries.history.show\nfrom rateseries.judging import verdict\n",
            "history/__init__.py": "",
            "history/show.py": "from rateseries.writing import page\nimport rateseries.running.run\n",
            "cli.py": "from rateseries.history import show\n",
            "__init__.py": "",
        }
        with tempfile.TemporaryDirectory() as scratch:
            root = Path(scratch)
            for name, text in modules.items():
                (root / "rateseries" / name).parent.mkdir(parents=True, exist_ok=True)
                (root / "rateseries" / name).write_text(text, encoding="utf-8")
            self.assertEqual(upward(root), [
                ("rateseries/common/low.py", 2, "rateseries.cli"),
                ("rateseries/judging/verdict.py", 2, "rateseries.writing.page.draw"),
                ("rateseries/running/run.py", 1, "rateseries.judging.verdict"),
                ("rateseries/writing/page.py", 1, "rateseries.history.show"),
            ])


if __name__ == "__main__":
    unittest.main()
