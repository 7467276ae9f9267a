"""Every message rateplot prints on standard error, one line each. The man
page lists them all; a test holds the two together."""


class Failure(Exception):
    """Bad input, an output that cannot be made or a bad command line: str()
    is the message, rateplot ends with exit code 2."""


READ_FAILED = "{name}: Datei kann nicht gelesen werden ({reason})"
NOT_JSON = "{name}: kein gültiges JSON ({reason})"
NOT_A_DOCUMENT = "{name}: kein Dokument von windrate, profrate oder peakrate"
MALFORMED = "{name}: unvollständiges Dokument von {program}"
PROGRAM_FAILED = "{name}: {program} ist gescheitert (Exit-Code {code}): {message}"
USAGE_ONLY = "{name}: {program} hat nur seine Aufrufzeile ausgegeben"
UNKNOWN_EXTENSION = "{path}: unbekannte Endung \"{suffix}\" (png, svg oder pdf)"
WRITE_FAILED = "{path}: Datei kann nicht geschrieben werden ({reason})"
OUTPUT_NEEDED = "ohne -o nur ein Dokument, und nicht \"-\""
THRESHOLD_NEEDS_WINDRATE = "--threshold braucht ein Dokument von windrate"
USAGE = "{message} (rateplot --help)"

ALL = [READ_FAILED, NOT_JSON, NOT_A_DOCUMENT, MALFORMED, PROGRAM_FAILED, USAGE_ONLY,
       UNKNOWN_EXTENSION, WRITE_FAILED, OUTPUT_NEEDED, THRESHOLD_NEEDS_WINDRATE, USAGE]
