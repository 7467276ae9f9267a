"""The summary page of a series of windrate tests: the hit rate of every
test and component as grouped bars, with the threshold as a line."""

from rateplot import style
from rateplot.documents import COMPONENTS
from rateplot.series import compared_rates

BAR_WIDTH = 0.26


def threshold_label(threshold):
    return "Schwelle %s %%" % style.number(threshold)


def draw(reports, threshold=None, heading=None):
    figure = style.new_figure(max(7, 1.2 * len(reports) + 3), 5)
    ax = figure.subplots()
    rates = [compared_rates(report) for report in reports]
    for offset, c in enumerate(COMPONENTS):
        # A component without compared values has no rate and gets no bar.
        tests = [n for n, r in enumerate(rates) if c in r]
        ax.bar([n + (offset - 1) * BAR_WIDTH for n in tests], [rates[n][c] for n in tests], BAR_WIDTH,
               label=c, edgecolor="black", linewidth=0.5, **style.COMPONENT_STYLE[c])
    if threshold is not None:
        ax.axhline(threshold, color="#a50f15", linestyle="--", linewidth=1.2, label=threshold_label(threshold))
    ax.set_xticks(range(len(reports)), [style.name(report.folder) for report in reports],
                  rotation=30 if len(reports) > 6 else 0, ha="right" if len(reports) > 6 else "center")
    ax.set_ylim(0, 105)
    ax.set_ylabel("Trefferquote (%)")
    ax.set_xlabel("Test")
    ax.legend(loc="upper left", bbox_to_anchor=(1.01, 1), fontsize="small")
    style.title(figure, heading, "Trefferquoten der Testreihe (%d Tests)" % len(reports))
    return figure
