"""`python3 -m rateplot`, as the installed launcher runs it."""

import sys

from rateplot.start import main

sys.exit(main(sys.argv[1:]))
