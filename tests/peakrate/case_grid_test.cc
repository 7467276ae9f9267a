// The grid readers take the rows a window of several rows at a time before
// they go into the grid; these grids are tall or wide enough to take full
// and partial windows, or too wide for a window at all.

#include "peakrate/case_grid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gridfile/failure.h"
#include "tests/support/test_folder.h"

namespace {

// Every value names its cell: i * 1000 + j.
std::string gridFile(const std::string& header, int nx, int ny) {
  std::string text = header;
  text += "*\n";
  for (int j = ny; j >= 1; --j) {
    if (j % 7 == 0) text += "\n";  // blank lines inside the windows count for nothing
    for (int i = 1; i <= nx; ++i) {
      text += ' ';
      text += std::to_string(i * 1000 + j);
    }
    text += "\n";
  }
  return text;
}

TEST(CaseGridTest, EveryValueLandsInItsCell) {
  struct Size {
    int nx;
    int ny;
  };
  // 37 rows: two full windows and a partial one; 70000 columns: row by row.
  for (const Size size : {Size{3, 37}, Size{5, 16}, Size{2, 1}, Size{70000, 3}}) {
    test_support::TestFolder folder;
    std::string hghb = "hghb ";
    hghb += std::to_string(size.nx);
    hghb += ' ';
    hghb += std::to_string(size.ny);
    hghb += '\n';
    const auto cnc = folder.write("z", gridFile(std::string("xmin 0\nymin 0\ndelta 1\n") + hghb, size.nx, size.ny));
    const auto dev = folder.write("s", gridFile(hghb, size.nx, size.ny));
    const ConcentrationGrid concentration = readConcentration(cnc.string());
    const CaseGrid deviation = readDeviation(dev.string(), size.nx, size.ny);
    for (int i = 1; i <= size.nx; ++i) {
      for (int j = 1; j <= size.ny; ++j) {
        ASSERT_EQ(concentration.grid.at(i, j), i * 1000 + j) << size.nx << " x " << size.ny << " at " << i << "," << j;
        ASSERT_EQ(deviation.at(i, j), (i * 1000 + j) / 100.0) << size.nx << " x " << size.ny << " at " << i << "," << j;
      }
    }
  }
}

// A grid large enough to be read in several threads: rows of one length,
// every value naming its cell, i * 10000 + j, so that a row put into the
// wrong cells, or one left out at a part's or a window's end, shows.
TEST(CaseGridTest, EveryValueOfALargeGridLandsInItsCell) {
  constexpr int kNx = 1000;
  constexpr int kNy = 3001;
  std::string rows;
  rows.reserve(std::size_t{kNy} * (9 * kNx + 1));
  char field[16];
  for (int j = kNy; j >= 1; --j) {
    for (int i = 1; i <= kNx; ++i) {
      std::snprintf(field, sizeof field, " %8d", i * 10000 + j);
      rows += field;
    }
    rows += '\n';
  }
  test_support::TestFolder folder;
  const std::string hghb = "hghb 1000 3001\n*\n";
  const auto cnc = folder.write("z", "xmin 0\nymin 0\ndelta 1\n" + hghb + rows);
  const auto dev = folder.write("s", hghb + rows);
  const ConcentrationGrid concentration = readConcentration(cnc.string());
  const CaseGrid deviation = readDeviation(dev.string(), kNx, kNy);
  for (int i = 1; i <= kNx; ++i) {
    for (int j = 1; j <= kNy; ++j) {
      ASSERT_EQ(concentration.grid.at(i, j), i * 10000 + j) << i << "," << j;
      ASSERT_EQ(deviation.at(i, j), (i * 10000 + j) / 100.0) << i << "," << j;
    }
  }
}

TEST(CaseGridTest, FaultsInALaterWindowNameTheirRow) {
  const std::string header = "xmin 0\nymin 0\ndelta 1\nhghb 3 37\n";
  const std::string rows = gridFile(header, 3, 37);
  struct Case {
    std::string text;
    std::string message;
    int code;
  };
  // Row j = 5 is the 33rd row, in the third window.
  const std::string row5 = " 1005 2005 3005\n";
  const std::size_t at = rows.find(row5);
  ASSERT_NE(at, std::string::npos);
  const Case cases[] = {
      {rows.substr(0, at).append(" 1005 2005\n"), "Datenelement (3,5) nicht gefunden!\n", 5},
      {rows.substr(0, at).append(" 1005 x 3005\n"), "Datenelement (2,5) nicht lesbar!\n", 4},
      {rows.substr(0, at), "*** EOF f\xfcr j=5 gefunden!\n", 3},
  };
  for (const Case& c : cases) {
    test_support::TestFolder folder;
    try {
      readConcentration(folder.write("z", c.text).string());
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const gridfile::Failure& failure) {
      EXPECT_EQ(failure.message, c.message);
      EXPECT_EQ(failure.code, c.code);
    }
  }
}

}  // namespace
