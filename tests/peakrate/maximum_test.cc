/*
 * Calls getMaximum directly on small case folders written to a temporary folder, each with a
 * concentration and a deviation file. Grid rows stand top row first, so the last row is j = 1. The
 * results checked are the cell centre, the value and the deviation as a fraction.
 */
#include "peakrate/maximum.h"

#include <gtest/gtest.h>

#include "gridfile/failure.h"
#include "tests/support/test_folder.h"

namespace {

TEST(GetMaximumTest, WorkedExample) {
  test_support::TestFolder folder;
  folder.write("lee/xx-j00z.dmna",
               "xmin -20\nymin -10\ndelta 10\nhghb 4 2\n*\n0.5 2.0 1.0 0.0\n1.0 2.0 0.3 0.1\n");
  folder.write("lee/xx-j00s.dmna", "hghb 4 2\n*\n1 2 3 4\n5 4.0 7 8\n");
  const CaseMaximum maximum = getMaximum((folder.path() / "lee").string());
  // Cell (2, 1): its value equals that of (2, 2), which stands earlier in the file.
  EXPECT_EQ(maximum.x, -5.0);
  // With i = 2, j = 1 the centre is 1.5 * 10 - 20 = -5 and 0.5 * 10 - 10 = -5; the tied cell (2,
  // 2) would give y = 5.
  EXPECT_EQ(maximum.y, -5.0);
  EXPECT_EQ(maximum.concentration, 2.0);
  EXPECT_EQ(maximum.deviation, 0.04);
}

TEST(GetMaximumTest, CentreOfAFractionalMesh) {
  test_support::TestFolder folder;
  folder.write("c/xx-j00z.dmna", "xmin 0.25\nymin -1e3\ndelta 0.1\nhghb 3 1\n*\n1 3 2\n");
  folder.write("c/xx-j00s.dmna", "hghb 3 1\n*\n0 12.5 0\n");
  const CaseMaximum maximum = getMaximum((folder.path() / "c").string());
  EXPECT_EQ(maximum.x, 1.5 * 0.1 + 0.25);
  EXPECT_EQ(maximum.y, 0.5 * 0.1 - 1e3);
  EXPECT_EQ(maximum.concentration, 3.0);
  EXPECT_EQ(maximum.deviation, 12.5 / 100);
}

TEST(GetMaximumTest, NoValueAboveZeroNamesTheConcentrationFile) {
  test_support::TestFolder folder;
  folder.write("c/xx-j00z.dmna", "xmin 0\nymin 0\ndelta 1\nhghb 1 2\n*\n0\n-1\n");
  // The deviation file must be valid, as it is read before the search and a fault in it would be
  // reported instead.
  folder.write("c/xx-j00s.dmna", "hghb 1 2\n*\n1\n2\n");
  const std::string path = (folder.path() / "c").string();
  try {
    getMaximum(path);
    FAIL() << "no failure";
  } catch (const gridfile::Failure& failure) {
    EXPECT_EQ(failure.message, "*** Kein Maximum in Datei \"" + path + "/xx-j00z.dmna\" gefunden!\n");
    EXPECT_EQ(failure.code, 7);
  }
}

}  // namespace
