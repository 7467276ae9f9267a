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
