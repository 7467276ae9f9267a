"""The series file: TOML read with tomllib, checked key by key, each test's
folder pattern expanded. Any fault is one Failure naming the file, the test
and the key; nothing is run before the whole file is good."""

import glob
import math
import os
import tomllib
import dataclasses
from dataclasses import dataclass
from pathlib import Path

from rateseries import tomllines
from rateseries.common import messages, output, regular
from rateseries.judging import criteria, domains, verdicts
from rateseries.running import programs

# The keys of a test by program: the arguments it needs, and what is optional.
ARGUMENTS = {"windrate": ("wind", "data"), "profrate": (), "peakrate": ()}
# The figures [max_drop] may give a margin: profrate's with a worse direction, beside hit_rate and fac2,
# which --max-drop gates in points.
MARGINS = ("fb", "nmse", "nad", "mg", "vg", "r")
OPTIONAL = {"windrate": ("name", "threshold", "expect"), "profrate": ("name", "criteria", "expect"),
            "peakrate": ("name", "criteria", "expect")}
WILDCARDS = set("*?[")


@dataclass(frozen=True)
class Test:
    name: str
    program: str
    folder: str  # as the program gets it, relative to the series file's folder
    arguments: tuple  # after the folder
    threshold: float | None  # windrate only
    judged: criteria.Judged = criteria.Judged()  # profrate's and peakrate's criteria
    expect: str | int | None = None  # "failed", or the exit code: the program is meant to fail
    threshold_source: str | None = None  # windrate: where its threshold was written (criteria.SERIES_THRESHOLD ...)


# Why a pattern left out a folder it matched.
OWN_OUTPUT, REPORT = "output_folder", "report"


@dataclass(frozen=True)
class Skipped:
    """A folder a pattern matched and left out, never in silence."""
    folder: str  # as a test's folder is named, relative to the series file's folder
    test: int  # the number of the [[test]] whose pattern matched it
    reason: str  # OWN_OUTPUT or REPORT


@dataclass(frozen=True)
class Series:
    path: Path
    title: str
    threshold: float | None
    tests: tuple
    model: str | None = None  # the model and version being verified, free text
    description: str | None = None
    margins: dict = dataclasses.field(default_factory=dict)  # [max_drop]: figure -> the worsening it allows
    skipped: tuple = ()  # Skipped, in the order of the tests


class _Checker:
    """Type checks that know where in the file they are: the file, the test
    by number and name, and the line of the key at fault."""

    def __init__(self, file, where, text, table):
        self.file = file
        self.where = where
        self.text_of_file = text
        self.table = table  # as tomllines.key_line takes it

    def fail(self, template, at=None, **fields):
        """Fails with `template`, naming the line of the key `at` (by default
        the message's key; "criteria.fac2" is fac2 of the table's criteria),
        or of the table's header, where the text shows it."""
        where = self.where
        line = self._line(at if at is not None else fields.get("key"))
        if line is not None:
            where = messages.AT_LINE.format(where=where, line=line)
        raise messages.Failure(template.format(file=self.file, where=where, **fields))

    def _line(self, key):
        """The line of `key`, a dotted one in the deepest table it can name
        first, or the header of the table it names; else this table's header
        line; None where none shows."""
        parts = tuple(key.split(".")) if isinstance(key, str) else ()
        for n in range(len(parts) - 1, -1, -1):
            line = tomllines.key_line(self.text_of_file, self.table + parts[:n], parts[n])
            if line is not None:
                return line
        for table in (self.table + parts, self.table) if parts else (self.table,):
            line = tomllines.key_line(self.text_of_file, table) if table else None
            if line is not None:
                return line
        return None

    def keys(self, table, allowed, required):
        for key in table:
            if key not in allowed:
                self.fail(messages.UNKNOWN_KEY, at=key, key=messages.visible(key))
        for key in required:
            if key not in table:
                self.fail(messages.MISSING_KEY, key=key)

    def text(self, table, key):
        value = table[key]
        if not isinstance(value, str) or value == "":
            self.fail(messages.WRONG_TYPE, at=key, key=key, kind="ein nicht leerer Text")
        if "\0" in value:
            self.fail(messages.WRONG_TYPE, at=key, key=key, kind="ein Text ohne Nullzeichen")
        return value

    def threshold(self, table):
        value = table["threshold"]
        # TOML integers have no bound: 1 with 400 zeros is an int no float
        # holds, so the range is checked before anything converts it.
        if isinstance(value, bool) or not isinstance(value, (int, float)) or (
                isinstance(value, float) and not math.isfinite(value)):
            self.fail(messages.WRONG_TYPE, at="threshold", key="threshold", kind="eine Zahl")
        if not domains.PERCENT.holds(value):
            self.fail(messages.BAD_THRESHOLD, at="threshold")
        return float(value)


def _parse(path):
    shown = messages.shown(os.fsdecode(path))
    try:
        data = regular.read_bytes(path)
    except OSError as e:
        raise messages.Failure(messages.READ_FAILED.format(file=shown, reason=e.strerror or e)) from None
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise messages.Failure(messages.NOT_UTF8.format(file=shown, reason=e.reason)) from None
    try:
        return shown, text, tomllib.loads(text)
    except tomllib.TOMLDecodeError as e:
        # tomllib's message carries the line and the column.
        raise messages.Failure(messages.SYNTAX.format(file=shown, reason=e)) from None
    except RecursionError:
        raise messages.Failure(messages.SYNTAX.format(file=shown, reason="zu tief verschachtelt")) from None


def _skip_reason(folder, own_output):
    """Why a pattern leaves out `folder`, or None: it is this series' own
    output folder (a report there or not, so that a second run matches
    what the first did) or a report rateseries wrote anywhere."""
    if os.path.realpath(folder) == own_output:
        return OWN_OUTPUT
    return REPORT if output.is_written_report(folder) else None


def _written_name(folder, base):
    """A plain folder's default name: its last component as the series file
    writes it (a symlink is named by its link, not its target). Only a
    folder written as "." or ".." is named by where it leads; realpath, not
    Path.resolve, so that a symlink loop stays a missing folder."""
    name = os.path.basename(os.path.normpath(folder))
    if name in ("", ".", ".."):
        name = os.path.basename(os.path.realpath(base / folder)) or folder
    return name


def _matched_name(match, pattern):
    """A pattern's match named by what its wildcards matched: the components
    from the first one with a wildcard on (runs/*/peak matching
    runs/lauf-a/peak gives lauf-a/peak). The components before it are the
    same in every match, so the names of one pattern are distinct."""
    parts = Path(pattern).parts
    first = next(n for n, part in enumerate(parts) if WILDCARDS & set(part))
    return "/".join(Path(match).parts[first:])


def _folders(base, pattern, check, own_output):
    """(folder, default name) of each folder a test names, and the
    (folder, reason) of each its pattern left out: a pattern with wildcards
    gives every matching folder sorted by name (none is an error) but never
    this series' output folder or a report of rateseries; a plain name
    gives itself, present or not (a missing one fails its test later)."""
    if not WILDCARDS & set(pattern):
        return [(pattern, _written_name(pattern, base))], []
    prefix = os.path.join(str(base), "")
    matches, skipped = [], []
    for match in glob.glob(os.path.join(glob.escape(str(base)), pattern)):
        if not os.path.isdir(match):
            continue
        folder = os.path.relpath(match, base) if not os.path.isabs(pattern) else match
        reason = _skip_reason(match, own_output)
        if reason is not None:
            skipped.append((folder, reason))
            continue
        written = match if os.path.isabs(pattern) else match[len(prefix):]
        matches.append((folder, _matched_name(written, pattern)))
    if not matches and skipped:
        check.fail(messages.ONLY_SKIPPED, at="folder", pattern=messages.visible(pattern), skipped="; ".join(
            "%s (%s)" % (messages.shown(folder), messages.SKIP_REASONS[reason]) for folder, reason in sorted(skipped)))
    if not matches:
        check.fail(messages.NO_MATCH, at="folder", pattern=messages.visible(pattern))
    return sorted(matches), sorted(skipped)


def _expect(value, program, check):
    """What a test expects of its program: "failed" (any failure it
    documents) or the exit code of one, from expect = {exit_code = N}."""
    if isinstance(value, dict):
        for key in value:
            if key != "exit_code":
                check.fail(messages.UNKNOWN_KEY, at="expect." + key, key="expect." + messages.visible(key))
        if "exit_code" not in value:
            check.fail(messages.MISSING_KEY, at="expect", key="expect.exit_code")
        code = value["exit_code"]
        codes = programs.FAILURE_CODES[program]
        if isinstance(code, bool) or not isinstance(code, int) or code not in codes:
            check.fail(messages.BAD_EXPECT_CODE, at="expect.exit_code", program=program,
                       codes=", ".join(map(str, codes)))
        return code
    if not isinstance(value, str):
        check.fail(messages.WRONG_TYPE, at="expect", key="expect", kind='"failed" oder eine Tabelle mit exit_code')
    if value != verdicts.EXPECT_FAILED:
        check.fail(messages.BAD_EXPECT, at="expect", value=messages.visible(value))
    return value


def _name_ok(name):
    return name.strip() != "" and all(c.isprintable() for c in name)


def _series_criteria(shown, text, table):
    """program -> the checked keys of its [criteria.PROGRAM] table."""
    check = _Checker(shown, messages.TOP, text, ())
    if not isinstance(table, dict):
        check.fail(messages.WRONG_TYPE, key="criteria", kind="eine Tabelle [criteria.PROGRAMM]")
    found = {}
    for program, keys in table.items():
        if program not in criteria.FIGURES:
            check.fail(messages.UNKNOWN_KEY, key="criteria." + messages.visible(program))
        if not isinstance(keys, dict):
            check.fail(messages.WRONG_TYPE, key="criteria." + program, kind="eine Tabelle")
        found[program] = criteria.read_table(keys, program, _Checker(shown, messages.CRITERIA_TABLE.format(
            program=program), text, ("criteria", program)), "")
    return found


def _margins(shown, text, table):
    """[max_drop]: profrate's figure -> the worsening --max-drop allows it, a finite number of at least 0."""
    check = _Checker(shown, messages.MAX_DROP_TABLE, text, ("max_drop",))
    if not isinstance(table, dict):
        _Checker(shown, messages.TOP, text, ()).fail(messages.WRONG_TYPE, key="max_drop", kind="eine Tabelle")
    margins = {}
    for key, value in table.items():
        if key not in MARGINS:
            check.fail(messages.UNKNOWN_FIGURE, key=messages.visible(key), allowed=", ".join(MARGINS))
        if not domains.real(value) or value < 0:
            check.fail(messages.BAD_MARGIN, key=key)
        margins[key] = float(value)
    return margins


def read(path, output_folder=None):
    """The checked series of the file `path`, written into `output_folder`
    (None: its default one)."""
    shown, text, doc = _parse(path)
    base = Path(path).resolve().parent
    own_output = os.path.realpath(output_folder if output_folder is not None else output.default(path))
    top = _Checker(shown, messages.TOP, text, ())
    top.keys(doc, ("title", "model", "description", "threshold", "criteria", "max_drop", "test"), ())
    title = top.text(doc, "title") if "title" in doc else Path(path).stem
    model, description = (top.text(doc, key) if key in doc else None for key in ("model", "description"))
    series_threshold = top.threshold(doc) if "threshold" in doc else None
    series_criteria = _series_criteria(shown, text, doc.get("criteria", {}))
    margins = _margins(shown, text, doc.get("max_drop", {}))
    entries = doc.get("test", [])
    if not isinstance(entries, list) or not all(isinstance(e, dict) for e in entries):
        top.fail(messages.WRONG_TYPE, at="test", key="test", kind="eine Liste von Tabellen [[test]]")
    if not entries:
        raise messages.Failure(messages.NO_TESTS.format(file=shown))

    tests, seen, skipped = [], {}, []
    for number, entry in enumerate(entries, 1):
        named = entry.get("name") if isinstance(entry.get("name"), str) else None
        check = _Checker(shown, messages.TEST_NAMED.format(number=number, name=messages.visible(named))
                         if named else messages.TEST.format(number=number), text, ("test", number))
        if "program" not in entry:
            check.fail(messages.MISSING_KEY, key="program")
        program = check.text(entry, "program")
        if program not in programs.NAMES:
            check.fail(messages.UNKNOWN_PROGRAM, at="program", program=messages.visible(program))
        arguments = ARGUMENTS[program]
        if program == "windrate" and "criteria" in entry:
            check.fail(messages.WINDRATE_CRITERIA, at="criteria")
        check.keys(entry, ("program", "folder") + arguments + OPTIONAL[program], ("folder",) + arguments)
        values = tuple(check.text(entry, key) for key in arguments)
        threshold = threshold_source = None
        if program == "windrate":
            threshold = check.threshold(entry) if "threshold" in entry else series_threshold
            if threshold is None:
                check.fail(messages.NO_THRESHOLD)
            threshold_source = criteria.TEST_THRESHOLD if "threshold" in entry else criteria.SERIES_THRESHOLD
        judged = criteria.judged(program, series_criteria.get(program),
                                 criteria.read_table(entry["criteria"], program, check, "criteria.")
                                 if "criteria" in entry else None)
        # check.text first: a name that is no text is a wrong type, not left out.
        if "name" in entry and not _name_ok(check.text(entry, "name")):
            check.fail(messages.BAD_NAME, at="name")
        expect = _expect(entry["expect"], program, check) if "expect" in entry else None
        folder_text = check.text(entry, "folder")
        folders, left_out = _folders(base, folder_text, check, own_output)
        skipped.extend(Skipped(folder, number, reason) for folder, reason in left_out)
        if WILDCARDS & set(folder_text):
            # A pattern's tests: the test's name, if given, before what the wildcards matched.
            names = [messages.shown(name) if named is None else "%s/%s" % (named, messages.shown(name))
                     for _, name in folders]
        else:
            names = [named if named is not None else messages.shown(folders[0][1])]
        folders = [folder for folder, _ in folders]
        for name, folder in zip(names, folders):
            if name in seen:
                check.fail(messages.DUPLICATE_NAME, at="name" if named is not None else "folder",
                           name=messages.visible(name))
            seen[name] = number
            tests.append(Test(name, program, folder, values, threshold, judged, expect, threshold_source))
    return Series(Path(path), title, series_threshold, tuple(tests), model, description, margins, tuple(skipped))
