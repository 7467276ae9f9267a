"""A legend whose layout is kept. matplotlib lays a legend out anew at every
drawing, and each box of it several times over (a box's parent asks its
extent, then the box once more to draw itself), every text measured each
time: in a series of thousands of figures that cost more than drawing the
legend. The layout depends only on the entries' texts, their fonts, the
renderer's way of measuring text and its resolution, so each of the
legend's boxes keeps its layout for each of these it met; the texts may
change between drawings, their fonts not, and the legend's width is its
entries' (not the "expand" mode's)."""

from matplotlib.offsetbox import PackerBase

# Layouts a box keeps at most: a figure is drawn at a few resolutions, its
# legend with a few sets of texts; past this they are computed afresh.
KEPT = 64


def _boxes(box):
    """The packing boxes in and below `box`."""
    found = []
    if isinstance(box, PackerBase):
        found.append(box)
        for child in box.get_children():
            found += _boxes(child)
    return found


def _kept(box, key_of):
    compute = box.get_extent_offsets
    kept = {}

    def get_extent_offsets(renderer):
        key = key_of(renderer)
        if key is None:
            return compute(renderer)
        if key not in kept:
            if len(kept) >= KEPT:
                kept.clear()
            kept[key] = compute(renderer)
        width, height, xdescent, ydescent, offsets = kept[key]
        return width, height, xdescent, ydescent, list(offsets)

    box.get_extent_offsets = get_extent_offsets


def keep_layout(legend):
    """`legend` laid out once for each set of texts and each renderer's
    measure it is drawn with; returns it."""
    texts = legend.get_texts()

    def key_of(renderer):
        shown = tuple(text.get_text() for text in texts)
        # A text of several lines also moves its own baseline while laid out: laid out each time.
        if any("\n" in text for text in shown):
            return None
        # Whose measure: the renderer that measures text (a mixed-mode renderer hands it on).
        measure = renderer.get_text_width_height_descent
        return type(getattr(measure, "__self__", renderer)), renderer.points_to_pixels(1.0), shown

    for child in legend.get_children():
        for box in _boxes(child):
            _kept(box, key_of)
    return legend
