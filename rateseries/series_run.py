"""A whole series: each test's program runs in a thread of its own (the
work is the child process), at most `jobs` at a time; a test whose program
succeeded goes on to the figure pool; the verdicts come in as the figures
are done. An interrupt ends the children and the workers and is raised on."""

import json
import queue
import re
import signal
from concurrent.futures import ThreadPoolExecutor

from rateplot.series import SummaryRow
from rateseries.common import messages, output
from rateseries.judging import baseline, bootstrap, criteria, facts, sampling, verdicts
from rateseries.running import fingerprints, pool, runner
from rateseries.running.programs import FAILURE_CODES
from rateseries.results import Result

WAIT = 0.2
# The escape of a UTF-16 surrogate; the check it guards is rarely needed.
_SURROGATE = re.compile(rb"\\u[dD][89a-fA-F]")
# What the figure workers run; only they import matplotlib.
DRAWING = "rateseries.writing.drawing"
FAILED_PROGRAM = "{program} ist gescheitert (Exit-Code {code}): {message}"
FAILED_SILENT = "{program} ist gescheitert (Exit-Code {code}) und hat kein Dokument geschrieben"
KILLED = "{program} ist durch das Signal {signal} beendet worden"
# A test that expects its program to fail, whose program ended otherwise.
NOT_AS_EXPECTED = "{message} (erwartet: {expected})"
EXPECTED_ANY = "sein Scheitern mit Exit-Code und Fehlerdokument"
EXPECTED_CODE = "Exit-Code {code} mit Fehlerdokument"
NO_FIGURE = "Figur nicht gezeichnet: {reason}"
WORKER_DIED = "der Figur-Prozess ist abgestürzt ({reason})"


def _ending(outcome, program):
    """(the program's own message when it failed, or None when it
    succeeded; its exit code where it failed as it documents a failure: one
    of its failure codes, with its failure document)."""
    if outcome.message is not None:
        return outcome.message, None
    if outcome.exit_code < 0:
        try:
            name = signal.Signals(-outcome.exit_code).name
        except ValueError:
            name = str(-outcome.exit_code)
        return KILLED.format(program=program, signal=name), None
    try:
        doc = json.loads(outcome.document.decode("utf-8"))
        if _SURROGATE.search(outcome.document):
            # JSON may escape half of a UTF-16 pair alone, which is no text:
            # such a document could be written neither to summary.json nor
            # to the report. (UnicodeEncodeError is a ValueError.)
            json.dumps(doc, ensure_ascii=False).encode("utf-8")
        error = doc.get("error") if isinstance(doc, dict) else None
    except (ValueError, UnicodeDecodeError, RecursionError):  # nested past the parser's depth: no document
        doc, error = None, None
    if isinstance(error, dict):
        documented = outcome.exit_code in FAILURE_CODES[program] and \
            error.get("exit_code") == outcome.exit_code and isinstance(error.get("message"), str)
        return (FAILED_PROGRAM.format(program=program, code=outcome.exit_code, message=error.get("message")),
                outcome.exit_code if documented else None)
    if outcome.exit_code != 0 or doc is None:
        return FAILED_SILENT.format(program=program, code=outcome.exit_code), None
    return None, None


def _result(number, test, outcome, ending, figure, total):
    """The test's result from its run, how the run ended (_ending) and,
    where it got one, its figure job, the `total`-th test the last of the
    series."""
    failure, failure_code = ending
    figures = svg = differences = steps = None
    if failure is None:
        try:
            figures, svg, differences, steps = figure.result()
        except pool.CannotStart as e:
            # Not this test's fault: no figure of any test can be drawn.
            raise messages.Failure(messages.NO_FIGURE_WORKER.format(reason=e)) from None
        except pool.WorkerDied as e:
            failure = WORKER_DIED.format(reason=e)
        except pool.JobFailed as e:
            failure = NO_FIGURE.format(reason=e)
    checks = []
    if failure is None:
        checks = criteria.checks(test, figures)
        verdict = verdicts.of(test.program, figures, checks)
    else:
        verdict = verdicts.FAILED
    verdict = verdicts.expected(test.expect, verdict, failure_code)
    if verdict == verdicts.FAILED and test.expect is not None:
        failure = NOT_AS_EXPECTED.format(message=failure, expected=EXPECTED_ANY if test.expect == verdicts.EXPECT_FAILED
                                         else EXPECTED_CODE.format(code=test.expect))
    return Result(number, test, outcome.command, outcome.exit_code, verdict, failure, figures,
                  outcome.document, outcome.text, svg, checks, digits=max(3, len(str(total))),
                  started=outcome.started, seconds=outcome.seconds, differences=differences, steps=steps)


def _summary_rows(results):
    return [SummaryRow(r.test.name, facts.compared_rates(r.figures), r.test.threshold,
                       baseline.rate_intervals("windrate", r.figures) or {})
            for r in results if r.test.program == "windrate" and r.figures is not None]


def _comparison_rows(results, earlier):
    """The windrate tests the baseline has too: (name, before, after,
    threshold, failed, before intervals, after intervals); the baseline's
    rates as it has them, a test whose program failed now marked so."""
    rows = []
    for r in results:
        if r.test.program == "windrate" and r.baseline is not None:
            old = earlier.tests[r.test.name]
            before = dict(old.figures) if old.program == "windrate" else {}
            after = facts.compared_rates(r.figures) if r.figures is not None else {}
            rows.append((r.test.name, before, after, r.test.threshold, r.verdict == verdicts.FAILED,
                         old.intervals or {}, baseline.rate_intervals("windrate", r.figures) or {}))
    return rows


def _submit(figures, function, rows):
    return figures.submit(DRAWING, function, rows, None) if rows else None


def _pages(future):
    if future is None:
        return []
    try:
        return future.result()
    except pool.CannotStart as e:
        raise messages.Failure(messages.NO_FIGURE_WORKER.format(reason=e)) from None
    except (pool.WorkerDied, pool.JobFailed):
        # The tests keep their verdicts; the report goes without this figure.
        return []


def run(series, programs, jobs, timeout, progress, earlier=None, memory=None, settings=bootstrap.Settings(),
        before=None):
    """The results of every test in order, the summary figure's pages and,
    with a baseline (`earlier`), the comparison figure's pages; each program
    under an address space of `memory` bytes (None: no limit), its figures'
    intervals by the bootstrap `settings`, and their differences to the
    history's record before (`before`, a baseline.Baseline) where given."""
    base = series.path.resolve().parent
    tests = series.tests
    children = runner.Children(memory)
    # Half the cores: with a worker on every core each figure cost a fifth more
    # CPU time (bench/README.md) for a second less on 200 tests.
    figures = pool.Pool(min(jobs, len(tests), max(1, runner.cores() // 2)))
    done = queue.Queue()
    hasher = fingerprints.Hasher()

    def one(number, test):
        try:
            outcome = runner.run(test, programs[test.program], base, timeout, children)
            inputs = hasher.of(outcome.document, base)
            future = None
            ending = _ending(outcome, test.program)
            if ending[0] is None:
                job = sampling.Job(settings, bootstrap.seed(test.name, inputs),
                                   baseline.document_of(earlier, test) if earlier is not None else None,
                                   baseline.document_of(before, test) if before is not None else None)
                future = figures.submit(DRAWING, "test_figure", test.name, outcome.document, test.judged,
                                        test.program, test.threshold, job)
                future.add_done_callback(lambda f: done.put((number, test, outcome, ending, inputs, f)))
            else:
                done.put((number, test, outcome, ending, inputs, None))
        except runner.Stopped:
            pass
        except BaseException as e:  # noqa: BLE001 - handed to the main thread, which raises it
            done.put(e)

    threads = ThreadPoolExecutor(max_workers=min(jobs, len(tests)), thread_name_prefix="test")
    try:
        for number, test in enumerate(tests, 1):
            threads.submit(one, number, test)
        results = [None] * len(tests)
        for _ in tests:
            while True:
                try:
                    item = done.get(timeout=WAIT)
                    break
                except queue.Empty:
                    continue
            if isinstance(item, BaseException):
                raise item
            number, test, outcome, ending, inputs, figure = item
            result = _result(number, test, outcome, ending, figure, len(tests))
            result.inputs = inputs
            if earlier is not None:
                baseline.judge(result, earlier)
            results[number - 1] = result
            progress.finished(result)
        if earlier is not None:
            # Significance is judged over the whole series at once.
            for result in baseline.gate(results, earlier, settings):
                progress.regressed(result)
        summary = _submit(figures, "summary", _summary_rows(results))
        comparison = _submit(figures, "comparison", _comparison_rows(results, earlier) if earlier is not None else [])
        pages, comparison = _pages(summary), _pages(comparison)
        threads.shutdown()
        figures.close()
        return results, pages, comparison
    except BaseException:
        # A second Ctrl-C while the children and workers are ended would
        # leave them to end on their own, and cut the interpreter's exit short.
        output.ignore_ending_signals()
        children.stop()
        threads.shutdown(wait=False, cancel_futures=True)
        figures.kill()
        raise
