"""A pool of worker processes for the figures. Each worker imports
matplotlib once (on Linux the fork server imports it once for all of them)
and then draws job after job; a worker that dies fails only the job it was
on, and the next job gets a fresh worker. concurrent.futures' process pool
would instead break as a whole and fail every pending job."""

import importlib
import multiprocessing
import queue
import signal
import threading
from concurrent.futures import Future
from multiprocessing.connection import wait

# What the workers import before their first job.
PRELOAD = ["rateseries.drawing"]
POLL = 0.05


class WorkerDied(Exception):
    """The worker ended (crashed, killed, out of memory) while on the job."""


class JobFailed(Exception):
    """The job raised; str() is its one-line reason."""


def _context():
    methods = multiprocessing.get_all_start_methods()
    if "forkserver" in methods:
        context = multiprocessing.get_context("forkserver")
        context.set_forkserver_preload(PRELOAD)
        return context
    return multiprocessing.get_context("spawn")


def _serve(conn):
    # Ctrl-C reaches the whole process group; the main process ends the workers.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    for module in PRELOAD:
        __import__(module)
    while True:
        try:
            job = conn.recv()
        except EOFError:
            return
        if job is None:
            return
        module, name, args = job
        try:
            conn.send((True, getattr(importlib.import_module(module), name)(*args)))
        except Exception as e:  # noqa: BLE001 - any fault of a figure is that test's failure
            conn.send((False, str(e) or type(e).__name__))


class _Worker:
    def __init__(self, context):
        self.conn, child = context.Pipe()
        self.process = context.Process(target=_serve, args=(child,), daemon=True)
        self.process.start()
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
        self._context = _context()
        self._jobs = queue.Queue()
        self._idle = []
        self._busy = {}
        self._closing = False
        self._killed = False
        self._thread = threading.Thread(target=self._dispatch, daemon=True)
        self._thread.start()

    def submit(self, module, function, *args):
        future = Future()
        self._jobs.put((future, (module, function, args)))
        return future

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
            worker = self._idle.pop() if self._idle else _Worker(self._context)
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
        while not self._killed:
            self._start_jobs()
            if self._closing and not self._busy and self._jobs.empty():
                break
            if self._busy:
                self._collect()
            else:
                threading.Event().wait(POLL)

    def _end_workers(self):
        for worker in self._idle + list(self._busy.values()):
            if self._killed:
                worker.process.kill()
            worker.end()
            if worker.future is not None and not worker.future.done():
                worker.future.set_exception(WorkerDied("beendet"))
        while not self._jobs.empty():
            future = self._jobs.get_nowait()[0]
            if future.set_running_or_notify_cancel():
                future.set_exception(WorkerDied("beendet"))
