"""The fingerprints of what a test's program read: every file its JSON
document lists under "inputs" (the program's own list, in the order it
opened them, so that no copy of its naming rules lives here), each with its
size and SHA-256 and named relative to the series file's folder, where the
programs run. Hashed in the test's thread as its program ends; a file that
several tests read is hashed once while it stays as it was."""

import hashlib
import json
import os
import stat
import threading

from rateseries.common import messages


def listed(document):
    """The paths a document lists under "inputs", or None when it lists none
    (no document, or a program that does not tell)."""
    if document is None:
        return None
    try:
        doc = json.loads(document.decode("utf-8"))
    except (ValueError, UnicodeDecodeError, RecursionError):
        return None
    inputs = doc.get("inputs") if isinstance(doc, dict) else None
    if not isinstance(inputs, list) or not all(isinstance(p, str) for p in inputs):
        return None
    try:
        # Half a UTF-16 pair, which JSON may escape alone, is no name: such a
        # list could be neither opened nor written to summary.json.
        for path in inputs:
            path.encode("utf-8")
    except UnicodeEncodeError:
        return None
    return inputs


def _candidates(text):
    """The file names a document's text may stand for. The programs write
    each valid UTF-8 sequence of a name's bytes as it is and each other
    byte as ISO-8859-1, so a character of U+0080..U+00FF was one of two
    things: the name all in UTF-8, or those characters as single bytes; a
    name of both kinds is found by its folder's entries (_entry)."""
    names = [text.encode("utf-8", "surrogateescape")]
    single = b"".join(bytes([ord(c)]) if 0x80 <= ord(c) <= 0xFF else c.encode("utf-8", "surrogateescape")
                      for c in text)
    if single != names[0]:
        names.append(single)
    return names


def _entry(folder, part):
    """The entry of `folder` (bytes) that the programs would name `part`, or None."""
    for name in _candidates(part):
        if os.path.lexists(os.path.join(folder, name)) and messages.system_text(os.fsdecode(name)) == part:
            return name
    try:
        entries = os.listdir(folder)
    except OSError:
        return None
    return next((e for e in entries if messages.system_text(os.fsdecode(e)) == part), None)


def _file(text, base):
    """The file a document's `text` names, relative to `base`: component by
    component, each the entry its folder holds under that name; None when
    it is no longer there."""
    if os.name == "nt":
        full = os.path.join(str(base), text)
        return full if os.path.lexists(full) else None
    path = b"/" if text.startswith("/") else os.fsencode(base)
    for part in text.split("/"):
        if part in ("", ".", ".."):
            path = os.path.join(path, os.fsencode(part)) if part else path
            continue
        name = _entry(path, part)
        if name is None:
            return None
        path = os.path.join(path, name)
    return path


def _shown(text, base):
    """The path as summary.json names it: relative to the series file's folder."""
    full = os.path.join(base, text)
    try:
        relative = os.path.relpath(full, base)
    except ValueError:  # Windows: another drive
        relative = full
    return messages.visible(relative.replace(os.sep, "/"))


class Hasher:
    """SHA-256 and size of files, remembered by what identifies the file as
    it is (device, inode, size, modification time), for every test thread."""

    def __init__(self):
        self._lock = threading.Lock()
        self._known = {}

    def _digest(self, name):
        # Opened without waiting (a FIFO would wait for a writer for ever),
        # and read only when it is a regular file: a device could never end.
        try:
            fd = os.open(name, os.O_RDONLY | getattr(os, "O_NONBLOCK", 0) | getattr(os, "O_BINARY", 0))
        except OSError:
            return None, None
        info = os.fstat(fd)
        if not stat.S_ISREG(info.st_mode):
            # Checked before the descriptor becomes a file object, which a folder cannot be.
            os.close(fd)
            return None, None
        with open(fd, "rb") as f:
            key = (info.st_dev, info.st_ino, info.st_size, info.st_mtime_ns)
            with self._lock:
                if key in self._known:
                    return self._known[key]
            try:
                # file_digest reads in large blocks and leaves the interpreter
                # to the other threads while it hashes.
                digest = hashlib.file_digest(f, "sha256").hexdigest()
                known = (f.tell(), digest)
            except OSError:
                return None, None
        with self._lock:
            self._known[key] = known
        return known

    def fingerprint(self, text, base):
        """{path, bytes, sha256} of one listed file; bytes and sha256 null
        when it is no longer there to read."""
        size = digest = None
        full = _file(text, base)
        if full is not None:
            size, digest = self._digest(full)
        return {"path": _shown(text, str(base)), "bytes": size, "sha256": digest}

    def of(self, document, base):
        """The fingerprints of every file `document` lists, or None when it lists none."""
        paths = listed(document)
        if paths is None:
            return None
        return [self.fingerprint(p, base) for p in paths]


def series_file(path, shown):
    """{path, sha256} of the series file itself."""
    with open(path, "rb") as f:
        return {"path": shown, "sha256": hashlib.file_digest(f, "sha256").hexdigest()}
