"""rateplot's command line read: the documents, the options, or the text
--help and --version answer with. No matplotlib here: those two answer
without loading it."""

from rateplot import documents, messages, version

# Longer headings do not fit a page's width.
TITLE_LIMIT = 160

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


def parse(argv):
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
