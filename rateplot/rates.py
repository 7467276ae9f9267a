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


def telling_text(value, judged, digits, style="f"):
    """`value` with `digits` decimals (style "f") or significant digits
    ("g"), and more where these would make the text judged otherwise than
    the value itself: `judged` maps a number to its verdict."""
    verdict = judged(value)
    for shown in range(digits, _MOST_DECIMALS + 1):
        text = "%.*{}".format(style) % (shown, value)
        if judged(float(text)) == verdict:
            return text
    return repr(float(value))


def rate_text(rate, threshold=None, decimals=1):
    """`rate` with `decimals` decimals, and more where these would put it on
    the other side of `threshold` than the verdict (65.99 against 66 shows
    as 65.99, never as 66.0). Without a threshold: the plain rounding."""
    if threshold is None:
        return "%.*f" % (decimals, rate)
    return telling_text(rate, lambda x: x >= threshold, decimals)


def apart(first, second, digits=6):
    """The texts of two numbers with `digits` significant digits, and more
    where these would show the same text for numbers that differ."""
    for shown in range(digits, _MOST_DECIMALS + 1):
        texts = ("%.*g" % (shown, first), "%.*g" % (shown, second))
        if texts[0] != texts[1] or first == second:
            return texts
    return repr(float(first)), repr(float(second))
