"""rateseries' entry: the command line under rateplot's guard, with Jinja2,
tqdm and matplotlib imported inside it, so that an interpreter without one
of them gets one line naming the Debian package rather than a traceback."""

import sys

from rateplot import messages


def main(argv, programs=None):
    def run(arguments):
        from rateseries import cli
        return cli.main(arguments, programs)
    code = messages.guard("rateseries", run, argv)
    # The run is over, its exit code told: a signal in the interpreter's
    # last steps must not turn it into a signal's.
    from rateseries.common import output
    output.ignore_ending_signals()
    return code


def command():
    """The wheel's rateseries command (its entry point): the programs come
    from --bin, as no bin/ of theirs is beside an installed wheel."""
    return main(sys.argv[1:], programs=None)
