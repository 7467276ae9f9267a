"""Grids large enough to be read in several threads, read by the Windows
programs under Wine from the Linux side:

  large_grids.py BIN

BIN holds windrate and peakrate (scripts that start the .exe under Wine).
A wind field and a case's grids of some 25 MB each are written into a
temporary folder; each program's report must be the same as on a copy whose
first data line is a blank longer (so that it is read line by line), and a
fault in the first, a middle and the last part must end with the message and
exit code of the line-by-line read. Each case prints ok or FAIL; the exit
code is 1 when any failed.
"""

import os
import subprocess
import sys
import tempfile

NX, NY, NZ = 100, 100, 62
WIND_HEADER = b'sequ "i,j,k"\nsize 16\nxmin 0\nymin 0\ndelta 10\nlowb 0 0 0\nhghb 100 100 62\n*\n'
WIND_LINE = 41
CASE_NX, CASE_NY = 1000, 2300
CASE_ROW = 11 * CASE_NX + 1
CNC_HEADER = b"xmin -500\nymin -1000\ndelta 1\nhghb 1000 2300\n*\n"
DEV_HEADER = b"hghb 1000 2300\n*\n"
CASE_HEAD = b"Test T:\nFall  Cm/Cm0   Dev  Dist(m)\n"


def wind_lines():
    lines = []
    for i in range(NX + 1):
        for j in range(NY + 1):
            for k in range(NZ + 1):
                lines.append("%7.2f %10.3e %10.3e %10.3e\n"
                             % (10.0 * k, 2.0 + 0.01 * k + 0.003 * i, 0.2 - 0.002 * j + 0.001 * k,
                                (i - j) * 1e-4 - k * 1e-5))
    return "".join(lines).encode("ascii")


def case_rows(value):
    rows = []
    for j in range(CASE_NY, 0, -1):
        rows.append("".join(" %10.3e" % value(i, j) for i in range(1, CASE_NX + 1)) + "\n")
    return "".join(rows).encode("ascii")


def wider_first_line(header, lines, length):
    """The same lines with the first a blank longer: read line by line."""
    return header + lines[:length - 1] + b" " + lines[length - 1:]


def run(command, cwd):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    return result.stdout, result.returncode


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    binary = sys.argv[1]
    failures = 0

    def expect(name, got, wanted):
        nonlocal failures
        ok = got == wanted
        failures += 0 if ok else 1
        print(("ok   " if ok else "FAIL ") + name)
        if not ok:
            print("  got    %r\n  wanted %r" % (got[0][:300], wanted[0][:300]))

    with tempfile.TemporaryDirectory() as folder:
        # windrate: the report with its listing, read in parts and line by line.
        lines = wind_lines()
        case = os.path.join(folder, "case")
        write(os.path.join(case, "v.dat"), b"".join(
            b"%d %d %d %d 1.0 0.1 0.0\n" % (n + 1, 17 * n % 990 + 5, 31 * n % 990 + 5, 13 * n % 580 + 10)
            for n in range(60)))
        write(os.path.join(case, "v.TXT"), b"xmin 0\nxmax 1000\nymin 0\nymax 1000\nzmin 0\nzmax 600\n"
              b"refx 500\nrefy 500\nrefz 100\nrefr 270\nwfac 0.05\ndfac 0.25\n")
        windrate = [os.path.join(binary, "windrate"), "case", "w.dmna", "v.dat", "-l"]

        def wind(data):
            write(os.path.join(case, "w.dmna"), data)
            return run(windrate, folder)

        line_by_line = wind(wider_first_line(WIND_HEADER, lines, WIND_LINE))
        expect("windrate line by line succeeds", (line_by_line[1],), (0,))
        expect("windrate read in parts", wind(WIND_HEADER + lines), line_by_line)
        count = (NX + 1) * (NY + 1) * (NZ + 1)
        for n in (0, count // 2, count - 1):
            k, j, i = n % (NZ + 1), n // (NZ + 1) % (NY + 1), n // (NZ + 1) // (NY + 1)
            at = len(WIND_HEADER) + n * WIND_LINE + 7
            data = WIND_HEADER + lines
            expect("windrate Vx not readable in line %d" % n, wind(data[:at] + b"          x" + data[at + 11:]),
                   (b"Test case:\n1.tes Datenelement in (%d,%d,%d) nicht lesbar!\n" % (i, j, k), 4))

        # peakrate: the large grids in the case "ohne", small ones in the others.
        cnc = case_rows(lambda i, j: 1.0 / (1.0 + ((i - 700) ** 2 + (j - 300) ** 2) * 1e-3))
        dev = case_rows(lambda i, j: 1.0 + (3 * i + j) % 50)
        for name in ("lee", "luv"):
            write(os.path.join(folder, "T", name, "xx-j00z.dmna"),
                  b"xmin 0\nymin 0\ndelta 10\nhghb 2 2\n*\n0.2 0.1\n0.4 0.3\n")
            write(os.path.join(folder, "T", name, "xx-j00s.dmna"), b"hghb 2 2\n*\n9 9\n3 9\n")

        def peak(cnc_data, dev_data):
            write(os.path.join(folder, "T", "ohne", "xx-j00z.dmna"), cnc_data)
            write(os.path.join(folder, "T", "ohne", "xx-j00s.dmna"), dev_data)
            return run([os.path.join(binary, "peakrate"), "T"], folder)

        row_by_row = peak(wider_first_line(CNC_HEADER, cnc, CASE_ROW), wider_first_line(DEV_HEADER, dev, CASE_ROW))
        expect("peakrate row by row", row_by_row,
               (CASE_HEAD + b"ohne    1.00  0.01      728\nlee     0.40  0.03        7\n"
                b"luv     0.40  0.03        7\n\n", 0))
        expect("peakrate read in parts", peak(CNC_HEADER + cnc, DEV_HEADER + dev), row_by_row)
        for n in (0, CASE_NY // 2, CASE_NY - 1):
            at = len(CNC_HEADER) + n * CASE_ROW + 44
            data = CNC_HEADER + cnc
            expect("peakrate a value not readable in row %d" % n,
                   peak(data[:at] + b"          x" + data[at + 11:], DEV_HEADER + dev),
                   (CASE_HEAD + b"Datenelement (5,%d) nicht lesbar!\n" % (CASE_NY - n), 4))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
