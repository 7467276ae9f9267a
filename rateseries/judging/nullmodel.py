"""The null model of a windrate test: what a model predicting 0 for every
component at every point would reach on the same compared points with the
same W and D. When it alone reaches the test's threshold, the test proves
nothing about the model: a weak test. docs/rateseries.md defines the rate."""

import math

from rateplot.documents import COMPONENTS


def null_hit(reference, beyond_limit, W, D):
    """Whether a model value of 0 hits the reference value by windrate's
    hit rule: v != 0 and |(w - v)/v| <= D, or else |w - v| <= W, with w = 0.
    `reference` is None where the document has null (a value that was not
    finite, which no comparison holds for); `beyond_limit` marks a value
    the reader drew at its limit, whose magnitude is past any W it accepts."""
    if reference is None or not math.isfinite(reference):
        return False
    if beyond_limit:
        # Finite and not 0: (0 - v)/v is -1, and |v| exceeds W.
        return 1.0 <= D
    w = 0.0
    return (reference != 0 and abs((w - reference) / reference) <= D) or abs(w - reference) <= W


def rates(report):
    """Component -> the null model's hit rate in percent over the points
    where the component was compared, computed as windrate computes its
    own (hits / compared, then times 100); 0 where nothing was compared."""
    result = {}
    for k, c in enumerate(COMPONENTS):
        compared = hits = 0
        for point in report.points:
            if point.hit[k] is None:
                continue
            compared += 1
            hits += null_hit(point.reference[k], point.clipped[k], report.W, report.D)
        result[c] = hits / compared * 100.0 if compared else 0.0
    return result


def weak_components(figures, threshold):
    """The compared components of a windrate test whose null model alone
    reaches `threshold`, in u, v, w order."""
    return [c for c, score in figures["components"].items()
            if score["compared"] > 0 and score.get("null_hit_rate") is not None
            and score["null_hit_rate"] >= threshold]


WEAK = "schwacher Test"


def weak_text(result):
    """"schwacher Test: v, w" for a windrate test whose null model alone
    reaches its threshold in those components; None for any other test."""
    if result.test.program != "windrate" or result.figures is None:
        return None
    weak = weak_components(result.figures, result.test.threshold)
    return "%s: %s" % (WEAK, ", ".join(weak)) if weak else None
