"""One test's program runs, each its own child process with the arguments
as a list (no shell), in the series file's folder: once with --json for the
document and once for the text report as the program prints it (windrate
with its listing, -l). A run past the timeout is ended; Ctrl-C ends every
child that is still running (Children.stop)."""

import os
import subprocess
import threading
from dataclasses import dataclass
from pathlib import Path

FOLDER_MISSING = "der Ordner {folder} fehlt"
TIMED_OUT = "nach {seconds:g} s abgebrochen (--timeout)"
NOT_STARTED = "{program} kann nicht gestartet werden ({reason})"


@dataclass
class Outcome:
    command: list  # the --json run's arguments, the program by its name
    exit_code: int | None  # None: not run, or ended at the timeout
    document: bytes | None  # standard output of the --json run
    text: bytes | None  # standard output of the text run
    message: str | None  # why the run gave nothing to judge


class Stopped(Exception):
    """The series is being interrupted: no further child is started."""


class Children:
    """The running child processes, so that an interrupt can end them all."""

    def __init__(self):
        self._lock = threading.Lock()
        self._running = set()
        self._stopping = False

    def run(self, argv, cwd, timeout):
        """(standard output, exit code) of argv; exit code None at the timeout."""
        with self._lock:
            if self._stopping:
                raise Stopped
            proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL)
            self._running.add(proc)
        try:
            try:
                out, _ = proc.communicate(timeout=timeout)
                return out, proc.returncode
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.communicate()
                return None, None
        finally:
            with self._lock:
                self._running.discard(proc)
            if self._stopping:
                raise Stopped

    def stop(self):
        with self._lock:
            self._stopping = True
            running = list(self._running)
        for proc in running:
            try:
                proc.kill()
            except OSError:
                pass
        for proc in running:
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass


def folder_argument(folder):
    """The folder as the program gets it: a name that begins with "-" would
    read as an option, so it is given as ./-name."""
    return "./" + folder if folder.startswith("-") else folder


def commands(test):
    """(the --json run, the text run), the program by its name."""
    arguments = [test.program, folder_argument(test.folder), *test.arguments]
    text = arguments + (["-l"] if test.program == "windrate" else [])
    return arguments + ["--json"], text


def run(test, program_path, base, timeout, children):
    json_command, text_command = commands(test)
    if not (Path(base) / test.folder).is_dir():
        return Outcome(json_command, None, None, None, FOLDER_MISSING.format(folder=test.folder))
    try:
        document, code = children.run([str(program_path)] + json_command[1:], base, timeout)
        if code is None:
            return Outcome(json_command, None, None, None, TIMED_OUT.format(seconds=timeout))
        text, _ = children.run([str(program_path)] + text_command[1:], base, timeout)
    except OSError as e:
        return Outcome(json_command, None, None, None,
                       NOT_STARTED.format(program=test.program, reason=e.strerror or e))
    return Outcome(json_command, code, document, text, None)
