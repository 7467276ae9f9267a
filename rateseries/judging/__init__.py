"""Judging a test from its program's document: its figures, the criteria and
verdicts, the null model, the bootstrap's intervals and the comparison with
a baseline. It may use running, never writing."""
