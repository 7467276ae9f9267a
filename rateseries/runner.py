"""One test's program runs, each its own child process with the arguments
as a list (no shell), in the series file's folder: once with --json for the
document and once for the text report as the program prints it (windrate
with its listing, -l). A run past the timeout is ended; Ctrl-C ends every
child that is still running (Children.stop)."""

import errno
import os
import signal
import stat
import subprocess
import threading
import time
from dataclasses import dataclass
from datetime import datetime
from pathlib import Path

from rateseries import messages

FOLDER_MISSING = "der Ordner {folder} fehlt"
FOLDER_UNREADABLE = "der Ordner {folder} kann nicht geöffnet werden ({reason})"
TIMED_OUT = "nach {seconds:g} s abgebrochen (--timeout)"
TOO_MUCH = "mehr als {limit} MB Ausgabe, abgebrochen"
# A document of 100,000 points is some 20 MB; past this a program is taken
# to run away, and ended before it fills the memory.
OUTPUT_LIMIT = 512 << 20
CHUNK = 1 << 20
POSIX = os.name == "posix"
NOT_STARTED = "{program} kann nicht gestartet werden ({reason})"


@dataclass
class Outcome:
    command: list  # the --json run's arguments, the program by its name
    exit_code: int | None  # None: not run, or ended at the timeout
    document: bytes | None  # standard output of the --json run
    text: bytes | None  # standard output of the text run
    message: str | None  # why the run gave nothing to judge
    started: datetime | None = None  # when the --json run started, in the machine's zone
    seconds: float | None = None  # its wall time; None where it did not run


def _kill(proc):
    try:
        if POSIX:
            os.killpg(proc.pid, signal.SIGKILL)
        else:
            proc.kill()
    except OSError:
        pass


class TooMuch:
    """The mark of a run that wrote more than OUTPUT_LIMIT bytes."""


class Stopped(Exception):
    """The series is being interrupted: no further child is started."""


class Children:
    """The running child processes, so that an interrupt can end them all."""

    def __init__(self):
        self._lock = threading.Lock()
        self._running = set()
        self._stopping = False

    def run(self, argv, cwd, timeout):
        """(standard output, exit code) of argv; (None, None) at the timeout,
        (None, TooMuch) past OUTPUT_LIMIT bytes of output."""
        with self._lock:
            if self._stopping:
                raise Stopped
            # A group of its own, so that ending it ends whatever it started too.
            proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, start_new_session=POSIX)
            self._running.add(proc)
        timed_out = threading.Event()

        def end():
            timed_out.set()
            _kill(proc)
        # A timer waits at most TIMEOUT_MAX (some 292 years); a longer --timeout
        # would end its thread with an error and leave the run without one.
        timer = threading.Timer(min(timeout, threading.TIMEOUT_MAX), end)
        timer.start()
        try:
            chunks, size = [], 0
            while chunk := proc.stdout.read1(CHUNK):
                chunks.append(chunk)
                size += len(chunk)
                if size > OUTPUT_LIMIT:
                    _kill(proc)
                    proc.wait()
                    return None, TooMuch
            code = proc.wait()
            if timed_out.is_set():
                return None, None
            return b"".join(chunks), code
        except BaseException:
            # Ctrl-C while the main thread itself waits (the --version run):
            # no Children.stop() follows for this child, so it is ended here.
            _kill(proc)
            proc.wait()
            raise
        finally:
            timer.cancel()
            proc.stdout.close()
            with self._lock:
                self._running.discard(proc)
            if self._stopping:
                raise Stopped

    def stop(self):
        with self._lock:
            self._stopping = True
            running = list(self._running)
        for proc in running:
            _kill(proc)
        for proc in running:
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass


def folder_fault(base, folder):
    """Why the test's folder cannot be run, or None: missing (a symlink loop
    too), not a folder (a file, a FIFO), or a name the system refuses (too
    long, no permission)."""
    try:
        mode = os.stat(Path(base) / folder).st_mode
    except OSError as e:
        if e.errno in (errno.ENOENT, errno.ENOTDIR, errno.ELOOP):
            return FOLDER_MISSING.format(folder=folder)
        return FOLDER_UNREADABLE.format(folder=folder, reason=e.strerror or e)
    if not stat.S_ISDIR(mode):
        return messages.NOT_A_FOLDER.format(path=folder)
    return None


def commands(test):
    """(the --json run, the text run), the program by its name. The shared
    options go first and "--" ends them, which every program takes: no
    folder or argument of a series file (data = "--help") reads as an
    option. windrate's -l is positional, the fourth argument, after it."""
    arguments = ["--", test.folder, *test.arguments]
    text = [test.program] + arguments + (["-l"] if test.program == "windrate" else [])
    return [test.program, "--json"] + arguments, text


def run(test, program_path, base, timeout, children):
    json_command, text_command = commands(test)
    fault = folder_fault(base, test.folder)
    if fault is not None:
        return Outcome(json_command, None, None, None, fault)
    started = datetime.now().astimezone().replace(microsecond=0)
    clock = time.monotonic()
    try:
        document, code = children.run([str(program_path)] + json_command[1:], base, timeout)
        seconds = time.monotonic() - clock
        if code is None or code is TooMuch:
            return Outcome(json_command, None, None, None, TIMED_OUT.format(seconds=timeout) if code is None
                           else TOO_MUCH.format(limit=OUTPUT_LIMIT >> 20), started, seconds)
        text, code_text = children.run([str(program_path)] + text_command[1:], base, timeout)
        if code_text is None or code_text is TooMuch:
            text = None
    except OSError as e:
        return Outcome(json_command, None, None, None,
                       NOT_STARTED.format(program=test.program, reason=e.strerror or e))
    return Outcome(json_command, code, document, text, None, started, seconds)
