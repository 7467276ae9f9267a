"""One judged figure of a test across the runs as a small inline SVG: its
values as a line (a dot on each run, the page's marker), its confidence
band where the runs have intervals, its criterion's bound, and the marks
of what changed. Integer coordinates in one fixed box, each mark kind one
path: at 200 runs a line stays a few kilobytes, and every line of the
page puts a run at the same x."""

from markupsafe import Markup, escape

from rateseries.judging import criteria, domains

WIDTH, HEIGHT = 1000, 84
LEFT, RIGHT = 72, 990  # the runs' x, the values' labels to the left
TOP, BOTTOM = 15, 68  # the values' y; the verdict's marks above, the reference's below
PAD = 0.06  # of the range, above and below the values


def dot_radius(count):
    """The radius of the dot on each run: as large as reads, at most a third of the runs' distance."""
    if count < 2:
        return 4
    return max(1, min(4, (RIGHT - LEFT) // (3 * (count - 1))))


def _range(line):
    values = []
    for p in line.points:
        if p is not None:
            values += [v for v in (p.value, p.low, p.high, p.min, p.max) if domains.real(v)]
    if not values:
        return 0.0, 1.0
    low, high = min(values), max(values)
    if low == high:
        spread = abs(low) * 0.1 or 1.0
        return low - spread, high + spread
    pad = (high - low) * PAD
    return low - pad, high + pad


class _Scale:
    def __init__(self, count, low, high):
        self.count, self.low, self.high = count, low, high

    def x(self, n):
        if self.count == 1:
            return (LEFT + RIGHT) // 2
        return LEFT + round((RIGHT - LEFT) * n / (self.count - 1))

    def y(self, value):
        return BOTTOM - round((value - self.low) / (self.high - self.low) * (BOTTOM - TOP))

    def half(self):
        """Half the distance between two runs."""
        return max(1, (RIGHT - LEFT) // max(1, 2 * (self.count - 1))) if self.count > 1 else 8


def _segments(points):
    """The runs of consecutive columns where `points` holds a value: [(n, value), ...] each."""
    segments, current = [], []
    for n, value in enumerate(points):
        if domains.real(value):
            current.append((n, value))
        elif current:
            segments.append(current)
            current = []
    if current:
        segments.append(current)
    return segments


def _polyline(coordinates):
    """M x y, then each further point relative to the one before (l dx dy),
    a lone point as a line of no length so that it keeps its dot."""
    (x0, y0), rest = coordinates[0], coordinates[1:]
    parts = ["M%d %d" % (x0, y0)]
    if not rest:
        parts.append("h0")
    for (x, y), (px, py) in zip(rest, coordinates):
        parts.append("l%d %d" % (x - px, y - py))
    return "".join(parts)


def _values(line, scale):
    return "".join(_polyline([(scale.x(n), scale.y(v)) for n, v in segment])
                   for segment in _segments([p.value if p is not None else None for p in line.points]))


def _band(line, scale):
    paths = []
    both = [(p.low, p.high) if p is not None and domains.real(p.low) and domains.real(p.high) else None for p in line.points]
    for segment in _segments([b[0] if b is not None else None for b in both]):
        upper = [(scale.x(n), scale.y(both[n][1])) for n, _ in segment]
        lower = [(scale.x(n), scale.y(both[n][0])) for n, _ in reversed(segment)]
        if len(segment) == 1:  # one run: a short bar across its interval
            x, _ = upper[0]
            upper = [(x - 3, upper[0][1]), (x + 3, upper[0][1])]
            lower = [(x + 3, lower[0][1]), (x - 3, lower[0][1])]
        paths.append(_polyline(upper + lower) + "z")
    return "".join(paths)


def _bound(line, scale, key):
    """The criterion's bound (min or max) as steps: a level across each run
    that has it, joined where it stays the same."""
    levels, last = [], None  # [x0, y, x1] each
    half = scale.half()
    for n, p in enumerate(line.points):
        value = getattr(p, key) if p is not None else None
        if not domains.real(value):
            last = None
            continue
        y = scale.y(value)
        x0, x1 = max(LEFT - half, scale.x(n) - half), scale.x(n) + half
        if last == (n - 1, y):
            levels[-1][2] = x1
        else:
            levels.append([x0, y, x1])
        last = (n, y)
    return "".join("M%d %dH%d" % tuple(level) for level in levels)


# A step's ring by its direction: one path of each, the worse ones filled.
STEPS = [("worse", "step worse", "Sprung (schlechter)"), ("better", "step better", "Sprung (besser)"),
         (None, "step", "Sprung")]


def _mark(kind, runs, d, title, columns):
    if not runs:
        return ""
    names = ", ".join(columns[n] for n in runs)
    return Markup('<path class="%s" data-runs="%s" d="%s"><title>%s: %s</title></path>') % (
        kind, " ".join(str(n + 1) for n in runs), d, title, names)


def draw(line, test, columns):
    """The SVG of `line`, a figure of `test` (timeline.TestLine); `columns`:
    each run's name as a mark's title gives it."""
    low, high = _range(line)
    scale = _Scale(len(line.points), low, high)
    values = {n: p.value for n, p in enumerate(line.points) if p is not None and domains.real(p.value)}
    parts = [Markup('<svg class="line" viewBox="0 0 %d %d" role="img" aria-label="%s">') % (WIDTH, HEIGHT,
                                                                                             line.figure)]
    band = _band(line, scale)
    if band:
        parts.append(Markup('<path class="band" d="%s"/>') % band)
    for key in ("min", "max"):
        bound = _bound(line, scale, key)
        if bound:
            parts.append(Markup('<path class="bound" d="%s"/>') % bound)
    parts.append(_mark("tools", test.tools, "".join("M%d 0V%d" % (scale.x(n) - scale.half(), HEIGHT)
                                                     for n in test.tools), "Werkzeug geändert", columns))
    value_path = _values(line, scale)
    if value_path:
        parts.append(Markup('<path class="value" d="%s"/>') % value_path)
    for direction, kind, title in STEPS:
        runs = [n for n in line.steps if n in values and line.directions.get(n) == direction]
        rings = "".join("M%d %da6 6 0 1 0 12 0a6 6 0 1 0-12 0" % (scale.x(n) - 6, scale.y(values[n])) for n in runs)
        parts.append(_mark(kind, runs, rings, title, columns))
    parts.append(_mark("flip", test.flips, "".join("M%d 2h12l-6 10z" % (scale.x(n) - 6) for n in test.flips),
                       "Ergebnis geändert", columns))
    parts.append(_mark("reference", test.reference,
                       "".join("M%d %dl5 6-5 6-5-6z" % (scale.x(n), BOTTOM + 3) for n in test.reference),
                       "Referenzdaten geändert", columns))
    # The largest and the smallest value, each at its height (the smallest
    # left out where it would overlap the largest), written as the report
    # writes a figure against the bound of its run.
    shown = [max(values, key=values.get), min(values, key=values.get)] if values else []
    if len(shown) == 2 and scale.y(values[shown[1]]) - scale.y(values[shown[0]]) < 14:
        shown.pop()
    for n in shown:
        point = line.points[n]
        parts.append(Markup('<text class="axis" x="%d" y="%d">%s</text>') % (
            LEFT - 10, scale.y(point.value) + 4, criteria.number_text(line.figure, point.value, point.min, point.max)))
    parts.append(Markup("</svg>"))
    return escape("").join(parts)
