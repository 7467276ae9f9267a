// The command line and every fault of windrate's two readers, run through
// the real program: exact standard output and exit code.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"
#include "tests/windrate/wind_fixture.h"

namespace {

using test_support::TestFolder;
using wind_fixture::elements;
using wind_fixture::validHeader;

// One run of the program. A file name such as "w.dmna/x" serves to make w.dmna a directory.
struct Case {
  const char* name;
  std::map<std::string, std::string> files;  // name below the test folder -> content
  std::vector<std::string> args;              // "T" stands for the test folder
  std::string out;                            // "T" as in args; "@" stands for the folder path
  int exitCode;

  // GoogleTest finds this function through the argument's type and uses it to print the parameter;
  // otherwise it would fall back on dumping the bytes of the struct.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Replaces every occurrence. The search resumes behind the inserted text, so a `to` that contains
// `from` does not loop: "aa" with "a" to "ab" gives "abab". `from` must not be empty, as an empty
// string is found at every position. A `from` that does not occur leaves the text as it is, and
// the case would then run on an unchanged file.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Contents for the data set and its parameter file. In each case with a valid wind field, one of
// these two files is missing or is a directory, so no run gets as far as an evaluation.
const std::string kData = "# comment\n1 0 0 10 1 0 0\n";
const std::string kParams = "refr 270\n";

// The line expected ahead of each message once all three arguments are given, even if the wind
// field cannot be opened; the usage text comes without it.
std::string banner() { return "Test @:\n"; }

// The element lines of elements(1, 1, 1) as model output writes them,
// "%7.2f" and three " %10.3e", every Vz negative; the third line, element
// (0,1,0), with a NUL in place of its byte `at`.
std::string fixedElementsWithNul(std::size_t at) {
  // The height takes bytes 0 to 6 and each further value 11 bytes, so Vz's leading blank is byte
  // 29 and its first character byte 30. Byte 2 is the last blank of "   0.00".
  std::string text;
  char line[128];
  for (int i = 0; i <= 1; ++i) {
    for (int j = 0; j <= 1; ++j) {
      for (int k = 0; k <= 1; ++k) {
        // For k = 0 the product is negative zero, which prints as "-0.000e+00". This fills all ten
        // places and puts a minus at byte 30 of the third line too.
        std::snprintf(line, sizeof line, "%7.2f %10.3e %10.3e %10.3e", 10.0 * k, i + 0.5, j + 0.25, -0.1 * k);
        // The NUL is set in the std::string after it has taken over the full line. Set in the char
        // array beforehand, it would end the copy at that byte.
        std::string element = line;
        if (i == 0 && j == 1 && k == 0) element[at] = '\0';
        text += element + "\n";
      }
    }
  }
  return text;
}

// Most cases spoil one thing in otherwise valid input. The exit codes are 1 for a file that cannot
// be read or memory that cannot be had, 2 for the header, 4 for a value that is not readable, 5
// for one not found and 6 for a wrong number of lines; values are numbered from 0, the height, to
// 3, Vz.
std::vector<Case> cases() {
  const std::string ok = validHeader() + elements(1, 1, 1);
  // A header without lowb and hghb, for cases that bring their own bounds. With upper bounds of
  // 2000000000 the grid has about 8e27 elements, more than a 64-bit size can count, and the failed
  // reservation is reported although the data part is empty.
  const std::string head = "sequ \"i,j,k\"\nsize 16\nxmin 0\nymin 0\ndelta 1\n";
  // Some expectations rest on details. With lowb 1 1 1 the message names element (0,0,2), counted
  // from the lower bound, not (1,1,3). The parameter file's name is cut at the last dot of the
  // whole argument, even one in a folder name, so "sub.d/vdi" leads to "sub.TXT". The short data
  // part is cut at the start of its eighth and last line, leaving seven.
  return {
      {"NoArguments", {}, {}, "Aufruf: windrate <Ordner> <Windfelddatei> <VDI-Datensatz> [-l]\n", 0},
      {"TwoArguments", {}, {"T", "w.dmna"}, "Aufruf: windrate <Ordner> <Windfelddatei> <VDI-Datensatz> [-l]\n", 0},
      {"WindFieldMissing",
       {{"v.dat", kData}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** Datei \"@/w.dmna\" kann nicht gelesen werden!\n",
       1},
      {"WindFieldIsADirectory",
       {{"w.dmna/x", ""}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** Datei \"@/w.dmna\" kann nicht gelesen werden!\n",
       1},
      {"EmptyWindField", {{"w.dmna", ""}}, {"T", "w.dmna", "v.dat"},
       banner() + "*** Datenteil in Datei \"@/w.dmna\" nicht gefunden!\n", 2},
      {"NoSeparator",
       {{"w.dmna", head + "lowb 0 0 0\nhghb 1 1 1\n" + elements(1, 1, 1)}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** Datenteil in Datei \"@/w.dmna\" nicht gefunden!\n",
       2},
      {"EveryCheckFailsReportsTheFirst", {{"w.dmna", "*\n"}}, {"T", "w.dmna", "v.dat"},
       banner() + "*** sequ \"i,j,k\" erforderlich in Datei \"@/w.dmna\"!\n", 2},
      {"WrongSequence",
       {{"w.dmna", "sequ \"k,j,i\"\n" + ok.substr(ok.find('\n') + 1)}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** sequ \"i,j,k\" erforderlich in Datei \"@/w.dmna\"!\n",
       2},
      {"SequWithoutSeparatorLosesItsQuote",
       {{"w.dmna", "sequ\"i,j,k\"\n" + ok.substr(ok.find('\n') + 1)}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** sequ \"i,j,k\" erforderlich in Datei \"@/w.dmna\"!\n",
       2},
      {"SizeEight",
       {{"w.dmna", replaced(ok, "size 16", "size 8")}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** ung\xfcltige Dimensionierung oder size!=16 in Datei \"@/w.dmna\"!\n",
       2},
      {"SizeMissing",
       {{"w.dmna", replaced(ok, "size 16\n", "")}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** ung\xfcltige Dimensionierung oder size!=16 in Datei \"@/w.dmna\"!\n",
       2},
      {"LowbEqualsHghb",
       {{"w.dmna", replaced(ok, "lowb 0 0 0", "lowb 0 1 0")}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** ung\xfcltige Dimensionierung oder size!=16 in Datei \"@/w.dmna\"!\n",
       2},
      {"LowbMissing",
       {{"w.dmna", replaced(ok, "lowb 0 0 0\n", "")}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** ung\xfcltige Dimensionierung oder size!=16 in Datei \"@/w.dmna\"!\n",
       2},
      {"HghbWithTwoValues",
       {{"w.dmna", replaced(ok, "hghb 1 1 1", "hghb 1 1")}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** ung\xfcltige Dimensionierung oder size!=16 in Datei \"@/w.dmna\"!\n",
       2},
      {"LowbWithAnUnreadableValue",
       {{"w.dmna", replaced(ok, "lowb 0 0 0", "lowb 0 0 x")}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** ung\xfcltige Dimensionierung oder size!=16 in Datei \"@/w.dmna\"!\n",
       2},
      {"DeltaMissing",
       {{"w.dmna", replaced(ok, "delta 10\n", "")}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** ung\xfcltiges Gitter xmin/ymin/dd in Datei \"@/w.dmna\"!\n",
       2},
      {"KeyAfterABlankIsNoKey",
       {{"w.dmna", replaced(ok, "ymin -20", " ymin -20")}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** ung\xfcltiges Gitter xmin/ymin/dd in Datei \"@/w.dmna\"!\n",
       2},
      {"ElementWithThreeValues",
       {{"w.dmna", validHeader() + replaced(elements(1, 1, 1), "10 1.5 1.25 -0.1\n", "10 1.5 1.25\n")}},
       {"T", "w.dmna", "v.dat"},
       banner() + "3.tes Datenelement in (1,1,1) nicht gefunden!\n",
       5},
      {"ElementWithAWord",
       {{"w.dmna", validHeader() + replaced(elements(1, 1, 1), "0 0.5 1.25 -0.0\n", "zero 0.5 1.25 -0.0\n")}},
       {"T", "w.dmna", "v.dat"},
       banner() + "0.tes Datenelement in (0,1,0) nicht lesbar!\n",
       4},
      // A NUL is a character of its token: in place of the blank before Vz's
      // minus it joins Vy and Vz; in place of the minus, or of the last blank
      // before the height's digits, it begins a token that is no number.
      {"NulJoinsVyAndVz",
       {{"w.dmna", validHeader() + fixedElementsWithNul(29)}},
       {"T", "w.dmna", "v.dat"},
       banner() + "3.tes Datenelement in (0,1,0) nicht gefunden!\n",
       5},
      {"NulInPlaceOfVzMinus",
       {{"w.dmna", validHeader() + fixedElementsWithNul(30)}},
       {"T", "w.dmna", "v.dat"},
       banner() + "3.tes Datenelement in (0,1,0) nicht lesbar!\n",
       4},
      {"NulBeforeTheHeightsDigits",
       {{"w.dmna", validHeader() + fixedElementsWithNul(2)}},
       {"T", "w.dmna", "v.dat"},
       banner() + "0.tes Datenelement in (0,1,0) nicht lesbar!\n",
       4},
      {"ElementIndicesAreRelativeToLowb",
       {{"w.dmna", replaced(validHeader(), "lowb 0 0 0\nhghb 1 1 1", "lowb 1 1 1\nhghb 3 2 5") +
                       replaced(elements(2, 1, 4), "20 0.5 0.25 -0.2\n", "20 0.5 nan -0.2\n")}},
       {"T", "w.dmna", "v.dat"},
       banner() + "2.tes Datenelement in (0,0,2) nicht lesbar!\n",
       4},
      {"OneElementLineTooMany",
       {{"w.dmna", ok + "1 2 3 4\n"}},
       {"T", "w.dmna", "v.dat"},
       banner() + "Fehler in der Anzahl der Datenzeilen!\n",
       6},
      {"SurplusLineIsCountedBeforeItsValues",
       {{"w.dmna", ok + "garbage\n"}},
       {"T", "w.dmna", "v.dat"},
       banner() + "Fehler in der Anzahl der Datenzeilen!\n",
       6},
      {"OneElementLineShort",
       {{"w.dmna", validHeader() + elements(1, 1, 1).substr(0, elements(1, 1, 1).rfind("10 1.5"))}},
       {"T", "w.dmna", "v.dat"},
       banner() + "Fehler in der Anzahl der Datenzeilen!\n",
       6},
      {"SeparatorBeforeTheLastElement",
       {{"w.dmna", validHeader() + "0 0 0 0\n*\n" + elements(1, 1, 1)}},
       {"T", "w.dmna", "v.dat"},
       banner() + "Fehler in der Anzahl der Datenzeilen!\n",
       6},
      {"EmptyDataPart",
       {{"w.dmna", validHeader()}},
       {"T", "w.dmna", "v.dat"},
       banner() + "Fehler in der Anzahl der Datenzeilen!\n",
       6},
      {"GridTooLargeToHold",
       {{"w.dmna", head + "lowb 0 0 0\nhghb 2000000000 2000000000 2000000000\n*\n"}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** Speicher f\xfcr Winddaten kann nicht reserviert weren!\n",
       1},
      {"DataSetMissing",
       {{"w.dmna", ok}, {"v.TXT", kParams}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** Datei \"@/v.dat\" kann nicht gelesen werden!\n",
       1},
      {"ParameterFileMissing",
       {{"w.dmna", ok}, {"v.dat", kData}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** Datei \"@/v.TXT\" kann nicht gelesen werden!\n",
       1},
      {"ParameterFileNameKeepsAllBeforeTheLastDot",
       {{"w.dmna", ok}, {"v.1.dat", kData}, {"v.TXT", kParams}},
       {"T", "w.dmna", "v.1.dat"},
       banner() + "*** Datei \"@/v.1.TXT\" kann nicht gelesen werden!\n",
       1},
      {"ParameterFileOfANameWithoutDot",
       {{"w.dmna", ok}, {"sub.d/vdi", kData}},
       {"T", "w.dmna", "sub.d/vdi"},
       banner() + "*** Datei \"@/sub.TXT\" kann nicht gelesen werden!\n",
       1},
      {"ParameterFileIsADirectory",
       {{"w.dmna", ok}, {"v.dat", kData}, {"v.TXT/x", ""}},
       {"T", "w.dmna", "v.dat"},
       banner() + "*** Datei \"@/v.TXT\" kann nicht gelesen werden!\n",
       1},
  };
}

class WindrateReaderRun : public testing::TestWithParam<Case> {};

// Each case gets a folder of its own, so no file of one case can hide a missing file in another.
TEST_P(WindrateReaderRun, PrintsExactlyAndEndsWithItsCode) {
  const Case& c = GetParam();
  TestFolder folder;
  for (const auto& [name, content] : c.files) folder.write(name, content);
  std::vector<std::string> args;
  // Only an argument that is exactly "T" becomes the folder; a T inside a longer argument stays.
  for (const std::string& arg : c.args) args.push_back(arg == "T" ? folder.path().string() : arg);
  const test_support::RunResult run = test_support::runProgram(WINDRATE_BIN, args);
  // The folder's path is known only now, while the cases were built when the tests were
  // registered; hence the "@" in the expected text.
  EXPECT_EQ(run.out, replaced(c.out, "@", folder.path().string()));
  EXPECT_EQ(run.exitCode, c.exitCode);
  // Messages belong on standard output, so even a failing run must leave standard error empty.
  EXPECT_EQ(run.err, "");
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, WindrateReaderRun, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
