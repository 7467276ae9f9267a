"""What report.html shows of the baseline and the fingerprints: the header's
facts, the comparison block (the verdicts that changed, worse first; new and
removed tests; the largest drops), each test's change in short for the
overview, its figures before and after, and its inputs."""

from datetime import datetime

from rateseries import baseline, messages, names, verdicts, wrapping

# How bad a verdict is, for "worse first"; one the table lacks counts as middling.
RANK = {verdicts.PASSED: 0, verdicts.NOT_JUDGED: 1, verdicts.EXPECTED_FAILURE: 1, verdicts.NO_VALUES: 2,
        verdicts.REGRESSED: 2, verdicts.BELOW: 3, verdicts.CRITERIA_MISSED: 3, verdicts.UNEXPECTEDLY_PASSED: 3,
        verdicts.FAILED: 4}
LARGEST_DROPS = 10
INPUTS_WORDS = {True: "geändert", False: "gleich", None: "unbekannt"}


def date_text(date):
    """The baseline's date as the header shows this run's; as written where it is no such date."""
    try:
        return datetime.strptime(date, "%Y-%m-%dT%H:%M:%SZ").strftime("%d.%m.%Y, %H:%M UTC")
    except ValueError:
        return messages.visible(date)


def _rank(verdict):
    return RANK.get(verdict, 2)


def size_text(size):
    return "–" if size is None else "{:,}".format(size).replace(",", ".")


def _change_text(program, figure, pair):
    before, after = pair["before"], pair["after"]
    if before is None or after is None or before == after:
        return "±0" if before == after else "–"
    difference = after - before
    scale = baseline.WATCHED.get(program, {}).get(figure)
    if scale is not None:
        return "%+.1f Pkt." % (difference * scale)
    return "%+.3g" % difference


def _largest_change(program, changes):
    """The watched figure that fell most, else the figure that moved most."""
    fallen = baseline.drops(program, changes)
    if fallen:
        return fallen[0][0]
    moved = [(abs(p["after"] - p["before"]), f) for f, p in changes.items()
             if p["before"] is not None and p["after"] is not None and p["after"] != p["before"]]
    return max(moved)[1] if moved else None


def short(result):
    """The overview's cell: the test's change against the baseline in short."""
    if result.baseline is None:
        return "neu"
    parts = []
    if result.baseline["verdict"] != result.verdict:
        parts.append("vorher %s" % verdicts.WORDS.get(result.baseline["verdict"], result.baseline["verdict"]))
    figure = _largest_change(result.test.program, result.baseline["changes"])
    if figure is not None:
        parts.append("%s %s" % (figure, _change_text(result.test.program, figure, result.baseline["changes"][figure])))
    if result.baseline["inputs_changed"]:
        parts.append("Eingaben geändert")
    return ", ".join(parts) or "unverändert"


def _before_after(result):
    program = result.test.program
    fallen = {figure for figure, _ in baseline.drops(program, result.baseline["changes"])}
    return {
        "verdict": verdicts.WORDS.get(result.baseline["verdict"], result.baseline["verdict"]),
        "inputs": INPUTS_WORDS[result.baseline["inputs_changed"]],
        "rows": [{"figure": names.labelled(figure),
                  "before": baseline.value_text(program, figure, pair["before"]),
                  "after": baseline.value_text(program, figure, pair["after"]),
                  "change": _change_text(program, figure, pair),
                  "fallen": figure in fallen}
                 for figure, pair in result.baseline["changes"].items()],
    }


def _inputs(result):
    if result.inputs is None:
        return None
    return [{"path": item["path"], "path_wrapped": wrapping.wrapped(item["path"]), "size": size_text(item["bytes"]),
             "sha256": item["sha256"] or "–"} for item in result.inputs]


def test(result, compared):
    """The keys a test's view gains; `compared`: the run has a baseline."""
    return {
        "change": short(result) if compared else None,
        "before_after": _before_after(result) if compared and result.baseline is not None else None,
        "inputs": _inputs(result),
    }


def _anchor(result):
    return "test-%d" % result.number


def page(run):
    """The keys the page gains: the header's fingerprint and, with a
    baseline, its facts and the comparison block."""
    keys = {"series_file": run.series_file, "baseline": None}
    if run.baseline is None:
        return keys
    earlier = [r for r in run.results if r.baseline is not None]
    flipped = sorted((r for r in earlier if r.baseline["verdict"] != r.verdict),
                     key=lambda r: (_rank(r.baseline["verdict"]) - _rank(r.verdict), r.number))
    drops = sorted(((drop, r, figure) for r in earlier
                    for figure, drop in baseline.drops(r.test.program, r.baseline["changes"])),
                   key=lambda item: (-item[0], item[1].number))[:LARGEST_DROPS]
    tools = [r for r in earlier if r.baseline["inputs_changed"] is False
             and any(p["before"] != p["after"] for p in r.baseline["changes"].values())]
    keys["baseline"] = {
        "title": messages.visible(run.baseline.title),
        "date": date_text(run.baseline.date),
        "path": run.baseline.path,
        "model": messages.visible(run.baseline.model) if run.baseline.model is not None else None,
        "series_file_sha256": run.baseline.series_file_sha256,
        "summary_sha256": run.baseline.summary_sha256,
        "max_drop": run.baseline.max_drop,
        "flipped": [{"name": messages.visible(r.test.name), "anchor": _anchor(r),
                     "before": r.baseline["verdict"], "after": r.verdict,
                     "before_words": verdicts.WORDS.get(r.baseline["verdict"], r.baseline["verdict"]),
                     "after_words": verdicts.WORDS[r.verdict],
                     "worse": _rank(r.verdict) > _rank(r.baseline["verdict"])} for r in flipped],
        "new": [{"name": messages.visible(r.test.name), "anchor": _anchor(r)} for r in run.results
                if r.baseline is None],
        "removed": [messages.visible(name) for name in run.removed],
        "drops": [{"name": messages.visible(r.test.name), "anchor": _anchor(r), "figure": names.labelled(figure),
                   "before": baseline.value_text(r.test.program, figure, r.baseline["changes"][figure]["before"]),
                   "after": baseline.value_text(r.test.program, figure, r.baseline["changes"][figure]["after"]),
                   "drop": "%.1f" % drop} for drop, r, figure in drops],
        "tools": [{"name": messages.visible(r.test.name), "anchor": _anchor(r)} for r in tools],
        "pages": run.comparison_svgs,
    }
    return keys
