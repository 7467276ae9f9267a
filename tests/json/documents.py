"""Running a program in JSON mode and in text mode, and reading its document.

A document is read strictly: one JSON object and a line feed, nothing else on
standard output, UTF-8, no NaN or Infinity literals, no repeated names,
"program" and "version" first; then it is validated against the program's
schema in schema/.
"""

import argparse
import codecs
import json
import os
import re
import sys

import jsonschema

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCHEMA_DIR = os.path.join(SOURCE_DIR, "schema")
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "oracle"))

import differential  # noqa: E402
import generate  # noqa: E402

WRITE_FAILURE = differential.WRITE_FAILURE
OPTIONS = (b"--json", b"--help", b"--version")


class Run:
    def __init__(self, out, err, code):
        self.out = out
        self.err = err
        self.code = code


def run(binary, args, cwd, stdout_path=None):
    """Runs binary with args (bytes or str) in cwd, as the differential tests
    do; the exit code as the shell sees it."""
    out, err, code = differential.run_binary(binary, [b""] + [os.fsencode(a) for a in args], cwd, stdout_path)
    return Run(out, err, code)


def positionals(args):
    """The positional arguments of an argument list, as the programs see them:
    every argument but the three options, and everything after "--"."""
    result = []
    ended = False
    for arg in (os.fsencode(a) for a in args):
        if ended:
            result.append(arg)
        elif arg == b"--":
            ended = True
        elif arg not in OPTIONS:
            result.append(arg)
    return result


def text_args(args):
    """The same run in text mode: the arguments without the --json options."""
    result = []
    ended = False
    for arg in (os.fsencode(a) for a in args):
        if not ended and arg == b"--json":
            continue
        ended = ended or arg == b"--"
        result.append(arg)
    return result


def listing(args):
    """Whether windrate lists the points: a fourth positional beginning with -l."""
    p = positionals(args)
    return len(p) > 3 and p[3].startswith(b"-l")


def _bytes_as_latin1(error):
    """The bytes a UTF-8 decoder cannot read, each as the ISO-8859-1 letter
    it stands for."""
    return error.object[error.start:error.end].decode("latin-1"), error.end


codecs.register_error("latin1bytes", _bytes_as_latin1)


def name_text(name):
    """Bytes as the documents show them, a name alone or inside a message:
    every valid UTF-8 sequence kept, every other byte taken as ISO-8859-1."""
    return os.fsencode(name).decode("utf-8", "latin1bytes")


def opened_files(program, args):
    """The paths (bytes) a complete run of args opens, in order, as the
    programs join them: the folder, "/", the name."""
    p = positionals(args)
    folder = p[0] + b"/"
    if program == "windrate":
        # The parameter file: the data set's name up to its last ".", then ".TXT".
        return [folder + p[1], folder + p[2], folder + p[2].rsplit(b".", 1)[0] + b".TXT"]
    if program == "profrate":
        return [folder + name for name in (b"xx-001z.dmna", b"xx-001s.dmna", b"D1-4-TR.TXT")]
    return [folder + case + b"/" + name for case in (b"ohne", b"lee", b"luv") for name in (b"xx-j00z.dmna", b"xx-j00s.dmna")]


CANNOT_OPEN = re.compile(r'Datei "(.*)" kann nicht gelesen werden!')


def input_problems(program, doc, args, cwd):
    """What is wrong with the document's "inputs" of a run of args in cwd: a
    complete run lists every file it opens; a failed one those before the
    fault, each a file that exists, and not the one it could not open."""
    if "usage" in doc:
        return []
    complete = opened_files(program, args)
    got = doc["inputs"]
    want = [name_text(path) for path in complete[:len(got)]]
    if "error" not in doc:
        want = [name_text(path) for path in complete]
    problems = [] if got == want else ["inputs %r, expected %r" % (got, want)]
    for path in complete[:len(got)]:
        if not os.path.isfile(os.path.join(os.fsencode(cwd), path)):
            problems.append("inputs list %r, which is no file" % name_text(path))
    unopened = CANNOT_OPEN.fullmatch(doc.get("error", {}).get("message", ""))
    if unopened and (len(got) == len(complete) or unopened.group(1) != name_text(complete[len(got)])):
        problems.append("inputs %r, but the run could not open %r" % (got, unopened.group(1)))
    return problems


class DocumentError(Exception):
    pass


def _no_constant(name):
    raise DocumentError("standard output holds the literal %s, which is not JSON" % name)


def _unique_names(pairs):
    names = [name for name, _ in pairs]
    if len(set(names)) != len(names):
        raise DocumentError("a name stands twice in one object: %r" % names)
    return dict(pairs)


def parse(out):
    """The document on standard output `out` (bytes); raises DocumentError."""
    if not out.endswith(b"\n") or out.count(b"\n") != 1:
        raise DocumentError("standard output is not one line with a line feed: %r" % out[:300])
    try:
        text = out.decode("utf-8")
    except UnicodeDecodeError as e:
        raise DocumentError("standard output is not UTF-8: %s" % e) from None
    try:
        doc = json.loads(text, parse_constant=_no_constant, object_pairs_hook=_unique_names)
    except json.JSONDecodeError as e:
        raise DocumentError("standard output is not JSON: %s: %r" % (e, out[:300])) from None
    if not isinstance(doc, dict) or list(doc)[:2] != ["program", "version"]:
        raise DocumentError("the document does not begin with \"program\" and \"version\": %r" % out[:300])
    return doc


_VALIDATORS = {}


def validator(program):
    if program not in _VALIDATORS:
        with open(os.path.join(SCHEMA_DIR, program + ".schema.json"), encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.Draft202012Validator.check_schema(schema)
        _VALIDATORS[program] = jsonschema.Draft202012Validator(schema)
    return _VALIDATORS[program]


def schema_errors(program, doc):
    """What is wrong with doc against the program's schema; empty when it is valid.
    The branch the document is meant for (usage, failure, report) explains best."""
    v = validator(program)
    if v.is_valid(doc):
        return []
    branch = "usage" if "usage" in doc else "failure" if "error" in doc else "report"
    meant = jsonschema.Draft202012Validator(v.schema["$defs"][branch], resolver=v.resolver)
    errors = sorted(meant.iter_errors(doc), key=lambda e: [str(p) for p in e.absolute_path])
    if not errors:
        errors = list(v.iter_errors(doc))
    return ["%s: %s" % ("/".join(str(p) for p in e.absolute_path) or "(document)", e.message) for e in errors[:5]]


def read_document(program, out):
    """Parses and validates; raises DocumentError with the reasons."""
    doc = parse(out)
    errors = schema_errors(program, doc)
    if errors:
        raise DocumentError("the document does not match %s.schema.json:\n  %s" % (program, "\n  ".join(errors)))
    return doc


def write_tree(root, files):
    """Writes files below root, as the generated folders are written:
    relative path (str or bytes) -> content (bytes, or str written as
    ISO-8859-1); None makes a directory."""
    folder = generate.Folder()
    for rel, content in files.items():
        folder.files[rel.decode("latin-1") if isinstance(rel, bytes) else rel] = (
            content.encode("latin-1") if isinstance(content, str) else content)
    folder.write(root)


def arguments(description, extra=()):
    """Reads --binary and --version (and `extra` option names) from the
    command line; the rest goes to unittest."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--version", required=True, dest="expected_version")
    for name in extra:
        parser.add_argument(name)
    known, rest = parser.parse_known_args()
    known.binary = os.path.abspath(known.binary)
    return known, [sys.argv[0]] + rest
