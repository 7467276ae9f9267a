"""The run's date: now, or fixed by SOURCE_DATE_EPOCH so that the same
inputs give the same bytes, and its two texts. A malformed or unreachable
epoch is an error, not a guess (the reproducible-builds rule)."""

import os
import re
from datetime import datetime, timedelta, timezone

from rateseries.common import messages

# An optional minus sign and ASCII digits: int() would also take "1_000",
# " 42" and digits of other scripts.
_EPOCH = re.compile(r"-?[0-9]+")
_START = datetime(1970, 1, 1, tzinfo=timezone.utc)


def run_date():
    """When the run was, in UTC, to the second."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:  # unset or empty: not fixed
        return datetime.now(timezone.utc).replace(microsecond=0)
    if not _EPOCH.fullmatch(epoch):
        raise messages.Failure(messages.BAD_EPOCH.format(value=messages.visible(epoch)))
    try:
        # datetime holds the years 1 to 9999; the platform's time_t does not matter.
        return _START + timedelta(seconds=int(epoch))
    except (OverflowError, ValueError):  # ValueError: more digits than int() converts
        raise messages.Failure(messages.EPOCH_OUT_OF_RANGE.format(value=epoch)) from None


def fixed():
    """Whether SOURCE_DATE_EPOCH fixes the date (and so every time a run writes)."""
    return bool(os.environ.get("SOURCE_DATE_EPOCH"))


# strftime's %Y writes the year 36 as "36" on glibc: every field by hand,
# the year with four digits.
def iso(date):
    """2025-12-24T00:00:00Z, as summary.json and junit.xml hold it."""
    return "%04d-%02d-%02dT%02d:%02d:%02dZ" % (date.year, date.month, date.day, date.hour, date.minute, date.second)


def shown(date):
    """24.12.2025, 00:00 UTC, as the report shows it."""
    return "%02d.%02d.%04d, %02d:%02d UTC" % (date.day, date.month, date.year, date.hour, date.minute)
