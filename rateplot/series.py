"""A series of windrate tests against a threshold: the plain table on
standard output and whether every compared component reaches it."""

from rateplot.documents import COMPONENTS


def compared_rates(report):
    """Component letter -> hit rate, for the components with compared values."""
    return {c: report.components[c].hit_rate for c in COMPONENTS if report.components[c].compared > 0}


def reaches(report, threshold):
    return all(rate >= threshold for rate in compared_rates(report).values())


def table(reports, threshold):
    """One line per test: folder, the rates of u, v, w in percent ("-" where
    nothing was compared), and "ja" or "nein" for the threshold."""
    width = max([len("Test")] + [len(r.folder) for r in reports])
    lines = ["%-*s %7s %7s %7s  >= %s %%" % (width, "Test", *COMPONENTS, "%g" % threshold)]
    for report in reports:
        rates = compared_rates(report)
        cells = ["%.1f" % rates[c] if c in rates else "-" for c in COMPONENTS]
        lines.append("%-*s %7s %7s %7s  %s" % (width, report.folder, *cells, "ja" if reaches(report, threshold) else "nein"))
    return "\n".join(lines) + "\n"
