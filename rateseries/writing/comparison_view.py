"""What report.html shows of the baseline and the fingerprints: the header's
facts, the comparison block (the verdicts that changed, worse first; new and
removed tests; every judged figure that changed, worst first, with its
difference, interval and finding), each test's change in short for the
overview, its figures before and after, and its inputs."""

from datetime import datetime

from rateseries.common import messages
from rateseries.judging import baseline, criteria, verdicts
from rateseries.writing import changes_view, names, wrapping

# How bad a verdict is, for "worse first"; one the table lacks counts as middling.
RANK = {verdicts.PASSED: 0, verdicts.NOT_JUDGED: 1, verdicts.EXPECTED_FAILURE: 1, verdicts.NO_VALUES: 2,
        verdicts.REGRESSED: 2, verdicts.BELOW: 3, verdicts.CRITERIA_MISSED: 3, verdicts.UNEXPECTEDLY_PASSED: 3,
        verdicts.FAILED: 4}
NO_RESAMPLES = ("Ohne Bootstrap (--resamples 0): keine Vertrauensbereiche, keine Signifikanz; --max-drop prüft den "
                "bloßen Rückgang.")
NO_DOCUMENTS = ("Die Basis hat die Dokumente ihrer Tests nicht (tests/): für {count} {tests} Differenzen ohne "
                "Vertrauensbereich{gate}.")
INPUTS_WORDS = {True: "geändert", False: "gleich", None: "unbekannt"}


def date_text(date):
    """The baseline's date as the header shows this run's; as written where it is no such date."""
    try:
        return datetime.strptime(date, "%Y-%m-%dT%H:%M:%SZ").strftime("%d.%m.%Y, %H:%M UTC")
    except ValueError:
        return messages.visible(date)


def _rank(verdict):
    return RANK.get(verdict, 2)


def worse(before, after):
    """Whether a test's verdict got worse: a regression always did, whatever it was before."""
    return after == verdicts.REGRESSED or _rank(after) > _rank(before)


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
    program, changes = result.test.program, result.baseline["changes"]
    worst = changes_view.worst(result)
    moved = [(f, p) for f, p in changes.items() if p["difference"] not in (None, 0.0)]
    if worst is not None:
        parts.append("%s %s, %s" % (worst[0], _change_text(program, *worst), changes_view.SIGNIFICANT))
    elif program == "peakrate" and moved:
        # A ratio rests on one maximum: its move relative to the baseline's tells more than its digits.
        parts.append(" ".join("%s %s" % (f, changes_view.relative_text(p)) for f, p in moved))
    else:
        figure = _largest_change(program, changes)
        if figure is not None:
            found = changes_view.finding(figure, changes[figure]) if figure in changes_view.judged(result) else None
            parts.append("%s %s%s" % (figure, _change_text(program, figure, changes[figure]),
                                      " " + found if found == changes_view.NOISE else ""))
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
                  "before": criteria.figure_text(figure, pair["before"]),
                  "after": criteria.figure_text(figure, pair["after"]),
                  "change": _change_text(program, figure, pair),
                  "interval": changes_view.interval_text(program, figure, pair["interval"]),
                  "finding": changes_view.finding(figure, pair) or "–",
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


def _history_run(run):
    """A history's run taken as the baseline: its id and date as the header
    names them (its model has a line of its own)."""
    if run is None:
        return None
    return {"id": run["id"], "date": date_text(run["date"]) if isinstance(run["date"], str) else "–"}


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
                     key=lambda r: (not worse(r.baseline["verdict"], r.verdict),
                                    _rank(r.baseline["verdict"]) - _rank(r.verdict), r.number))
    moved = sorted(((r, figure, pair) for r in earlier for figure, pair in changes_view.changed(r)),
                   key=lambda item: changes_view.sort_key(*item))
    resampled = run.settings.resamples > 0
    without = [r for r in earlier if resampled and r.differences is None and r.figures is not None
               and run.baseline.tests[r.test.name].document is None and r.test.program != "peakrate"]
    notes = [NO_RESAMPLES] if not resampled else []
    if without:
        notes.append(NO_DOCUMENTS.format(count=len(without), tests="Test" if len(without) == 1 else "Tests",
                                         gate="; --max-drop prüft dort den bloßen Rückgang"
                                         if run.baseline.max_drop is not None else ""))
    tools = [r for r in earlier if r.baseline["inputs_changed"] is False
             and any(p["before"] != p["after"] for p in r.baseline["changes"].values())]
    keys["baseline"] = {
        "title": messages.visible(run.baseline.title),
        "date": date_text(run.baseline.date),
        "path": run.baseline.path,
        "run": _history_run(run.baseline.run),
        "model": messages.visible(run.baseline.model) if run.baseline.model is not None else None,
        "series_file_sha256": run.baseline.series_file_sha256,
        "summary_sha256": run.baseline.summary_sha256,
        "max_drop": run.baseline.max_drop,
        "flipped": [{"name": messages.visible(r.test.name), "anchor": _anchor(r),
                     "before": r.baseline["verdict"], "after": r.verdict,
                     "before_words": verdicts.WORDS.get(r.baseline["verdict"], r.baseline["verdict"]),
                     "after_words": verdicts.WORDS[r.verdict],
                     "worse": worse(r.baseline["verdict"], r.verdict)} for r in flipped],
        "new": [{"name": messages.visible(r.test.name), "anchor": _anchor(r)} for r in run.results
                if r.baseline is None],
        "removed": [messages.visible(name) for name in run.removed],
        "changes": [{"name": messages.visible(r.test.name), "anchor": _anchor(r), "figure": names.labelled(figure),
                     "before": changes_view.value_with_counts(r, run.baseline.tests[r.test.name], figure,
                                                              pair["before"], True),
                     "after": changes_view.value_with_counts(r, None, figure, pair["after"], False),
                     "difference": changes_view.relative_text(pair) if r.test.program == "peakrate"
                     else _change_text(r.test.program, figure, pair),
                     "interval": changes_view.interval_text(r.test.program, figure, pair["interval"]),
                     "finding": changes_view.finding(figure, pair) or "–",
                     "worse": (changes_view.worsening(figure, pair) or 0) > 0} for r, figure, pair in moved],
        "notes": notes,
        "margins": ", ".join("%s %g" % item for item in run.baseline.margins.items()),
        "tools": [{"name": messages.visible(r.test.name), "anchor": _anchor(r)} for r in tools],
        "pages": run.comparison_svgs,
    }
    return keys
