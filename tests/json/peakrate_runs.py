"""peakrate --json on small test folders: the documents of a run, of each
kind of failure (with the cases finished before it) and of the shared
command-line table, field by field, each validated and checked against the
text mode of the same run.

  peakrate_runs.py --binary BIN --version VERSION [unittest arguments]
"""

import math

import program_test

CNC = "xx-j00z.dmna"
DEV = "xx-j00s.dmna"
CASES = ("ohne", "lee", "luv")


def grid(header, rows):
    return header + "*\n" + "".join(row + "\n" for row in rows)


# 2 x 2 cells of 10 m, the lower edge of y at -5: cell (1, 1), centred at
# (xmin + 5, 0), holds the peak; its deviation is `percent`.
def concentration(xmin, peak):
    return grid("xmin %s\nymin -5\ndelta 10\nhghb 2 2\n" % xmin, ["0.2 0.1", peak + " 0.5"])


def deviation(percent):
    return grid("hghb 2 2\n", ["9 9", percent + " 9"])


# Maxima 1.0, 0.85 and 1.2, deviations 3, 4 and 2 percent, distances 150, 230 and 90.
T1 = {"ohne": ("145", "1.0", "3"), "lee": ("225", "0.85", "4"), "luv": ("85", "1.2", "2")}


def t1_case(name):
    xmin, peak, percent = T1[name]
    centre = float(xmin) + 5
    return {"name": name, "maximum": float(peak), "ratio": float(peak) / 1.0, "deviation": float(percent) / 100,
            "distance": centre, "cell": [1, 1], "centre": [centre, 0.0]}


def files(folder=b"T", **changes):
    """The test folder T1 below `folder`; changes: "<case>_cnc" or
    "<case>_dev" to new content, None for a directory, False to leave it out."""
    result = {}
    for name in CASES:
        xmin, peak, percent = T1[name]
        result[name + "_cnc"] = concentration(xmin, peak)
        result[name + "_dev"] = deviation(percent)
    result.update(changes)
    tree = {}
    for key, content in result.items():
        name, kind = key.split("_")
        if content is not False:
            tree[folder + ("/%s/%s" % (name, CNC if kind == "cnc" else DEV)).encode()] = content
    return tree


class PeakrateRuns(program_test.ProgramTest):
    program = "peakrate"
    usage = "Aufruf: peakrate <Ordner>"
    args = ["T"]
    tail = ["ignored"]
    opens = ["%s/%s" % (case, name) for case in CASES for name in (CNC, DEV)]

    def write(self, root, folder=b"T", **changes):
        program_test.documents.write_tree(root, files(folder, **changes))

    def test_report(self):
        self.write(self.root)
        doc = self.document(["T", "--json"], 0)
        self.assertEqual(doc, {"program": "peakrate", "version": self.version, "folder": "T",
                               "inputs": ["T/ohne/xx-j00z.dmna", "T/ohne/xx-j00s.dmna", "T/lee/xx-j00z.dmna",
                                          "T/lee/xx-j00s.dmna", "T/luv/xx-j00z.dmna", "T/luv/xx-j00s.dmna"],
                               "cases": [t1_case(name) for name in CASES]})

    def test_cell_and_centre(self):
        # Of the equal maxima of cells (2, 2) and (2, 1), (2, 1) wins; its
        # centre lies at (-5, -5), its deviation is 4 percent.
        worked = grid("xmin -20\nymin -10\ndelta 10\nhghb 4 2\n", ["0.5 2.0 1.0 0.0", "1.0 2.0 0.3 0.1"])
        worked_dev = grid("hghb 4 2\n", ["1 2 3 4", "5 4.0 7 8"])
        changes = {}
        for name in CASES:
            changes[name + "_cnc"] = worked
            changes[name + "_dev"] = worked_dev
        self.write(self.root, **changes)
        doc = self.document(["--json", "T"], 0)
        for case, name in zip(doc["cases"], CASES):
            self.assertEqual(case, {"name": name, "maximum": 2.0, "ratio": 1.0, "deviation": 0.04,
                                    "distance": math.sqrt(50.0), "cell": [2, 1], "centre": [-5.0, -5.0]})

    def test_failures(self):
        """Each kind of fault, in each case: the cases before it stand
        complete, and the files opened before it (the row's last column
        counts them; a deviation is read in full before the maximum is sought)."""
        head = "xmin 0\nymin 0\ndelta 10\n"
        table = [
            ("file missing", {"ohne_cnc": False}, 1, 'Datei "T/ohne/xx-j00z.dmna" kann nicht gelesen werden!', 0),
            ("a directory as file", {"lee_dev": None}, 1, 'Datei "T/lee/xx-j00s.dmna" kann nicht gelesen werden!', 3),
            ("no data part", {"luv_cnc": head + "hghb 2 2\n1 2\n3 4\n"}, 2,
             'Datenteil in Datei "T/luv/xx-j00z.dmna" nicht gefunden!', 5),
            ("no mesh width", {"lee_cnc": "xmin 0\nymin 0\nhghb 2 2\n*\n1 2\n3 4\n"}, 2,
             "ung\u00fcltiges Gitter xmin/ymin/dd in Datei \"T/lee/xx-j00z.dmna\"!", 3),
            ("early end of file", {"ohne_cnc": grid(head + "hghb 2 2\n", ["1 2"])}, 3, "EOF f\u00fcr j=1 gefunden!", 1),
            ("not a number", {"lee_cnc": grid(head + "hghb 2 2\n", ["x 2", "3 4"])}, 4,
             "Datenelement (1,2) nicht lesbar!", 3),
            ("missing element", {"luv_dev": grid("hghb 2 2\n", ["1", "3 4"])}, 5, "Datenelement (2,2) nicht gefunden!", 6),
            ("no maximum", {"lee_cnc": grid(head + "hghb 2 2\n", ["0 0", "-1 0"])}, 7,
             'Kein Maximum in Datei "T/lee/xx-j00z.dmna" gefunden!', 4),
            ("deviation of another size", {"ohne_dev": grid("hghb 3 3\n", ["1 2 3"] * 3)}, 10,
             "Ung\u00fcltige Dateistruktur in \"T/ohne/xx-j00s.dmna\"!", 2),
            ("no size", {"luv_cnc": head + "*\n1 2\n"}, 10, "Ung\u00fcltige Dateistruktur in \"T/luv/xx-j00z.dmna\"!", 5),
            ("size beyond any memory", {"lee_cnc": head + "hghb 2147483647 2147483647\n*\n"}, 1,
             "Speicher kann nicht reserviert werden!", 3),
        ]
        rows = []
        for name, changes, code, message, opened in table:
            faulty = next(iter(changes)).split("_")[0]
            finished = [t1_case(case) for case in CASES[:CASES.index(faulty)]]
            rows.append((name, changes, code, message, opened, {"folder": "T", "cases": finished}))
        self.failures(["--json", "T"], rows)


if __name__ == "__main__":
    program_test.main(PeakrateRuns)
