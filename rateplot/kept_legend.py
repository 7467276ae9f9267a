"""A legend whose layout is kept. matplotlib lays a legend's boxes out
anew at every drawing, several times over (its extent, its place, then each
box as it draws), which for a legend that never changes costs more than
all the figure's points. Its boxes' extents depend only on their contents
and the resolution, so each box answers from memory at a resolution it
has met."""

import functools

from matplotlib.offsetbox import DrawingArea, PackerBase, TextArea


def _kept(method, kept, figure, renderer):
    # The metrics differ between kinds of renderer (a vector one wraps its own) and with the resolution.
    key = (type(renderer.get_text_width_height_descent.__self__), renderer.points_to_pixels(1.0), figure.dpi)
    if key not in kept:
        kept[key] = method(renderer)
    return kept[key]


def keep(legend):
    """`legend` laid out once per resolution from now on; its entries must not change after."""
    for box in legend.findobj(lambda artist: isinstance(artist, (PackerBase, TextArea, DrawingArea))):
        name = "get_extent_offsets" if isinstance(box, PackerBase) else "get_extent"
        setattr(box, name, functools.partial(_kept, getattr(box, name), {}, legend.figure))
    return legend
