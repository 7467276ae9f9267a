// A wind field large enough to be read in several threads, run through the
// real program: its report and document the same as when the field is read
// line by line, and every fault, wherever it lies, with the message and
// exit code of the line-by-line read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/grid_swap.h"
#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::runProgram;
using test_support::TestFolder;

// 101 x 101 x 63 elements of 41 bytes, 26 MB: six parts of the parallel
// read on a machine with six hardware threads, at least three with three.
constexpr int kNx = 100;
constexpr int kNy = 100;
constexpr int kNz = 62;
constexpr std::size_t kElements = std::size_t{kNx + 1} * (kNy + 1) * (kNz + 1);
constexpr std::size_t kLineLength = 41;

const std::string kHeader =
    "sequ \"i,j,k\"\nsize 16\nxmin 0\nymin 0\ndelta 10\nlowb 0 0 0\nhghb 100 100 62\n*\n";

// The element lines as a model prints them, "%7.2f" and three " %10.3e":
// a westerly growing with height and varying across the field, so that
// every reference point gets values of its own.
const std::string& elementLines() {
  static const std::string text = [] {
    std::string lines;
    lines.reserve(kElements * kLineLength);
    char line[64];
    for (int i = 0; i <= kNx; ++i) {
      for (int j = 0; j <= kNy; ++j) {
        for (int k = 0; k <= kNz; ++k) {
          std::snprintf(line, sizeof line, "%7.2f %10.3e %10.3e %10.3e\n", 10.0 * k, 2.0 + 0.01 * k + 0.003 * i,
                        0.2 - 0.002 * j + 0.001 * k, (i - j) * 1e-4 - k * 1e-5);
          lines += line;
        }
      }
    }
    return lines;
  }();
  return text;
}

// The reference points spread over the field and its heights.
std::string referencePoints() {
  std::string text = "# index x y z vx vy vz\n";
  char line[96];
  for (int n = 0; n < 60; ++n) {
    std::snprintf(line, sizeof line, "%d %d %d %d 1.0 0.1 0.0\n", n + 1, 17 * n % 990 + 5, 31 * n % 990 + 5,
                  (13 * n) % 580 + 10);
    text += line;
  }
  return text;
}

// Runs windrate on the case folder with `field` as its wind field, which
// `swap` replaces while it is read.
test_support::RunResult runOn(const std::string& field, const std::vector<std::string>& options = {},
                              const std::optional<test_support::GridSwap>& swap = std::nullopt) {
  TestFolder folder;
  const std::string path = folder.write("case/w.dmna", field).string();
  folder.write("case/v.dat", referencePoints());
  folder.write("case/v.TXT",
               "xmin 0\nxmax 1000\nymin 0\nymax 1000\nzmin 0\nzmax 600\n"
               "refx 500\nrefy 500\nrefz 100\nrefr 270\nwfac 0.05\ndfac 0.25\n");
  std::vector<std::string> args = {"case", "w.dmna", "v.dat"};
  args.insert(args.end(), options.begin(), options.end());
  if (!swap) return runProgram(WINDRATE_BIN, args, folder.path().string());
  return test_support::runSwapping(WINDRATE_BIN, args, folder.path().string(), path, *swap);
}

// The first byte of element line n.
std::size_t lineStart(std::size_t n) { return kHeader.size() + n * kLineLength; }

// The element (i,j,k) of line n, as the messages name it.
std::string elementOf(std::size_t n) {
  const auto k = n % (kNz + 1);
  const auto j = n / (kNz + 1) % (kNy + 1);
  const auto i = n / (kNz + 1) / (kNy + 1);
  char text[48];
  std::snprintf(text, sizeof text, "(%zu,%zu,%zu)", i, j, k);
  return text;
}

// The same field with the first element line a blank longer: its lines are
// then not all of one length, and it is read line by line.
std::string readLineByLine() {
  const std::string field = kHeader + elementLines();
  const std::size_t at = lineStart(0) + kLineLength - 1;
  std::string wider(field, 0, at);
  wider.push_back(' ');
  wider.append(field, at);
  return wider;
}

TEST(WindrateLargeFieldTest, ReportsAndDocumentsAsTheLineByLineRead) {
  const std::string field = kHeader + elementLines();
  struct Variant {
    const char* name;
    std::string field;
  };
  const Variant variants[] = {
      {"the field alone", field},
      {"a separator line behind the last element", field + "*\n"},
      {"a separator line without a line feed", field + "* end"},
      {"lines without any token behind the last element", field + "\n   \n\t\r\n"},
  };
  for (const std::vector<std::string>& options : {std::vector<std::string>{"-l"}, {"--json"}}) {
    const test_support::RunResult expected = runOn(readLineByLine(), options);
    ASSERT_EQ(expected.exitCode, 0) << expected.out;
    ASSERT_NE(expected.out.find(options[0] == "-l" ? "Trefferquote u" : "\"inputs\""), std::string::npos);
    for (const Variant& variant : variants) {
      const test_support::RunResult run = runOn(variant.field, options);
      EXPECT_EQ(run.out, expected.out) << variant.name << " " << options[0];
      EXPECT_EQ(run.exitCode, 0) << variant.name;
    }
  }
}

// Each fault in an element line of the first, a middle and the last part.
TEST(WindrateLargeFieldTest, AFaultInAnyPartGetsTheMessageOfTheLineByLineRead) {
  struct Fault {
    const char* name;
    std::size_t at;       // byte of the line where the fault begins
    std::string put;      // what replaces the bytes there
    bool cut;             // the file ends behind `put`
    std::string message;  // "@" stands for the faulty line's element
    int exitCode;
  };
  const std::string lineCount = "Fehler in der Anzahl der Datenzeilen!\n";
  const Fault faults[] = {
      {"Vx not readable", 7, "          x", false, "1.tes Datenelement in @ nicht lesbar!\n", 4},
      {"the height not readable", 0, "   abc ", false, "0.tes Datenelement in @ nicht lesbar!\n", 4},
      {"Vz missing", 29, std::string(11, ' '), false, "3.tes Datenelement in @ nicht gefunden!\n", 5},
      {"a line without any token", 0, std::string(40, ' '), false, lineCount, 6},
      {"a separator line", 0, "*" + std::string(39, ' '), false, lineCount, 6},
      {"the file cut behind Vx", 18, "", true, "2.tes Datenelement in @ nicht gefunden!\n", 5},
      {"the file cut at the line's start", 0, "", true, lineCount, 6},
  };
  for (const Fault& fault : faults) {
    for (const std::size_t n : {std::size_t{0}, kElements / 2, kElements - 1}) {
      std::string field = kHeader + elementLines();
      const std::size_t at = lineStart(n) + fault.at;
      field.replace(at, fault.put.size(), fault.put);
      if (fault.cut) field.resize(at);
      std::string message = fault.message;
      if (const std::size_t mark = message.find('@'); mark != std::string::npos) {
        message.replace(mark, 1, elementOf(n));
      }
      const test_support::RunResult run = runOn(field);
      EXPECT_EQ(run.out, "Test case:\n" + message) << fault.name << " in line " << n;
      EXPECT_EQ(run.exitCode, fault.exitCode) << fault.name << " in line " << n;
    }
  }
}

TEST(WindrateLargeFieldTest, AnElementLineBehindTheLastIsTheWrongLineCount) {
  for (const std::string& behind : {std::string("   1.00  2.000e+00  3.000e+00  4.000e+00\n"), std::string("\n7\n")}) {
    const test_support::RunResult run = runOn(kHeader + elementLines() + behind);
    EXPECT_EQ(run.out, "Test case:\nFehler in der Anzahl der Datenzeilen!\n") << behind;
    EXPECT_EQ(run.exitCode, 6);
  }
}

// A field replaced as the parallel read begins is read as the run opened
// it, or refused with its read message.
TEST(WindrateLargeFieldTest, AFieldReplacedWhileReadIsReadAsOpenedOrRefused) {
  const std::string field = kHeader + elementLines();
  // The same layout with other values.
  std::string other = field;
  std::replace(other.begin() + static_cast<std::ptrdiff_t>(kHeader.size()), other.end(), '1', '2');
  const test_support::RunResult expected = runOn(field, {"-l"});
  ASSERT_EQ(expected.exitCode, 0) << expected.out;
  ASSERT_NE(runOn(other, {"-l"}).out, expected.out) << "the other field tells";
  test_support::expectReadAsOpenedOrRefused(
      [&](const test_support::GridSwap& swap) { return runOn(field, {"-l"}, swap); }, field, other, expected,
      "Test case:\n*** Datei \"case/w.dmna\" kann nicht gelesen werden!\n");
}

}  // namespace
