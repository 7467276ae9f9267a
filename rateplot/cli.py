"""The command line: rateplot [-o DATEI] [--threshold P] [--title TEXT] DOKUMENT...

Exit codes: 0 the figures are written (and with --threshold every compared
component of every test reaches it), 1 they are written but some component
stays below the threshold, 2 bad input, a bad command line or a failure of
any kind, nothing written; 130 interrupted.
"""

import sys
import warnings
from pathlib import Path

from rateplot import documents, messages, output, peakrate_figure, profrate_figure, series, series_figure, \
    version, windrate_figure

SUCCESS = 0
BELOW_THRESHOLD = 1
FAILURE = messages.FAILURE

# Longer headings do not fit a page's width.
TITLE_LIMIT = 160

FIGURES = {
    documents.WindrateReport: windrate_figure.draw,
    documents.ProfrateReport: profrate_figure.draw,
    documents.PeakrateReport: peakrate_figure.draw,
}

HELP = """\
Aufruf: rateplot [-o DATEI] [--threshold P] [--title TEXT] DOKUMENT...

Zeichnet die JSON-Dokumente von windrate, profrate und peakrate (--json).

Argumente:
  DOKUMENT          JSON-Dokument von windrate, profrate oder peakrate;
                    "-" liest die Standardeingabe

Optionen:
  -o DATEI          Bilddatei, .png, .svg oder .pdf (ohne -o: das Dokument
                    mit .png); mehrere Seiten als png oder svg gehen in
                    nummerierte Dateien
  --threshold P     Schwelle in Prozent (0 bis 100) für die Trefferquoten der
                    windrate-Dokumente: Tabelle auf der Standardausgabe
  --title TEXT      Überschrift über jeder Seite (höchstens %d Zeichen)
  -h, --help        diese Hilfe
  --version         Version und Commit

Exit-Code: 0 gezeichnet, 1 gezeichnet, aber eine Trefferquote unter der
Schwelle, 2 fehlerhafte Eingabe oder ein anderer Fehler, nichts geschrieben.
Mehr in der Handbuchseite: man rateplot
""" % TITLE_LIMIT


def _usage(message):
    return messages.Failure(messages.USAGE.format(message=message))


def percent(text, option="--threshold"):
    """A threshold from the command line: a number from 0 to 100, written
    with ASCII digits. Python's float() also reads "5_0" as 50 and digits
    of other scripts, which a typing slip should not turn into a threshold."""
    try:
        if "_" in text or not text.isascii():
            raise ValueError(text)
        value = float(text)
    except ValueError:
        raise _usage(messages.NOT_A_NUMBER.format(option=option, value=text)) from None
    if not 0 <= value <= 100:  # NaN included
        raise _usage(messages.OUT_OF_RANGE.format(option=option, value=text))
    return value + 0.0  # -0 is 0, as the table shows it


def title(text):
    text = messages.visible(messages.system_text(text))
    if len(text) > TITLE_LIMIT:
        raise _usage(messages.TITLE_TOO_LONG.format(length=len(text), limit=TITLE_LIMIT))
    return text


OPTIONS = {"-o": "output", "--threshold": "threshold", "--title": "title"}
CONVERT = {"threshold": percent, "title": title}


def parse_arguments(argv):
    """(documents, {"output", "threshold", "title"} -> value or None, the
    text to answer with in place of drawing: --help's or --version's, else
    None): -o DATEI, --opt WERT and --opt=WERT, "--" ends the options."""
    values = dict.fromkeys(OPTIONS.values())
    names = []
    arguments = iter(argv)
    for argument in arguments:
        if argument == "--":
            names.extend(arguments)
            break
        if argument in ("-h", "--help"):
            return [], values, HELP
        if argument == "--version":
            return [], values, version.text("rateplot")
        option, equals, value = argument.partition("=") if argument.startswith("--") else (argument, "", "")
        if option.startswith("-o") and len(option) > 2:
            option, equals, value = "-o", "=", option[2:]
        if option in OPTIONS:
            if not equals:
                value = next(arguments, None)
                if value is None:
                    raise _usage(messages.MISSING_ARGUMENT.format(option=option))
            key = OPTIONS[option]
            values[key] = CONVERT.get(key, str)(value)
        elif argument.startswith("-") and argument != documents.STANDARD_INPUT:
            raise _usage(messages.UNKNOWN_OPTION.format(option=messages.system_text(argument)))
        else:
            names.append(argument)
    if not names:
        raise _usage(messages.NO_DOCUMENT)
    return names, values, None


def default_output(name):
    """The document's name with ".png" in place of its extension."""
    path = Path(name)
    target = path.with_suffix(".png")
    return target if target != path else path.with_name(path.name + ".png")


def run(argv):
    names, options, answer = parse_arguments(argv)
    if answer is not None:
        write_output(answer)
        return SUCCESS
    if options["output"] is None and (len(names) > 1 or names[0] == documents.STANDARD_INPUT):
        raise messages.Failure(messages.OUTPUT_NEEDED)
    threshold, heading = options["threshold"], options["title"]
    reports = [documents.read_document(name) for name in names]
    # An empty -o is a name without an extension, not "no -o".
    target = options["output"] if options["output"] is not None else str(default_output(names[0]))
    windrate = [r for r in reports if isinstance(r, documents.WindrateReport)]
    if threshold is not None and not windrate:
        raise messages.Failure(messages.THRESHOLD_NEEDS_WINDRATE)
    rows = [series.row_of(report, threshold) for report in windrate]
    summary_pages = series_figure.pages(rows) if len(rows) >= 2 else []

    def figures():
        # Drawn one at a time as the pages are written, so a long series
        # never holds more than one figure.
        for report in reports:
            if isinstance(report, documents.WindrateReport):
                yield windrate_figure.draw(report, heading, threshold)
            else:
                yield FIGURES[type(report)](report, heading)
        if summary_pages:
            yield from series_figure.draw_pages(rows, heading)

    with output.Pages(target, len(reports) + len(summary_pages), names) as pages:
        pages.write(figures())
        if threshold is not None:
            # Flushed before any figure is put in place: a table that
            # cannot be written leaves no figure.
            write_output(series.table(rows))
        pages.commit()
    if threshold is None:
        return SUCCESS
    return SUCCESS if all(series.reaches(row.rates, threshold) for row in rows) else BELOW_THRESHOLD


def write_output(text):
    """`text` on standard output, flushed; Failure when it cannot be written."""
    if sys.stdout is None:
        raise messages.Failure(messages.OUTPUT_FAILED.format(reason="geschlossen"))
    try:
        # A name the console's code page lacks must not end the run.
        if hasattr(sys.stdout, "reconfigure"):
            sys.stdout.reconfigure(errors="backslashreplace")
        sys.stdout.write(text)
    except (OSError, ValueError) as e:
        raise messages.output_failed(e) from None
    messages.flush_output()


def run_quietly(argv):
    """run(), with matplotlib's warnings kept from standard error, where
    they would be lines beside the one message."""
    warnings.simplefilter("ignore")
    return run(argv)
