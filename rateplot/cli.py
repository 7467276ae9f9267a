"""The command line: rateplot [-o DATEI] [--threshold P] [--title TEXT] DOKUMENT...

Exit codes: 0 the figures are written (and with --threshold every compared
component of every test reaches it), 1 they are written but some component
stays below the threshold, 2 bad input, a bad command line or a failure of
any kind, nothing written; 130 interrupted.
"""

import warnings
from pathlib import Path

from rateplot import arguments, documents, messages, output, peakrate_figure, profrate_figure, series, \
    series_figure, windrate_figure
from rateplot.messages import write_output

SUCCESS = messages.SUCCESS
BELOW_THRESHOLD = 1
FAILURE = messages.FAILURE

FIGURES = {
    documents.WindrateReport: windrate_figure.draw,
    documents.ProfrateReport: profrate_figure.draw,
    documents.PeakrateReport: peakrate_figure.draw,
}


def default_output(name):
    """The document's name with ".png" in place of its extension."""
    path = Path(name)
    target = path.with_suffix(".png")
    return target if target != path else path.with_name(path.name + ".png")


def run(argv):
    names, options, answer = arguments.parse(argv)
    if answer is not None:
        write_output(answer)
        return SUCCESS
    return draw(names, options)


def draw(names, options):
    """The figures of the documents `names` by the `options` arguments.parse read."""
    if options["output"] is None and (len(names) > 1 or names[0] == documents.STANDARD_INPUT):
        raise messages.Failure(messages.OUTPUT_NEEDED)
    threshold, heading = options["threshold"], options["title"]
    reports = [documents.read_document(name) for name in names]
    # An empty -o is a name without an extension, not "no -o".
    target = options["output"] if options["output"] is not None else str(default_output(names[0]))
    windrate = [r for r in reports if isinstance(r, documents.WindrateReport)]
    if threshold is not None and not windrate:
        raise messages.Failure(messages.THRESHOLD_NEEDS_WINDRATE)
    rows = [series.row_of(report, threshold) for report in windrate]
    summary_pages = series_figure.pages(rows) if len(rows) >= 2 else []

    def figures():
        # Drawn one at a time as the pages are written, so a long series
        # never holds more than one figure.
        for report in reports:
            if isinstance(report, documents.WindrateReport):
                yield windrate_figure.draw(report, heading, threshold)
            else:
                yield FIGURES[type(report)](report, heading)
        if summary_pages:
            yield from series_figure.draw_pages(rows, heading)

    with output.Pages(target, len(reports) + len(summary_pages), names) as pages:
        pages.write(figures())
        if threshold is not None:
            # Flushed before any figure is put in place: a table that
            # cannot be written leaves no figure.
            write_output(series.table(rows))
        pages.commit()
    if threshold is None:
        return SUCCESS
    return SUCCESS if all(series.reaches(row.rates, threshold) for row in rows) else BELOW_THRESHOLD


def quietly(function, *args):
    """function(*args), with matplotlib's warnings kept from standard error,
    where they would be lines beside the one message."""
    warnings.simplefilter("ignore")
    return function(*args)


def run_quietly(argv):
    return quietly(run, argv)
