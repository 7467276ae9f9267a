"""Progress on standard error: a bar (count, current test, elapsed time)
where standard error is a terminal, a failed test printed above it as it
happens; one plain line per finished test where it is not; nothing with
--quiet. One closing line with the counts in every case."""

import os
import sys
import time

from tqdm import tqdm

from rateplot import messages as rateplot_messages
from rateseries.common import messages
from rateseries.judging import verdicts

PREFIX = "rateseries: "
CLOSING = "{total} Tests: {counts} ({seconds:.0f} s); {skipped}Bericht: {report}"


def say(line):
    """One line on standard error; a closed or full one does not end the run."""
    rateplot_messages.say("rateseries", line)


def _line(result, finished, total):
    # The count of finished tests, not the test's place in the file: the
    # tests finish in any order, and the count tells how far the run is.
    text = "[%d/%d] %s (%s): %s" % (finished, total, messages.visible(result.test.name), result.test.program,
                                    verdicts.WORDS[result.verdict])
    return text + (": " + messages.visible(result.message) if result.message else "")


class Progress:
    def __init__(self, total, quiet, skipped=()):
        if sys.stderr is None:  # started with standard error closed
            sys.stderr = open(os.devnull, "w")
        # A name the console's code page lacks must not end the run.
        sys.stderr.reconfigure(errors="backslashreplace")
        self.total = total
        self.quiet = quiet
        self.start = time.monotonic()
        self.count = 0
        self.bar = None
        self.skipped = skipped
        if not quiet:
            # Before the first test: a folder a pattern leaves out is never left out in silence.
            for folder in skipped:
                say(messages.skipped_text(folder))
        if not quiet and sys.stderr.isatty():
            # disable=None: tqdm itself stays silent on a redirected stream.
            self.bar = tqdm(total=total, file=sys.stderr, disable=None, unit="Test", leave=False)

    def finished(self, result):
        self.count += 1
        if self.quiet:
            return
        line = _line(result, self.count, self.total)
        if self.bar is not None:
            if result.verdict not in (verdicts.PASSED, verdicts.EXPECTED_FAILURE):
                self.bar.write(PREFIX + line, file=sys.stderr)
            self.bar.set_postfix_str(messages.visible(result.test.name), refresh=False)
            self.bar.update(1)
        else:
            say(line)

    def regressed(self, result):
        """A test the baseline's gate made regressed, once the whole series is in."""
        if self.quiet:
            return
        line = "%s (%s): %s: %s" % (messages.visible(result.test.name), result.test.program,
                                    verdicts.WORDS[result.verdict], messages.visible(result.message))
        if self.bar is not None:
            self.bar.write(PREFIX + line, file=sys.stderr)
        else:
            say(line)

    def close(self, counts, report):
        if self.bar is not None:
            self.bar.close()
        shown = ", ".join("%d %s" % (count, verdicts.WORDS[v]) for v, count in verdicts.shown_counts(counts))
        skipped = "".join(messages.skipped_text(folder) + "; " for folder in self.skipped)
        say(CLOSING.format(total=self.total, counts=shown, seconds=time.monotonic() - self.start, skipped=skipped,
                           report=messages.shown(str(report))))

    def abandon(self):
        if self.bar is not None:
            self.bar.close()
