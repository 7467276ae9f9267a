"""rateplot's entry: the command line under the guard, with matplotlib
imported inside it, so that an interpreter without it gets one line naming
the Debian package rather than a traceback."""

import sys

from rateplot import messages


def _run(argv):
    # --help and --version answer before the figures' modules load matplotlib.
    from rateplot import arguments
    names, options, answer = arguments.parse(argv)
    if answer is not None:
        messages.write_output(answer)
        return messages.SUCCESS
    from rateplot import cli
    return cli.quietly(cli.draw, names, options)


def main(argv):
    return messages.guard("rateplot", _run, argv)


def command():
    """The wheel's rateplot command (its entry point)."""
    return main(sys.argv[1:])
