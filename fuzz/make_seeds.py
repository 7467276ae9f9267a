#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are small versions of the example test folders and of the
fixtures of the end-to-end tests: valid files and one of each kind of fault.
Every target also has files whose rows are written with the fixed formats
the row loops take inline (" %10.3e", and "%7.2f %10.3e %10.3e %10.3e" for
the lines of a wind field), so that mutations start on those paths, and one
line longer than the line reader's first block of 1 MiB, so that its buffer
grows.
A seed of a target that reads several files holds them one after the other,
each but the last ending at the marker line "=====". Run it again after a
change here; the files it writes are committed. Other files in the corpus
folders, such as the inputs of fixed findings, are left as they are.
"""
import pathlib

MARKER = "=====\n"
ROOT = pathlib.Path(__file__).resolve().parent / "corpus"
# Longer than the line reader's first block, 1 MiB.
LONG = (1 << 20) + 4096


def fixed(value):
    """A value as model output writes it: " %10.3e"."""
    return " %10.3e" % value


# Values of each shape the field takes: both signs, exponents of one sign
# and the other, zero, and exponents beyond the exact powers of ten (22).
FIXED_VALUES = [1.0, -2.5, 3.0647e-2, -4.2e-3, 0.0, 1.234e5, 9.999e-30, -7.5e+40, 5.359e-208, 1e99, -1e-99, 6.02e23]


def fixed_row(count, offset=0):
    return "".join(fixed(FIXED_VALUES[(offset + n) % len(FIXED_VALUES)]) for n in range(count))


def long_line(prefix=""):
    """One line of " %10.3e" fields longer than LONG, and its line feed."""
    return prefix + fixed_row(LONG // 11 + 1) + "\n"


def wind_elements(nx, ny, nz, levels=None, slope=0.0, fixed_fields=False):
    lines = []
    for i in range(nx + 1):
        for j in range(ny + 1):
            for k in range(nz + 1):
                z = (levels[k] if levels else 10 * k) + slope * i
                vx, vy, vz = 1 + 0.5 * k, 0.1 * (j - i), -0.01 * k
                if fixed_fields:
                    lines.append("%7.2f %10.3e %10.3e %10.3e\n" % (z, vx, vy, vz))
                else:
                    lines.append(f"{z:g} {vx:.4f} {vy:.4f} {vz:.4f}\n")
    return "".join(lines)


def wind_header(lowb="0 0 0", hghb="1 1 1", extra=""):
    return (f'sequ "i,j,k"\nsize 16\nxmin -10\nymin -20\ndelta 10\nlowb {lowb}\nhghb {hghb}\n{extra}*\n')


def wind_field_seeds():
    ok = wind_header() + wind_elements(1, 1, 1)
    levels = [0.0, 2.0, 4.0, 6.0, 9.0]
    return {
        "valid": ok,
        "valid_offset_bounds": wind_header("1 1 1", "3 2 5") + wind_elements(2, 1, 4),
        "valid_example_header": ('sequ "i,j,k"\nsize 16\nxmin -150.0\nymin -150.0\ndelta 10.0\n'
                                 "hghb 2 2 4\nlowb 0 0 0\n*\n" + wind_elements(2, 2, 4, levels)),
        "valid_upper_case_crlf": (wind_header().upper().replace("\n", "\r\n")
                                  .replace('"I,J,K"', '"I+,J+,K+"') + wind_elements(1, 1, 1).replace("\n", "\r\n")),
        "valid_blank_lines_and_end": wind_header() + wind_elements(1, 1, 1).replace("\n", "\n\n  \t\n", 3)
                                     + "* end\nnot read\n",
        "no_separator": wind_header().replace("*\n", "") + wind_elements(1, 1, 1),
        "wrong_sequ": ok.replace('"i,j,k"', '"k,j,i"'),
        "size_8": ok.replace("size 16", "size 8"),
        "lowb_equals_hghb": ok.replace("lowb 0 0 0", "lowb 0 1 0"),
        "delta_missing": ok.replace("delta 10\n", ""),
        "huge_size": ok.replace("lowb 0 0 0", "lowb -2147483648 -2147483648 -2147483648")
                       .replace("hghb 1 1 1", "hghb 2147483647 2147483647 2147483647"),
        "three_values": ok.replace("10 1.5000 0.0000 -0.0100\n", "10 1.5000 0.0000\n", 1),
        "word": wind_header() + "height 1 2 3\n" + wind_elements(1, 1, 1)[wind_elements(1, 1, 1).find("\n") + 1:],
        "surplus_line": ok + "0 0 0 0\n",
        "early_star": wind_header() + "*\n" + wind_elements(1, 1, 1),
        "sloped_terrain": wind_header("0 0 0", "2 2 3") + wind_elements(2, 2, 3, slope=1.5),
        "too_many_layers": wind_header("0 0 0", "1 1 200") + wind_elements(1, 1, 200),
        "valid_fixed_fields": wind_header("0 0 0", "2 2 5") + wind_elements(2, 2, 5, slope=0.0, fixed_fields=True),
        "fixed_fields_negative_heights": (wind_header("0 0 0", "1 1 3")
                                          + wind_elements(1, 1, 3, levels=[-1234.5, -0.25, 0.0, 1234.56],
                                                          fixed_fields=True)),
        "long_header_line": wind_header(extra=long_line("name")) + wind_elements(1, 1, 1, fixed_fields=True),
    }


VDI_DATA = """# Reference data: flat terrain, inflow 270 degrees
# index   x(m)    y(m)   z(m)    vx      vy      vz
    1  -100.0   -40.0    2.0   0.577  -0.038  -0.001
    2  -100.0   -40.0    5.0   0.905  -0.014  -0.049
    3     0.0     0.0   10.0   1.000   0.000   0.000
    4    50.0    20.0   30.0   1.210   0.020 -99.000
    5   150.0     0.0   10.0   1.000   0.000   0.000
"""
VDI_PARAMS = """# Test parameters of vdi.dat
xmin -100
xmax 100
ymin -50
ymax 50
zmin 1
zmax 60
refx 0
refy 0
refz 10
refr 270
wfac 0.05
dfac 0.25
"""


def reference_seeds():
    return {
        "example": VDI_DATA + MARKER + VDI_PARAMS,
        "comments_only": "# nothing\n# at all\n" + MARKER + VDI_PARAMS,
        "short_and_long_records": ("1 0 0 10 1 0 0\n2 0 0 10 1 0\n3 0 0 10 1 0 0 9\n  4\t0 0 20 1.5e0 1E-1 0\n"
                                   "#5 0 0 10 1 0 0\ntext\n\n" + MARKER + "refr 90\nwfac 0\ndfac 0\n"),
        "parameters_odd": VDI_DATA + MARKER + "XMIN -1\n xmax 1\nrefr\nrefr x\nrefz 1e3\nrefr 45 deg\nzmax 1e309\n",
        "no_parameter_file": VDI_DATA,
        "empty_files": MARKER,
        "fixed_fields": "".join("%5d%s\n" % (n, fixed_row(6, n)) for n in range(1, 40)) + MARKER + VDI_PARAMS,
        "long_comment_line": long_line("#") + VDI_DATA + MARKER + VDI_PARAMS,
    }


def grid_text(header, rows):
    return header + "*\n" + "".join(r + "\n" for r in rows)


def profile_grid(nx, ny, nz, value, dev=False, extra=""):
    rows = []
    for k in range(1, nz + 1):
        for j in range(ny, 0, -1):
            rows.append(" ".join(value(i, j, k) for i in range(1, nx + 1)))
    header = "xmin  -81.5\nymin  -61.5\ndelta 3.0\nlowb  1 1 1\n" + f"hghb  {nx} {ny} {nz}\n" + extra
    return grid_text(header, rows)


MEASURED = """Ausbreitungsversuch 1-4
   Nr        x        y        z          c
S = 3    1     50.0   0.0000      0.5   3.0647E-02
         2     50.0   0.0000      2.5   3.3101E-02
         3    100.0   0.0000      0.5   2.8479e-02
         4    100.0   0.0000      3.5   1.0E-02
"""


def profile_seeds():
    cnc = profile_grid(61, 21, 2, lambda i, j, k: "1" if i in (44, 61) and j == 21 else "0")
    dev = profile_grid(61, 21, 2, lambda i, j, k: "5")
    small = profile_grid(3, 2, 2, lambda i, j, k: f"{i}.{j}{k}")
    small_dev = profile_grid(3, 2, 2, lambda i, j, k: "10")
    return {
        "valid": cnc + MARKER + dev + MARKER + MEASURED,
        "profile_outside": small + MARKER + small_dev + MARKER + MEASURED,
        "counts_differ": small + MARKER + small_dev.replace("hghb  3 2 2", "hghb  3 2 1") + MARKER + MEASURED,
        "counts_above_100": small.replace("hghb  3 2 2", "hghb  101 2 2") + MARKER + small_dev + MARKER,
        "no_counts": small.replace("hghb  3 2 2\n", "") + MARKER + small_dev + MARKER + MEASURED,
        "early_end": small[: small.rfind("1.")] + MARKER + small_dev + MARKER + MEASURED,
        "bad_values": small.replace("2.22", "x2.22").replace("3.11", "") + MARKER + small_dev + MARKER + MEASURED,
        "measured_short_line": small + MARKER + small_dev + MARKER + MEASURED.replace("2.8479e-02", ""),
        "measured_no_start": small + MARKER + small_dev + MARKER + "S = 2 1 50 0 1 1\n",
        "measured_restart": cnc + MARKER + dev + MARKER + MEASURED + "S = 3 9 50 0 0.1 1\n",
        "fixed_fields": (profile_grid(61, 21, 2, lambda i, j, k: fixed((i + j * k) * 1e-4)[1:]) + MARKER
                         + profile_grid(61, 21, 2, lambda i, j, k: fixed(i * 0.5 - j)[1:]) + MARKER + MEASURED),
        "long_header_line": (profile_grid(3, 2, 2, lambda i, j, k: fixed(i - j * k)[1:], extra=long_line("name"))
                             + MARKER + small_dev + MARKER + MEASURED),
    }


def case_seeds():
    cnc = grid_text("xmin -20\nymin -10\ndelta 10\nhghb 4 2\n", ["0.5 2.0 1.0 0.0", "1.0 2.0 0.3 0.1"])
    dev = grid_text("hghb 4 2\n", ["1 2 3 4", "5 4.0 7 8"])
    example = grid_text('form\t"%10.3e"\nvldf\t"V"\ndims\t2\nmode\t"text"\nsequ\t"j-,i+"\nxmin\t-100.0\n'
                        "ymin\t-200.0\ndelta\t10.0\nlowb\t1\t1\nhghb\t3\t2\n",
                        ["1.000e-03 2.500e-03 0.000e+00", "4.200e-03 3.100e-03 1.000e-04"])
    example_dev = grid_text("lowb\t1\t1\nhghb\t3\t2\n", ["1.2e+01 3.0e+00 0.0e+00", "2.5e+00 4.0e+00 9.9e+01"])
    return {
        "worked_example": cnc + MARKER + dev,
        "example_header": example + MARKER + example_dev,
        "upper_case_crlf": (cnc.replace("xmin", "XMIN").replace("delta", "Delta").replace("hghb", "HGHB")
                            .replace("\n", "\r\n") + MARKER + dev),
        "deviation_upper_case": cnc + MARKER + dev.replace("hghb", "HGHB"),
        "deviation_swapped": cnc + MARKER + dev.replace("hghb 4 2", "hghb 2 4"),
        "no_maximum": cnc.replace("2.0", "0").replace("1.0", "-1").replace("0.5", "0").replace("0.3", "0")
                      .replace("0.1", "0") + MARKER + dev,
        "grid_missing": "xmin 0\nymin 0\ndelta 1\n*\n1\n" + MARKER + dev,
        "short_row": cnc.replace("0.3 0.1", "0.3") + MARKER + dev,
        "early_end": cnc[: cnc.rfind("1.0")] + MARKER + dev,
        "huge_size": cnc.replace("hghb 4 2", "hghb 2147483647 2147483647") + MARKER + dev,
        "no_deviation_file": cnc,
        "fixed_fields": (grid_text("xmin -20\nymin -10\ndelta 10\nhghb 12 3\n", [fixed_row(12, j) for j in range(3)])
                         + MARKER + grid_text("hghb 12 3\n", [fixed_row(12, 5 * j) for j in range(3)])),
        # One row of a grid 95,700 cells wide, longer than the first block.
        "long_row": (grid_text("xmin 0\nymin 0\ndelta 1\nhghb %d 1\n" % (LONG // 11 + 1), [long_line()[:-1]])
                     + MARKER + grid_text("hghb %d 1\n" % (LONG // 11 + 1), [" 5" * (LONG // 11 + 1)])),
    }


LINES = (
    "1,5 12abc -0 +.5 1. .e5 . 1e 1e+ 1e-7 -.25E+3 0x10 inf nan NaN +-1\n"
    "1e-400 1e309 1.7976931348623158e308 1.7976931348623159e308 4.9e-324 2.4703282292062328e-324\n"
    "12345678901234567890 9007199254740993 0.1000000000000000055511151231257827 1e22 1e23 123456789e-30\n"
    "2147483647 2147483648 -2147483648 -2147483649 +0 -\t007\r\n"
    "hghb 81 41 21\nHGHB\t3\t2\nxmin  -81.5\ndelta\t1e1\nsequ \"i+,j+,k+\"\n* separator\n\n \t\r\n"
    "S = 3    1     50.0   0.0000      0.5   3.0647E-02\n"
    "last line without a line feed 1.5e"
)


def main():
    corpora = {
        "wind_field": wind_field_seeds(),
        "reference": reference_seeds(),
        "profile_grids": profile_seeds(),
        "case_grids": case_seeds(),
        "lines": {"numbers_and_keys": LINES, "empty": "", "only_feeds": "\n\n\r\n", "no_feed": "7",
                  "fixed_fields": "".join(fixed_row(8, n) + "\n" for n in range(12))
                                  + wind_elements(1, 1, 3, levels=[-12.5, 0, 2.25, 1234.56], fixed_fields=True),
                  "long_line": long_line() + "%7.2f %10.3e %10.3e %10.3e" % (20.0, 1.5, -0.25, 1e-3)},
        # A header line, then lines of one length: rows of fixed fields, the
        # lines of a wind field (with and without a carriage return), and a
        # file one line short of its count (the header's first byte odd).
        "fixed_lines": {"rows": "hghb 4 12\n" + "".join(fixed_row(4, n) + "\n" for n in range(12)),
                        "wind": "*\n" + wind_elements(1, 1, 3, levels=[-12.5, 0, 2.25, 1234.56], fixed_fields=True),
                        "wind_crlf": "*\n" + wind_elements(1, 1, 1, fixed_fields=True).replace("\n", "\r\n"),
                        "short": "1\n" + "".join(fixed_row(3, n) + "\n" for n in range(6)),
                        "uneven": "*\n1 2 3\n4 5 6\n7 8\n9 10 11\n"},
    }
    for target, seeds in corpora.items():
        folder = ROOT / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, text in seeds.items():
            (folder / name).write_bytes(text.encode("latin-1"))


if __name__ == "__main__":
    main()
