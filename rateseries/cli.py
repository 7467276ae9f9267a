"""The command line: rateseries SERIES.toml [-o DIR] [-j N] [--bin DIR]
[--timeout S] [--quiet]

Exit codes: 0 every test passed, 1 a test stayed below its threshold (or
compared nothing), 3 a test's program failed or timed out (3 wins over 1),
2 a bad series file, command line or output folder: nothing run, nothing
written. 130 interrupted: the previous report is left as it was."""

import argparse
import math
import re
import os
import signal
import sys
from datetime import datetime, timezone
from pathlib import Path

from rateseries import junit, messages, output, programs, report, runner, series_run, seriesfile, summary
from rateseries.progress import Progress
from rateseries.results import Run

DEFAULT_TIMEOUT = 600


# argparse's words for the faults it finds, and rateseries' German for them.
_ARGPARSE = [
    (re.compile(r"argument (\S+): invalid \w+ value: '(.*)'$"), messages.NOT_POSITIVE, ("option", "value")),
    (re.compile(r"argument (\S+): expected one argument$"), messages.MISSING_ARGUMENT, ("option",)),
    (re.compile(r"the following arguments are required: "), messages.NO_SERIES, ()),
    (re.compile(r"unrecognized arguments: (.*)$"), messages.UNKNOWN_ARGUMENTS, ("arguments",)),
]


class _Parser(argparse.ArgumentParser):
    # One line on standard error and exit code 2, as for every other failure.
    def error(self, message):
        for pattern, text, fields in _ARGPARSE:
            match = pattern.match(message)
            if match:
                message = text.format(**dict(zip(fields, match.groups())))
                break
        raise messages.Failure(messages.USAGE_LINE.format(message=messages.visible(message)))


def _positive(kind):
    def parse(text):
        value = kind(text)
        if not (math.isfinite(value) and value > 0):
            raise ValueError(text)
        return value
    parse.__name__ = kind.__name__
    return parse


def _parser():
    parser = _Parser(prog="rateseries",
                     description="Führt eine Testreihe aus windrate-, profrate- und peakrate-Tests aus und schreibt "
                                 "den Bericht (report.html, summary.json, junit.xml).",
                     epilog="Exit-Code: 0 alle Tests bestanden, 1 ein Test unter der Schwelle, 3 ein Programm "
                            "gescheitert, 2 fehlerhafte Testreihe, Aufrufzeile oder Ausgabeordner.")
    parser.add_argument("series", metavar="TESTREIHE.toml", help="die Beschreibung der Testreihe (TOML)")
    parser.add_argument("-o", dest="output", metavar="ORDNER",
                        help="Ausgabeordner (ohne -o: neben der Testreihe, ihr Name mit -report)")
    parser.add_argument("-j", dest="jobs", type=_positive(int), default=os.cpu_count() or 1, metavar="N",
                        help="höchstens N Programme gleichzeitig (ohne -j: die Zahl der Prozessorkerne)")
    parser.add_argument("--bin", metavar="ORDNER", help="Ordner mit windrate, profrate und peakrate")
    parser.add_argument("--timeout", type=_positive(float), default=DEFAULT_TIMEOUT, metavar="S",
                        help="ein Programm, das länger als S Sekunden läuft, wird beendet (%d)" % DEFAULT_TIMEOUT)
    parser.add_argument("--quiet", action="store_true", help="kein Fortschritt, nur die Schlusszeile")
    return parser


def run_date():
    """When the run was, in UTC: SOURCE_DATE_EPOCH fixes it, so that the same
    inputs give the same bytes."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        try:
            return datetime.fromtimestamp(int(epoch), timezone.utc)
        except (ValueError, OverflowError, OSError):
            raise messages.Failure(messages.BAD_EPOCH.format(value=messages.visible(epoch))) from None
    return datetime.now(timezone.utc).replace(microsecond=0)


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def run(argv, programs_folder):
    args = _parser().parse_args(argv)
    date = run_date()
    series = seriesfile.read(args.series)
    found = programs.find(args.bin if args.bin is not None else programs_folder, {t.program for t in series.tests})
    base = series.path.resolve().parent
    inputs = [series.path] + [base / t.folder for t in series.tests if (base / t.folder).exists()]
    shown = args.output if args.output is not None else output.default(series.path)
    target = output.check(shown, inputs)
    versions = {program: programs.version(path, runner.Children()) for program, path in found.items()}

    building = output.Building(target, shown)
    progress = Progress(len(series.tests), args.quiet)
    try:
        results, pages = series_run.run(series, found, args.jobs, args.timeout, progress)
        run_ = Run(series.title, date.strftime("%Y-%m-%dT%H:%M:%SZ"), versions, results, pages)
        for result in results:
            if result.document is not None:
                building.write("tests/%s.json" % result.stem, result.document)
            if result.text is not None:
                building.write("tests/%s.txt" % result.stem, result.text)
            if result.svg is not None:
                building.write("tests/%s.svg" % result.stem, result.svg)
        building.write("report.html", report.render(run_, date.strftime("%d.%m.%Y, %H:%M UTC")))
        building.write("junit.xml", junit.render(run_))
        building.write(output.MARK, summary.render(run_))
        building.commit()
    except BaseException:
        progress.abandon()
        building.discard()
        raise
    progress.close(run_.counts, Path(shown) / "report.html")
    return run_.exit_code


def main(argv, programs=None):
    # An ended run (SIGTERM, as a CI server sends it) is handled like Ctrl-C.
    signal.signal(signal.SIGTERM, _interrupt)
    return run(argv, programs)
