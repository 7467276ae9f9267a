#!/bin/sh
''':'
# Run by the shell first: a folder as standard input would stop the
# interpreter before rateplot could say a word (and with exit code 1, which
# is rateplot's "below the threshold"); closed, it is told in one line.
[ -d /dev/stdin ] && exec 0<&-
exec /usr/bin/python3 "$0" "$@"
'''
"""rateplot as installed: bin/rateplot finds its package in
../share/windrate-tools beside its own folder, wherever the tree was put.
The lines above are the shell's; to Python they are a string."""

import sys
from pathlib import Path

# No __pycache__ in the installed tree, which the package manager would not know.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "share" / "windrate-tools"))

from rateplot.start import main  # noqa: E402

sys.exit(main(sys.argv[1:]))
