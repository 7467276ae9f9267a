"""What the man page tests of the Python tools share: groff on a page, and
the pieces of a tool's messages (their texts between the placeholders,
which stand for the page's italic names) that a rendered page lacks."""

import os
import re
import subprocess

GROFF = os.environ.get("GROFF") or "groff"


def groff(page, *options):
    return subprocess.run([GROFF, "-man", *options, str(page)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=300, check=False)


def rendered(page):
    """The page as plain text on wide lines, so that no message is broken."""
    return groff(page, "-Tutf8", "-P-cbou", "-rLL=400n").stdout.decode("utf-8")


def missing_pieces(text, messages):
    return [piece for message in messages for piece in re.split(r"\{\w+\}", message) if piece not in text]
