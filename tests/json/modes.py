"""One run in JSON mode against the same run in text mode: the document is
read and validated, the exit codes agree, and the document rebuilds the
text report byte for byte (for windrate with the listing as well, from a
third run with -l)."""

import difflib
import os

import documents
import text_report


def difference(program, doc, args, text, listing):
    """None when the document rebuilds the text report `text` of a run with
    args (the arguments after the program name), else what differs."""
    names = {documents.name_text(a): a for a in documents.positionals(args)}
    try:
        pieces = text_report.REBUILD[program](doc, names, listing)
    except text_report.Mismatch as e:
        return str(e)
    if text_report.matches(pieces, text):
        return None
    want = text_report.shown(pieces).decode("latin-1").splitlines(keepends=True)
    got = text.decode("latin-1").splitlines(keepends=True)
    diff = difflib.unified_diff(want, got, "from the document", "text mode", n=1, lineterm="")
    return "the text report differs:\n" + "".join(repr(line)[1:-1] + "\n" for line in list(diff)[:16])


def compare(program, binary, args, cwd, version=None):
    """Runs args (holding --json) in cwd. Returns the document (None when
    there is none), the exit code and the list of what is wrong."""
    got = documents.run(binary, args, cwd)
    plain_args = documents.text_args(args)
    plain = documents.run(binary, plain_args, cwd)
    problems = []
    if got.code != plain.code:
        problems.append("exit code %d, in text mode %d" % (got.code, plain.code))
    if got.err:
        problems.append("standard error: %r" % got.err[:300])
    try:
        doc = documents.read_document(program, got.out)
    except documents.DocumentError as e:
        return None, got.code, problems + [str(e)]
    if doc["program"] != program:
        problems.append("program %r" % doc["program"])
    if version is not None and doc["version"] != version:
        problems.append("version %r, expected %r" % (doc["version"], version))
    if "error" in doc and doc["error"]["exit_code"] != got.code:
        problems.append("error.exit_code %d, exit code %d" % (doc["error"]["exit_code"], got.code))
    if "error" not in doc and got.code != 0:
        problems.append("exit code %d without an error" % got.code)
    problems += documents.input_problems(program, doc, args, cwd)
    runs = [(plain_args, plain.out)]
    p = documents.positionals(args)
    if program == "windrate" and "points" in doc and not documents.listing(args):
        listed = [b"--"] + p[:3] + [b"-l"]
        runs.append((listed, documents.run(binary, listed, cwd).out))
    for text_args, text in runs:
        problem = difference(program, doc, text_args, text, program == "windrate" and documents.listing(text_args))
        if problem:
            problems.append("%s: %s" % (" ".join(os.fsdecode(a) for a in text_args), problem))
    return doc, got.code, problems


def unwritable(binary, args, cwd, code):
    """What is wrong when args (a run that ended with `code`) write to a
    full disk: success becomes 1 with the message, a failure keeps its code."""
    got = documents.run(binary, args, cwd, "/dev/full")
    want = (1, documents.WRITE_FAILURE) if code == 0 else (code, b"")
    if (got.code, got.err) != want:
        return ["with a full disk: exit code %d, standard error %r; expected %r" % (got.code, got.err, want)]
    return []
