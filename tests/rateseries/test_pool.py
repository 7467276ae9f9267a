"""The figure workers: a worker that dies fails only the job it was on and
the pool goes on with a fresh one; a job that raises fails with its reason;
the workers are reused from job to job rather than started per figure,
and so are their large arrays' pages;
and the cores that size the pool and -j are those rateseries may run on."""

import os
import platform
import unittest

import support  # puts the sources on the path

from rateseries.running import pool, runner

JOBS = "pool_jobs"


class Pool(unittest.TestCase):
    def setUp(self):
        self.pool = pool.Pool(2)
        self.addCleanup(self.pool.close)

    def test_a_dying_worker_fails_only_its_job(self):
        futures = [self.pool.submit(JOBS, "square", n) for n in range(5)]
        dead = self.pool.submit(JOBS, "die", 9)
        futures += [self.pool.submit(JOBS, "square", n) for n in range(5, 10)]
        self.assertEqual([f.result(timeout=support.HANG) for f in futures], [n * n for n in range(10)])
        with self.assertRaises(pool.WorkerDied) as caught:
            dead.result(timeout=support.HANG)
        self.assertEqual(str(caught.exception), "Exit-Code 9")
        self.assertEqual(self.pool.submit(JOBS, "square", 12).result(timeout=support.HANG), 144)

    def test_a_job_that_raises_fails_with_its_reason(self):
        with self.assertRaises(pool.JobFailed) as caught:
            self.pool.submit(JOBS, "fail", "kaputt").result(timeout=support.HANG)
        self.assertEqual(str(caught.exception), "kaputt")
        # A job that cannot even be sent (its argument does not pickle) fails alone too.
        with self.assertRaises(pool.JobFailed):
            self.pool.submit(JOBS, "square", lambda: 1).result(timeout=support.HANG)
        self.assertEqual(self.pool.submit(JOBS, "square", 3).result(timeout=support.HANG), 9)

    def test_workers_are_reused(self):
        pids = {self.pool.submit(JOBS, "pid").result(timeout=support.HANG) for _ in range(20)}
        self.assertLessEqual(len(pids), 2)

    @unittest.skipUnless(platform.libc_ver()[0] == "glibc", "a C library other than glibc keeps its own heap")
    def test_large_arrays_are_reused_not_mapped_anew(self):
        # Mapped anew, each array would fault in its 390 pages again: some 2,000 a job.
        faults = self.pool.submit(JOBS, "page_faults_of_arrays", 20).result(timeout=support.HANG)
        self.assertLess(faults, 100)

    @unittest.skipUnless(os.path.exists("/proc/self/maps"), "no /proc")
    def test_workers_start_from_what_the_server_imported(self):
        # matplotlib's font library: loaded in the fork server by the preload,
        # which found rateseries only on the path this process was given.
        self.assertTrue(self.pool.submit(JOBS, "server_has_mapped", "ft2font").result(timeout=support.HANG))

    def test_kill_fails_the_pending_jobs(self):
        other = pool.Pool(1)
        first = other.submit(JOBS, "square", 2)
        self.assertEqual(first.result(timeout=support.HANG), 4)
        pending = [other.submit(JOBS, "square", n) for n in range(50)]
        other.kill()
        for future in pending:
            self.assertTrue(future.done())
            if future.exception() is not None:
                self.assertIsInstance(future.exception(), pool.WorkerDied)


@unittest.skipUnless(hasattr(os, "sched_setaffinity"), "no processor affinity on this system")
class Cores(unittest.TestCase):
    def test_only_the_cores_of_its_affinity(self):
        # On two cores of a larger machine (taskset -c 0,1) rateseries must
        # not start a worker and a program for every core the machine has.
        allowed = os.sched_getaffinity(0)
        self.addCleanup(os.sched_setaffinity, 0, allowed)
        os.sched_setaffinity(0, {min(allowed)})
        self.assertEqual(runner.cores(), 1)
        os.sched_setaffinity(0, allowed)
        self.assertEqual(runner.cores(), len(allowed))


if __name__ == "__main__":
    unittest.main()
