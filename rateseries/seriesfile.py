"""The series file: TOML read with tomllib, checked key by key, each test's
folder pattern expanded. Any fault is one Failure naming the file, the test
and the key; nothing is run before the whole file is good."""

import glob
import math
import os
import tomllib
from dataclasses import dataclass
from pathlib import Path

from rateseries import messages, tomllines, verdicts

PROGRAMS = ("windrate", "profrate", "peakrate")
# The keys of a test by program: the arguments it needs, and what is optional.
ARGUMENTS = {"windrate": ("wind", "data"), "profrate": (), "peakrate": ()}
OPTIONAL = {"windrate": ("name", "threshold", "expect"), "profrate": ("name", "expect"), "peakrate": ("name", "expect")}
WILDCARDS = set("*?[")


@dataclass(frozen=True)
class Test:
    name: str
    program: str
    folder: str  # as the program gets it, relative to the series file's folder
    arguments: tuple  # after the folder
    threshold: float | None  # windrate only
    expect: str | None = None  # "failed": the program is meant to fail


@dataclass(frozen=True)
class Series:
    path: Path
    title: str
    threshold: float | None
    tests: tuple
    model: str | None = None  # the model and version being verified, free text
    description: str | None = None


class _Checker:
    """Type checks that know where in the file they are: the file, the test
    by number and name, and the line of the key at fault."""

    def __init__(self, file, where, text, table):
        self.file = file
        self.where = where
        self.text_of_file = text
        self.table = table  # as tomllines.key_line takes it

    def fail(self, template, at=None, **fields):
        """Fails with `template`, naming the line of the key `at` (of the
        table's header where `at` is None) where the text shows it."""
        where = self.where
        line = tomllines.key_line(self.text_of_file, self.table, at) if at is not None or self.table else None
        if line is not None:
            where = messages.AT_LINE.format(where=where, line=line)
        raise messages.Failure(template.format(file=self.file, where=where, **fields))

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
        if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
            self.fail(messages.WRONG_TYPE, at="threshold", key="threshold", kind="eine Zahl")
        if not 0 <= value <= 100:
            self.fail(messages.BAD_THRESHOLD, at="threshold")
        return float(value)


def _parse(path):
    shown = messages.shown(os.fsdecode(path))
    try:
        data = Path(path).read_bytes()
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


def _folders(base, pattern, check):
    """The folders a test names: a pattern with wildcards gives every
    matching folder sorted by name (none is an error); a plain name gives
    itself, present or not (a missing one fails its test later)."""
    if not WILDCARDS & set(pattern):
        return [pattern]
    matches = sorted(
        os.path.relpath(match, base) if not os.path.isabs(pattern) else match
        for match in glob.glob(os.path.join(glob.escape(str(base)), pattern))
        if os.path.isdir(match))
    if not matches:
        check.fail(messages.NO_MATCH, at="folder", pattern=messages.visible(pattern))
    return matches


def _name_ok(name):
    return name.strip() != "" and all(c.isprintable() for c in name)


def read(path):
    """The checked series of the file `path`."""
    shown, text, doc = _parse(path)
    base = Path(path).resolve().parent
    top = _Checker(shown, messages.TOP, text, ())
    top.keys(doc, ("title", "model", "description", "threshold", "test"), ())
    title = top.text(doc, "title") if "title" in doc else Path(path).stem
    model, description = (top.text(doc, key) if key in doc else None for key in ("model", "description"))
    series_threshold = top.threshold(doc) if "threshold" in doc else None
    entries = doc.get("test", [])
    if not isinstance(entries, list) or not all(isinstance(e, dict) for e in entries):
        top.fail(messages.WRONG_TYPE, at="test", key="test", kind="eine Liste von Tabellen [[test]]")
    if not entries:
        raise messages.Failure(messages.NO_TESTS.format(file=shown))

    tests, seen = [], {}
    for number, entry in enumerate(entries, 1):
        named = entry.get("name") if isinstance(entry.get("name"), str) else None
        check = _Checker(shown, messages.TEST_NAMED.format(number=number, name=messages.visible(named))
                         if named else messages.TEST.format(number=number), text, ("test", number))
        if "program" not in entry:
            check.fail(messages.MISSING_KEY, key="program")
        program = check.text(entry, "program")
        if program not in PROGRAMS:
            check.fail(messages.UNKNOWN_PROGRAM, at="program", program=messages.visible(program))
        arguments = ARGUMENTS[program]
        check.keys(entry, ("program", "folder") + arguments + OPTIONAL[program], ("folder",) + arguments)
        values = tuple(check.text(entry, key) for key in arguments)
        threshold = None
        if program == "windrate":
            threshold = check.threshold(entry) if "threshold" in entry else series_threshold
            if threshold is None:
                check.fail(messages.NO_THRESHOLD)
        # check.text first: a name that is no text is a wrong type, not left out.
        if "name" in entry and not _name_ok(check.text(entry, "name")):
            check.fail(messages.BAD_NAME, at="name")
        expect = check.text(entry, "expect") if "expect" in entry else None
        if expect is not None and expect != verdicts.EXPECT_FAILED:
            check.fail(messages.BAD_EXPECT, at="expect", value=messages.visible(expect))
        folders = _folders(base, check.text(entry, "folder"), check)
        if named is not None and len(folders) > 1:
            # One name for several folders: each test gets the folder's name after it.
            names = ["%s/%s" % (named, messages.shown(Path(folder).name)) for folder in folders]
        elif named is not None:
            names = [named]
        else:
            # realpath, not Path.resolve: a symlink loop is a missing folder
            # (its test fails), not an error of the series.
            names = [messages.shown(os.path.basename(os.path.realpath(base / folder)) or folder)
                     for folder in folders]
        for name, folder in zip(names, folders):
            if name in seen:
                check.fail(messages.DUPLICATE_NAME, at="name" if named is not None else "folder",
                           name=messages.visible(name))
            seen[name] = number
            tests.append(Test(name, program, folder, values, threshold, expect))
    return Series(Path(path), title, series_threshold, tuple(tests), model, description)
