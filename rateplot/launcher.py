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

import os
import sys

# No __pycache__ in the installed tree, which the package manager would not know.
sys.dont_write_bytecode = True
# Only what the interpreter has loaded already until rateplot's guard runs:
# an import that lacks memory here would end in a traceback.
try:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.realpath(__file__))), "share",
                                    "windrate-tools"))
    from rateplot.start import main
except (MemoryError, OSError, SystemError) as error:
    # A SystemError here is the import machinery failing for want of memory.
    if isinstance(error, OSError) and error.errno != 12:  # ENOMEM, without importing errno
        raise
    # messages.NO_MEMORY, which could not be imported.
    os.write(2, "rateplot: zu wenig Speicher\n".encode())
    sys.exit(2)

sys.exit(main(sys.argv[1:]))
