/*
 * Writes small concentration and deviation files whose numbers spell out their own cell, reads
 * both into one set of grids and compares each slot with the number its cell should hold. A
 * swapped axis or a reversed row order therefore shows up as a wrong value.
 */
#include "profrate/grid_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_folder.h"

namespace {

// Every value tells its cell: i, j and k in its digits.
std::string codedGrid(const std::string& header, int nx, int ny, int nz) {
  std::string text = header + "*\n";
  for (int k = 1; k <= nz; ++k) {
    // Rows run from the highest j down, so a 4 x 3 x 2 file starts with 10301, cell (1,3,1).
    for (int j = ny; j >= 1; --j) {
      for (int i = 1; i <= nx; ++i) text += std::to_string(i * 10000 + j * 100 + k) + " ";
      text += "\n";
    }
    text += "\n";
  }
  return text;
}

TEST(ReadGridTest, StoresEachValueAtItsCell) {
  test_support::TestFolder folder;
  folder.write("xx-001z.dmna", codedGrid("lowb 0 0 0\nhghb 4 3 2\n", 4, 3, 2));
  folder.write("xx-001s.dmna", codedGrid("hghb 4 3 2\n", 4, 3, 2));
  ConcentrationGrids grids;
  readGrid(folder.path().string(), GridRole::kConcentration, grids);
  readGrid(folder.path().string(), GridRole::kDeviation, grids);
  EXPECT_EQ(grids.Nx, 4);
  EXPECT_EQ(grids.Ny, 3);
  EXPECT_EQ(grids.Nz, 2);
  std::size_t position = 0;
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 3; ++j) {
      for (int k = 1; k <= 2; ++k, ++position) {
        // k runs fastest, then j, then i: cell (2,1,1) is slot 6.
        ASSERT_EQ(grids.cell(i, j, k), position);
        const double value = i * 10000 + j * 100 + k;
        EXPECT_EQ(grids.Cc[position], value) << i << "," << j << "," << k;
        // Deviations are stored as hundredths: 40302 becomes 403.02.
        EXPECT_EQ(grids.Dd[position], value / 100.0) << i << "," << j << "," << k;
      }
    }
  }
}

}  // namespace
