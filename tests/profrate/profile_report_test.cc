#include "profrate/profile_report.h"

#include <gtest/gtest.h>

namespace {

TEST(LocateColumnTest, FindsTheCellThatHoldsThePosition) {
  struct Case {
    double x;
    double y;
    int nx;
    int ny;
    bool found;
    int i;
    int j;
  };
  const Case cases[] = {
      {50.0, 0.0, 81, 41, true, 44, 21},   // the first profile
      {100.0, 0.0, 81, 41, true, 61, 21},  // the second profile
      {100.0, 0.0, 61, 21, true, 61, 21},  // the smallest grid that holds both
      {100.0, 0.0, 60, 21, false, 0, 0},
      {50.0, 0.0, 81, 20, false, 0, 0},
      {-500.0, -500.0, 3, 3, true, 1, 1},  // left of and below the grid: cell 1
      {-78.5, -58.5, 81, 41, true, 2, 2},  // a cell's lower bound belongs to it
      {-78.51, -58.51, 81, 41, true, 1, 1},
      {161.4, 61.4, 81, 41, true, 81, 41},
      {161.5, 0.0, 81, 41, false, 0, 0},  // the grid's upper bound lies outside
      {0.0, 61.5, 81, 41, false, 0, 0},
  };
  for (const Case& c : cases) {
    Column column{0, 0};
    EXPECT_EQ(locateColumn(c.x, c.y, c.nx, c.ny, column), c.found) << c.x << " " << c.y;
    if (!c.found) continue;
    EXPECT_EQ(column.i, c.i) << c.x;
    EXPECT_EQ(column.j, c.j) << c.y;
  }
}

// Points in slots that were never filled take no part; of the filled ones
// the first at the position within [z1, z2) is taken.
TEST(FindPointTest, FirstFilledRecordInTheLayer) {
  MeasuredData data;
  data.Ee = std::make_unique<ExpRec[]>(static_cast<std::size_t>(data.Ne));
  data.Ee[0] = {50.0, 0.0, 2.0, 1.0};
  data.Ee[1] = {50.0, 0.0, 1.5, 2.0};
  data.Ee[2] = {50.0, 0.0, 0.5, 3.0};
  data.Ee[3] = {50.0, 0.0, 4.0, 4.0};
  data.Filled = 3;
  EXPECT_EQ(findPoint(data, 50.0, 0.0, 0.0, 2.0), &data.Ee[1]);
  EXPECT_EQ(findPoint(data, 50.0, 0.0, 2.0, 4.0), &data.Ee[0]);
  EXPECT_EQ(findPoint(data, 50.0, 0.0, 4.0, 6.0), nullptr);
  EXPECT_EQ(findPoint(data, 100.0, 0.0, 0.0, 2.0), nullptr);
  // A slot that was never filled holds zeros, which would match here.
  EXPECT_EQ(findPoint(data, 0.0, 0.0, 0.0, 2.0), nullptr);
}

}  // namespace
