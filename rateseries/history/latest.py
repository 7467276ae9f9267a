"""--baseline HISTORY: the newest archived run whose exit code was 0, the
last one accepted."""

from rateseries.common import messages
from rateseries.history import records


def accepted(history, shown, known=None):
    """(the newest record of `history` with exit code 0, its summary.json's
    bytes or None where `known` (records.load) held it without them); one
    Failure where it has none. Only the records newer than it are read."""
    for record, data in records.newest_first(history, {} if known is None else known):
        if record.summary.get("exit_code") == messages.PASSED:
            return record, data
    raise messages.Failure(messages.BASELINE_NO_ACCEPTED.format(path=shown))


def provenance(record):
    """The run as summary.json's baseline and the report's header name it."""
    return {"id": record.id, "model": record.summary.get("model"), "date": record.summary.get("date")}
