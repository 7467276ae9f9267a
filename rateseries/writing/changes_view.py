"""How the report words a figure's change against the baseline: the
difference and its interval in the figure's terms (points for the hit
rates and fac2), and whether it is significant or in the noise; the judged
figures that changed, worst first, for the comparison block; and each
test's largest significant worsening for the overview. A worsening is
significant as the gate judges it (Benjamini-Hochberg); an improvement, or
a figure without a worse direction, where its interval does not hold 0."""

from rateseries.judging import baseline, criteria, directions

SIGNIFICANT, NOISE = "signifikant", "im Rauschen"
# The order of the comparison block: significant worsenings, then the others that got worse, then the
# figures without a direction, then the improvements.
WORSE, WORSE_IN_NOISE, UNDIRECTED, BETTER = range(4)


def interval_text(program, figure, interval):
    """A difference's interval as "[-15.6; -3.3]"; "–" without one."""
    if interval is None:
        return "–"
    return "[%s; %s]" % (baseline.difference_text(program, figure, interval["low"]),
                         baseline.difference_text(program, figure, interval["high"]))


def worsening(figure, pair):
    """How much the figure got worse (positive) or better (negative); None without a direction or a value."""
    if pair["difference"] is None or not directions.has_direction(figure):
        return None
    return float(directions.worsening(figure, pair["before"], pair["after"]))


def finding(figure, pair):
    """SIGNIFICANT, NOISE, or None where the figure did not change or the run has nothing to judge it by."""
    if pair["difference"] in (None, 0.0):
        return None
    worse = worsening(figure, pair)
    if worse is not None and worse > 0 and pair["significant"] is not None:
        return SIGNIFICANT if pair["significant"] else NOISE
    interval = pair["interval"]
    if interval is None:
        return None
    return SIGNIFICANT if interval["low"] > 0 or interval["high"] < 0 else NOISE


def judged(result):
    """The figures a test is judged by: windrate's compared components, profrate's
    hit_rate and fac2 (the --max-drop gates) and what its criteria name, peakrate's bounded cases."""
    figures = {check["figure"] for check in result.checks}
    if result.test.program == "profrate":
        figures |= set(baseline.WATCHED["profrate"])
    return figures


def _kind(figure, pair):
    worse = worsening(figure, pair)
    if worse is None:
        return UNDIRECTED
    if worse <= 0:
        return BETTER
    return WORSE if finding(figure, pair) == SIGNIFICANT else WORSE_IN_NOISE


def _scaled(program, figure, pair):
    return abs(pair["difference"]) * baseline.WATCHED.get(program, {}).get(figure, 1.0)


def changed(result):
    """(figure, pair) of each judged figure of `result` that changed, worst first."""
    if result.baseline is None:
        return []
    found = [(figure, pair) for figure, pair in result.baseline["changes"].items()
             if figure in judged(result) and pair["difference"] not in (None, 0.0)]
    return sorted(found, key=lambda item: (_kind(*item), -_scaled(result.test.program, *item)))


def sort_key(result, figure, pair):
    """Worst first across tests: the kind of change, then its size."""
    return _kind(figure, pair), -_scaled(result.test.program, figure, pair), result.number


def worst(result):
    """The test's largest significant worsening of a judged figure, as (figure, pair), or None."""
    for figure, pair in changed(result):
        if _kind(figure, pair) == WORSE:
            return figure, pair
        break
    return None


def relative_text(pair):
    """A peakrate ratio's move, relative to the baseline's: "+92 %"."""
    if pair["difference"] is None or not pair["before"]:
        return "–"
    return "%+.0f %%" % (pair["difference"] / abs(pair["before"]) * 100)


def value_with_counts(result, earlier, figure, value, before):
    """A hit rate with its counts, "87.8 % (79/90)", where the run has them."""
    text = criteria.figure_text(figure, value)
    if result.test.program != "windrate" or value is None:
        return text
    if before:
        counts = (earlier.counts or {}).get(figure) if earlier is not None else None
    else:
        score = (result.figures or {}).get("components", {}).get(figure)
        counts = (score["hits"], score["compared"]) if score else None
    return "%s (%d/%d)" % (text, *counts) if counts else text
