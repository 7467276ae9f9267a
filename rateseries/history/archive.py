"""Adding a run to its history, and writing what the history shows: the
record, then index.json, history.html and history.json rebuilt from every
record. Runs archiving into one folder at once each write the three whole;
each writer looks at runs/ again after its writes and writes once more
when a record came in meanwhile, so the last writes hold every record."""

from rateseries.common import messages
from rateseries.history import files, folder, index, page, records, rows, timeline


def write_views(history, shown, found, unreadable, target=None, pattern=None, last=None):
    """The page of the records `found` into `target` (None: the history's
    history.html, and history.json beside it)."""
    line = timeline.build(found, pattern, last)
    if pattern is not None and not line.tests:
        raise messages.Failure(messages.HISTORY_NO_TESTS.format(pattern=messages.visible(pattern)))
    files.write(target if target is not None else history / folder.PAGE, page.render(line, shown, unreadable))
    if target is None:
        files.write(history / folder.ROWS, rows.render(line))


def refresh(history, shown, known=None):
    """index.json, history.html and history.json of every record, until no
    record came in while they were written; `known`: the records read
    before (records.load), not read again."""
    known = {} if known is None else known
    written = None
    while True:
        listed = records.names(history)
        if listed == written:
            return
        found, unreadable = records.read(history, known)
        files.write(history / index.INDEX, index.render(found))
        if found:
            write_views(history, shown, found, unreadable)
        written = [r.id for r in found] + unreadable
        written.sort()


def add(history, shown, date, summary, documents, known=None):
    """Archives the run (its summary.json bytes and its documents, (path,
    bytes) each) and refreshes the views; the new record is taken from
    these bytes, not read back."""
    known = {} if known is None else known
    name, new = records.add(history, date, summary, documents)
    if new:
        known[name] = (records.made(history, name, summary, dict(documents).get(records.STEPS)), None)
    refresh(history, shown, known)
