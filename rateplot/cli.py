"""The command line: rateplot [-o FILE] [--threshold P] [--title TEXT] DOCUMENT...

Exit codes: 0 the figures are written (and with --threshold every compared
component of every test reaches it), 1 they are written but some component
stays below the threshold, 2 bad input or a bad command line, nothing written.
"""

import argparse
import math
import sys
from pathlib import Path

from rateplot import documents, messages, output, peakrate_figure, profrate_figure, series, series_figure, \
    windrate_figure

SUCCESS = 0
BELOW_THRESHOLD = 1
FAILURE = 2

FIGURES = {
    documents.WindrateReport: windrate_figure.draw,
    documents.ProfrateReport: profrate_figure.draw,
    documents.PeakrateReport: peakrate_figure.draw,
}


class _Parser(argparse.ArgumentParser):
    # One line on standard error and exit code 2, as for every other failure.
    def error(self, message):
        raise messages.Failure(messages.USAGE.format(message=message))


def _percent(text):
    value = float(text)
    if not math.isfinite(value):
        raise ValueError(text)
    return value


def _parser():
    parser = _Parser(prog="rateplot", description="Zeichnet die JSON-Dokumente von windrate, profrate und peakrate.",
                     epilog="Exit-Code: 0 gezeichnet, 1 gezeichnet, aber eine Trefferquote unter der Schwelle, "
                            "2 fehlerhafte Eingabe, nichts geschrieben.")
    parser.add_argument("documents", nargs="+", metavar="DOKUMENT",
                        help='JSON-Dokument von windrate, profrate oder peakrate (--json); "-" liest die Standardeingabe')
    parser.add_argument("-o", dest="output", metavar="DATEI",
                        help="Bilddatei, .png, .svg oder .pdf (ohne -o: das Dokument mit .png)")
    parser.add_argument("--threshold", type=_percent, metavar="P",
                        help="Schwelle in Prozent für die Trefferquoten der windrate-Dokumente")
    parser.add_argument("--title", metavar="TEXT", help="Überschrift über jeder Seite")
    return parser


def default_output(name):
    """The document's name with ".png" in place of its extension."""
    path = Path(name)
    target = path.with_suffix(".png")
    return target if target != path else path.with_name(path.name + ".png")


def run(argv):
    args = _parser().parse_args(argv)
    if args.output is None and (len(args.documents) > 1 or args.documents[0] == documents.STANDARD_INPUT):
        raise messages.Failure(messages.OUTPUT_NEEDED)
    reports = [documents.load(name) for name in args.documents]
    target = args.output or default_output(args.documents[0])
    output.format_of(target)
    windrate = [r for r in reports if isinstance(r, documents.WindrateReport)]
    if args.threshold is not None and not windrate:
        raise messages.Failure(messages.THRESHOLD_NEEDS_WINDRATE)

    figures = [FIGURES[type(report)](report, args.title) for report in reports]
    if len(windrate) >= 2:
        figures.append(series_figure.draw(windrate, args.threshold, args.title))
    output.write(output.render(figures, target))

    if args.threshold is None:
        return SUCCESS
    # A name the console's code page lacks must not end the run with a traceback.
    sys.stdout.reconfigure(errors="backslashreplace")
    sys.stdout.write(series.table(windrate, args.threshold))
    return SUCCESS if all(series.reaches(r, args.threshold) for r in windrate) else BELOW_THRESHOLD


def main(argv):
    try:
        return run(argv)
    except messages.Failure as failure:
        print("rateplot: %s" % failure, file=sys.stderr)
        return FAILURE
