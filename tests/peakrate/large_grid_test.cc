// Grids large enough to be read in several threads, run through the real
// program: the case table and document the same as when the grids are read
// row by row, and every fault, wherever it lies, with the message and exit
// code of the row-by-row read.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/grid_swap.h"
#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace {

// 1000 x 2300 values of " %10.3e", 25 MB a file: six parts of the
// parallel read on a machine with six hardware threads, at least three
// with three.
constexpr int kNx = 1000;
constexpr int kNy = 2300;
constexpr std::size_t kRowLength = 11 * kNx + 1;

const std::string kHead = "Test T:\nFall  Cm/Cm0   Dev  Dist(m)\n";
const std::string kCncHeader = "xmin -500\nymin -1000\ndelta 1\nhghb 1000 2300\n*\n";
const std::string kDevHeader = "hghb 1000 2300\n*\n";

// The rows j = ny down to 1 of `value`(i, j).
std::string rows(double (*value)(int i, int j)) {
  std::string text;
  text.reserve(kRowLength * kNy);
  char field[32];
  for (int j = kNy; j >= 1; --j) {
    for (int i = 1; i <= kNx; ++i) {
      std::snprintf(field, sizeof field, " %10.3e", value(i, j));
      text += field;
    }
    text += '\n';
  }
  return text;
}

// A plume whose one maximum lies at (700, 300), in the last part; the
// deviations differ from cell to cell.
const std::string& concentrationRows() {
  static const std::string text = rows([](int i, int j) {
    return 1.0 / (1.0 + ((i - 700) * (i - 700) + (j - 300) * (j - 300)) * 1e-3);
  });
  return text;
}
const std::string& deviationRows() {
  static const std::string text = rows([](int i, int j) { return 1.0 + (3 * i + j) % 50; });
  return text;
}

// The case "ohne" holds the large grids; "lee" and "luv" small ones.
// `swap` replaces the concentrations while they are read.
test_support::RunResult runOn(const std::string& cnc, const std::string& dev,
                              const std::vector<std::string>& options = {},
                              const std::optional<test_support::GridSwap>& swap = std::nullopt) {
  test_support::TestFolder folder;
  const std::string path = folder.write("T/ohne/xx-j00z.dmna", cnc).string();
  folder.write("T/ohne/xx-j00s.dmna", dev);
  for (const char* name : {"lee", "luv"}) {
    folder.write(std::string("T/") + name + "/xx-j00z.dmna", "xmin 0\nymin 0\ndelta 10\nhghb 2 2\n*\n0.2 0.1\n0.4 0.3\n");
    folder.write(std::string("T/") + name + "/xx-j00s.dmna", "hghb 2 2\n*\n9 9\n3 9\n");
  }
  std::vector<std::string> args = {"T"};
  args.insert(args.end(), options.begin(), options.end());
  if (!swap) return test_support::runProgram(PEAKRATE_BIN, args, folder.path().string());
  return test_support::runSwapping(PEAKRATE_BIN, args, folder.path().string(), path, *swap);
}

// The same rows with the first a blank longer: they are then not all of
// one length, and they are read row by row.
std::string readRowByRow(const std::string& header, const std::string& rows) {
  std::string text = header;
  text.append(rows, 0, kRowLength - 1);
  text.push_back(' ');
  text.append(rows, kRowLength - 1);
  return text;
}

TEST(PeakrateLargeGridTest, ReportsAndDocumentsAsTheRowByRowRead) {
  const std::string cnc = kCncHeader + concentrationRows();
  const std::string dev = kDevHeader + deviationRows();
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--json"}}) {
    const test_support::RunResult expected =
        runOn(readRowByRow(kCncHeader, concentrationRows()), readRowByRow(kDevHeader, deviationRows()), options);
    ASSERT_EQ(expected.exitCode, 0) << expected.out;
    if (options.empty()) {
      // The maximum's centre (199.5, -700.5) lies 728 m from the origin;
      // its deviation is 1 + (3 * 700 + 300) % 50 = 1 percent.
      ASSERT_EQ(expected.out.substr(0, kHead.size() + 28), kHead + "ohne    1.00  0.01      728\n");
    }
    struct Variant {
      const char* name;
      std::string cnc;
      std::string dev;
    };
    const Variant variants[] = {
        {"the grids alone", cnc, dev},
        {"lines behind the last row", cnc + "not a number\n", dev + "***\n7"},
    };
    for (const Variant& variant : variants) {
      const test_support::RunResult run = runOn(variant.cnc, variant.dev, options);
      EXPECT_EQ(run.out, expected.out) << variant.name;
      EXPECT_EQ(run.exitCode, 0) << variant.name;
    }
  }
}

// Each fault in a row of the first, a middle and the last part.
TEST(PeakrateLargeGridTest, AFaultInAnyPartGetsTheMessageOfTheRowByRowRead) {
  struct Fault {
    const char* name;
    bool inDeviation;
    std::size_t at;       // byte of the row where the fault begins
    std::string put;      // what replaces the bytes there
    bool cut;             // the file ends behind `put`
    std::string message;  // "@" stands for the faulty row's j
    int exitCode;
  };
  const Fault faults[] = {
      {"a concentration not readable", false, 44, "          x", false, "Datenelement (5,@) nicht lesbar!\n", 4},
      {"a deviation not readable", true, 0, "         -x", false, "Datenelement (1,@) nicht lesbar!\n", 4},
      {"the last value missing", false, kRowLength - 12, std::string(11, ' '), false,
       "Datenelement (1000,@) nicht gefunden!\n", 5},
      {"a row without any token", false, 0, std::string(kRowLength - 1, ' '), false,
       "*** EOF f\xfcr j=1 gefunden!\n", 3},
      {"the file cut inside a row", false, 454 * 11, "", true, "Datenelement (455,@) nicht gefunden!\n", 5},
      {"the file cut at a row's start", true, 0, "", true, "*** EOF f\xfcr j=@ gefunden!\n", 3},
  };
  for (const Fault& fault : faults) {
    for (const std::size_t n : {std::size_t{0}, std::size_t{kNy / 2}, std::size_t{kNy - 1}}) {
      std::string cnc = kCncHeader + concentrationRows();
      std::string dev = kDevHeader + deviationRows();
      std::string& faulty = fault.inDeviation ? dev : cnc;
      const std::size_t at = (fault.inDeviation ? kDevHeader : kCncHeader).size() + n * kRowLength + fault.at;
      faulty.replace(at, fault.put.size(), fault.put);
      if (fault.cut) faulty.resize(at);
      std::string message = fault.message;
      if (const std::size_t mark = message.find('@'); mark != std::string::npos) {
        message.replace(mark, 1, std::to_string(kNy - n));
      }
      const test_support::RunResult run = runOn(cnc, dev);
      EXPECT_EQ(run.out, kHead + message) << fault.name << " in row " << n;
      EXPECT_EQ(run.exitCode, fault.exitCode) << fault.name << " in row " << n;
    }
  }
}

// A grid replaced as the parallel read begins is read as the run opened
// it, or refused with its read message.
TEST(PeakrateLargeGridTest, AGridReplacedWhileReadIsReadAsOpenedOrRefused) {
  const std::string cnc = kCncHeader + concentrationRows();
  const std::string dev = kDevHeader + deviationRows();
  // The same layout with the maximum elsewhere: (200, 2000), in the first part.
  const std::string other = kCncHeader + rows([](int i, int j) {
    return 1.0 / (1.0 + ((i - 200) * (i - 200) + (j - 2000) * (j - 2000)) * 1e-3);
  });
  const test_support::RunResult expected = runOn(cnc, dev);
  ASSERT_EQ(expected.exitCode, 0) << expected.out;
  ASSERT_NE(runOn(other, dev).out, expected.out) << "the other grid tells";
  test_support::expectReadAsOpenedOrRefused(
      [&](const test_support::GridSwap& swap) { return runOn(cnc, dev, {}, swap); }, cnc, other, expected,
      kHead + "*** Datei \"T/ohne/xx-j00z.dmna\" kann nicht gelesen werden!\n");
}

}  // namespace
