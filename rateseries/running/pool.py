"""A pool of worker processes for the figures. Each worker imports
matplotlib once (on Linux the fork server imports it once for all of them)
and then draws job after job; a worker that dies fails only the job it was
on, and the next job gets a fresh worker. concurrent.futures' process pool
would instead break as a whole and fail every pending job. A worker that
cannot be started at all (too few file descriptors or processes) fails
every job, those still to come included, with CannotStart: never a wait
for a worker that will not come."""

import contextlib
import ctypes
import importlib
import multiprocessing
import os
import queue
import signal
import sys
import threading
from concurrent.futures import Future
from multiprocessing.connection import wait

# What the workers import before their first job.
PRELOAD = ["rateseries.writing.drawing"]
POLL = 0.05


class WorkerDied(Exception):
    """The worker ended (crashed, killed, out of memory) while on the job."""


class JobFailed(Exception):
    """The job raised; str() is its one-line reason."""


class CannotStart(Exception):
    """No worker could be started; str() is the system's reason."""


def _reason(error):
    return getattr(error, "strerror", None) or str(error) or type(error).__name__


def _context():
    methods = multiprocessing.get_all_start_methods()
    if "forkserver" in methods:
        context = multiprocessing.get_context("forkserver")
        context.set_forkserver_preload(PRELOAD)
        with _server_path():
            _start_server_quietly()
        return context
    return multiprocessing.get_context("spawn")


@contextlib.contextmanager
def _server_path():
    """The fork server started with this process's module path. Python
    3.11's multiprocessing hands the server the path and never sets it: the
    server found no module of rateseries where the launcher had put them on
    the path, so every worker imported matplotlib and the rest anew (0.55
    CPU s a worker, and no page shared), and the server's path began with
    the folder it was started in, whose packages of the same names it would
    have imported. The path goes by the environment, without that folder."""
    saved = {name: os.environ.get(name) for name in ("PYTHONPATH", "PYTHONSAFEPATH")}
    os.environ["PYTHONPATH"] = os.pathsep.join(entry for entry in sys.path if entry)
    os.environ["PYTHONSAFEPATH"] = "1"
    try:
        yield
    finally:
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


def _start_server_quietly():
    """The fork server, started with its standard error on the null device,
    and so every worker forked from it: the workers answer through their
    pipes, and what the server or a worker would print (a traceback where a
    connection breaks, as too few file descriptors or an interrupt break
    them) never reaches the terminal."""
    from multiprocessing import forkserver
    try:
        saved = os.dup(2)
    except OSError:  # standard error closed: nothing to keep quiet
        forkserver.ensure_running()
        return
    try:
        null = os.open(os.devnull, os.O_WRONLY)
        try:
            os.dup2(null, 2)
            forkserver.ensure_running()
        finally:
            os.close(null)
    finally:
        os.dup2(saved, 2)
        os.close(saved)


# The pools of this process that use the fork server: the last one to end stops it.
_pools_on_server = 0
_server_lock = threading.Lock()


def _server_taken():
    global _pools_on_server
    with _server_lock:
        _pools_on_server += 1


def _stop_server():
    """Ends the fork server and waits for it, once the workers it forked
    have ended: it would otherwise outlive rateseries, and a caller that
    counts what rateseries cost would miss the server's time and, as the
    server reaps them, every worker's; so too the resource tracker the
    server starts. multiprocessing names this step only privately; where it
    is not there they end with the process."""
    global _pools_on_server
    from multiprocessing import forkserver, resource_tracker
    with _server_lock:
        _pools_on_server -= 1
        if _pools_on_server > 0:
            return
        # The server first: it holds the resource tracker's pipe open too.
        for module, name in ((forkserver, "_forkserver"), (resource_tracker, "_resource_tracker")):
            stop = getattr(getattr(module, name, None), "_stop", None)
            if stop is not None:
                try:
                    stop()
                except (OSError, ChildProcessError):  # already ended
                    pass


# glibc's mallopt parameters, and the sizes a worker keeps on its heap.
M_TRIM_THRESHOLD, M_MMAP_THRESHOLD = -1, -3
HEAP_KEPT, HEAP_ALLOCATED = 64 << 20, 32 << 20


def _keep_heap():
    """A job's large arrays (the bootstrap's resamples, some MB each, dozens
    a test) taken from and given back to the heap rather than mapped anew
    each time: glibc maps every block past a threshold of its own and unmaps
    it when freed, so that each was faulted in page by page again, a fifth
    of a profrate test's CPU time (bench/README.md). Where the C library is
    not glibc nothing changes."""
    try:
        mallopt = ctypes.CDLL(None).mallopt
    except (AttributeError, OSError, TypeError):
        return
    mallopt(M_TRIM_THRESHOLD, HEAP_KEPT)
    mallopt(M_MMAP_THRESHOLD, HEAP_ALLOCATED)


def _serve(conn):
    # Ctrl-C reaches the whole process group; the main process ends the workers.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    _keep_heap()
    for module in PRELOAD:
        __import__(module)
    try:
        while True:
            job = conn.recv()
            if job is None:
                return
            module, name, args = job
            try:
                answer = (True, getattr(importlib.import_module(module), name)(*args))
            except Exception as e:  # noqa: BLE001 - any fault of a figure is that test's failure
                answer = (False, str(e) or type(e).__name__)
            conn.send(answer)
    except (EOFError, OSError):
        # The main process closed the pipe (it ends the pool): nothing to answer.
        return


class _Worker:
    def __init__(self, context):
        self.conn, child = context.Pipe()
        try:
            self.process = context.Process(target=_serve, args=(child,), daemon=True)
            self.process.start()
        except BaseException:
            self.conn.close()
            raise
        finally:
            child.close()
        self.future = None

    def end(self, wait_seconds=5):
        try:
            self.conn.send(None)
        except (OSError, ValueError):
            pass
        self.process.join(wait_seconds)
        if self.process.is_alive():
            self.process.kill()
            self.process.join()
        self.conn.close()


class Pool:
    """submit(module, function, *args) -> Future: the function is named, so
    that the main process need not import what the workers draw with."""

    def __init__(self, size):
        self._size = max(1, size)
        self._jobs = queue.Queue()
        self._idle = []
        self._busy = {}
        self._closing = False
        self._killed = False
        # Set once the pool has ended (the reason, where no worker could start):
        # a job submitted then fails at once.
        self._lock = threading.Lock()
        self._ended = False
        self._cannot_start = None
        self._context = None
        try:
            self._context = _context()
            if self._context.get_start_method() == "forkserver":
                _server_taken()
        except Exception as e:  # noqa: BLE001 - whatever stops the fork server stops every worker
            self._cannot_start = _reason(e)
        self._thread = threading.Thread(target=self._dispatch, daemon=True)
        self._thread.start()

    def submit(self, module, function, *args):
        future = Future()
        with self._lock:
            if not self._ended:
                self._jobs.put((future, (module, function, args)))
                return future
        future.set_exception(self._end_reason())
        return future

    def _end_reason(self):
        if self._cannot_start is not None:
            return CannotStart(self._cannot_start)
        return WorkerDied("beendet")

    def close(self):
        """Waits for the jobs, then ends the workers."""
        self._closing = True
        self._thread.join()

    def kill(self):
        """Ends the workers at once (an interrupted series)."""
        self._killed = True
        self._closing = True
        self._thread.join()

    def _start_jobs(self):
        while self._idle or len(self._busy) < self._size:
            try:
                future, job = self._jobs.get_nowait()
            except queue.Empty:
                return
            if not future.set_running_or_notify_cancel():
                continue
            try:
                worker = self._idle.pop() if self._idle else _Worker(self._context)
            except Exception as e:  # noqa: BLE001 - no worker: the pool ends, every job told why
                self._cannot_start = _reason(e)
                future.set_exception(CannotStart(self._cannot_start))
                raise
            try:
                worker.conn.send(job)
            except (OSError, ValueError) as e:
                future.set_exception(WorkerDied(str(e)))
                worker.end(0)
                continue
            except Exception as e:  # noqa: BLE001 - a job that cannot be sent fails alone
                future.set_exception(JobFailed(str(e) or type(e).__name__))
                self._idle.append(worker)
                continue
            worker.future = future
            self._busy[worker.conn] = worker

    def _collect(self):
        for conn in wait(list(self._busy), timeout=POLL) if self._busy else []:
            worker = self._busy.pop(conn)
            try:
                ok, value = conn.recv()
            except (EOFError, OSError):
                worker.process.join(5)
                worker.future.set_exception(WorkerDied("Exit-Code %s" % worker.process.exitcode))
                worker.conn.close()
                continue
            worker.future.set_result(value) if ok else worker.future.set_exception(JobFailed(value))
            worker.future = None
            self._idle.append(worker)

    def _dispatch(self):
        try:
            self._serve_jobs()
        except Exception:  # noqa: BLE001 - whatever broke, every job still gets its answer below
            pass
        finally:
            self._end_workers()

    def _serve_jobs(self):
        while not self._killed and self._cannot_start is None:
            self._start_jobs()
            if self._closing and not self._busy and self._jobs.empty():
                break
            if self._busy:
                self._collect()
            else:
                threading.Event().wait(POLL)

    def _end_workers(self):
        with self._lock:
            self._ended = True
        for worker in self._idle + list(self._busy.values()):
            if self._killed or self._cannot_start is not None:
                worker.process.kill()
            worker.end()
            if worker.future is not None and not worker.future.done():
                worker.future.set_exception(self._end_reason())
        while not self._jobs.empty():
            future = self._jobs.get_nowait()[0]
            if future.set_running_or_notify_cancel():
                future.set_exception(self._end_reason())
        if self._context is not None and self._context.get_start_method() == "forkserver":
            _stop_server()
