"""What a figure worker does: a test's document read with rateplot's
checked reader and drawn with rateplot's figure code as SVG, and the summary
figure of the windrate tests. Dense point clouds are rasterised inside the
SVG, so a test with 100,000 points stays a few hundred KB."""

import dataclasses
import gc
import io
import json

import matplotlib

from rateplot import documents, output, peakrate_figure, profrate_figure, series_figure, windrate_figure
from rateseries.judging import facts, sampling
from rateseries.writing import comparison_figure

# The printed page (A4 within report.css's @page margins) in inches, less
# the summary's heading, which the figure's first page shares.
PRINTED_WIDTH = 180 / 25.4
PRINTED_HEIGHT = (265 - 22) / 25.4
# Above this many points in one figure its point clouds become an image.
RASTER_LIMIT = 3000
RASTER_DPI = 150


def _svg(figure):
    buffer = io.BytesIO()
    # Texts as text, not as paths: the report's figures can be searched and
    # their titles read in the printed PDF, and they are smaller.
    with matplotlib.rc_context({"svg.fonttype": "none"}):
        figure.savefig(buffer, format="svg", metadata=output.METADATA["svg"], dpi=RASTER_DPI,
                       backend="module://rateplot.svg_backend")
    return buffer.getvalue()


# The windrate figure of this process, refilled for each test: made once,
# where the module is imported (on Linux in the fork server).
_windrate = windrate_figure.new_canvas()
# profrate's, one for each number of profiles met; peakrate's.
_profrate = {}
_peakrate = peakrate_figure.new_figure()


def test_figure(name, document, judged, program, threshold=None, job=None):
    """(facts, svg bytes, differences, steps) of a test's document, which
    `program` wrote, judged by `judged` (criteria.Judged: profrate's
    parameters, peakrate's bounds drawn) and windrate's `threshold` (its
    rates shown against it); the facts with their intervals and the
    differences to the baseline and to the history's record before by the
    bootstrap `job` (sampling.Job; None: no intervals). A document rateplot refuses (another program's among
    them) raises rateplot's Failure with its one-line reason."""
    report = documents.parse(name, document, program)
    # The figure is labelled by the test's name, as the whole report is.
    renamed = dataclasses.replace(report, folder=name)
    if isinstance(report, documents.PeakrateReport):
        figure = peakrate_figure.fill(_peakrate, renamed, bounds={b.figure: (b.low, b.high) for b in judged.bounds})
    elif isinstance(report, documents.WindrateReport):
        figure = windrate_figure.fill(_windrate, renamed, threshold=threshold, raster_limit=RASTER_LIMIT)
    else:
        count = profrate_figure.panels(report)
        if count not in _profrate:
            _profrate[count] = profrate_figure.new_figure(count)
        figure = profrate_figure.fill(_profrate[count], renamed)
    doc = json.loads(document)
    found = facts.of(report, doc, judged.parameters)
    differences = sampling.add(found, report, doc, judged.parameters, job, program)
    return found, _svg(figure), differences, sampling.steps(found, report, doc, judged.parameters, job, program)


def _warm_up():
    # The first figure of a process loads fonts and caches; drawn once where
    # the module is imported (on Linux in the fork server), every worker
    # starts warm.
    _svg(_windrate.figure)


def printed_page_size(count):
    """Rows per page of the summary figure: as many as fit a printed page
    (the figure scaled to the page's width), the pages as even as they go,
    26 rows in two pages of 13 rather than 18 and 8."""
    fitting = series_figure.rows_fitting(PRINTED_HEIGHT * series_figure.WIDTH / PRINTED_WIDTH)
    pages = -(-count // fitting)
    return -(-count // pages) if pages else fitting


def summary(rows, heading):
    """The summary figure's pages (rateplot's series.SummaryRow each) as SVG."""
    return [_svg(figure) for figure in series_figure.draw_pages(rows, heading, printed_page_size(len(rows)))]

def comparison(rows, heading):
    """The comparison figure's pages (comparison_figure's rows) as SVG, each
    fitting a printed page as the summary figure's do."""
    return [_svg(figure) for figure in comparison_figure.draw_pages(rows, heading, printed_page_size(len(rows)))]


_warm_up()
# Forked workers share the imported modules' pages until they write them; the
# collector, walking every object, would write them all.
gc.freeze()
