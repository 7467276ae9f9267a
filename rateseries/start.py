"""rateseries' entry: the command line under rateplot's guard, with Jinja2,
tqdm and matplotlib imported inside it, so that an interpreter without one
of them gets one line naming the Debian package rather than a traceback."""

from rateplot import messages


def main(argv, programs=None):
    def run(arguments):
        from rateseries import cli
        return cli.main(arguments, programs)
    code = messages.guard("rateseries", run, argv)
    # The run is over, its exit code told: a signal in the interpreter's
    # last steps must not turn it into a signal's.
    from rateseries import output
    output.ignore_ending_signals()
    return code
