"""Marker paths that remember their extents. Each time a collection of
markers is drawn, matplotlib asks its marker's extents to choose the fast
way of drawing it; for a circle that is a search of every curve's extrema,
about 2 ms, which over thousands of figures costs more than the points
themselves. The marker's shape never changes, so its extents under a given
transform are computed once."""

from matplotlib.path import Path
from matplotlib.transforms import Bbox


class KeptExtents(Path):
    """A Path whose extents are kept per affine transform (a figure is drawn
    at a few resolutions only: its own, the vector formats' and the
    rasterised clouds')."""

    LIMIT = 16

    def get_extents(self, transform=None, **kwargs):
        if kwargs or (transform is not None and not transform.is_affine):
            return super().get_extents(transform, **kwargs)
        key = None if transform is None else transform.get_matrix().tobytes()
        kept = self.__dict__.setdefault("_kept_extents", {})
        if key not in kept:
            if len(kept) >= self.LIMIT:
                kept.clear()
            kept[key] = super().get_extents(transform).get_points().copy()
        return Bbox(kept[key].copy())


def keep_extents(collection):
    """`collection`'s marker paths made ones that keep their extents."""
    collection.set_paths([KeptExtents(path.vertices, path.codes) for path in collection.get_paths()])
