"""How rateseries shows a rate and its threshold: by rateplot's rule, one
text for the figures and every output of the report (the overview, the
test's section, junit.xml)."""

from rateplot.rates import rate_text, telling_text, threshold_text  # noqa: F401
