"""`python3 -m rateseries`: the programs come from --bin, as there is no
installed bin/ beside the package."""

import sys

from rateseries.start import main

# Guarded: the figure workers may import this module again.
if __name__ == "__main__":
    sys.exit(main(sys.argv[1:], programs=None))
