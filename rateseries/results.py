"""What a run of a series leaves: per test its outcome and verdict, and the
whole run's facts (title, date, versions, exit code)."""

import dataclasses
import re
from dataclasses import dataclass
from datetime import datetime

from rateplot import version
from rateseries.judging import baseline, bootstrap, verdicts
from rateseries.writing.identity import Identity
from rateseries.seriesfile import Test


@dataclass
class Result:
    number: int  # from 1, in the order of the series file
    test: Test
    command: list
    exit_code: int | None
    verdict: str
    message: str | None  # the program's message, or why the test failed
    figures: dict | None  # facts.of the document, where the program succeeded
    document: bytes | None
    text: bytes | None
    svg: bytes | None
    checks: list  # criteria.checks of the figures; empty when nothing is judged
    digits: int = 3  # of the numbers in tests/: as many as the series' last number needs, at least 3
    inputs: list | None = None  # fingerprints.Hasher.of: what the program read
    baseline: dict | None = None  # baseline.judge: the earlier test of the name, or None
    started: datetime | None = None  # when its program started, in the machine's zone
    seconds: float | None = None  # the program's wall time (its --json run)
    differences: dict | None = None  # sampling.add: the resampled differences to the baseline, or None
    steps: dict | None = None  # sampling.steps: those to the history's record before, where it is not the baseline

    @property
    def stem(self):
        """The test's files in tests/: its number keeps them apart and in
        order (with the same digits for every test, so that they sort as the
        series runs), its name (reduced to safe characters) tells them apart."""
        safe = re.sub(r"[^A-Za-z0-9._-]+", "_", self.test.name).strip("._")[:60]
        return "%0*d-%s" % (self.digits, self.number, safe or "test")


@dataclass
class Run:
    title: str
    date: str  # ISO 8601, UTC
    versions: dict  # program -> version
    results: list
    summary_svgs: list  # the summary figure's pages
    identity: Identity
    series_file: dict | None = None  # {path, sha256}
    baseline: object = None  # baseline.Baseline, or None
    comparison_svgs: list = dataclasses.field(default_factory=list)  # the comparison figure's pages
    fixed_date: datetime | None = None  # SOURCE_DATE_EPOCH's date, which stands for every test's start
    settings: bootstrap.Settings = bootstrap.Settings()  # --resamples and --confidence
    tools: dict = dataclasses.field(default_factory=version.document)  # rateseries', rateplot's version, the commit
    skipped: tuple = ()  # seriesfile.Skipped: the folders the patterns left out

    @property
    def removed(self):
        """The baseline's tests this run does not have."""
        return baseline.removed(self.baseline, self.results) if self.baseline is not None else []

    @property
    def verdicts(self):
        return [r.verdict for r in self.results]

    @property
    def exit_code(self):
        return verdicts.exit_code(self.verdicts)

    @property
    def counts(self):
        return verdicts.counts(self.verdicts)
