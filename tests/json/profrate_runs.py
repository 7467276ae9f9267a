"""profrate --json on small test folders: the documents of a run, of each
kind of failure (with the profiles finished before it) and of the shared
command-line table, field by field, each validated and checked against the
text mode of the same run.

  profrate_runs.py --binary BIN --version VERSION [unittest arguments]
"""

import program_test

CONC = "xx-001z.dmna"
DEV = "xx-001s.dmna"
EXP = "D1-4-TR.TXT"

# Just large enough for both profile columns, i = 44 (x = 50) and i = 61
# (x = 100), both at j = 21 (y = 0).
NX, NY, NZ = 61, 21, 3
COLUMNS = {(44, 21): 0, (61, 21): 1}


# The two profile columns hold values that tell profile and layer apart;
# every other cell a background value, so that a wrong cell shows.
def concentration(profile, k):
    return "%.2f" % (k + 0.25 if profile == 0 else 10.0 * k + 0.5)


def percent(profile, k):
    return "%d" % (2 * k if profile == 0 else 3 * k)


def grid(value, background, nx=NX, ny=NY, nz=NZ, layers=None, counts=None, cells=None, short=None):
    """A grid file: blocks k = 1.., rows j = ny down to 1. cells: (i, j, k) to
    a text in place of the value; short: the (j, k) of a row that lacks its
    last value; layers: how many blocks are written."""
    lines = ["xmin  -81.5", "ymin  -61.5", "delta 3.0", 'sequ  "k+,j-,i+"', "lowb  1 1 1",
             counts if counts is not None else "hghb  %d %d %d" % (nx, ny, nz), "*"]
    for k in range(1, (nz if layers is None else layers) + 1):
        for j in range(ny, 0, -1):
            row = []
            for i in range(1, nx + 1):
                profile = COLUMNS.get((i, j))
                text = background if profile is None else value(profile, k)
                row.append((cells or {}).get((i, j, k), text))
            if short == (j, k):
                row.pop()
            lines.append(" ".join(row))
    return "\n".join(lines) + "\n"


# Five records: two on the profile x = 50, one on x = 100 at a layer's lower
# bound, one above the grid and one off the profile's position.
MEASURED = ("Messreihe 1-4\n"
            "  Nr      x     y     z      c\n"
            "S = 3 1 50.0 0.0 1.0 0.00125\n"
            "2 50.0 0.0 4.5 2.5E-3\n"
            "3 100.0 0.0 2.0 0.004\n"
            "4 100.0 0.0 6.0 0.009\n"
            "5 50.0 1.0 3.0 0.007\n")
# The measured points shown: (profile, k) -> z and c as the file has them.
SHOWN = {(0, 3): (4.5, "2.5E-3"), (0, 1): (1.0, "0.00125"), (1, 2): (2.0, "0.004")}


def profile_doc(profile, nz=NZ):
    layers = []
    for k in range(nz, 0, -1):
        measured = SHOWN.get((profile, k))
        layers.append({"z1": 2.0 * k - 2.0, "z2": 2.0 * k, "deviation": float(percent(profile, k)) / 100.0,
                       "concentration": float(concentration(profile, k)),
                       "measured": None if measured is None else {"z": measured[0],
                                                                  "concentration": float(measured[1]) * 1000.0}})
    return {"x": 50.0 if profile == 0 else 100.0, "y": 0.0, "layers": layers}


class ProfrateRuns(program_test.ProgramTest):
    program = "profrate"
    usage = "Aufruf: profrate <Ordner>"
    args = ["T"]
    tail = ["ignored"]
    opens = [CONC, DEV, EXP]

    def write(self, root, folder=b"T", **changes):
        """changes: "conc", "dev" or "exp" to new content, None for a
        directory, False to leave the file out."""
        contents = {"conc": grid(concentration, "7"), "dev": grid(percent, "99"), "exp": MEASURED}
        contents.update(changes)
        tree = {}
        for key, name in [("conc", CONC), ("dev", DEV), ("exp", EXP)]:
            if contents[key] is not False:
                tree[folder + b"/" + name.encode()] = contents[key]
        program_test.documents.write_tree(root, tree)

    def test_report(self):
        self.write(self.root)
        doc = self.document(["T", "--json"], 0)
        self.assertEqual(doc, {"program": "profrate", "version": self.version, "folder": "T",
                               "inputs": ["T/xx-001z.dmna", "T/xx-001s.dmna", "T/D1-4-TR.TXT"],
                               "profiles": [profile_doc(0), profile_doc(1)]})

    def test_failures(self):
        """Each kind of fault: the files opened and the profiles complete
        before it stand in the document."""
        narrow = {"conc": grid(concentration, "7", nx=60), "dev": grid(percent, "99", nx=60)}
        low = {"conc": grid(concentration, "7", ny=20), "dev": grid(percent, "99", ny=20)}
        structure = "Ung\u00fcltige Dateistruktur in \"T/%s\"!"
        # Each row ends with the profiles complete and how many of the three
        # files (concentrations, deviations, measured data) were opened.
        table = [
            ("file missing", {"conc": False}, 1, 'Datei "T/xx-001z.dmna" kann nicht gelesen werden!', [], 0),
            ("a directory as file", {"exp": None}, 1, 'Datei "T/D1-4-TR.TXT" kann nicht gelesen werden!', [], 2),
            ("no data part", {"dev": "hghb 61 21 3\n1 2 3\n"}, 2, 'Datenteil in Datei "T/xx-001s.dmna" nicht gefunden!',
             [], 2),
            ("early end of file", {"conc": grid(concentration, "7", layers=2)}, 3, "EOF f\u00fcr j=21, k=3 gefunden!",
             [], 1),
            ("not a number", {"dev": grid(percent, "99", cells={(3, 20, 2): "x"})}, 4,
             "Datenelement (3,20,2) nicht lesbar!", [], 2),
            ("missing element", {"conc": grid(concentration, "7", short=(5, 1))}, 5,
             "Datenelement (61,5,1) nicht gefunden!", [], 1),
            ("no counts", {"conc": grid(concentration, "7", counts="lowb 1 1 1")}, 10, structure % CONC, [], 1),
            ("counts differ", {"dev": grid(percent, "99", nz=2)}, 10, structure % DEV, [], 2),
            ("measured data unreadable", {"exp": "no records\n"}, 1,
             'Datei "T/D1-4-TR.TXT" kann nicht ausgelesen werden!', [], 3),
            ("second profile outside the grid", narrow, 1, "Falsches Dateiformat!", [profile_doc(0)], 3),
            ("first profile outside the grid", low, 1, "Falsches Dateiformat!", [], 3),
        ]
        self.failures(["--json", "T"], [(name, changes, code, message, opened, {"folder": "T", "profiles": finished})
                                        for name, changes, code, message, finished, opened in table])


if __name__ == "__main__":
    program_test.main(ProfrateRuns)
