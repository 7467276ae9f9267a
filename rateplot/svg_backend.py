"""matplotlib's SVG writing with one change: the texts' metrics are kept
from one figure to the next. matplotlib keeps them per renderer, and each
figure written makes a new one, so every tick label of every figure was
laid out with its font anew. A figure worker writes thousands of figures
with the same few hundred texts. Used as savefig's backend
("module://" and this module's name)."""

import functools
import io

from matplotlib import cbook
from matplotlib.backends import backend_svg
from matplotlib.backends.backend_mixed import MixedModeRenderer
from matplotlib.textpath import TextToPath

_TEXT_TO_PATH = TextToPath()


@functools.lru_cache(maxsize=8192)
def _metrics(text, prop, ismath):
    return _TEXT_TO_PATH.get_text_width_height_descent(text, prop, ismath)


class Renderer(backend_svg.RendererSVG):
    def get_text_width_height_descent(self, s, prop, ismath):
        # A copy for the key: the caller may change its properties later.
        return _metrics(s, prop.copy(), ismath)


class FigureCanvas(backend_svg.FigureCanvasSVG):
    def print_svg(self, filename, *, bbox_inches_restore=None, metadata=None, **ignored):
        # As matplotlib's own, with the Renderer above, and the text encoded
        # once at the end rather than in each of the writer's thousands of
        # small writes; `ignored`: what savefig hands every format (the
        # page's orientation), none of it SVG's.
        text = io.StringIO()
        dpi = self.figure.dpi
        self.figure.dpi = 72
        width, height = self.figure.get_size_inches()
        renderer = MixedModeRenderer(self.figure, width, height, dpi,
                                     Renderer(width * 72, height * 72, text, image_dpi=dpi, metadata=metadata),
                                     bbox_inches_restore=bbox_inches_restore)
        self.figure.draw(renderer)
        renderer.finalize()
        with cbook.open_file_cm(filename, "w", encoding="utf-8") as file:
            file.write(text.getvalue() if cbook.file_requires_unicode(file) else text.getvalue().encode("utf-8"))
