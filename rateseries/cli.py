"""The command line: rateseries SERIES.toml [-o DIR] [-j N] [--bin DIR]
[--timeout S] [--memory MiB] [--baseline DIR [--max-drop P]] [--resamples B]
[--confidence C] [--history DIR] [--quiet] [--anonymous],
and rateseries --history DIR --show [-o FILE] [--tests PATTERN] [--last N]

Exit codes: 0 every test passed, 1 a test stayed below its threshold (or
compared nothing, or fell below the baseline by more than --max-drop), 3 a
test's program failed or timed out (3 wins over 1),
2 a bad series file, command line or output folder: nothing run, nothing
written. 130 interrupted: the previous report is left as it was."""

import argparse
import dataclasses
import math
import re
import os
import signal
import sys
from pathlib import Path

from rateplot import version
from rateseries import dates, series_run, seriesfile
from rateseries.common import messages, output
from rateseries.judging import baseline, bootstrap
from rateseries.running import fingerprints, programs, runner
from rateseries.writing import identity, junit, report, summary, summary_csv
from rateseries.history import archive, folder as history_folder, latest, paired, records, show
from rateseries.progress import Progress
from rateseries.results import Run

DEFAULT_TIMEOUT = 600


# argparse's words for the faults it finds, and rateseries' German for them.
# More resamples than this would take hours a test: a count beyond it is
# taken for a slip, not waited for.
MOST_RESAMPLES = 1_000_000

_ARGPARSE = [
    (re.compile(r"argument (\S+): invalid non_negative value: '(.*)'$"), messages.NOT_NON_NEGATIVE,
     ("option", "value")),
    (re.compile(r"argument (\S+): invalid resamples value: '(.*)'$"), messages.NOT_RESAMPLES.replace(
        "{most}", str(MOST_RESAMPLES)), ("option", "value")),
    (re.compile(r"argument (\S+): invalid confidence value: '(.*)'$"), messages.NOT_CONFIDENCE,
     ("option", "value")),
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
        raise _usage(messages.visible(message))


def _positive(kind):
    def parse(text):
        value = kind(text)
        if not (math.isfinite(value) and value > 0):
            raise ValueError(text)
        return value
    parse.__name__ = kind.__name__
    return parse


def _non_negative(kind):
    def parse(text):
        value = kind(text)
        if not (math.isfinite(value) and value >= 0):
            raise ValueError(text)
        return value
    parse.__name__ = "non_negative"  # the name argparse's message gives, matched in _ARGPARSE
    return parse


def _resamples(text):
    # ASCII digits alone: int() would also take "+5", " 5" and digits of other scripts.
    if not re.fullmatch(r"[0-9]+", text) or int(text) > MOST_RESAMPLES:
        raise ValueError(text)
    return int(text)


_resamples.__name__ = "resamples"  # the name argparse's message gives, matched in _ARGPARSE


def _confidence(text):
    value = float(text)
    if not 0 < value < 1:  # NaN included
        raise ValueError(text)
    return value


_confidence.__name__ = "confidence"


HELP = """\
Aufruf: rateseries TESTREIHE.toml [-o ORDNER] [-j N] [--bin ORDNER] [--timeout S]
                  [--memory MiB] [--baseline ORDNER [--max-drop P]] [--resamples B]
                  [--confidence C] [--history ORDNER] [--quiet] [--anonymous]
        rateseries --history ORDNER --show [-o DATEI] [--tests MUSTER] [--last N]
Führt jeden Test der Testreihe mit windrate, profrate oder peakrate aus und
schreibt den Bericht: report.html, summary.json, junit.xml und je Test sein
Dokument, seinen Bericht und seine Figur.
  -o ORDNER      Ausgabeordner (ohne -o: neben der Testreihe, ihr Name mit -report)
  -j N           höchstens N Programme gleichzeitig (ohne -j: die Prozessorkerne)
  --bin ORDNER   Ordner mit windrate, profrate und peakrate
  --timeout S    ein Programm, das länger als S Sekunden läuft, wird beendet (%d)
  --memory MiB   Adressraum je Programm in MiB (ohne --memory: ein Viertel des Speichers)
  --baseline ORDNER
                 vergleicht mit einem früheren Bericht (sein Ordner oder seine
                 summary.json) oder dem letzten Lauf einer Geschichte mit
                 Exit-Code 0: Ergebnisse, Kennzahlen und Eingaben
  --max-drop P   ein Test, dessen Trefferquote (oder FAC2 in Punkten) um mehr
                 als P Punkte und signifikant unter die Basis fällt, ist
                 schlechter als die Basis
  --resamples B  Bootstrap-Stichproben der Vertrauensbereiche (%d; 0: keine)
  --confidence C Vertrauensniveau der Bereiche und der Signifikanz (%g)
  --history ORDNER
                 legt den Lauf in der Geschichte ab und schreibt ihre Seite
                 history.html und history.json neu
  --show         schreibt nur die Seite der Geschichte (mit -o in DATEI),
                 --tests MUSTER: die Tests, deren Name passt, --last N: die
                 letzten N Läufe
  --quiet        kein Fortschritt, nur die Schlusszeile
  --anonymous    Rechner und Benutzer nicht in den Bericht
  --help         diese Hilfe
  --version      Version und Commit
Exit-Code: 0 alle Tests bestanden, 1 ein Test unter der Schwelle, ohne
Werte oder schlechter als die Basis, 3 ein Programm gescheitert (geht vor 1),
2 fehlerhafte Testreihe, Aufrufzeile oder Ausgabeordner, 130 abgebrochen.
Mehr in der Handbuchseite: man rateseries
""" % (DEFAULT_TIMEOUT, bootstrap.Settings.resamples, bootstrap.Settings.confidence)


def _parser():
    parser = _Parser(prog="rateseries", add_help=False)
    parser.add_argument("series", nargs="?")
    parser.add_argument("-o", dest="output")
    parser.add_argument("-j", dest="jobs", type=_positive(int), default=runner.cores())
    parser.add_argument("--bin")
    parser.add_argument("--timeout", type=_positive(float), default=DEFAULT_TIMEOUT)
    parser.add_argument("--memory", type=_positive(int))
    parser.add_argument("--baseline")
    parser.add_argument("--max-drop", dest="max_drop", type=_non_negative(float))
    parser.add_argument("--resamples", type=_resamples, default=bootstrap.Settings.resamples)
    parser.add_argument("--confidence", type=_confidence, default=bootstrap.Settings.confidence)
    parser.add_argument("--history")
    parser.add_argument("--show", action="store_true")
    parser.add_argument("--tests")
    parser.add_argument("--last", type=_positive(int))
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--anonymous", action="store_true")
    parser.add_argument("--help", action="store_true")
    parser.add_argument("--version", action="store_true")
    return parser


def _series_fingerprint(path):
    # Named as the header names it: without its folder.
    shown = messages.shown(os.fsdecode(path.name))
    try:
        return fingerprints.series_file(path, shown)
    except OSError as e:
        raise messages.Failure(messages.READ_FAILED.format(file=shown, reason=e.strerror or e)) from None


def _show(text):
    try:
        if sys.stdout is None:
            raise OSError("geschlossen")
        sys.stdout.write(text)
        sys.stdout.flush()
    except (OSError, ValueError) as e:
        raise messages.Failure(messages.WRITE_FAILED.format(path="Standardausgabe",
                                                            reason=messages.rateplot_messages.reason(e))) from None


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def _usage(message):
    return messages.Failure(messages.USAGE_LINE.format(message=message))


def _show_history(args):
    """--show: the history's page, nothing run."""
    if args.history is None:
        raise _usage(messages.SHOW_WITHOUT_HISTORY)
    if args.series is not None:
        raise _usage(messages.SHOW_WITH_SERIES)
    return show.show(args.history, args.output, args.tests, args.last)


def _baseline(args, margins, known):
    """The baseline --baseline names: a report, its summary.json, or a
    history's newest run with exit code 0 (its records read into `known`,
    records.load)."""
    if args.baseline is None:
        return None
    given = args.baseline
    if os.path.isdir(given) and not os.path.exists(os.path.join(given, output.MARK)) and \
            history_folder.is_history(given):
        record, data = latest.accepted(given, messages.shown(os.fsdecode(given)), known)
        earlier = baseline.read(record.folder, args.max_drop, margins, data=data)
        path = baseline.folder_name(given) if args.anonymous else messages.shown(os.fsdecode(given))
        return dataclasses.replace(earlier, path=path, run=latest.provenance(record))
    return baseline.read(given, args.max_drop, margins, args.anonymous)


def run(argv, programs_folder):
    args = _parser().parse_args(argv)
    if args.help:
        _show(HELP)
        return messages.PASSED
    if args.version:
        _show(version.text("rateseries"))
        return messages.PASSED
    if args.show:
        return _show_history(args)
    for option in ("tests", "last"):
        if getattr(args, option) is not None:
            raise _usage(messages.SHOW_ALONE.format(option="--" + option))
    if args.series is None:
        raise _usage(messages.NO_SERIES)
    if args.max_drop is not None and args.baseline is None:
        raise _usage(messages.MAX_DROP_ALONE)
    date = dates.run_date()
    series = seriesfile.read(args.series, args.output or None)
    series_file = _series_fingerprint(series.path)
    # The history's records as they are read, each once (records.load): one
    # dict where --baseline names the history the run is archived into.
    known = {}
    shared = args.history is not None and args.baseline is not None and \
        os.path.realpath(args.history) == os.path.realpath(args.baseline)
    earlier = _baseline(args, series.margins, known if shared else {})
    settings = bootstrap.Settings(args.resamples, args.confidence)
    found = programs.find(args.bin if args.bin is not None else programs_folder, {t.program for t in series.tests})
    base = series.path.resolve().parent
    # os.path.exists, not Path.exists: a name too long for the system is no
    # input here and fails its own test.
    inputs = [series.path] + [base / t.folder for t in series.tests if os.path.exists(base / t.folder)]
    shown = args.output if args.output is not None else output.default(series.path)
    try:
        target = output.check(shown, inputs)
    except OSError as e:  # a name the system refuses (too long): one line, as any unusable output folder
        raise messages.Failure(messages.WRITE_FAILED.format(path=messages.shown(os.fsdecode(shown)),
                                                            reason=messages.rateplot_messages.reason(e))) from None
    history = None
    if args.history is not None:
        named = [(series.path, series.path)] + [(base / t.folder, t.folder) for t in series.tests]
        history = history_folder.check(args.history, target, shown, named)
    # The record the steps go against, resampled by the figure workers beside the baseline.
    ahead = paired.before(history, known, earlier if shared else None, settings) if history is not None else None
    memory = args.memory << 20 if args.memory is not None else runner.default_memory()
    versions = {program: programs.version(path, runner.Children(memory)) for program, path in found.items()}

    building = output.Building(target, shown)
    progress = Progress(len(series.tests), args.quiet, series.skipped)
    try:
        results, pages, comparison = series_run.run(
            series, found, args.jobs, args.timeout, progress, earlier, memory, settings,
            ahead.earlier if ahead is not None and not ahead.is_baseline else None)
        run_ = Run(series.title, dates.iso(date), versions, results, pages, identity.of(series, args.anonymous),
                   series_file=series_file, baseline=earlier, comparison_svgs=comparison,
                   fixed_date=date if dates.fixed() else None, settings=settings, skipped=series.skipped)
        for result in results:
            if result.document is not None:
                building.write("tests/%s.json" % result.stem, result.document)
            if result.text is not None:
                building.write("tests/%s.txt" % result.stem, result.text)
            if result.svg is not None:
                building.write("tests/%s.svg" % result.stem, result.svg)
        for path, svg in report.page_files(run_).items():
            building.write(path, svg)
        building.write("report.html", report.render(run_, dates.shown(date)))
        building.write("junit.xml", junit.render(run_))
        building.write(summary_csv.FILE, summary_csv.render(run_))
        summary_bytes = summary.render(run_)
        building.write(output.MARK, summary_bytes)
        building.commit()
    except BaseException:
        output.ignore_ending_signals()
        progress.abandon()
        building.discard()
        raise
    progress.close(run_.counts, Path(shown) / "report.html")
    if history is not None:
        # The report is in place: the run is recorded as it ended.
        kept = [("tests/%s.json" % r.stem, r.document) for r in results if r.document is not None]
        # Each figure's paired difference from the record before, computed
        # once and kept in the record: the page only reads it.
        step_file = paired.compute(history, records.record_id(date, summary_bytes), results, settings, ahead, known)
        if step_file is not None:
            kept.append((paired.FILE, step_file))
        archive.add(history, history_folder.shown(args.history), date, summary_bytes, kept, known)
    return run_.exit_code


def main(argv, programs=None):
    # An ended run (SIGTERM, as a CI server sends it) is handled like Ctrl-C.
    signal.signal(signal.SIGTERM, _interrupt)
    return run(argv, programs)
