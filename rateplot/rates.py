"""How a hit rate in percent and its threshold are shown, in the figures,
rateplot's table and rateseries' report alike: a rate never reads as
reaching a threshold it stays below, nor the other way round. No
matplotlib here: rateseries' main process shows rates without it."""

# Past this many decimals %.*f of a double reads back as the double itself.
_MOST_DECIMALS = 17


def threshold_text(threshold):
    """A threshold as it was given: %g where that is exact (66, 65.5),
    otherwise every digit it needs."""
    text = "%g" % threshold
    return text if float(text) == threshold else repr(float(threshold))


def rate_text(rate, threshold=None, decimals=1):
    """`rate` with `decimals` decimals, and more where these would put it on
    the other side of `threshold` than the verdict (65.99 against 66 shows
    as 65.99, never as 66.0). Without a threshold: the plain rounding."""
    for shown in range(decimals, _MOST_DECIMALS + 1):
        text = "%.*f" % (shown, rate)
        if threshold is None or (float(text) >= threshold) == (rate >= threshold):
            return text
    return repr(float(rate))
