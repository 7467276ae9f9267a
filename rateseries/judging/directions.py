"""Which way each figure a test is judged by gets worse, and by how much:
the worsening of `after` against `before` in the figure's own units
(points for the hit rates), positive where it got worse. It serves the
plain figures and whole arrays of resampled ones alike. A figure without a
direction (a mean, a count, peakrate's ratios, which are bounded on both
sides) has none."""

import numpy as np

HIGHER_BETTER = ("u", "v", "w", "hit_rate", "fac2", "r")
LOWER_BETTER = ("nmse", "nad", "vg")
# |fb| and |ln mg| up: a bias of either sign is as bad.
ABSOLUTE = ("fb",)
LOGARITHMIC = ("mg",)


def has_direction(figure):
    return figure in HIGHER_BETTER + LOWER_BETTER + ABSOLUTE + LOGARITHMIC


def worsening(figure, before, after):
    """How much `figure` got worse from `before` to `after` (None: no direction)."""
    if figure in HIGHER_BETTER:
        return before - after
    if figure in LOWER_BETTER:
        return after - before
    if figure in ABSOLUTE:
        return np.abs(after) - np.abs(before)
    if figure in LOGARITHMIC:
        with np.errstate(divide="ignore", invalid="ignore"):
            return np.abs(np.log(after)) - np.abs(np.log(before))
    return None
