"""`python3 -m rateplot`, as the installed launcher runs it."""

import sys

from rateplot.cli import main

sys.exit(main(sys.argv[1:]))
