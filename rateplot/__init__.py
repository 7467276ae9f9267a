"""rateplot: figures of the JSON documents that windrate, profrate and
peakrate write with --json, and a summary of a series of windrate tests."""

import os

# The figures need no parallel linear algebra. Where numpy runs on OpenBLAS,
# it starts one thread per core at import: under a memory limit those threads
# fail to start and leave the interpreter hanging at its exit, and every
# figure worker of a series would start a core's worth. Set here, before any
# module of the package imports matplotlib and with it numpy.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
