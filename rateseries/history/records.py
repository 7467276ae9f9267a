"""The records of runs/: one folder per archived run, named by its UTC date
and time and the first 12 hex digits of its summary.json's SHA-256, holding
that summary.json and the test documents the run kept (at the paths
summary.json names them). A record is made under a temporary name and
renamed into place whole; once there it is never changed or removed."""

import hashlib
import json
import os
import re
import shutil
import tempfile
from dataclasses import dataclass
from pathlib import Path

from rateseries.common import messages, output, regular
from rateseries.common.output import readable_mode
from rateseries.history import files

RUNS = "runs"
# 20251224T000000Z-0123456789ab; a further "-2" only for two different runs
# of the same second whose summaries' hashes begin alike.
ID = re.compile(r"[0-9]{8}T[0-9]{6}Z-[0-9a-f]{12}(-[0-9]+)?")
HASH_DIGITS = 12
# Each figure's paired difference from the record before (history.paired);
# a record an earlier version made has none.
STEPS = "steps.json"


@dataclass(frozen=True)
class Record:
    id: str
    folder: Path
    summary: dict  # its summary.json, of its tests what the history reads (_entry)
    # steps.json as (the id of the record it compared with, {test: {figure:
    # (significant, direction)}}), or None
    steps: tuple | None = None


def record_id(date, summary):
    """The id of a run at `date` (UTC) whose summary.json is the bytes `summary`."""
    return "%04d%02d%02dT%02d%02d%02dZ-%s" % (date.year, date.month, date.day, date.hour, date.minute, date.second,
                                            hashlib.sha256(summary).hexdigest()[:HASH_DIGITS])


def _same(folder, summary):
    try:
        return regular.read_bytes(folder / output.MARK) == summary
    except OSError:
        return False


def add(history, date, summary, documents):
    """Archives a run into the history folder `history`: its summary.json
    bytes `summary` and `documents` ((path inside the record, bytes) each).
    (the record's id, whether it was made now): a run whose summary is byte
    for byte the one of the record of its id (the same run, its date fixed
    by SOURCE_DATE_EPOCH) is that record and adds nothing."""
    runs = Path(history) / RUNS
    base = record_id(date, summary)
    temporary = None
    try:
        runs.mkdir(parents=True, exist_ok=True)
        temporary = Path(tempfile.mkdtemp(prefix=files.TEMPORARY, dir=runs))
        for name, data in [(output.MARK, summary)] + list(documents):
            path = temporary / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
        for path in temporary.rglob("*"):
            os.chmod(path, readable_mode(path.is_dir()))
        os.chmod(temporary, readable_mode(True))
        number = 1
        while True:
            name = base if number == 1 else "%s-%d" % (base, number)
            target = runs / name
            if target.exists():
                if _same(target, summary):
                    return name, False
                number += 1
                continue
            try:
                # rename, not replace: it never takes the place of a record there
                # (a folder that is not empty), so two runs of one name cannot
                # overwrite each other; the loser looks again.
                os.rename(temporary, target)
                temporary = None
                return name, True
            except OSError:
                if not target.exists():
                    raise
    except OSError as e:
        raise files.failure(history, e) from None
    finally:
        if temporary is not None:
            shutil.rmtree(temporary, ignore_errors=True)


def _entry(test):
    """What the history reads of a test's entry in summary.json: a record of
    200 tests is some hundred kilobytes of JSON, and a history holds hundreds."""
    figures = test.get("figures")
    kept = {key: test.get(key) for key in ("name", "program", "verdict", "checks", "inputs", "document")}
    kept["figures"] = {"intervals": figures.get("intervals")} if isinstance(figures, dict) else None
    comparison = test.get("baseline")
    changes = comparison.get("changes") if isinstance(comparison, dict) else None
    kept["baseline"] = {"changes": {f: {"significant": c.get("significant")} for f, c in changes.items()
                                    if isinstance(c, dict)}} if isinstance(changes, dict) else None
    return kept


def _summary(data):
    """A record's summary.json (its bytes) as a dict (of its tests what the
    history reads), or None where it is none of rateseries."""
    try:
        doc = json.loads(data.decode("utf-8"))
    except (ValueError, UnicodeDecodeError, RecursionError):
        return None
    if not (isinstance(doc, dict) and doc.get("program") == "rateseries" and isinstance(doc.get("tests"), list)
            and all(isinstance(t, dict) and isinstance(t.get("name"), str) for t in doc["tests"])):
        return None
    doc["tests"] = [_entry(t) for t in doc["tests"]]
    return doc


def _steps(data):
    """A record's steps.json (its bytes) as Record.steps holds it, or None
    for a record made without one (or one that cannot be read)."""
    if data is None:
        return None
    try:
        doc = json.loads(data.decode("utf-8"))
        found = {}
        for test in doc["tests"]:
            found[test["test"]] = {f: (c.get("significant") is True, c.get("direction"))
                                   for f, c in test["figures"].items() if isinstance(c, dict)}
        return (doc["against"], found) if isinstance(doc["against"], str) else None
    except (ValueError, UnicodeDecodeError, RecursionError, KeyError, TypeError, AttributeError):
        return None


def _optional(path):
    try:
        return regular.read_bytes(path)
    except OSError:
        return None


def made(history, name, summary, step_file=None):
    """The Record of a run just archived as `name`, from the bytes it was
    made of (its summary.json, its steps.json or None): nothing read back."""
    parsed = _summary(summary)
    return Record(name, Path(history) / RUNS / name, parsed, _steps(step_file)) if parsed is not None else None


def load(history, name, known):
    """(the record `name` of runs/, or None where it cannot be read as one;
    its summary.json's bytes, or None). Each record is read once: `known`
    ({name: (record, bytes)}) keeps what was read and is looked in first,
    a record's bytes only as long as they may be wanted (read() and
    newest_first() let go of them): a history's summaries whole would be
    some ten MB."""
    if name not in known:
        folder = Path(history) / RUNS / name
        data = _optional(folder / output.MARK)
        summary = _summary(data) if data is not None else None
        known[name] = (Record(name, folder, summary, _steps(_optional(folder / STEPS))), data) \
            if summary is not None else (None, None)
    return known[name]


def names(history):
    """The names in runs/ that are records' (or look like one), sorted."""
    runs = Path(history) / RUNS
    try:
        return sorted(name for name in os.listdir(runs) if ID.fullmatch(name))
    except FileNotFoundError:
        return []
    except OSError as e:
        raise messages.Failure(messages.READ_FAILED.format(file=messages.shown(os.fsdecode(runs)),
                                                           reason=e.strerror or e)) from None


def read(history, known=None):
    """(the records of the history folder oldest first, by date and then id;
    the names in runs/ that look like a record but cannot be read as one).
    Hidden names (a record being made) and others are no records. A record
    in `known` (see load) is not read again."""
    known = {} if known is None else known
    records, unreadable = [], []
    for name in names(history):
        fresh = name not in known
        record, _ = load(history, name, known)
        if fresh and record is not None:
            known[name] = (record, None)  # the bytes are not kept: the page needs the record only
        if record is None:
            unreadable.append(name)
        else:
            records.append(record)
    records.sort(key=lambda record: _order(record.id))
    return records, unreadable


def _order(name):
    return name[:16], name


def newest_first(history, known, before=None):
    """(record, its summary.json's bytes) of each readable record of the
    history folder, newest first in the index's order, those only whose id
    sorts before the id `before` (None: all); the bytes None where `known`
    held the record without them. `known` keeps the bytes of the first
    (the record the steps go against) and of the one the caller stopped at
    (the baseline it looked for), none of those passed over."""
    listed = names(history)
    if before is not None:
        listed = [n for n in listed if _order(n) < _order(before)]
    first = True
    for name in sorted(listed, key=_order, reverse=True):
        record, data = load(history, name, known)
        if record is None:
            continue
        yield record, data
        if not first:
            known[name] = (record, None)
        first = False
