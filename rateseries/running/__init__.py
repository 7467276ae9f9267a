"""Running the programs: finding them, each test's child processes under
their limits, the fingerprints of what they read, and the pool of figure
workers. It knows nothing of criteria or verdicts."""
