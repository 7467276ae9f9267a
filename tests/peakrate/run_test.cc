// End-to-end tests: each case writes a test folder "T" with the case
// folders "ohne", "lee" and "luv", runs the real program on it and compares
// standard output byte for byte and the exit code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace {

const std::string kHead = "Test T:\nFall  Cm/Cm0   Dev  Dist(m)\n";
const std::string kCnc = "xx-j00z.dmna";
const std::string kDev = "xx-j00s.dmna";
const std::string kCases[] = {"ohne", "lee", "luv"};

// Relative path below the test folder -> file content.
using Files = std::map<std::string, std::string>;

// Content that stands for a directory in place of a file.
const std::string kDirectory("\0directory", 10);

// A grid file: the header lines, the separator line, then the rows, the
// top row (j = Ny) first.
std::string grid(const std::string& header, const std::vector<std::string>& rows) {
  std::string text = header + "*\n";
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// 2 x 2 cells of 10 m, the lower edge of y at -5, so the centre of cell
// (1, 1) lies at (xmin + 5, 0). That cell holds `peak`, the largest value,
// and the deviation `percent`.
std::string concentration(const std::string& xmin, const std::string& peak) {
  return grid("xmin " + xmin + "\nymin -5\ndelta 10\nhghb 2 2\n", {"0.2 0.1", peak + " 0.5"});
}
std::string deviation(const std::string& percent) { return grid("hghb 2 2\n", {"9 9", percent + " 9"}); }

// The test of the case table: maxima 1.0, 0.85, 1.2, deviations 3, 4 and
// 2 percent, distances 150, 230 and 90.
Files t1() {
  return {{"ohne/" + kCnc, concentration("145", "1.0")}, {"ohne/" + kDev, deviation("3")},
          {"lee/" + kCnc, concentration("225", "0.85")}, {"lee/" + kDev, deviation("4")},
          {"luv/" + kCnc, concentration("85", "1.2")},   {"luv/" + kDev, deviation("2")}};
}
const std::string kT1Rows[] = {"ohne    1.00  0.03      150\n", "lee     0.85  0.04      230\n",
                               "luv     1.20  0.02       90\n"};

// The same two files in all three case folders.
Files allCases(const std::string& cnc, const std::string& dev) {
  Files files;
  for (const std::string& name : kCases) {
    files[name + "/" + kCnc] = cnc;
    files[name + "/" + kDev] = dev;
  }
  return files;
}

// The rows of a run whose three cases hold the same files: `values` is the
// row after the case name.
std::string sameRows(const std::string& values) {
  return "ohne   " + values + "lee    " + values + "luv    " + values;
}

test_support::RunResult run(const Files& files, const std::vector<std::string>& args = {"T"},
                            const std::string& stdoutPath = "") {
  // An array that cannot be had must reach the program's own message in a
  // sanitizer build too.
  static const bool allocatorMayFail = [] {
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string value = options == nullptr ? "" : std::string(options) + ":";
    return setenv("ASAN_OPTIONS", (value + "allocator_may_return_null=1").c_str(), 1) == 0;
  }();
  EXPECT_TRUE(allocatorMayFail);
  test_support::TestFolder folder;
  for (const auto& [name, content] : files) {
    if (content == kDirectory) {
      std::filesystem::create_directories(folder.path() / "T" / name);
    } else {
      folder.write("T/" + name, content);
    }
  }
  std::filesystem::create_directories(folder.path() / "T");
  return test_support::runProgram(PEAKRATE_BIN, args, folder.path().string(), stdoutPath);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(PeakrateRunTest, PrintsTheCaseTable) {
  const test_support::RunResult result = run(t1());
  EXPECT_EQ(result.out,
            "Test T:\n"
            "Fall  Cm/Cm0   Dev  Dist(m)\n"
            "ohne    1.00  0.03      150\n"
            "lee     0.85  0.04      230\n"
            "luv     1.20  0.02       90\n"
            "\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
}

TEST(PeakrateRunTest, CommandLine) {
  const test_support::RunResult usage = run({}, {});
  EXPECT_EQ(usage.out, "Aufruf: peakrate <Ordner>\n");
  EXPECT_EQ(usage.exitCode, 0);

  const test_support::RunResult extra = run(t1(), {"T", "more", "-l"});
  EXPECT_EQ(extra.out, kHead + kT1Rows[0] + kT1Rows[1] + kT1Rows[2] + "\n");
  EXPECT_EQ(extra.exitCode, 0);

  // The title shows the argument as given, and paths are built from it.
  const test_support::RunResult slash = run({}, {"T/"});
  EXPECT_EQ(slash.out,
            "Test T/:\nFall  Cm/Cm0   Dev  Dist(m)\n"
            "*** Datei \"T//ohne/xx-j00z.dmna\" kann nicht gelesen werden!\n");
  EXPECT_EQ(slash.exitCode, 1);
}

// Test folders that are read to the end: the rows expected after the heads.
TEST(PeakrateRunTest, ReadsValidFolders) {
  const std::string workedCnc =
      grid("xmin -20\nymin -10\ndelta 10\nhghb 4 2\n", {"0.5 2.0 1.0 0.0", "1.0 2.0 0.3 0.1"});
  const std::string workedDev = grid("hghb 4 2\n", {"1 2 3 4", "5 4.0 7 8"});
  const std::string plainDev = deviation("3");
  // The header of the case "ohne" of t1() and the rows of a run whose three
  // cases all read as that case.
  const std::string ohneHeader = "xmin 145\nymin -5\ndelta 10\nhghb 2 2\n";
  const std::string ohneRows = sameRows(" 1.00  0.03      150\n");
  Files tiny = t1();
  tiny["ohne/" + kCnc] = grid(ohneHeader, {"0 1e-31", "1e-30 0"});
  tiny["lee/" + kCnc] = grid("xmin 225\nymin -5\ndelta 10\nhghb 2 2\n", {"0 1e-31", "2e-30 0"});
  tiny["luv/" + kCnc] = grid("xmin 85\nymin -5\ndelta 10\nhghb 2 2\n", {"0 1e-31", "0.5e-30 0"});

  // 1000 values per row, the largest in the last cell.
  std::string longRow;
  for (int i = 1; i < 1000; ++i) longRow += "0.500000 ";
  const std::string longCnc = grid("xmin -500\nymin 0\ndelta 1\nhghb 1000 1\n", {longRow + "0.9"});
  const std::string longDev = grid("hghb 1000 1\n", {longRow + "6"});

  struct Case {
    const char* name;
    Files files;
    std::string rows;
  };
  const Case cases[] = {
      // The equal value of cell (2, 2) stands earlier in the file, yet (2, 1) wins.
      {"worked example with its tie", allCases(workedCnc, workedDev), sameRows(" 1.00  0.04        7\n")},
      {"centre at (30, 40)",
       allCases(grid("xmin 0\nymin 10\ndelta 20\nhghb 2 2\n", {"1 2", "0.5 1"}), plainDev),
       sameRows(" 1.00  0.09       50\n")},
      {"a tiny maximum of ohne", tiny,
       "ohne    1.00  0.03      150\nlee     2.00  0.04      230\nluv     0.50  0.02       90\n"},
      {"ties across i: the smallest i wins, then the smallest j",
       allCases(grid("xmin 0\nymin 0\ndelta 10\nhghb 3 3\n", {"3 1 1", "1 1 3", "3 1 3"}),
                grid("hghb 3 3\n", {"1 2 3", "4 5 6", "7 8 9"})),
       sameRows(" 1.00  0.07        7\n")},
      {"negative and zero values never win",
       allCases(grid("xmin 0\nymin 0\ndelta 10\nhghb 2 2\n", {"-5 0", "0 1e-300"}), plainDev),
       sameRows(" 1.00  0.09       16\n")},
      {"blank lines before and between rows",
       allCases(grid(ohneHeader, {"", " \t", "0.2 0.1", "\r", "", "1.0 0.5"}),
                grid("hghb 2 2\n", {"\t\t", "9 9", " ", "3 9", ""})),
       ohneRows},
      {"surplus values and text behind a number",
       allCases(grid(ohneHeader, {"0.2 0.1 7 x", "1,5 0.5e0xyz 99"}),
                grid("hghb 2 2\n", {"9 9 9", "3abc 9 ?"})),
       ohneRows},
      {"lines after the last row are not read",
       allCases(concentration("145", "1.0") + "***\nnot a number\n", plainDev + "x\n"),
       ohneRows},
      {"concentration keys in any case, deviation keys ignored but hghb",
       allCases(grid("XMIN 145\nYmin -5\nDELTA 10\nHgHb 2 2\n", {"0.2 0.1", "1.0 0.5"}),
                grid("xmin x\nHGHB 7 7\nhghb 2 2\nHGHB 9 9\n", {"9 9", "3 9"})),
       ohneRows},
      {"header values: white space, no blank behind the key, exponents, last readable counts",
       allCases(grid("xmin 7\nxmin\t \v1.45E2 m\nxmin abc\nymin-5\ndelta\t1e1\nhghb\t9 9\nhghb 2 2 5\n"
                     "form \"%10.3e\"\nsequ \"j-,i+\"\n",
                     {"0.2 0.1", "1.0 0.5"}),
                grid("dims 2\nhghb 2 2 3\nhghb\t2\t2\n", {"9 9", "3 9"})),
       ohneRows},
      {"a key with other letters behind it, its value unreadable",
       allCases(grid("xminimum 3\nxmin 145\nymin -5\ndelta 10\ndeltax 20\nhghb 2 2\n", {"0.2 0.1", "1.0 0.5"}),
                plainDev),
       ohneRows},
      {"a single cell and a negative deviation",
       allCases(grid("xmin 0\nymin 0\ndelta 2\nhghb 1 1\n", {"4"}), grid("hghb 1 1\n", {"-250"})),
       sameRows(" 1.00 -2.50        1\n")},
      {"CRLF line ends and a last line without a line feed",
       allCases("xmin 145\r\nymin -5\r\ndelta 10\r\nhghb 2 2\r\n*\r\n0.2 0.1\r\n\r\n1.0 0.5",
                "hghb 2 2\r\n*\r\n9 9\r\n3 9"),
       ohneRows},
      {"rows longer than 4000 characters", allCases(longCnc, longDev), sameRows(" 1.00  0.06      500\n")},
  };
  for (const Case& c : cases) {
    const test_support::RunResult result = run(c.files);
    EXPECT_EQ(result.out, kHead + c.rows + "\n") << c.name;
    EXPECT_EQ(result.exitCode, 0) << c.name;
  }
}

// A fault in one file, tried in each of the three cases: the rows of the
// cases before it stay, then comes its message ("{path}" stands for the
// faulty file's path) and the run ends with its exit code.
TEST(PeakrateRunTest, ReportsEachFaultAfterTheRowsBefore) {
  const std::string size = "hghb 2 2\n";
  const std::string place = "xmin 0\nymin 0\ndelta 10\n";
  const std::string rows = "*\n1 2\n3 4\n";
  const std::string cannotRead = "*** Datei \"{path}\" kann nicht gelesen werden!\n";
  const std::string noData = "*** Datenteil in Datei \"{path}\" nicht gefunden!\n";
  const std::string structure = "*** Ung\xfcltige Dateistruktur in \"{path}\"!";
  const std::string badGrid = "*** ung\xfcltiges Gitter xmin/ymin/dd in Datei \"{path}\"!\n";
  const std::string noMemory = "*** Speicher kann nicht reserviert werden!\n";

  struct Fault {
    const char* name;
    const std::string& file;
    std::optional<std::string> content;  // none: the file is absent
    std::string message;
    int exitCode;
  };
  const Fault faults[] = {
      {"concentration file absent", kCnc, std::nullopt, cannotRead, 1},
      {"concentration file is a directory", kCnc, kDirectory, cannotRead, 1},
      {"concentration file empty", kCnc, "", noData, 2},
      {"concentration header without separator", kCnc, place + size + "1 2\n3 4\n", noData, 2},
      {"concentration separator after a blank", kCnc, place + size + " *\n1 2\n3 4\n", noData, 2},
      {"concentration without hghb", kCnc, place + rows, structure, 10},
      {"concentration hghb after a blank", kCnc, place + " hghb 2 2\n" + rows, structure, 10},
      {"concentration hghb with one integer", kCnc, place + "hghb 2\n" + rows, structure, 10},
      {"concentration hghb unreadable, no separator", kCnc, "hghb x 2\n", structure, 10},
      {"concentration hghb beyond int", kCnc, place + "hghb 2147483648 2\n" + rows, structure, 10},
      {"concentration hghb count 0", kCnc, place + "hghb 0 2\n" + rows, structure, 10},
      {"concentration hghb count negative", kCnc, place + "hghb 2 -1\n" + rows, structure, 10},
      {"concentration later hghb short", kCnc, place + size + "hghb 2 ,2\n" + rows, structure, 10},
      {"concentration without hghb and xmin", kCnc, "ymin 0\ndelta 10\n" + rows, structure, 10},
      {"concentration without xmin", kCnc, "ymin 0\ndelta 10\n" + size + rows, badGrid, 2},
      {"concentration without ymin", kCnc, "xmin 0\ndelta 10\n" + size + rows, badGrid, 2},
      {"concentration without delta", kCnc, "xmin 0\nymin 0\ndelt 10\n" + size + rows, badGrid, 2},
      {"concentration xmin unreadable", kCnc, "xmin nan\nymin 0\ndelta 10\n" + size + rows, badGrid, 2},
      {"concentration ymin beyond double", kCnc, "xmin 0\nymin 1e999\ndelta 10\n" + size + rows, badGrid, 2},
      {"concentration delta after a blank", kCnc, "xmin 0\nymin 0\n delta 10\n" + size + rows, badGrid, 2},
      {"concentration size beyond any memory", kCnc, place + "hghb 2147483647 2147483647\n", noMemory, 1},
      {"concentration array not to be had", kCnc, place + "hghb 2147483647 16777216\n", noMemory, 1},
      {"concentration without rows", kCnc, place + size + "*\n\n", "*** EOF f\xfcr j=2 gefunden!\n", 3},
      {"concentration one row short", kCnc, place + size + "*\n1 2\n \n", "*** EOF f\xfcr j=1 gefunden!\n", 3},
      {"concentration value not a number", kCnc, place + size + "*\n1 2\n3 x4\n",
       "Datenelement (2,1) nicht lesbar!\n", 4},
      {"concentration second separator as a row", kCnc, place + size + "*\n***\n3 4\n",
       "Datenelement (1,2) nicht lesbar!\n", 4},
      {"concentration value missing", kCnc, place + size + "*\n1\n3 4\n", "Datenelement (2,2) nicht gefunden!\n",
       5},
      {"concentration without a value above 0", kCnc, place + size + "*\n0 -1\n-0 -2e-300\n",
       "*** Kein Maximum in Datei \"{path}\" gefunden!\n", 7},

      {"deviation file absent", kDev, std::nullopt, cannotRead, 1},
      {"deviation file is a directory", kDev, kDirectory, cannotRead, 1},
      {"deviation file empty", kDev, "", noData, 2},
      {"deviation header without separator", kDev, size + "1 2\n3 4\n", noData, 2},
      {"deviation without hghb", kDev, place + rows, structure, 10},
      {"deviation hghb in capitals", kDev, "HGHB 2 2\n" + rows, structure, 10},
      {"deviation hghb after a blank", kDev, " hghb 2 2\n" + rows, structure, 10},
      {"deviation hghb differs in x", kDev, "hghb 3 2\n" + rows, structure, 10},
      {"deviation hghb differs in y", kDev, "hghb 2 1\n" + rows, structure, 10},
      {"deviation hghb with one integer, no separator", kDev, "hghb 2\n", structure, 10},
      {"deviation hghb unreadable", kDev, "hghb 2 y\n" + rows, structure, 10},
      {"deviation later hghb differs", kDev, size + "hghb 2 3\n" + rows, structure, 10},
      {"deviation without rows", kDev, size + "*\n", "*** EOF f\xfcr j=2 gefunden!\n", 3},
      {"deviation one row short", kDev, size + "*\n1 2\n", "*** EOF f\xfcr j=1 gefunden!\n", 3},
      {"deviation value not a number", kDev, size + "*\n1 -x\n3 4\n", "Datenelement (2,2) nicht lesbar!\n", 4},
      {"deviation value missing", kDev, size + "*\n1 2\n\t3\t\n", "Datenelement (2,1) nicht gefunden!\n", 5},
  };
  for (const Fault& fault : faults) {
    for (std::size_t n = 0; n < std::size(kCases); ++n) {
      const std::string& name = kCases[n];
      Files files = t1();
      const std::string file = name + "/" + fault.file;
      if (fault.content) {
        files[file] = *fault.content;
      } else {
        files.erase(file);
      }
      std::string expected = kHead;
      for (std::size_t before = 0; before < n; ++before) expected += kT1Rows[before];
      expected += replaceAll(fault.message, "{path}", "T/" + file);
      const test_support::RunResult result = run(files);
      EXPECT_EQ(result.out, expected) << fault.name << " in " << name;
      EXPECT_EQ(result.exitCode, fault.exitCode) << fault.name << " in " << name;
    }
  }
}

// Faults that depend on both files or on a whole case folder.
TEST(PeakrateRunTest, ReportsFaultsInTheirOrder) {
  const std::string untilLee = kHead + kT1Rows[0];
  Files noLee = t1();
  noLee.erase("lee/" + kCnc);
  noLee.erase("lee/" + kDev);

  Files bothBroken = t1();  // the concentration file is read first
  bothBroken["ohne/" + kCnc] = grid("xmin 0\nymin 0\ndelta 10\nhghb 2 2\n", {"1 2"});
  bothBroken.erase("ohne/" + kDev);

  Files zeroAndBadDev = t1();  // the search comes after both files are read
  zeroAndBadDev["luv/" + kCnc] = grid("xmin 0\nymin 0\ndelta 10\nhghb 2 2\n", {"0 0", "0 0"});
  zeroAndBadDev["luv/" + kDev] = grid("hghb 2 2\n", {"1 2", "3"});

  Files swapped = t1();
  swapped["lee/" + kCnc] = grid("xmin 0\nymin 0\ndelta 10\nhghb 3 2\n", {"1 2 3", "4 5 6"});
  swapped["lee/" + kDev] = grid("hghb 2 3\n", {"1 2 3", "4 5 6"});

  struct Case {
    const char* name;
    Files files;
    std::string out;
    int exitCode;
  };
  const Case cases[] = {
      {"case folder lee missing", noLee,
       untilLee + "*** Datei \"T/lee/xx-j00z.dmna\" kann nicht gelesen werden!\n", 1},
      {"concentration fault before a deviation fault", bothBroken, kHead + "*** EOF f\xfcr j=1 gefunden!\n", 3},
      {"deviation fault before the search", zeroAndBadDev, untilLee + kT1Rows[1] + "Datenelement (2,1) nicht gefunden!\n",
       5},
      {"deviation size swapped", swapped, untilLee + "*** Ung\xfcltige Dateistruktur in \"T/lee/xx-j00s.dmna\"!", 10},
  };
  for (const Case& c : cases) {
    const test_support::RunResult result = run(c.files);
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
  }
}

TEST(PeakrateRunTest, OutputThatCannotBeWritten) {
  const test_support::RunResult ok = run(t1(), {"T"}, "/dev/full");
  EXPECT_EQ(ok.exitCode, 1);
  EXPECT_EQ(ok.err, "*** Fehler beim Schreiben der Ausgabe!\n");

  Files broken = t1();
  broken.erase("luv/" + kDev);
  const test_support::RunResult failed = run(broken, {"T"}, "/dev/full");
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.err, "");

  broken["luv/" + kDev] = "";
  const test_support::RunResult noData = run(broken, {"T"}, "/dev/full");
  EXPECT_EQ(noData.exitCode, 2);
  EXPECT_EQ(noData.err, "");
}

// A NUL inside a row is a character of its token like any other that is
// neither a separator nor part of a number: it ends the number, joins the
// text around it into one token, and makes a token that it begins not
// readable. The grids are written by " %10.3e", the field the fast row path
// takes; the NUL lies in row j = 16 of 30 x 20 values, whose odd values are
// negative.
TEST(PeakrateRunTest, ANulInARowIsReadByTheTokenRule) {
  char field[32];
  const auto rows = [&](int ny, int nx) {
    std::vector<std::string> lines;
    for (int j = ny; j >= 1; --j) {
      std::string line;
      for (int i = 1; i <= nx; ++i) {
        std::snprintf(field, sizeof field, " %10.3e", (i % 2 == 1 ? -1 : 1) * (i + 0.5 * j) * std::pow(10.0, -(i + j) % 40));
        line += field;
      }
      lines.push_back(line);
    }
    return lines;
  };
  const std::vector<std::string> plain = rows(20, 30);
  const std::string cncHeader = "xmin 0\nymin 0\ndelta 10\nhghb 30 20\n";
  const std::string devHeader = "hghb 30 20\n";
  // Row j = 16 with a NUL in place of byte `offset` of value `i`'s field,
  // or put before that byte.
  const auto withNul = [&](int i, std::size_t offset, bool insert) {
    std::vector<std::string> lines = plain;
    std::string& row = lines[20 - 16];
    const std::size_t at = static_cast<std::size_t>(i - 1) * 11 + offset;
    if (insert) {
      row.insert(at, 1, '\0');
    } else {
      row[at] = '\0';
    }
    return lines;
  };
  struct Case {
    const char* name;
    int i;
    std::size_t offset;
    bool insert;
    std::string message;
    int exitCode;
  };
  const Case cases[] = {
      // The blank before the 7th value's minus: values 6 and 7 become one
      // token, and the row lacks its 30th.
      {"in place of the blank before the 7th value", 7, 0, false, "Datenelement (30,16) nicht gefunden!\n", 5},
      {"in place of the 7th value's minus", 7, 1, false, "Datenelement (7,16) nicht lesbar!\n", 4},
      {"before the 7th value's minus", 7, 1, true, "Datenelement (7,16) nicht lesbar!\n", 4},
      // At the row's start the NUL begins the first token.
      {"in place of the 1st value's blank", 1, 0, false, "Datenelement (1,16) nicht lesbar!\n", 4},
      {"before the 1st value's minus", 1, 1, true, "Datenelement (1,16) nicht lesbar!\n", 4},
      {"in place of the 30th value's blank", 30, 1, false, "Datenelement (30,16) nicht lesbar!\n", 4},
      {"in place of the 29th value's first digit", 29, 2, false, "Datenelement (29,16) nicht lesbar!\n", 4},
  };
  const std::string cncPath = "T/ohne/" + kCnc;
  const std::string devPath = "T/ohne/" + kDev;
  for (const Case& c : cases) {
    for (const bool inDeviation : {false, true}) {
      const std::vector<std::string> faulty = withNul(c.i, c.offset, c.insert);
      Files files = allCases(grid(cncHeader, inDeviation ? plain : faulty), grid(devHeader, inDeviation ? faulty : plain));
      const test_support::RunResult result = run(files);
      EXPECT_EQ(result.out, kHead + c.message) << c.name << (inDeviation ? " (deviation)" : "");
      EXPECT_EQ(result.exitCode, c.exitCode) << c.name << (inDeviation ? " (deviation)" : "");
    }
  }
}

}  // namespace
