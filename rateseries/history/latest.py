"""--baseline HISTORY: the newest archived run whose exit code was 0, the
last one accepted."""

from rateseries.common import messages
from rateseries.history import records


def accepted(history, shown):
    """The newest record of `history` with exit code 0; one Failure where it has none."""
    found, _ = records.read(history)
    for record in reversed(found):
        if record.summary.get("exit_code") == messages.PASSED:
            return record
    raise messages.Failure(messages.BASELINE_NO_ACCEPTED.format(path=shown))


def provenance(record):
    """The run as summary.json's baseline and the report's header name it."""
    return {"id": record.id, "model": record.summary.get("model"), "date": record.summary.get("date")}
