"""Every message rateplot prints on standard error, one line each, and the
guard that turns any failure into such a line and an exit code. The man page
lists the messages; a test holds the two together. Nothing here imports
matplotlib, so that its absence can be told in one line too."""

import codecs
import errno
import os
import signal
import sys
import unicodedata

SUCCESS = 0
FAILURE = 2
INTERRUPTED = 130


class Failure(Exception):
    """Bad input, an output that cannot be made or a bad command line: str()
    is the message, rateplot ends with exit code 2."""


READ_FAILED = "{name}: Datei kann nicht gelesen werden ({reason})"
STDIN_CLOSED = "Standardeingabe: geschlossen"
NOT_JSON = "{name}: kein gültiges JSON ({reason})"
TOO_DEEP = "{name}: kein gültiges JSON (tiefer verschachtelt als ein Dokument)"
NOT_A_DOCUMENT = "{name}: kein Dokument von windrate, profrate oder peakrate"
MALFORMED = "{name}: unvollständiges Dokument von {program} ({field})"
BAD_VALUE = "{name}: {field} = {value} ist unzulässig ({rule})"
PROGRAM_FAILED = "{name}: {program} ist gescheitert (Exit-Code {code}): {message}"
USAGE_ONLY = "{name}: {program} hat nur seine Aufrufzeile ausgegeben"
UNKNOWN_EXTENSION = "{path}: unbekannte Endung \"{suffix}\" (png, svg oder pdf)"
WRITE_FAILED = "{path}: Datei kann nicht geschrieben werden ({reason})"
NOT_A_FILE = "keine gewöhnliche Datei"
OUTPUT_IS_INPUT = "{path}: ist die Eingabe {name}, sie würde überschrieben"
SAME_PAGE_FILE = "{path}: ist dieselbe Datei wie {other}, eine Seite ginge verloren"
OUTPUT_FAILED = "Standardausgabe kann nicht geschrieben werden ({reason})"
OUTPUT_NEEDED = "ohne -o nur ein Dokument, und nicht \"-\""
THRESHOLD_NEEDS_WINDRATE = "--threshold braucht ein Dokument von windrate"
NOT_A_NUMBER = "{option}: \"{value}\" ist keine Zahl"
OUT_OF_RANGE = "{option}: {value} liegt nicht zwischen 0 und 100"
TITLE_TOO_LONG = "--title: {length} Zeichen, höchstens {limit}"
UNKNOWN_OPTION = "unbekannte Option {option}"
MISSING_ARGUMENT = "{option} braucht einen Wert"
NO_DOCUMENT = "kein Dokument angegeben"
USAGE = "{message} (rateplot --help)"
MODULE_MISSING = "das Python-Modul {module} fehlt (Debian-Paket {package} installieren)"
NO_MEMORY = "zu wenig Speicher"
TOO_DEEP_INTERNAL = "zu tief verschachtelt"
INTERNAL = "interner Fehler ({kind}: {detail})"
INTERRUPT = "abgebrochen"

ALL = [READ_FAILED, STDIN_CLOSED, NOT_JSON, TOO_DEEP, NOT_A_DOCUMENT, MALFORMED, BAD_VALUE, PROGRAM_FAILED,
       USAGE_ONLY, UNKNOWN_EXTENSION, WRITE_FAILED, NOT_A_FILE, OUTPUT_IS_INPUT, SAME_PAGE_FILE,
       OUTPUT_FAILED, OUTPUT_NEEDED,
       THRESHOLD_NEEDS_WINDRATE, NOT_A_NUMBER, OUT_OF_RANGE, TITLE_TOO_LONG, UNKNOWN_OPTION, MISSING_ARGUMENT,
       NO_DOCUMENT, USAGE, MODULE_MISSING, NO_MEMORY, TOO_DEEP_INTERNAL, INTERNAL, INTERRUPT]

_ESCAPES = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}


def _escape(char):
    if char in _ESCAPES:
        return _ESCAPES[char]
    code = ord(char)
    return "\\x%02x" % code if code < 0x100 else "\\u%04x" % code


# The bidirectional embeddings, overrides and isolates: raw, they reorder
# what a terminal shows of the rest of the line.
_BIDI_CONTROLS = ("LRE", "RLE", "LRO", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI")


def _unsafe(char):
    # Control characters (C0, DEL, C1), lone surrogates, the two
    # non-characters XML forbids and the bidirectional controls: none may
    # reach a terminal or an svg raw.
    return (unicodedata.category(char) in ("Cc", "Cs") or char in "\ufffe\uffff"
            or unicodedata.bidirectional(char) in _BIDI_CONTROLS)


def visible(text: str) -> str:
    """`text` with its control characters, lone surrogates, non-characters
    and bidirectional controls written as visible escapes (\\x1b, \\n,
    \\udcff, \\u202e), everything else as it
    is: safe for a terminal, a table and an XML file."""
    if text.isprintable():
        return text
    return "".join(_escape(c) if _unsafe(c) else c for c in text)


def _one_byte_as_latin1(error):
    # The byte that begins no valid sequence, alone: the next one may begin one.
    return chr(error.object[error.start]), error.start + 1


codecs.register_error("rateplot-latin-1", _one_byte_as_latin1)


def system_text(text: str) -> str:
    """A name from the command line or the file system as the programs write
    names in their JSON: every valid UTF-8 sequence of its bytes kept, every
    other byte taken as the ISO-8859-1 letter it stands for. One rule for
    every path in every output, so that a name reads the same wherever it
    is shown (a program's document names it so too)."""
    try:
        raw = os.fsencode(text)
    except UnicodeEncodeError:  # not from the system: a surrogate it never makes
        return text
    return raw.decode("utf-8", "rateplot-latin-1")


def say(program, message):
    """One line "<program>: message" on standard error, or nothing when that
    is closed or cannot be written."""
    stream = sys.stderr
    if stream is None:
        return
    try:
        stream.write("%s: %s\n" % (program, visible(message)))
        stream.flush()
    except (OSError, ValueError, UnicodeError):
        pass


def _silence(fd):
    # A stream that failed keeps its unwritten bytes; pointing its descriptor
    # at /dev/null lets the interpreter's last flush succeed quietly.
    try:
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, fd)
        os.close(null)
    except OSError:
        pass


def flush_output():
    """Flushes standard output; raises Failure(OUTPUT_FAILED) when it cannot
    be written (closed, a full disk, a closed pipe)."""
    stream = sys.stdout
    if stream is None:
        return
    try:
        stream.flush()
    except (OSError, ValueError) as e:
        raise output_failed(e) from None


def output_failed(error):
    """The Failure for standard output that could not be written; what is
    left in its buffer goes nowhere."""
    _silence(1)
    return Failure(OUTPUT_FAILED.format(reason=reason(error)))


def reason(error):
    """The system's words for an OSError, else the exception's text."""
    return getattr(error, "strerror", None) or str(error) or type(error).__name__


def lacks_memory(error):
    """Whether `error` is a lack of memory: MemoryError, the system's ENOMEM,
    or a library's extension that cannot be mapped for want of address
    space (numpy wraps the loader's words in its own long advice)."""
    if isinstance(error, MemoryError) or (isinstance(error, OSError) and error.errno == errno.ENOMEM):
        return True
    return isinstance(error, ImportError) and ("failed to map segment" in str(error) or
                                               "Cannot allocate memory" in str(error))


def _message(error):
    """(message, exit code) for any exception that reached the guard."""
    if isinstance(error, Failure):
        return str(error), FAILURE
    if isinstance(error, KeyboardInterrupt):
        return INTERRUPT, INTERRUPTED
    if lacks_memory(error):
        return NO_MEMORY, FAILURE
    if isinstance(error, RecursionError):
        return TOO_DEEP_INTERNAL, FAILURE
    if isinstance(error, ModuleNotFoundError) and error.name:
        module = error.name.split(".")[0]
        return MODULE_MISSING.format(module=module, package="python3-" + module.lower()), FAILURE
    if isinstance(error, OSError):
        return INTERNAL.format(kind=type(error).__name__, detail=reason(error)), FAILURE
    return INTERNAL.format(kind=type(error).__name__, detail=error), FAILURE


# Signals that end a run from outside, as Ctrl-C does: their default action
# would end the interpreter at once and leave the temporary pages behind.
ENDING_SIGNALS = [getattr(signal, name) for name in ("SIGTERM", "SIGHUP") if hasattr(signal, name)]


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def _catch_ending_signals():
    """Turns SIGTERM and SIGHUP into KeyboardInterrupt, so that the output's
    clean-up runs; a signal the caller ignores (nohup) stays ignored.
    Returns the handlers to restore."""
    saved = {}
    for number in ENDING_SIGNALS:
        try:
            if signal.getsignal(number) == signal.SIG_DFL:
                saved[number] = signal.signal(number, _interrupt)
        except ValueError:  # not the main thread: signals stay as they are
            pass
    return saved


def guard(program: str, main, argv) -> int:
    """Runs main(argv) and returns its exit code; every exception, expected
    or not (MemoryError, RecursionError, BrokenPipeError, KeyboardInterrupt
    included), becomes one line "<program>: ..." on standard error and exit
    code 2, or 130 for an interrupt (Ctrl-C, SIGTERM or SIGHUP). Standard
    output is flushed here, so that a failed write is told the same way and
    not after the program ended."""
    saved = _catch_ending_signals()
    try:
        return _guarded(program, main, argv)
    finally:
        for number, handler in saved.items():
            signal.signal(number, handler)


def _silence_logging():
    """A library's log record (matplotlib's on a cache folder it cannot
    write, say) would be lines beside the one message: they go nowhere."""
    import logging  # inside the guard, as the import itself may lack memory
    root = logging.getLogger()
    if not any(isinstance(handler, logging.NullHandler) for handler in root.handlers):
        root.addHandler(logging.NullHandler())


def _guarded(program, main, argv):
    try:
        try:
            _silence_logging()
            code = main(argv)
            flush_output()
            return code
        except SystemExit as e:
            flush_output()
            return e.code if isinstance(e.code, int) else FAILURE
    except BaseException as error:  # noqa: B902 -- the point of the guard
        try:
            text, code = _message(error)
        except BaseException:  # noqa: B902 -- even formatting may lack memory
            text, code = NO_MEMORY, FAILURE
        if sys.stdout is not None:
            try:
                sys.stdout.flush()
            except (OSError, ValueError):
                _silence(1)
        say(program, text)
        return code


def write_output(text):
    """`text` on standard output, flushed; Failure when it cannot be written."""
    if sys.stdout is None:
        raise Failure(OUTPUT_FAILED.format(reason="geschlossen"))
    try:
        # A name the console's code page lacks must not end the run.
        if hasattr(sys.stdout, "reconfigure"):
            sys.stdout.reconfigure(errors="backslashreplace")
        sys.stdout.write(text)
    except (OSError, ValueError) as e:
        raise output_failed(e) from None
    flush_output()
