"""rateseries' entry: the command line under rateplot's guard, with Jinja2,
tqdm and matplotlib imported inside it, so that an interpreter without one
of them gets one line naming the Debian package rather than a traceback."""

from rateplot import messages


def main(argv, programs=None):
    def run(arguments):
        from rateseries import cli
        return cli.main(arguments, programs)
    return messages.guard("rateseries", run, argv)
