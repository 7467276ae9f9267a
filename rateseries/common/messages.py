"""Every message rateseries prints on standard error and its exit codes.
A failure of the series itself is one line "rateseries: ..." and exit code 2,
by rateplot's guard, which also turns an interrupt or an unexpected fault
into one line; the man page lists the messages, a test holds the two together."""

from rateplot import messages as rateplot_messages
from rateplot.messages import Failure, system_text, visible  # noqa: F401  (rateseries' failures are rateplot's kind)

# Exit codes: the gate of a series.
PASSED = 0
BELOW_THRESHOLD = 1
USAGE = 2
PROGRAM_FAILED = 3
INTERRUPTED = 130


# The series file.
READ_FAILED = "{file}: Datei kann nicht gelesen werden ({reason})"
SYNTAX = "{file}: kein gültiges TOML ({reason})"
NOT_UTF8 = "{file}: kein UTF-8 ({reason})"
UNKNOWN_KEY = "{file}: {where}: unbekannter Schlüssel \"{key}\""
MISSING_KEY = "{file}: {where}: Schlüssel \"{key}\" fehlt"
WRONG_TYPE = "{file}: {where}: \"{key}\" muss {kind} sein"
BAD_THRESHOLD = "{file}: {where}: \"threshold\" muss zwischen 0 und 100 liegen"
UNKNOWN_PROGRAM = "{file}: {where}: unbekanntes Programm \"{program}\" (windrate, profrate oder peakrate)"
NO_MATCH = "{file}: {where}: kein Ordner passt zu \"{pattern}\""
ONLY_SKIPPED = "{file}: {where}: kein Ordner passt zu \"{pattern}\" außer den übersprungenen: {skipped}"
DUPLICATE_NAME = "{file}: {where}: der Name \"{name}\" kommt zweimal vor"
BAD_NAME = "{file}: {where}: \"name\" darf nicht leer sein und keine Steuerzeichen enthalten"
NO_TESTS = "{file}: keine Tests ([[test]] fehlt)"
BAD_EXPECT = "{file}: {where}: \"expect\" kann nur \"failed\" oder eine Tabelle mit exit_code sein, nicht \"{value}\""
BAD_EXPECT_CODE = "{file}: {where}: \"expect.exit_code\" muss ein Exit-Code sein, mit dem {program} scheitert ({codes})"
NO_THRESHOLD = "{file}: {where}: windrate braucht \"threshold\" (hier oder am Anfang der Datei)"
# The criteria, in [criteria.PROGRAM] or a test's [test.criteria].
UNKNOWN_FIGURE = "{file}: {where}: unbekannte Kennzahl \"{key}\" (erlaubt: {allowed})"
WRONG_PROGRAM = "{file}: {where}: \"{key}\" ist kein Kriterium für {program} (erlaubt: {allowed})"
WINDRATE_CRITERIA = "{file}: {where}: windrate hat keine \"criteria\", sein Kriterium ist \"threshold\""
UNKNOWN_PRESET = "{file}: {where}: \"{key}\": unbekannte Vorgabe \"{preset}\" ({presets})"
BAD_BOUND = "{file}: {where}: \"{key}\" muss eine endliche Zahl oder [unten, oben] sein"
BAD_RANGE = "{file}: {where}: \"{key}\" muss [unten, oben] aus zwei endlichen Zahlen sein"
LOW_ABOVE_HIGH = "{file}: {where}: \"{key}\": unten {low} liegt über oben {high}"
OUT_OF_DOMAIN = "{file}: {where}: \"{key}\": {figure} ist nie {value} ({domain})"
BAD_PARAMETER = "{file}: {where}: \"{key}\" muss eine endliche Zahl ab {low} sein"
BAD_PARAMETER_RANGE = "{file}: {where}: \"{key}\" muss eine Zahl von {low} bis {high} sein"
NOT_CONFIDENCE = "{option}: \"{value}\" ist keine Zahl zwischen 0 und 1"
BAD_MARGIN = "{file}: {where}: \"{key}\" muss eine endliche Zahl ab 0 sein"
# A folder a pattern left out, as the progress, the closing line and the report name it.
SKIPPED = "{folder} übersprungen ({reason}, Muster von Test {test})"
SKIP_REASONS = {"output_folder": "der Ausgabeordner dieser Testreihe", "report": "ein Bericht von rateseries"}
# Where in the series file: the whole file, a criteria table, [max_drop], or a test by number and name.
TOP = "oben"
CRITERIA_TABLE = "[criteria.{program}]"
MAX_DROP_TABLE = "[max_drop]"
TEST = "Test {number}"
TEST_NAMED = "Test {number} ({name})"
# ... and the line of the key, where the text shows it.
AT_LINE = "{where}, Zeile {line}"

# The programs and the output folder.
PROGRAM_MISSING = "{program} nicht gefunden in {folder}"
PROGRAMS_UNKNOWN = "ohne installiertes bin/ braucht rateseries --bin ORDNER"
OUTPUT_IS_FILE = "{path}: ist kein Ordner"
NOT_A_FOLDER = OUTPUT_IS_FILE  # the same words for a test's folder, which fails its test
OUTPUT_NOT_REPORT = "{path}: ist kein Bericht von rateseries und wird nicht überschrieben"
OUTPUT_FOREIGN = "{path}: {entry} ist nicht von rateseries, der Bericht wird nicht ersetzt"
OUTPUT_IS_INPUT = "{path}: Ausgabeordner und Eingaben überschneiden sich ({other})"
WRITE_FAILED = "{path}: kann nicht geschrieben werden ({reason})"
NO_FIGURE_WORKER = "kein Figur-Prozess kann gestartet werden ({reason})"
USAGE_LINE = "{message} (rateseries --help)"
# The command line's faults, in USAGE_LINE.
NOT_POSITIVE = "{option}: \"{value}\" ist keine positive Zahl"
MISSING_ARGUMENT = rateplot_messages.MISSING_ARGUMENT  # one text for both command lines
NO_SERIES = "keine Testreihe angegeben"
UNKNOWN_ARGUMENTS = "unbekannte Argumente: {arguments}"
BAD_EPOCH = "SOURCE_DATE_EPOCH={value} ist keine Zeit in Sekunden"
NOT_NON_NEGATIVE = "{option}: \"{value}\" ist keine Zahl ab 0"
NOT_RESAMPLES = "{option}: \"{value}\" ist keine ganze Zahl von 0 bis {most}"
MAX_DROP_ALONE = "--max-drop braucht --baseline"
EPOCH_OUT_OF_RANGE = "SOURCE_DATE_EPOCH={value} liegt nicht zwischen den Jahren 1 und 9999"
OUTPUT_EMPTY = "-o: \"\" ist kein Ordnername"
# The baseline (--baseline).
BASELINE_UNREADABLE = "{path}: Basis kann nicht gelesen werden ({reason})"
BASELINE_NOT_SUMMARY = "{path}: ist keine summary.json von rateseries"
BASELINE_BAD_FIGURE = "{path}: ist keine summary.json von rateseries ({field} = {value}: {rule})"
BASELINE_NO_ACCEPTED = "{path}: die Geschichte hat keinen Lauf mit Exit-Code 0"
# The history (--history, --show).
HISTORY_NOT_HISTORY = "{path}: ist keine Geschichte von rateseries und nicht leer"
HISTORY_OVERLAPS = "{path}: Geschichte und {what} überschneiden sich ({other})"
HISTORY_MISSING = "{path}: keine Geschichte (der Ordner fehlt)"
HISTORY_EMPTY = "{path}: die Geschichte hat noch keinen Lauf"
HISTORY_NO_TESTS = "--tests: kein Test der Geschichte passt zu \"{pattern}\""
SHOW_ALONE = "{option} braucht --show"
SHOW_WITHOUT_HISTORY = "--show braucht --history"
SHOW_WITH_SERIES = "--show führt nichts aus und nimmt keine Testreihe"
# ... the overlapping things, in HISTORY_OVERLAPS.
OVERLAP_OUTPUT = "Ausgabeordner"
OVERLAP_INPUTS = "Eingaben"

ALL = [READ_FAILED, SYNTAX, NOT_UTF8, UNKNOWN_KEY, MISSING_KEY, WRONG_TYPE, BAD_THRESHOLD, UNKNOWN_PROGRAM,
       NO_MATCH, ONLY_SKIPPED, DUPLICATE_NAME, BAD_NAME, BAD_EXPECT, BAD_EXPECT_CODE, NO_TESTS, NO_THRESHOLD,
       UNKNOWN_FIGURE, WRONG_PROGRAM,
       WINDRATE_CRITERIA, UNKNOWN_PRESET, BAD_BOUND, BAD_RANGE, LOW_ABOVE_HIGH, OUT_OF_DOMAIN, BAD_PARAMETER,
       BAD_PARAMETER_RANGE, BAD_MARGIN, NOT_CONFIDENCE, PROGRAM_MISSING, PROGRAMS_UNKNOWN,
       OUTPUT_IS_FILE, OUTPUT_NOT_REPORT, OUTPUT_FOREIGN, OUTPUT_IS_INPUT, WRITE_FAILED, NO_FIGURE_WORKER,
       USAGE_LINE, NOT_POSITIVE,
       MISSING_ARGUMENT, NO_SERIES, UNKNOWN_ARGUMENTS, BAD_EPOCH, EPOCH_OUT_OF_RANGE, OUTPUT_EMPTY,
       NOT_NON_NEGATIVE, NOT_RESAMPLES, MAX_DROP_ALONE, BASELINE_UNREADABLE, BASELINE_NOT_SUMMARY, BASELINE_BAD_FIGURE,
       BASELINE_NO_ACCEPTED,
       HISTORY_NOT_HISTORY, HISTORY_OVERLAPS, HISTORY_MISSING, HISTORY_EMPTY, HISTORY_NO_TESTS, SHOW_ALONE,
       SHOW_WITHOUT_HISTORY, SHOW_WITH_SERIES,
       # What the guard says for an interrupt or a fault of the interpreter.
       rateplot_messages.INTERRUPT, rateplot_messages.MODULE_MISSING, rateplot_messages.NO_MEMORY,
       rateplot_messages.INTERNAL]



def skipped_text(skipped):
    """A folder a pattern left out (seriesfile.Skipped), in one line."""
    return SKIPPED.format(folder=shown(skipped.folder), reason=SKIP_REASONS[skipped.reason], test=skipped.test)


def shown(name):
    """A file or folder name as the programs show it (bytes that are no UTF-8
    taken as ISO-8859-1), control characters as escapes."""
    return visible(system_text(name))
