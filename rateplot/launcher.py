#!/usr/bin/python3
"""rateplot as installed: bin/rateplot finds its package in
../share/windrate-tools beside its own folder, wherever the tree was put."""

import sys
from pathlib import Path

# No __pycache__ in the installed tree, which the package manager would not know.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "share" / "windrate-tools"))

from rateplot.start import main  # noqa: E402

sys.exit(main(sys.argv[1:]))
