"""Jobs for the pool test, importable by name in the workers."""

import os


def square(n):
    return n * n


def die(code):
    os._exit(code)


def fail(text):
    raise ValueError(text)


def pid():
    return os.getpid()



def page_faults_of_arrays(times):
    """The page faults a job of a few arrays of 1.6 MB at once (as the
    bootstrap's resamples are) takes each time, after a first one."""
    import resource

    import numpy as np
    values = np.linspace(0.0, 1.0, 20)
    drawn = np.arange(9999 * 20).reshape(9999, 20) % 20

    def job():
        resampled = values[drawn]
        doubled = resampled * 2
        return float((((resampled - doubled) ** 2).mean(axis=-1) + np.abs(resampled - doubled).mean(axis=-1)).sum())

    job()
    before = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
    for _ in range(times):
        job()
    return (resource.getrusage(resource.RUSAGE_SELF).ru_minflt - before) / times


def server_has_mapped(name):
    """Whether the fork server this worker was forked from has a library
    of `name` mapped, which it has once it imported the module."""
    with open("/proc/%d/maps" % os.getppid()) as maps:
        return name in maps.read()
