"""The reference models on the worked examples whose results are known
without any program: if these fail, the model is wrong, not a program."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import peakrate_model  # noqa: E402
import profrate_model  # noqa: E402
import windrate_model  # noqa: E402


def write(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(text.encode("latin-1"))


def peak_files(case, xmin, ymin, delta, rows, dev_rows):
    head = "xmin %s\nymin %s\ndelta %s\nhghb %d %d\n*\n" % (xmin, ymin, delta, len(rows[0].split()), len(rows))
    return {"T1/%s/xx-j00z.dmna" % case: head + "\n".join(rows) + "\n",
            "T1/%s/xx-j00s.dmna" % case: head + "\n".join(dev_rows) + "\n"}


class PeakrateExamples(unittest.TestCase):
    def run_model(self, files):
        with tempfile.TemporaryDirectory() as root:
            write(root, files)
            return peakrate_model.run([b"peakrate", b"T1"], root)

    def test_five_line_table(self):
        files = {}
        # one cell each; its centre lies at the given distance from the source
        files.update(peak_files("ohne", 100, -50, 100, ["1.0"], ["3"]))
        files.update(peak_files("lee", 180, -50, 100, ["0.85"], ["4"]))
        files.update(peak_files("luv", -40, 50, 80, ["1.2"], ["2"]))
        out, code = self.run_model(files)
        self.assertEqual(code, 0)
        self.assertEqual(out, b"Test T1:\nFall  Cm/Cm0   Dev  Dist(m)\n"
                              b"ohne    1.00  0.03      150\n"
                              b"lee     0.85  0.04      230\n"
                              b"luv     1.20  0.02       90\n\n")

    def test_tie_goes_to_the_smallest_j(self):
        files = {}
        for case in ("ohne", "lee", "luv"):
            files.update(peak_files(case, -20, -10, 10, ["0.5 2.0 1.0 0.0", "1.0 2.0 0.3 0.1"],
                                    ["1 1 1 1", "1 4.0 1 1"]))
        out, code = self.run_model(files)
        self.assertEqual(code, 0)
        self.assertEqual(out.splitlines()[2], b"ohne    1.00  0.04        7")

    def test_missing_case_leaves_the_rows_before(self):
        out, code = self.run_model(peak_files("ohne", 0, 0, 10, ["1"], ["1"]))
        self.assertEqual(code, 1)
        self.assertTrue(out.endswith(b"ohne    1.00  0.01        7\n"
                                     b'*** Datei "T1/lee/xx-j00z.dmna" kann nicht gelesen werden!\n'))


class ProfrateExamples(unittest.TestCase):
    def grid(self, nx, ny, nz, value):
        rows = "\n".join(" ".join([value] * nx) for _ in range(ny * nz))
        return "hghb %d %d %d\n*\n%s\n" % (nx, ny, nz, rows)

    def run_model(self, nx, measured):
        with tempfile.TemporaryDirectory() as root:
            write(root, {"T/xx-001z.dmna": self.grid(nx, 21, 2, "1.5"),
                         "T/xx-001s.dmna": self.grid(nx, 21, 2, "5"),
                         "T/D1-4-TR.TXT": measured})
            return profrate_model.run([b"profrate", b"T"], root)

    def test_both_profiles(self):
        out, code = self.run_model(61, "Kopf\nS = 3 1 50 0 2.0 0.5\n2 50 0.001 0.5 1\n3 100 0 1.999 1E-3\n")
        self.assertEqual(code, 0)
        self.assertEqual(out, b"Test T:\n X = 50 m:\n Z1(m)  Z2(m)     Ze(m)    Dev Cm/Cs  Cme/Cs\n"
                              b"     2      4       2.0   0.05  1.50   500.00\n"
                              b"     0      2      ----   0.05  1.50    ----\n"
                              b" X = 100 m:\n Z1(m)  Z2(m)     Ze(m)    Dev Cm/Cs  Cme/Cs\n"
                              b"     2      4      ----   0.05  1.50    ----\n"
                              b"     0      2       2.0   0.05  1.50    1.00\n\n")

    def test_grid_too_small_for_the_second_profile(self):
        out, code = self.run_model(60, "S = 3 1 50 0 2.0 0.5\n")
        self.assertEqual(code, 1)
        self.assertTrue(out.endswith(b"   ----   0.05  1.50    ----\n*** Falsches Dateiformat!"))


class WindrateExamples(unittest.TestCase):
    FIELD = ('sequ "i,j,k"\nxmin 0\nymin 0\ndelta 10\nsize 16\nlowb 0 0 0\nhghb 1 1 1\n*\n'
             + "0 0 0 0\n10 2 0 0\n" * 4)

    def run_model(self, points, params, listing=True):
        with tempfile.TemporaryDirectory() as root:
            write(root, {"T/w.dmna": self.FIELD, "T/v.txt": points, "T/v.TXT": params})
            argv = [b"windrate", b"T", b"w.dmna", b"v.txt"] + ([b"-l"] if listing else [])
            return windrate_model.run(argv, root)

    def test_point_outside_the_field(self):
        # u0 is 2 m/s at 5 m: the mid-height of the one layer
        out, code = self.run_model("1 50 5 5 0.5 0 0\n2 5 5 5 1 0 0\n",
                                   "refx 5\nrefy 5\nrefz 5\nrefr 270\nxmin -100\nxmax 100\n"
                                   "ymin -100\nymax 100\nzmin 0\nzmax 10\nwfac 0.05\ndfac 0.25\n")
        self.assertEqual(code, 0)
        lines = out.splitlines()
        self.assertEqual(lines[2], b"  1     1   50.0    5.0    5.0   0.500   0.000   0.000"
                                   b"   -499.500 -499.500 -499.500    - - -")
        self.assertEqual(lines[3], b"  2     2    5.0    5.0    5.0   1.000   0.000   0.000"
                                   b"     1.000   0.000   0.000    1 1 1")
        self.assertIn(b"Anstroemung (Grad):  270", lines)
        self.assertIn(b"Normierung (m/s)  : 2.00", lines)
        self.assertIn(b"Trefferquote u    : 100 Prozent (  1 Werte)", lines)

    def test_relative_before_absolute(self):
        # at 2.5 m the model gives 1 m/s, normalised 0.5; v = 0.42 is a hit by D alone
        out, code = self.run_model("1 5 5 2.5 0.42 0.1 0.1\n",
                                   "refz 5\nrefx 5\nrefy 5\nrefr 270\nxmax 10\nymax 10\nzmax 10\n"
                                   "dfac 0.25\nwfac 0.05\n", listing=False)
        self.assertEqual(code, 0)
        self.assertIn(b"Trefferquote u    : 100 Prozent (  1 Werte)", out.splitlines())
        self.assertIn(b"Trefferquote v    :   0 Prozent (  1 Werte)", out.splitlines())

    def test_normalisation_point_outside(self):
        out, code = self.run_model("", "refx 20\n")
        self.assertEqual((out, code), (b"Test T:\n*** Fehler bei der Auswertung (-1)!\n", 255))


if __name__ == "__main__":
    unittest.main()
