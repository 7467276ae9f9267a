"""windrate's hit-rate test as three scatter panels, u, v and w: normalised
model against reference, the 1:1 line and the hit region
|w − v| ≤ max(W, D·|v|) shaded, hits and misses apart."""

from rateplot import style
from rateplot.documents import COMPONENTS

HIT_LABEL = "Treffer"
MISS_LABEL = "außerhalb der Toleranz"
CLIPPED_LABEL = "am Rand begrenzt"
BAND_LABEL = "Trefferbereich"
IDENTITY_LABEL = "Modell = Referenz"


def half_width(v, W, D):
    """How far a model value may lie from the reference v and still hit."""
    return max(W, D * abs(v))


def band_nodes(low, high, W, D):
    """The references at which the band's edges are drawn: the ends and
    every kink of max(W, D·|v|) between them, so the straight pieces are exact."""
    nodes = {low, high}
    if D > 0:
        nodes.update(v for v in (-W / D, W / D) if low < v < high)
    return sorted(nodes)


def panel_title(letter, component, threshold=None):
    """The panel's title; against `threshold` its rate never rounds across it."""
    return "Trefferquote %s: %s %% (%d Werte)" % (letter, style.percent(component.hit_rate, threshold),
                                                component.compared)


def _limits(values):
    if not values:
        return -1.0, 1.0
    low, high = min(values), max(values)
    # Never an empty span, however close the values lie.
    pad = max(0.05 * (high - low), 1e-6 * max(abs(low), abs(high)), 1e-6)
    return low - pad, high + pad


def _panel(ax, letter, index, report, threshold):
    hits, misses, clipped = [], [], []
    for point in report.points:
        hit = point.hit[index]
        model = point.model[index]
        if hit is None or model is None or point.reference[index] is None:
            continue
        # A value the document gave beyond the axis is drawn at its limit, as a mark of its own.
        (clipped if point.clipped[index] else hits if hit else misses).append((point.reference[index], model))
    compared = hits + misses + clipped
    low, high = _limits([value for pair in compared for value in pair])

    nodes = band_nodes(low, high, report.W, report.D)
    ax.fill_between(nodes, [v - half_width(v, report.W, report.D) for v in nodes],
                    [v + half_width(v, report.W, report.D) for v in nodes],
                    color=style.BAND, linewidth=0, label=BAND_LABEL)
    ax.plot([low, high], [low, high], color="black", linewidth=0.8, label=IDENTITY_LABEL)
    ax.scatter([r for r, _ in hits], [m for _, m in hits], label=HIT_LABEL, zorder=3, **style.HIT)
    ax.scatter([r for r, _ in misses], [m for _, m in misses], label=MISS_LABEL, zorder=3, **style.MISS)
    if clipped:
        ax.scatter([r for r, _ in clipped], [m for _, m in clipped], label=CLIPPED_LABEL, zorder=4, **style.CLIPPED)
    if not compared:
        ax.text(0.5, 0.5, "keine verglichenen Werte", transform=ax.transAxes, ha="center", va="center")

    ax.set_xlim(low, high)
    ax.set_ylim(low, high)
    ax.set_aspect("equal")
    ax.set_title(panel_title(letter, report.components[letter], threshold))
    ax.set_xlabel("Referenz %s (normiert)" % letter)
    ax.set_ylabel("Modell %s (normiert)" % letter)


def draw(report, heading=None, threshold=None):
    figure = style.new_figure(13, 4.7)
    axes = figure.subplots(1, 3)
    for index, (ax, letter) in enumerate(zip(axes, COMPONENTS)):
        _panel(ax, letter, index, report, threshold)
    axes[0].legend(loc="upper left", fontsize="small")
    style.title(figure, heading, "Test %s (%s gegen %s): W = %s, D = %s" % (
        style.name(report.folder), style.name(report.wind_field), style.name(report.reference_data),
        style.number(report.W), style.number(report.D)))
    style.clipped_note(figure, report.clipped)
    return figure
