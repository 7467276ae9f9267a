"""The schemas in schema/ hold the contract tight: each is a valid draft
2020-12 schema, takes the examples' documents, and turns down a document
that breaks one rule of the contract.

  schemas.py [unittest arguments]
"""

import copy
import json
import os
import unittest

import documents


def example(program):
    with open(os.path.join(documents.SOURCE_DIR, "examples", program, "expected.json"), "rb") as f:
        return documents.parse(f.read())


def changed(doc, change):
    doc = copy.deepcopy(doc)
    change(doc)
    return doc


def set_path(path, value):
    """A change that sets the member at path (keys and indices) to value."""
    def change(doc):
        for key in path[:-1]:
            doc = doc[key]
        doc[path[-1]] = value
    return change


def drop_path(path):
    def change(doc):
        for key in path[:-1]:
            doc = doc[key]
        del doc[path[-1]]
    return change


FAILURE = {"exit_code": 1, "message": "Datei \"T/x\" kann nicht gelesen werden!"}


class Schemas(unittest.TestCase):
    def test_examples_and_the_other_forms_are_valid(self):
        for program in ["windrate", "profrate", "peakrate"]:
            with self.subTest(program):
                report = example(program)
                self.assertEqual(documents.schema_errors(program, report), [])
                usage = {"program": program, "version": "1.1.0", "usage": "Aufruf: %s <Ordner>" % program}
                self.assertEqual(documents.schema_errors(program, usage), [])
        peak = example("peakrate")
        failed = {"program": "peakrate", "version": "1.1.0", "folder": "T", "inputs": peak["inputs"][:5],
                  "cases": peak["cases"][:2], "error": FAILURE}
        self.assertEqual(documents.schema_errors("peakrate", failed), [])
        prof = example("profrate")
        failed = {"program": "profrate", "version": "1.1.0", "folder": "T", "inputs": prof["inputs"],
                  "profiles": prof["profiles"][:1], "error": FAILURE}
        self.assertEqual(documents.schema_errors("profrate", failed), [])
        wind = {"program": "windrate", "version": "1.1.0", "folder": "T", "wind_field": "w", "reference_data": "v",
                "inputs": [], "error": dict(FAILURE, exit_code=255)}
        self.assertEqual(documents.schema_errors("windrate", wind), [])

    def test_a_broken_rule_is_turned_down(self):
        wind, prof, peak = example("windrate"), example("profrate"), example("peakrate")
        peak_failed = {"program": "peakrate", "version": "1.1.0", "folder": "T", "inputs": [], "cases": [],
                       "error": FAILURE}
        table = [
            ("another program", "windrate", wind, set_path(["program"], "profrate")),
            ("a version that is no string", "windrate", wind, set_path(["version"], 1.1)),
            ("a member beyond the contract", "windrate", wind, set_path(["hits"], 3)),
            ("a member missing", "windrate", wind, drop_path(["normalisation_speed"])),
            ("a box bound missing", "windrate", wind, set_path(["parameters", "box", "x"], [1.0])),
            ("a count that is a real", "windrate", wind, set_path(["components", "u", "compared"], 90.5)),
            ("a hit as a number", "windrate", wind, set_path(["points", 0, "hit", 0], 1)),
            ("a model of two values", "windrate", wind, set_path(["points", 0, "model"], [1.0, 2.0])),
            ("a real as text", "windrate", wind, set_path(["points", 0, "x"], "-100.0")),
            ("a member beyond the contract in a point", "windrate", wind, set_path(["points", 0, "mark"], "1 1 1")),
            ("no inputs", "windrate", wind, drop_path(["inputs"])),
            ("a report with two of its three inputs", "windrate", wind, lambda d: d["inputs"].pop()),
            ("an input that is no text", "profrate", prof, set_path(["inputs", 1], 1)),
            ("a failure without its inputs", "peakrate", peak_failed, drop_path(["inputs"])),
            ("a failure with more inputs than a run opens", "peakrate", peak_failed,
             set_path(["inputs"], peak["inputs"] + ["T/lee/xx-j00z.dmna"])),
            ("one profile", "profrate", prof, lambda d: d["profiles"].pop()),
            ("a profile without layers", "profrate", prof, set_path(["profiles", 0, "layers"], [])),
            ("a measured point without its height", "profrate", prof,
             drop_path(["profiles", 0, "layers", 0, "measured", "z"])),
            ("cases out of order", "peakrate", peak, lambda d: d["cases"].reverse()),
            ("a ratio of ohne other than 1", "peakrate", peak, set_path(["cases", 0, "ratio"], 2.0)),
            ("a cell index of 0", "peakrate", peak, set_path(["cases", 1, "cell"], [0, 3])),
            ("a failure with all three cases", "peakrate", peak_failed, set_path(["cases"], peak["cases"])),
            ("an exit code of 0", "peakrate", peak_failed, set_path(["error", "exit_code"], 0)),
            ("an exit code beyond 255", "peakrate", peak_failed, set_path(["error", "exit_code"], 256)),
            ("an error without message", "peakrate", peak_failed, drop_path(["error", "message"])),
            ("a report and an error", "peakrate", peak, set_path(["error"], FAILURE)),
            ("a usage line and a folder", "peakrate",
             {"program": "peakrate", "version": "1.1.0", "usage": "Aufruf: peakrate <Ordner>"},
             set_path(["folder"], "T")),
            ("a usage line and inputs", "windrate",
             {"program": "windrate", "version": "1.1.0", "usage": "Aufruf: windrate"}, set_path(["inputs"], [])),
        ]
        for name, program, doc, change in table:
            with self.subTest(name):
                broken = changed(doc, change)
                self.assertNotEqual(documents.schema_errors(program, broken), [], json.dumps(broken)[:200])


if __name__ == "__main__":
    unittest.main()
