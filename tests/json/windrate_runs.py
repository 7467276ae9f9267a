"""windrate --json on small test folders: the documents of a run, of each
kind of failure and of the shared command-line table, field by field, each
validated and checked against the text mode of the same run.

  windrate_runs.py --binary BIN --version VERSION [unittest arguments]
"""

import math

import program_test

DEGREE = 0.017453292  # the programs' degree, so that the direction reads back as they compute it


def wind_field(wind, nx=2, ny=1, nz=2, xmin=0, ymin=0, head=None):
    """A flat wind field of nx x ny cells of 10 m, levels 10 k; wind(i, k)
    gives an element line's "Vx Vy Vz"."""
    text = head if head is not None else (
        'sequ "i,j,k"\nsize 16\nxmin %g\nymin %g\ndelta 10\nlowb 0 0 0\nhghb %d %d %d\n*\n' % (xmin, ymin, nx, ny, nz))
    for i in range(nx + 1):
        for j in range(ny + 1):
            for k in range(nz + 1):
                text += "%d %s\n" % (10 * k, wind(i, k))
    return text


# Two cells along x, x wind 2, 2.5 and 3 on the three faces, y wind 0.5,
# vertical wind 0.2 on level 1 and 0.4 on level 2. The normalisation point
# on the west face at 15 m gives 2 m/s.
FACES = ["2", "2.5", "3"]
VERTICAL = ["0", "0.2", "0.4"]
STRAIGHT = wind_field(lambda i, k: "%s 0.5 %s" % (FACES[i], VERTICAL[k]))
POINTS = ("# index x y z vx vy vz\n"
          "1  5 5 15  1.0 0.25 0.15\n"
          "2 10 5 15  0.9 0.1  -99\n"
          "3 15 5 10  1.3 0    0\n"
          "4 25 5 15  1   0    0\n"
          "5 40 5 15  1   0    0\n"
          "6  5 5 25  1   0    0\n")
BOX = "xmin 0\nxmax 30\nymin 0\nymax 10\nzmin 0\nzmax 20\n"
PARAMETERS = BOX + "refx 0\nrefy 5\nrefz 15\nrefr 270\nwfac 0.05\ndfac 0.25\n"

# The points inside the box: index, position, reference, model wind in m/s
# (None: no wind there), marks.
POINTS_SHOWN = [
    (1, [5.0, 5.0, 15.0], [1.0, 0.25, 0.15], [2.25, 0.5, 0.3], [True, True, True]),
    (2, [10.0, 5.0, 15.0], [0.9, 0.1, -99.0], [2.5, 0.5, 0.3], [False, False, None]),
    (3, [15.0, 5.0, 10.0], [1.3, 0.0, 0.0], [2.75, 0.5, 0.2], [True, False, False]),
    (4, [25.0, 5.0, 15.0], [1.0, 0.0, 0.0], None, [None, None, None]),
]


class WindrateRuns(program_test.ProgramTest):
    program = "windrate"
    usage = "Aufruf: windrate <Ordner> <Windfelddatei> <VDI-Datensatz> [-l]"
    help_lines = "  -l          als viertes Argument: Liste aller verglichenen Punkte\n"
    args = ["T", "w.dmna", "v.dat"]
    tail = ["-l"]
    opens = ["w.dmna", "v.dat", "v.TXT"]

    def write(self, root, folder=b"T", wind_name=b"w.dmna", data_name=b"v.dat", **changes):
        """changes: "wind", "data" or "parameters" to new content, None for a
        directory, False to leave the file out."""
        contents = {"wind": STRAIGHT, "data": POINTS, "parameters": PARAMETERS}
        contents.update(changes)
        names = {"wind": wind_name, "data": data_name, "parameters": data_name.rsplit(b".", 1)[0] + b".TXT"}
        tree = {folder + b"/" + names[key]: content for key, content in contents.items() if content is not False}
        program_test.documents.write_tree(root, tree)

    def test_report(self):
        self.write(self.root)
        doc = self.document(["T", "w.dmna", "v.dat", "--json"], 0)
        points = doc.pop("points")
        # The wind (2, 0.5) along the inflow 270 degrees as the program turns it.
        inflow = 270 * DEGREE
        speed = doc.pop("normalisation_speed")
        self.assertEqual(speed, -2 * math.sin(inflow) - 0.5 * math.cos(inflow))
        self.assertEqual(doc, {
            "program": "windrate", "version": self.version, "folder": "T", "wind_field": "w.dmna",
            "reference_data": "v.dat", "inputs": ["T/w.dmna", "T/v.dat", "T/v.TXT"],
            "parameters": {"W": 0.05, "D": 0.25, "inflow_direction": 270 * DEGREE / DEGREE,
                           "box": {"x": [0.0, 30.0], "y": [0.0, 10.0], "z": [0.0, 20.0]},
                           "normalisation_point": [0.0, 5.0, 15.0]},
            "components": {"u": {"compared": 3, "hits": 2, "hit_rate": 2 / 3 * 100.0},
                           "v": {"compared": 3, "hits": 1, "hit_rate": 1 / 3 * 100.0},
                           "w": {"compared": 2, "hits": 1, "hit_rate": 50.0}}})
        self.assertEqual(len(points), len(POINTS_SHOWN))
        for nr, (point, (index, position, reference, model, hit)) in enumerate(zip(points, POINTS_SHOWN), 1):
            with self.subTest(nr=nr):
                got_model = point.pop("model")
                self.assertEqual(point, {"nr": nr, "index": index, "x": position[0], "y": position[1],
                                         "z": position[2], "reference": reference, "hit": hit})
                if model is None:
                    self.assertEqual(got_model, [None, None, None])
                else:
                    for got, want in zip(got_model, model):
                        self.assertAlmostEqual(got, want / speed, places=12)

    def test_nothing_compared(self):
        # No point inside the box: every hit rate is 0, the list is empty.
        self.write(self.root, parameters=PARAMETERS.replace("zmax 20", "zmax 5"))
        doc = self.document(["T", "w.dmna", "v.dat", "--json"], 0)
        self.assertEqual(doc["points"], [])
        for letter in "uvw":
            self.assertEqual(doc["components"][letter], {"compared": 0, "hits": 0, "hit_rate": 0})

    def test_values_not_finite(self):
        """A speed of 1e-300 at the normalisation point and winds near the
        largest double: the text shows inf, -inf and -nan, the document null."""
        faces = ["1e-300", "1e308", "-1e308"]
        levels = ["0", "1e308", "-1e308"]
        self.write(self.root, wind=wind_field(lambda i, k: "%s 0.5 %s" % (faces[i], levels[k])))
        text = self.text(["T", "w.dmna", "v.dat", "-l"]).out
        for shown in [b" inf ", b" -inf ", b" -nan "]:
            self.assertIn(shown, text)
        doc = self.document(["T", "w.dmna", "v.dat", "--json"], 0)
        self.assertEqual([p["model"][0] for p in doc["points"]], [None] * 4)
        self.assertEqual([p["model"][2] for p in doc["points"]], [None] * 4)
        self.assertEqual([p["hit"] for p in doc["points"]],
                         [[False, False, None], [False, False, None], [False, False, False], [None, None, None]])

    def test_file_names(self):
        """Names as given: UTF-8 kept, other bytes read as ISO-8859-1; the
        parameter file's name is the data set's cut at its last ".", also
        where that stands in a folder of the name."""
        for wind, data, shown, parameters in [
                (b"f\xfcr.dmna", b"d\xe4ta.dat", ("f\u00fcr.dmna", "d\u00e4ta.dat"), "d\u00e4ta.TXT"),
                ("für.dmna".encode(), "däta.dat".encode(), ("f\u00fcr.dmna", "d\u00e4ta.dat"), "d\u00e4ta.TXT"),
                (b"sub/w", b"d.x/ref", ("sub/w", "d.x/ref"), "d.TXT"),
                (b"w", b"ref", ("w", "ref"), "ref.TXT")]:
            with self.subTest(wind=wind):
                self.reset()
                self.write(self.root, wind_name=wind, data_name=data)
                doc = self.document(["--json", "T", wind, data], 0)
                self.assertEqual((doc["wind_field"], doc["reference_data"]), shown)
                self.assertEqual(doc["inputs"], ["T/" + shown[0], "T/" + shown[1], "T/" + parameters])
        self.failure(["--json", "T", b"f\xfcr.dmna", "v.dat"], 1,
                     "Datei \"T/f\u00fcr.dmna\" kann nicht gelesen werden!", folder="T",
                     wind_field="f\u00fcr.dmna", reference_data="v.dat", inputs=[])

    def test_failures(self):
        """Each kind of fault of the readers and of the evaluation."""
        head = 'sequ "i,j,k"\nsize 16\nxmin 0\nymin 0\ndelta 10\n'
        uneven = STRAIGHT.split("\n")
        # Element (2, 0, 1), the 14th element line, lies a little higher than its neighbours.
        uneven[8 + 13] = uneven[8 + 13].replace("10 ", "10.000001 ", 1)
        layers = 'sequ "i,j,k"\nsize 16\nxmin 0\nymin 0\ndelta 10\nlowb 0 0 0\nhghb 1 1 200\n*\n'
        layers += "".join("%d 1 0 0\n" % (n % 201) for n in range(4 * 201))
        lines = STRAIGHT.split("\n")
        word = "\n".join(lines[:9] + ["10 x 0.5 0.2"] + lines[10:])
        short = "\n".join(lines[:10] + ["20 2"] + lines[11:])
        dimension = "ung\u00fcltige Dimensionierung oder size!=16 in Datei \"T/w.dmna\"!"
        # Each row: the fault, its exit code and message, and how many of
        # the three files (wind field, data set, parameter file) were opened.
        table = [
            ("wind field missing", {"wind": False}, 1, 'Datei "T/w.dmna" kann nicht gelesen werden!', 0),
            ("wind field is a directory", {"wind": None}, 1, 'Datei "T/w.dmna" kann nicht gelesen werden!', 0),
            ("no data part", {"wind": ""}, 2, 'Datenteil in Datei "T/w.dmna" nicht gefunden!', 1),
            ("sequence", {"wind": STRAIGHT.replace('"i,j,k"', '"k,j,i"')}, 2,
             'sequ "i,j,k" erforderlich in Datei "T/w.dmna"!', 1),
            ("size", {"wind": STRAIGHT.replace("size 16", "size 8")}, 2, dimension, 1),
            ("no mesh width", {"wind": STRAIGHT.replace("delta 10\n", "")}, 2,
             "ung\u00fcltiges Gitter xmin/ymin/dd in Datei \"T/w.dmna\"!", 1),
            ("not a number", {"wind": word}, 4, "1.tes Datenelement in (0,0,1) nicht lesbar!", 1),
            ("missing element", {"wind": short}, 5, "2.tes Datenelement in (0,0,2) nicht gefunden!", 1),
            ("element lines", {"wind": STRAIGHT + "1 2 3 4\n"}, 6, "Fehler in der Anzahl der Datenzeilen!", 1),
            ("grid beyond memory", {"wind": head + "lowb 0 0 0\nhghb 2000000000 2000000000 2000000000\n*\n"}, 1,
             "Speicher f\u00fcr Winddaten kann nicht reserviert weren!", 1),
            ("too many layers", {"wind": layers}, 1, "maximal 199 Vertikalintervalle erlaubt!", 3),
            ("uneven ground", {"wind": "\n".join(uneven)}, 1,
             "Auswertung nur f\u00fcr ebenes Gel\u00e4nde implementiert!", 3),
            ("data set missing", {"data": False}, 1, 'Datei "T/v.dat" kann nicht gelesen werden!', 1),
            ("parameter file is a directory", {"parameters": None}, 1, 'Datei "T/v.TXT" kann nicht gelesen werden!', 2),
            ("no wind at the normalisation point (-1)", {"parameters": PARAMETERS.replace("refx 0", "refx -5")}, 255,
             "Fehler bei der Auswertung (-1)!", 3),
            ("wind against the inflow (-2)", {"wind": wind_field(lambda i, k: "-2 0 0")}, 255,
             "Fehler bei der Auswertung (-2)!", 3),
        ]
        names = {"folder": "T", "wind_field": "w.dmna", "reference_data": "v.dat"}
        self.failures(["T", "--json", "w.dmna", "v.dat", "-l"],
                      [row + (names,) for row in table])


if __name__ == "__main__":
    program_test.main(WindrateRuns)
