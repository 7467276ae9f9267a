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
    The record's id; a run whose summary is byte for byte the one of the
    record of its id (the same run, its date fixed by SOURCE_DATE_EPOCH) is
    that record and adds nothing."""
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
                    return name
                number += 1
                continue
            try:
                # rename, not replace: it never takes the place of a record there
                # (a folder that is not empty), so two runs of one name cannot
                # overwrite each other; the loser looks again.
                os.rename(temporary, target)
                temporary = None
                return name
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


def _summary(folder):
    """The record's summary.json as a dict (of its tests what the history
    reads), or None where it is none of rateseries."""
    try:
        doc = json.loads(regular.read_bytes(folder / output.MARK).decode("utf-8"))
    except (OSError, ValueError, UnicodeDecodeError, RecursionError):
        return None
    if not (isinstance(doc, dict) and doc.get("program") == "rateseries" and isinstance(doc.get("tests"), list)
            and all(isinstance(t, dict) and isinstance(t.get("name"), str) for t in doc["tests"])):
        return None
    doc["tests"] = [_entry(t) for t in doc["tests"]]
    return doc


def _steps(folder):
    """The record's steps.json as Record.steps holds it, or None for a
    record made without one (or one that cannot be read)."""
    try:
        doc = json.loads(regular.read_bytes(folder / STEPS).decode("utf-8"))
        found = {}
        for test in doc["tests"]:
            found[test["test"]] = {f: (c.get("significant") is True, c.get("direction"))
                                   for f, c in test["figures"].items() if isinstance(c, dict)}
        return (doc["against"], found) if isinstance(doc["against"], str) else None
    except FileNotFoundError:
        return None
    except (OSError, ValueError, UnicodeDecodeError, RecursionError, KeyError, TypeError, AttributeError):
        return None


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


def read(history):
    """(the records of the history folder oldest first, by date and then id;
    the names in runs/ that look like a record but cannot be read as one).
    Hidden names (a record being made) and others are no records."""
    runs = Path(history) / RUNS
    records, unreadable = [], []
    for name in names(history):
        summary = _summary(runs / name)
        if summary is None:
            unreadable.append(name)
        else:
            records.append(Record(name, runs / name, summary, _steps(runs / name)))
    records.sort(key=_order)
    return records, unreadable


def _order(record):
    return record.id[:16], record.id


def newest(history, before):
    """The newest readable record of the history folder in the index's
    order before the id `before` (its summary only), or None."""
    runs = Path(history) / RUNS
    for name in sorted((n for n in names(history) if (n[:16], n) < (before[:16], before)),
                       key=lambda n: (n[:16], n), reverse=True):
        summary = _summary(runs / name)
        if summary is not None:
            return Record(name, runs / name, summary)
    return None
