"""rateplot: figures of the JSON documents that windrate, profrate and
peakrate write with --json, and a summary of a series of windrate tests."""
