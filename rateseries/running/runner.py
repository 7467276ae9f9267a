"""One test's program runs, each its own child process with the arguments
as a list (no shell), in the series file's folder, under a limit of its
address space: once with --json for the document and once for the text
report as the program prints it (windrate with its listing, -l). A run past
the timeout is ended, whatever still holds its output open; Ctrl-C ends
every child that is still running (Children.stop)."""

import errno
import functools
import os
import selectors
import shutil
import signal
import stat
import subprocess
import threading
import time
from dataclasses import dataclass
from datetime import datetime
from pathlib import Path

from rateseries.common import messages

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
# After the program ended, how long what it started may still write to its
# output (a child of its own that keeps it open is not waited for longer).
GRACE = 2.0
# How often a program that writes nothing is looked at, whether it ended.
POLL = 0.1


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


def cores():
    """The processor cores this process may run on: those of its affinity
    (taskset, a container's cpuset), which may be fewer than the machine's."""
    try:
        return len(os.sched_getaffinity(0)) or 1
    except (AttributeError, OSError):  # no affinity on this system (Windows)
        return os.cpu_count() or 1


def default_memory():
    """A quarter of the machine's memory in bytes, or None where the system
    does not tell it (or has no limits to set, as Windows)."""
    try:
        return os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") // 4
    except (AttributeError, ValueError, OSError):
        return None


@dataclass(frozen=True)
class Limit:
    """How a child is held to an address space: the words put before its
    own (util-linux's prlimit, which sets the limit and execs the program
    in the same process), or, where the system has no prlimit, a C function
    the child calls between fork and exec. The first lets the interpreter
    start the child by vfork: a fork copies the page tables of rateseries,
    which hold every result of a long series, and then takes a copy of each
    page either process writes while the child has not yet exec'd (16 ms of
    CPU a run at 300 MB, against 0.6 ms; bench/README.md)."""
    prefix: tuple = ()
    preexec: object = None


def _address_space_limit(memory):
    """The Limit to hold a child's address space to `memory` bytes (never
    above the limit rateseries itself has); no limit for None."""
    if memory is None or not POSIX:
        return Limit()
    import resource
    _, hard = resource.getrlimit(resource.RLIMIT_AS)
    if hard != resource.RLIM_INFINITY:
        memory = min(memory, hard)
    elif memory >= 1 << 63:  # past any address space, and past what a limit can hold
        return Limit()
    prlimit = shutil.which("prlimit", path=os.defpath)
    if prlimit is not None:
        return Limit(prefix=(prlimit, "--as=%d:%d" % (memory, memory), "--"))
    return Limit(preexec=functools.partial(resource.setrlimit, resource.RLIMIT_AS, (memory, memory)))


def _ended(proc):
    """Whether the program has ended, leaving it unreaped: its process
    group keeps its number until it is reaped, so ending the group after it
    never reaches a stranger's."""
    if not POSIX:
        return proc.poll() is not None
    try:
        return os.waitid(os.P_PID, proc.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None
    except ChildProcessError:
        return True


class TooMuch:
    """The mark of a run that wrote more than OUTPUT_LIMIT bytes."""


class Stopped(Exception):
    """The series is being interrupted: no further child is started."""


class Children:
    """The running child processes, so that an interrupt can end them all;
    each under an address space of `memory` bytes (None: no limit)."""

    def __init__(self, memory=None):
        self._lock = threading.Lock()
        self._running = set()
        self._stopping = False
        self._limit = _address_space_limit(memory)

    def run(self, argv, cwd, timeout):
        """(standard output, exit code) of argv; (None, None) at the timeout,
        (None, TooMuch) past OUTPUT_LIMIT bytes of output."""
        with self._lock:
            if self._stopping:
                raise Stopped
            # A group of its own, so that ending it ends whatever it started too.
            proc = subprocess.Popen([*self._limit.prefix, *argv], cwd=cwd, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=POSIX,
                                    preexec_fn=self._limit.preexec)
            self._running.add(proc)
        deadline = time.monotonic() + timeout
        try:
            out = (_read if POSIX else _read_in_thread)(proc, deadline, lambda: self._stopping)
            # Whatever the program left behind in its group ends with it.
            _kill(proc)
            code = proc.wait()
            if out is None or out is TooMuch:
                return None, out
            return out, code
        except BaseException:
            # Ctrl-C while the main thread itself waits (the --version run):
            # no Children.stop() follows for this child, so it is ended here.
            _kill(proc)
            proc.wait()
            raise
        finally:
            if proc.stdout is not None:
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


def _read(proc, deadline, stopping):
    """The program's standard output, once it has ended: until end of file,
    or GRACE seconds after the end, whichever comes first. None at the
    deadline (or when the series is stopped), TooMuch past OUTPUT_LIMIT
    bytes. A child in a session of its own that keeps the pipe open holds
    nothing up."""
    fd = proc.stdout.fileno()
    os.set_blocking(fd, False)
    chunks, size, grace_end, eof = [], 0, None, False
    # After end of file the program is ending, most often within a moment:
    # looked at soon, then less and less often.
    pause = 0.001
    with selectors.DefaultSelector() as selector:
        selector.register(fd, selectors.EVENT_READ)
        while True:
            now = time.monotonic()
            if grace_end is None and _ended(proc):
                grace_end = now + GRACE
            if grace_end is not None and (eof or now >= grace_end):
                return b"".join(chunks)
            if stopping() or (grace_end is None and now >= deadline):
                return None
            wait = min(POLL, (grace_end or deadline) - now)
            if eof:
                # Output closed, the program still at work: wait for its end.
                time.sleep(min(pause, wait))
                pause = min(2 * pause, POLL)
                continue
            if not selector.select(wait):
                continue
            try:
                chunk = os.read(fd, CHUNK)
            except BlockingIOError:
                continue
            if not chunk:
                eof = True
                continue
            chunks.append(chunk)
            size += len(chunk)
            if size > OUTPUT_LIMIT:
                return TooMuch


def _read_in_thread(proc, deadline, stopping):
    """_read where a pipe cannot be waited on (Windows): a thread reads, and
    is left to itself when the output is still held open past the grace."""
    chunks, size, stream = [], [0], proc.stdout

    def read():
        while chunk := stream.read1(CHUNK):
            chunks.append(chunk)
            size[0] += len(chunk)
            if size[0] > OUTPUT_LIMIT:
                return
    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    grace_end, out, pause = None, None, 0.001
    while True:
        now = time.monotonic()
        if size[0] > OUTPUT_LIMIT:
            out = TooMuch
            break
        if grace_end is None and proc.poll() is not None:
            grace_end = now + GRACE
        if grace_end is not None and (not reader.is_alive() or now >= grace_end):
            out = b"".join(chunks)
            break
        if stopping() or (grace_end is None and now >= deadline):
            break
        reader.join(POLL)
        if not reader.is_alive():
            # End of file: the program is ending (see _read).
            time.sleep(pause)
            pause = min(2 * pause, POLL)
    if reader.is_alive():
        # Closing a stream a thread reads would wait for that read to end.
        proc.stdout = None
    return out


def folder_fault(base, folder):
    """Why the test's folder cannot be run, or None: missing (a symlink loop
    too), not a folder (a file, a FIFO), or a name the system refuses (too
    long, no permission)."""
    try:
        mode = os.stat(Path(base) / folder).st_mode
    except OSError as e:
        if e.errno in (errno.ENOENT, errno.ENOTDIR, errno.ELOOP):
            return FOLDER_MISSING.format(folder=messages.shown(folder))
        return FOLDER_UNREADABLE.format(folder=messages.shown(folder), reason=e.strerror or e)
    if not stat.S_ISDIR(mode):
        return messages.NOT_A_FOLDER.format(path=messages.shown(folder))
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
