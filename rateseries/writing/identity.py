"""Who ran a series, where, against what: the facts that head the report
and summary.json, so that a printed report says which model it verified
with which programs, on which machine. --anonymous leaves out the host and
the user, for a report that goes outside."""

import getpass
import os
import socket
from dataclasses import dataclass

from rateseries.common import messages
from rateseries.judging import rates

OWN_THRESHOLDS = "{threshold} % ({count} {tests} mit eigener Schwelle)"
ONLY_OWN = "je Test eigene"


@dataclass(frozen=True)
class Identity:
    model: str | None
    description: str | None
    series_file: str  # the series file's name, as given on the command line
    threshold: float | None  # the series' own, at the top of its file
    own_thresholds: int  # windrate tests judged by a threshold other than the series'
    host: str | None  # None: left out (--anonymous) or not known
    user: str | None


def _user():
    try:
        return getpass.getuser()
    except (OSError, KeyError):  # no login name in the environment and none for the uid
        return None


def _host():
    try:
        return socket.gethostname() or None
    except OSError:
        return None


def of(series, anonymous):
    windrate = [t for t in series.tests if t.program == "windrate"]
    own = sum(1 for t in windrate if t.threshold != series.threshold)
    return Identity(series.model, series.description, messages.shown(os.fsdecode(series.path.name)), series.threshold,
                    own, None if anonymous else _host(), None if anonymous else _user())


def threshold_text(identity, has_windrate):
    """The series' threshold as the header shows it, and how many tests have
    their own; None where no windrate test is judged by one."""
    if not has_windrate:
        return None
    if identity.threshold is None:
        return ONLY_OWN
    shown = rates.threshold_text(identity.threshold)
    if identity.own_thresholds == 0:
        return shown + " %"
    return OWN_THRESHOLDS.format(threshold=shown, count=identity.own_thresholds,
                                 tests="Test" if identity.own_thresholds == 1 else "Tests")
