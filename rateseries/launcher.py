#!/usr/bin/python3
"""rateseries as installed: bin/rateseries finds its package (and rateplot's)
in ../share/windrate-tools beside its own folder, and the three programs
beside itself in bin/."""

import os
import sys
from pathlib import Path

# No __pycache__ in the installed tree, which the package manager would not
# know; the environment carries it to the figure workers' interpreters.
sys.dont_write_bytecode = True
os.environ["PYTHONDONTWRITEBYTECODE"] = "1"
here = Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent / "share" / "windrate-tools"))

from rateseries.start import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:], programs=here))
