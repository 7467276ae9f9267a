"""The tools' version module as the build writes it (cmake/tools_version.cmake
run as a script, as every build runs it): the commit of a git checkout,
"-dirty" once a file is changed, a tag where there is one, and no commit for
a tree without git or one unpacked inside another checkout; rewritten only
when its text changes, and read back by rateseries' --version.
    tools_version_test.py CMAKE GIT SOURCE_DIR"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CMAKE, GIT, SOURCE = sys.argv[1], sys.argv[2], Path(sys.argv[3])
SCRIPT = SOURCE / "cmake" / "tools_version.cmake"


def git(folder, *arguments):
    environment = dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@localhost", GIT_COMMITTER_NAME="t",
                       GIT_COMMITTER_EMAIL="t@localhost", GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1")
    return subprocess.run([GIT, *arguments], cwd=folder, env=environment, check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE).stdout.decode().strip()


class ToolsVersion(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="tools-version-"))
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.module = self.root / "out" / "windrate_tools_version.py"
        self.module.parent.mkdir()

    def tree(self, where):
        """A source tree with one file, at `where` below the scratch folder."""
        folder = self.root / where
        folder.mkdir(parents=True)
        (folder / "CMakeLists.txt").write_text("project(x)\n")
        return folder

    def checkout(self, where):
        folder = self.tree(where)
        git(folder, "init", "-q")
        git(folder, "add", ".")
        git(folder, "commit", "-q", "-m", "first")
        return folder

    def written(self, source):
        """(VERSION, COMMIT) of the module the script writes for `source`."""
        subprocess.run([CMAKE, "-DSOURCE_DIR=%s" % source, "-DOUTPUT=%s" % self.module, "-DVERSION=2.3.4",
                        "-DGIT=%s" % GIT, "-P", str(SCRIPT)], check=True)
        values = {}
        exec(self.module.read_text(encoding="utf-8"), values)
        return values["VERSION"], values["COMMIT"]

    def test_the_commit_of_each_kind_of_source_tree(self):
        checkout = self.checkout("checkout")
        head = git(checkout, "rev-parse", "--short", "HEAD")
        self.assertEqual(self.written(checkout), ("2.3.4", head))
        (checkout / "CMakeLists.txt").write_text("project(y)\n")
        self.assertEqual(self.written(checkout), ("2.3.4", head + "-dirty"))
        git(checkout, "commit", "-q", "-am", "second")
        git(checkout, "tag", "-a", "-m", "release", "v2.3.4")
        self.assertEqual(self.written(checkout), ("2.3.4", "v2.3.4"))
        # A tarball's tree has no .git; unpacked inside a checkout it must
        # not be given that checkout's commit.
        self.assertEqual(self.written(self.tree("tarball")), ("2.3.4", None))
        self.assertEqual(self.written(self.tree("checkout/vendored/tools")), ("2.3.4", None))
        # Without git the tree's commit cannot be told.
        subprocess.run([CMAKE, "-DSOURCE_DIR=%s" % checkout, "-DOUTPUT=%s" % self.module, "-DVERSION=2.3.4",
                        "-DGIT=", "-P", str(SCRIPT)], check=True)
        self.assertIn("COMMIT = None\n", self.module.read_text())

    def test_rewritten_only_when_it_changes(self):
        checkout = self.checkout("checkout")
        self.written(checkout)
        os.utime(self.module, (1_000_000_000, 1_000_000_000))
        self.written(checkout)
        self.assertEqual(self.module.stat().st_mtime, 1_000_000_000)
        (checkout / "CMakeLists.txt").write_text("project(y)\n")
        self.written(checkout)
        self.assertNotEqual(self.module.stat().st_mtime, 1_000_000_000)

    def test_rateseries_reads_it(self):
        self.written(self.checkout("checkout"))
        for commit, expected in [("None", "rateseries 2.3.4\n"), ('"abc1234"', "rateseries 2.3.4\nCommit abc1234\n")]:
            with self.subTest(commit=commit):
                self.module.write_text('VERSION = "2.3.4"\nCOMMIT = %s\n' % commit)
                environment = dict(os.environ, PYTHONPATH=os.pathsep.join([str(self.module.parent), str(SOURCE)]),
                                   PYTHONDONTWRITEBYTECODE="1")
                proc = subprocess.run([sys.executable, "-m", "rateseries", "--version"], env=environment,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
                self.assertEqual((proc.returncode, proc.stdout.decode(), proc.stderr), (0, expected, b""))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
