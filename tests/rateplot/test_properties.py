"""Property-based tests of rateplot's reading and drawing: the example
documents and documents generated from the programs' schemas, mutated
field by field (another type, huge, tiny, negative, not
finite, deeply nested, long, removed) are fed to the real command line in
this process; whatever the document, the outcome is a figure or one line
"rateplot: ..." with exit code 2, never an internal error, and no input
file changes.

RATEPLOT_EXAMPLES sets the number of examples per test (CI: 300 and 60,
drawn the same way every run; by hand, say RATEPLOT_EXAMPLES=2000, with a
fresh seed per run)."""

import contextlib
import copy
import io
import json
import os
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import support  # noqa: F401  (puts the source tree on the path)
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from rateplot import cli, messages

EXAMPLES = int(os.environ.get("RATEPLOT_EXAMPLES", "0"))


def examples(in_ci):
    """Settings for `in_ci` examples, or RATEPLOT_EXAMPLES ones by hand."""
    return settings(max_examples=EXAMPLES or in_ci, derandomize=not EXAMPLES, deadline=None, database=None,
                    suppress_health_check=list(HealthCheck), print_blob=True)


DOCUMENTS = {p: json.loads((support.EXAMPLES / p / "expected.json").read_text(encoding="utf-8"))
             for p in ("windrate", "profrate", "peakrate")}


class Raw:
    """JSON text put into a document as it is: what json.dumps cannot write."""

    def __init__(self, text):
        self.text = text


def long_text(text):
    return text * 400


NASTY_TEXT = st.text(st.sampled_from(["a", "ä", "\x1b", "\n", "\x00", "\x7f", "\x85", "\ud800", "\ufffe", "$", "<",
                                      "&", "-", "\u202e", "\U0001f600"]), max_size=30)
NUMBERS = st.one_of(
    st.sampled_from([None, 0, -1, 5e-324, -1e-300, 1.7e308, -1.75e308, 1e15, 1e16, 101, 2 ** 63, Raw("1e400"),
                     Raw("-1e400"), Raw("9" * 400)]),
    st.floats(allow_nan=False, allow_infinity=False),
    st.floats(-200, 200),
)
REPLACEMENTS = st.one_of(
    NUMBERS, NUMBERS, NUMBERS,
    st.sampled_from([None, True, False, 0, -1, 1, 0.0, -0.0, 5e-324, -5e-324, 1e-300, 1.7e308, -1.7e308, 1.75e308,
                     1e15, 1e16, -1e16, 101, 100.0, 2 ** 63, "", "text", [], {}, [1, 2, 3], [None] * 3]),
    st.sampled_from([Raw("1e400"), Raw("-1e400"), Raw("9" * 400), Raw("-" + "9" * 400), Raw("NaN"),
                     Raw("Infinity"), Raw("[" * 100000 + "]" * 100000), Raw('{"a":' * 3000 + "1" + "}" * 3000)]),
    st.floats(allow_nan=False, allow_infinity=False),
    st.integers(min_value=-(2 ** 70), max_value=2 ** 70),
    NASTY_TEXT,
    NASTY_TEXT.map(long_text),
)
DELETE = object()


def paths(value, prefix=()):
    """Every place in `value` a mutation may hit: the value itself, each
    member and item (of lists only the first few, they are alike)."""
    yield prefix
    if isinstance(value, dict):
        for key, member in value.items():
            yield from paths(member, prefix + (key,))
    elif isinstance(value, list):
        for n, item in enumerate(value[:3]):
            yield from paths(item, prefix + (n,))


# The whole document and its "program" are replaced a few times in a hundred, the members all else.
WHOLE = [(), ("program",)]


def member_paths(doc):
    return [where for where in paths(doc) if where not in WHOLE]


def mutated(doc, where, replacement):
    if not where:
        return replacement
    doc = copy.deepcopy(doc)
    *parent_path, last = where
    parent = doc
    try:
        for key in parent_path:
            parent = parent[key]
        if not isinstance(parent, (dict, list)):
            return doc
        parent[last]
    except (KeyError, IndexError, TypeError):
        return doc  # an earlier mutation took this place away
    if replacement is DELETE:
        del parent[last]
    else:
        parent[last] = replacement
    return doc


def encoded(doc):
    """The document's bytes, Raw pieces spliced in as they are."""
    raws = []

    def default(value):
        raws.append(value.text)
        return "\0raw%d\0" % (len(raws) - 1)
    # ASCII: a lone surrogate goes in as its escape, which JSON allows.
    text = json.dumps(doc, default=default)
    for n, raw in enumerate(raws):
        text = text.replace('"\\u0000raw%d\\u0000"' % n, raw)
    return text.encode("ascii")


SCHEMAS = {p: json.loads((support.SOURCE / "schema" / ("%s.schema.json" % p)).read_text(encoding="utf-8"))
           for p in DOCUMENTS}
# Lists drawn from a schema stay short: the reader and the figure loop alike over long ones.
LONGEST_LIST = 5


def from_schema(node, schema):
    """A strategy for the values that `node` of `schema` allows: the
    keywords the programs' schemas use ($ref, const, enum, oneOf, type,
    properties and required, prefixItems, items, the bounds)."""
    if "$ref" in node:
        return from_schema(schema["$defs"][node["$ref"].rsplit("/", 1)[1]], schema)
    if "const" in node:
        return st.just(node["const"])
    if "enum" in node:
        return st.sampled_from(node["enum"])
    if "oneOf" in node:
        return st.one_of([from_schema(branch, schema) for branch in node["oneOf"]])
    types = node.get("type", "null")
    if isinstance(types, list):
        return st.one_of([from_schema(dict(node, type=t), schema) for t in types])
    low, high = node.get("minimum"), node.get("maximum")
    if types == "object":
        members = {k: from_schema(v, schema) for k, v in node.get("properties", {}).items()}
        required = set(node.get("required", []))
        return st.fixed_dictionaries({k: v for k, v in members.items() if k in required},
                                     optional={k: v for k, v in members.items() if k not in required})
    if types == "array":
        if "prefixItems" in node:
            return st.tuples(*[from_schema(item, schema) for item in node["prefixItems"]]).map(list)
        return st.lists(from_schema(node.get("items", {}), schema), min_size=node.get("minItems", 0),
                        max_size=min(node.get("maxItems", LONGEST_LIST), LONGEST_LIST))
    return {
        "number": st.floats(low, high, allow_nan=False, allow_infinity=False),
        "integer": st.integers(low, high),
        "string": NASTY_TEXT,
        "boolean": st.booleans(),
        "null": st.none(),
    }[types]


def base(program):
    """The example, a report drawn from the schema, or any document it allows
    (a failure, a usage line), the first two more often."""
    schema = SCHEMAS[program]
    example, report = st.just(DOCUMENTS[program]), from_schema(schema["$defs"]["report"], schema)
    return st.one_of(example, example, report, report, from_schema(schema, schema))


BASES = {p: base(p) for p in DOCUMENTS}


@st.composite
def documents(draw, program=None, most=3, schema=True):
    """A document of `program` (any of the three when None): the example's
    or one drawn from its schema (unless not `schema`), then up to `most`
    members mutated."""
    program = program or draw(st.sampled_from(sorted(DOCUMENTS)))
    doc = draw(BASES[program]) if schema else DOCUMENTS[program]
    members = member_paths(doc)
    for _ in range(draw(st.integers(0, most))):
        whole = not members or draw(st.integers(1, 50)) == 50
        where = draw(st.sampled_from(WHOLE if whole else members))
        doc = mutated(doc, where, draw(st.one_of(REPLACEMENTS, st.just(DELETE)) if where else REPLACEMENTS))
        if not isinstance(doc, dict):
            break
    return encoded(doc)


def run_in_process(arguments):
    """(exit code, standard output, standard error) of rateplot's command line."""
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        code = messages.guard("rateplot", cli.run_quietly, arguments)
    return code, out.getvalue(), err.getvalue()


class Outcome(unittest.TestCase):
    def check(self, inputs, options, fmt):
        with tempfile.TemporaryDirectory(prefix="rateplot-properties-") as scratch:
            folder = Path(scratch)
            names = []
            for n, data in enumerate(inputs):
                (folder / ("d%d.json" % n)).write_bytes(data)
                names.append(str(folder / ("d%d.json" % n)))
            target = folder / ("bild." + fmt)
            code, out, err = run_in_process(names + ["-o", str(target)] + options)
            for name, data in zip(names, inputs):
                self.assertEqual(Path(name).read_bytes(), data, "an input changed")
            written = sorted(p.name for p in folder.iterdir() if not p.name.endswith(".json"))
            if code == messages.FAILURE:
                self.assertTrue(err.startswith("rateplot: ") and err.count("\n") == 1 and err.endswith("\n"), err)
                self.assertNotIn("interner Fehler", err)
                self.assertEqual(written, [], "a failed run left files")
                return
            self.assertIn(code, (cli.SUCCESS, cli.BELOW_THRESHOLD) if "--threshold" in options else (cli.SUCCESS,),
                          err)
            self.assertEqual(err, "")
            self.assertTrue(written, "no figure")
            for name in written:
                data = (folder / name).read_bytes()
                if fmt == "svg":
                    ElementTree.fromstring(data)
                else:
                    self.assertTrue(data.startswith(b"%PDF-" if fmt == "pdf" else b"\x89PNG"), name)

    @examples(300)
    @given(documents(), st.sampled_from(["png", "svg", "pdf"]))
    def test_one_document(self, data, fmt):
        self.check([data], [], fmt)

    @examples(60)
    # The example, one mutation at most: the summary is drawn only when every document is.
    @given(st.lists(documents("windrate", most=1, schema=False), min_size=2, max_size=3), st.floats(0, 100),
           st.one_of(st.none(), NASTY_TEXT), st.sampled_from(["svg", "pdf"]))
    def test_a_windrate_series_with_threshold_and_title(self, inputs, threshold, title, fmt):
        options = ["--threshold", repr(threshold)] + ([] if title is None else ["--title", title])
        self.check(inputs, options, fmt)


if __name__ == "__main__":
    unittest.main()
