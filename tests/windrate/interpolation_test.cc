/*
 * Tests the two levels of the wind interpolation: `InterpolateVv` on a bare column of layers, then
 * `getU` on whole fields built in memory. Both share the column in `kLevels`, so a value expected
 * of `getU` can be traced back to the column tests. `windAt` and `failureAt` preset the output
 * arguments to a marker value before each call, which lets the tests see whether a refused point
 * or a thrown failure wrote to them. The `getU` tests go from values at faces and levels, through
 * points outside and unusable grids, to the layer limit and the terrain test.
 */
#include "windrate/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gridfile/failure.h"
#include "tests/windrate/memory_field.h"

namespace {

using memory_field::element;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Marker preset in the output arguments; it lies far from every wind component the fixture can
// give, so finding it afterwards means that nothing was written.
constexpr double kUntouched = 12345.0;

// Both messages are compared byte for byte, including the line feed. Umlauts are single Latin-1
// bytes; the hex escapes end where they should only because the next letters, r and n, are not hex
// digits.
const std::string kLayerMessage = "*** maximal 199 Vertikalintervalle erlaubt!\n";
const std::string kTerrainMessage = "*** Auswertung nur f\xfcr ebenes Gel\xe4nde implementiert!\n";

// ---------------------------------------------------------------- InterpolateVv

// A column of four layers of unequal thickness: mid-heights 1, 4, 9, 16.
const double kLevels[] = {0.0, 2.0, 6.0, 12.0, 20.0};
// Has to be kept in step with kLevels by hand: entry k is the mean of levels k-1 and k, such as (2
// + 6) / 2 = 4 for layer 2. Entry 0 only keeps the numbering from 1.
const double kMids[] = {0.0, 1.0, 4.0, 9.0, 16.0};
const double kValues[] = {0.0, 3.0, 5.0, 4.0, 7.0};  // index 0 is never read

double column(double z) { return InterpolateVv(kValues, kLevels, z, 4); }

// The straight line through (m0, u0) and (m1, u1) at z.
double line(double m0, double u0, double m1, double u1, double z) { return u0 + (u1 - u0) * (z - m0) / (m1 - m0); }

TEST(InterpolateVvTest, GivesTheLayerValueAtEachMidHeight) {
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(column(kMids[k]), kValues[k], 1e-12) << "layer " << k;
}

// A level height lies between two mid-heights, so both neighbouring layers must give the same line
// there. At z = 2 this is 3 + (5 - 3) * (2 - 1) / (4 - 1) = 3.667.
TEST(InterpolateVvTest, IsContinuousAtTheLevelHeights) {
  for (int k = 1; k <= 3; ++k) {
    const double z = kLevels[k];
    const double expected = line(kMids[k], kValues[k], kMids[k + 1], kValues[k + 1], z);
    EXPECT_NEAR(column(z), expected, 1e-12) << "top of layer " << k;
    // The step of 1e-9 moves into the next layer. The steepest slope between mid-heights is 2/3,
    // so the value moves by less than 1e-9 and the wider tolerance of 1e-8 covers it.
    EXPECT_NEAR(column(z + 1e-9), expected, 1e-8) << "bottom of layer " << k + 1;
  }
}

TEST(InterpolateVvTest, IsZeroAtTheGround) {
  EXPECT_NEAR(column(0.0), 0.0, 1e-15);
}

// Above the last mid-height the line is extended, not held constant: at z = 20 it gives 4 + 3 *
// (20 - 9) / 7 = 8.714, more than the layer's own value of 7.
TEST(InterpolateVvTest, TopLayerContinuesTheLineOfTheTwoUppermostMidHeights) {
  for (const double z : {12.0, 14.0, 16.0, 19.0, 20.0}) {
    EXPECT_NEAR(column(z), line(kMids[3], kValues[3], kMids[4], kValues[4], z), 1e-12) << z;
  }
}

// With one layer there is no second mid-height, so the ground with value 0 serves as the other
// point. Mid-height 4 carries 3, hence 3z/4, which reaches 6 at the top.
TEST(InterpolateVvTest, SingleLayerIsTheLineThroughTheGround) {
  const double levels[] = {0.0, 8.0};
  const double values[] = {0.0, 3.0};
  for (const double z : {0.0, 2.0, 4.0, 7.5, 8.0}) EXPECT_NEAR(InterpolateVv(values, levels, z, 1), 3.0 * z / 4.0, 1e-12);
}

// Zero stands for "no value" here, and no error is raised. The top level itself still belongs to
// the column, so the first double above 20 is the nearest height that must give 0.
TEST(InterpolateVvTest, IsZeroWithoutLayersOrAboveTheTop) {
  EXPECT_EQ(InterpolateVv(kValues, kLevels, 1.0, 0), 0.0);
  EXPECT_EQ(InterpolateVv(kValues, kLevels, 1.0, -3), 0.0);
  EXPECT_EQ(column(std::nextafter(20.0, kInf)), 0.0);
  EXPECT_EQ(column(kNaN), 0.0);
}

// z counts from levels[0], not from the zero of the level heights: only the levels are raised
// here, while z stays the same. The height of -1.5 shows that this also holds below the ground.
TEST(InterpolateVvTest, MeasuresHeightsFromTheGroundLevel) {
  double raised[5];
  for (int k = 0; k <= 4; ++k) raised[k] = kLevels[k] + 437.5;
  for (const double z : {-1.5, 0.0, 0.7, 2.0, 5.0, 9.0, 13.25, 20.0}) {
    EXPECT_NEAR(InterpolateVv(kValues, raised, z, 4), column(z), 1e-9) << z;
  }
}

// ------------------------------------------------------------------------- getU

// A flat field of 3 x 2 cells of 5 m from (-10, 20), covering x in [-10, 5)
// and y in [20, 30), with the levels of the column above. Every face value
// tells its element apart.
WindField fixture() {
  // The two pointers form an iterator range, so the vector gets the five level heights and the
  // field four layers.
  WindField field = memory_field::flat(3, 2, {kLevels, kLevels + 5}, -10.0, 20.0, 5.0);
  memory_field::forEach(field, [](int i, int j, int k, WndRec& e) {
    // Writes the indices into the decimal digits, so a wrong neighbour shows at once: element (1,
    // 2, 3) has Vx = 321.
    e.Vx = i + 10.0 * j + 100.0 * k;
    e.Vy = 0.5 - 2.0 * i - 30.0 * j + 7.0 * k;
    e.Vz = 0.25 * i - j - 0.125 * k;
  });
  return field;
}

struct Wind {
  int result;
  double x;
  double y;
  double z;
};

Wind windAt(const WindField& field, double x, double y, double z) {
  // The marker goes in before the call because getU hands back its results through references.
  Wind wind{0, kUntouched, kUntouched, kUntouched};
  wind.result = getU(field, x, y, z, wind.x, wind.y, wind.z);
  return wind;
}

// The failure getU throws at the point, with the results left as they were.
gridfile::Failure failureAt(const WindField& field, double x, double y, double z) {
  double vx = kUntouched;
  double vy = kUntouched;
  double vz = kUntouched;
  try {
    getU(field, x, y, z, vx, vy, vz);
  } catch (const gridfile::Failure& failure) {
    EXPECT_EQ(vx, kUntouched);
    EXPECT_EQ(vy, kUntouched);
    EXPECT_EQ(vz, kUntouched);
    return failure;
  }
  // ADD_FAILURE does not end the function, so a Failure still has to be returned for the caller to
  // compare.
  ADD_FAILURE() << "no failure at (" << x << ", " << y << ", " << z << ")";
  return {};
}

// Element (i, j, k) holds Vx on the east face and Vy on the north face of cell (i, j), so the west
// face of cell i belongs to element i - 1. A point exactly on a shared face counts to the cell
// east or north of it.
TEST(GetUTest, HorizontalComponentsAtTheirFacesAndMidHeights) {
  const WindField field = fixture();
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 2; ++j) {
      for (int k = 1; k <= 4; ++k) {
        const double west = -10.0 + (i - 1) * 5.0;
        const double south = 20.0 + (j - 1) * 5.0;
        const Wind onWest = windAt(field, west, south + 2.0, kMids[k]);
        // Stops here on a refused point, as the components would then be mere markers.
        ASSERT_EQ(onWest.result, 0);
        EXPECT_NEAR(onWest.x, field.at(i - 1, j, k).Vx, 1e-9) << i << j << k;
        const Wind onSouth = windAt(field, west + 3.0, south, kMids[k]);
        ASSERT_EQ(onSouth.result, 0);
        EXPECT_NEAR(onSouth.y, field.at(i, j - 1, k).Vy, 1e-9) << i << j << k;
      }
    }
  }
}

TEST(GetUTest, EachComponentIsInterpolatedOnlyAcrossItsOwnFaces) {
  const WindField field = fixture();
  // Cell (2, 2) at fx = 0.25, fy = 0.75, mid-height of layer 3.
  const Wind wind = windAt(field, -5.0 + 1.25, 25.0 + 3.75, kMids[3]);
  ASSERT_EQ(wind.result, 0);
  EXPECT_NEAR(wind.x, field.at(1, 2, 3).Vx + 0.25 * (field.at(2, 2, 3).Vx - field.at(1, 2, 3).Vx), 1e-9);
  EXPECT_NEAR(wind.y, field.at(2, 1, 3).Vy + 0.75 * (field.at(2, 2, 3).Vy - field.at(2, 1, 3).Vy), 1e-9);
  // Moving across the other direction inside the cell changes nothing; the
  // vertical component does not change horizontally at all.
  EXPECT_NEAR(windAt(field, -5.0 + 1.25, 25.0 + 0.5, kMids[3]).x, wind.x, 1e-12);
  EXPECT_NEAR(windAt(field, -5.0 + 4.0, 25.0 + 3.75, kMids[3]).y, wind.y, 1e-12);
  EXPECT_NEAR(windAt(field, -5.0 + 4.0, 25.0 + 0.5, kMids[3]).z, wind.z, 1e-12);
}

// Vz belongs to the levels themselves, whereas Vx and Vy belong to the mid-heights. Height 16 is
// halfway between levels 12 and 20, so the result is the mean of -1.875 and -2, that is -1.9375.
TEST(GetUTest, VerticalComponentRunsLinearlyBetweenTheLevels) {
  const WindField field = fixture();
  const double x = -5.0 + 1.0;
  const double y = 25.0 + 4.0;
  for (int k = 0; k <= 4; ++k) {
    const Wind wind = windAt(field, x, y, kLevels[k]);
    ASSERT_EQ(wind.result, 0);
    EXPECT_NEAR(wind.z, field.at(2, 2, k).Vz, 1e-12) << "level " << k;
  }
  EXPECT_NEAR(windAt(field, x, y, 16.0).z, 0.5 * (field.at(2, 2, 3).Vz + field.at(2, 2, 4).Vz), 1e-12);
  // On the ground the horizontal wind vanishes.
  const Wind ground = windAt(field, x, y, 0.0);
  // The fixture stores nonzero horizontal values at k = 0, so a zero here also shows that they are
  // not used.
  EXPECT_NEAR(ground.x, 0.0, 1e-12);
  EXPECT_NEAR(ground.y, 0.0, 1e-12);
}

// The westernmost face has index 0 and no cell to its west; the point falls into cell 1 and gets
// Vx = 220 from element (0, 2, 2).
TEST(GetUTest, WestEdgeOfTheGridTakesTheFaceValue) {
  const WindField field = fixture();
  const Wind wind = windAt(field, -10.0, 27.0, kMids[2]);
  ASSERT_EQ(wind.result, 0);
  EXPECT_NEAR(wind.x, field.at(0, 2, 2).Vx, 1e-9);
}

struct PointCase {
  const char* name;
  double x;
  double y;
  double z;
  int result;
};

class GetUPointTest : public testing::TestWithParam<PointCase> {};

// A refused point must leave all three components alone; for result 0 only the return value is
// compared.
TEST_P(GetUPointTest, TellsWhereAPointLiesOutside) {
  const PointCase& c = GetParam();
  const Wind wind = windAt(fixture(), c.x, c.y, c.z);
  EXPECT_EQ(wind.result, c.result);
  if (c.result != 0) {
    EXPECT_EQ(wind.x, kUntouched);
    EXPECT_EQ(wind.y, kUntouched);
    EXPECT_EQ(wind.z, kUntouched);
  }
}

// The grid is half open horizontally, with west and south edges inside and east and north edges
// outside, while the top level is inside. Where several limits are broken, x is reported before y
// and y before the height. A point below the ground is accepted.
INSTANTIATE_TEST_SUITE_P(
    Edges, GetUPointTest,
    testing::Values(PointCase{"WestEdge", -10.0, 22.0, 5.0, 0}, PointCase{"SouthEdge", 0.0, 20.0, 5.0, 0},
                    PointCase{"NearEastEdge", 4.999, 22.0, 5.0, 0},
                    PointCase{"EastEdge", 5.0, 22.0, 5.0, kOutsideX},
                    PointCase{"BeyondEast", 7.0, 22.0, 5.0, kOutsideX},
                    PointCase{"JustWest", std::nextafter(-10.0, -kInf), 22.0, 5.0, kOutsideX},
                    // Within a cell width west of the grid the cell number
                    // truncates toward zero to 0, never to 1.
                    PointCase{"HalfACellWest", -12.5, 22.0, 5.0, kOutsideX},
                    PointCase{"NorthEdge", 0.0, 30.0, 5.0, kOutsideY},
                    PointCase{"JustSouth", 0.0, std::nextafter(20.0, 0.0), 5.0, kOutsideY},
                    PointCase{"HalfACellSouth", 0.0, 17.5, 5.0, kOutsideY},
                    PointCase{"OutsideBoth", 50.0, -50.0, 5.0, kOutsideX},
                    PointCase{"TopLevel", 0.0, 22.0, 20.0, 0},
                    PointCase{"AboveTop", 0.0, 22.0, std::nextafter(20.0, kInf), kAboveTop},
                    PointCase{"FarAboveTop", 0.0, 22.0, 1e300, kAboveTop},
                    PointCase{"BelowGround", 0.0, 22.0, -3.0, 0},
                    PointCase{"OutsideAndAbove", 0.0, 40.0, 100.0, kOutsideY}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

// Comparisons with NaN are false, so a test that only looks for "too small" or "too large" would
// let it pass. Converting a double beyond the range of int is undefined in C++, so cell numbers
// such as 3e9 have to be refused before they become an int.
INSTANTIATE_TEST_SUITE_P(
    NotFinite, GetUPointTest,
    testing::Values(PointCase{"NaNx", kNaN, 22.0, 5.0, kOutsideX}, PointCase{"InfX", kInf, 22.0, 5.0, kOutsideX},
                    PointCase{"MinusInfX", -kInf, 22.0, 5.0, kOutsideX},
                    PointCase{"HugeX", 1e300, 22.0, 5.0, kOutsideX},
                    PointCase{"HugeNegativeX", -1e300, 22.0, 5.0, kOutsideX},
                    // Cell numbers beyond the range of int.
                    PointCase{"XBeyondInt", -10.0 + 5.0 * 3e9, 22.0, 5.0, kOutsideX},
                    PointCase{"XBelowInt", -10.0 - 5.0 * 3e9, 22.0, 5.0, kOutsideX},
                    PointCase{"NaNy", 0.0, kNaN, 5.0, kOutsideY}, PointCase{"InfY", 0.0, kInf, 5.0, kOutsideY},
                    PointCase{"HugeNegativeY", 0.0, -1e300, 5.0, kOutsideY},
                    PointCase{"NaNz", 0.0, 22.0, kNaN, kAboveTop},
                    PointCase{"InfZ", 0.0, 22.0, kInf, kAboveTop},
                    PointCase{"MinusInfZ", 0.0, 22.0, -kInf, 0}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

// The cell number comes from a division by Dd: a width of 0 gives NaN at the origin and an
// infinity of either sign beside it, and 10 / 1e-320 overflows to infinity. The huge width is
// usable, since every tested point then lies in cell 1.
TEST(GetUTest, GridDescriptionsWithoutUsableCellsRefuseEveryPoint) {
  struct Grid {
    const char* name;
    double xmin;
    double ymin;
    double dd;
    double x;
    int result;
  };
  const Grid grids[] = {
      {"ZeroWidthAtOrigin", -10.0, 20.0, 0.0, -10.0, kOutsideX},
      {"ZeroWidthEast", -10.0, 20.0, 0.0, 0.0, kOutsideX},
      {"ZeroWidthWest", -10.0, 20.0, 0.0, -20.0, kOutsideX},
      {"TinyWidth", -10.0, 20.0, 1e-320, 0.0, kOutsideX},
      {"InfiniteXmin", kInf, 20.0, 5.0, 0.0, kOutsideX},
      {"NaNXmin", kNaN, 20.0, 5.0, 0.0, kOutsideX},
      {"NaNYmin", -10.0, kNaN, 5.0, 0.0, kOutsideY},
      {"HugeWidth", -10.0, 20.0, 1e308, 0.0, 0},
  };
  for (const Grid& grid : grids) {
    WindField field = fixture();
    field.Xmin = grid.xmin;
    field.Ymin = grid.ymin;
    field.Dd = grid.dd;
    EXPECT_EQ(windAt(field, grid.x, 22.0, 5.0).result, grid.result) << grid.name;
  }
}

// Gives layers + 1 heights, as n layers need n + 1 levels: two layers give 0, 2, 4.
std::vector<double> evenLevels(int layers) {
  std::vector<double> levels;
  for (int k = 0; k <= layers; ++k) levels.push_back(2.0 * k);
  return levels;
}

// The heights are tied to the limit: 199 layers of 2 end at 398, so 397 is the uppermost
// mid-height and 399 lies above. A changed limit needs new numbers here.
TEST(GetUTest, AcceptsUpTo199Layers) {
  WindField field = memory_field::flat(1, 1, evenLevels(kMaxLayers));
  memory_field::forEach(field, [](int, int, int, WndRec& e) { e.Vx = 3.0; });
  const Wind wind = windAt(field, 5.0, 5.0, 397.0);
  ASSERT_EQ(wind.result, 0);
  EXPECT_NEAR(wind.x, 3.0, 1e-12);
  EXPECT_EQ(windAt(field, 5.0, 5.0, 399.0).result, kAboveTop);
}

// Fixes the order of the tests: x and y come before the layer count, and the layer count before
// the height, since z = 1000 above the top at 400 still throws.
TEST(GetUTest, RefusesMoreLayersOnlyForAPointInsideHorizontally) {
  const WindField field = memory_field::flat(1, 1, evenLevels(kMaxLayers + 1));
  EXPECT_EQ(windAt(field, 15.0, 5.0, 1.0).result, kOutsideX);
  EXPECT_EQ(windAt(field, 5.0, -5.0, 1.0).result, kOutsideY);
  for (const double z : {1.0, 1000.0}) {
    const gridfile::Failure failure = failureAt(field, 5.0, 5.0, z);
    EXPECT_EQ(failure.message, kLayerMessage);
    EXPECT_EQ(failure.code, 1);
  }
}

// The corner heights must be equal to the last bit: each run moves one corner by a single
// representable step, so any tolerance would let it pass. The point (-2, 24) lies 1.6 and 0.8 cell
// widths from the origin, hence in cell (2, 1).
TEST(GetUTest, RefusesCornerHeightsThatDifferAtAnyLevel) {
  // Cell (2, 1) of the fixture has the corners (1, 0), (2, 0), (1, 1), (2, 1).
  const int corners[4][2] = {{1, 0}, {2, 0}, {1, 1}, {2, 1}};
  for (int level = 0; level <= 4; ++level) {
    for (const auto& corner : corners) {
      for (const double direction : {-kInf, kInf}) {
        WindField field = fixture();
        double& z = element(field, corner[0], corner[1], level).Z;
        z = std::nextafter(z, direction);
        SCOPED_TRACE("level " + std::to_string(level) + " corner " + std::to_string(corner[0]) +
                     std::to_string(corner[1]));
        for (const double height : {5.0, 500.0}) {  // the terrain comes before the top
          const gridfile::Failure failure = failureAt(field, -2.0, 24.0, height);
          EXPECT_EQ(failure.message, kTerrainMessage);
          EXPECT_EQ(failure.code, 1);
        }
      }
    }
  }
}

TEST(GetUTest, TestsTheTerrainOfThePointsCellOnly) {
  WindField field = fixture();
  element(field, 3, 2, 2).Z += 0.5;  // a corner of cell (3, 2) alone
  EXPECT_EQ(windAt(field, -2.0, 24.0, 5.0).result, 0);
  EXPECT_EQ(windAt(field, 2.0, 22.0, 5.0).result, 0);
  // A point outside the grid never reaches the test.
  EXPECT_EQ(windAt(field, 9.0, 27.0, 5.0).result, kOutsideX);
  EXPECT_EQ(failureAt(field, 2.0, 27.0, 5.0).message, kTerrainMessage);
}

TEST(GetUTest, MeasuresHeightsFromTheGroundOfTheColumn) {
  const WindField ground = fixture();
  WindField raised = fixture();
  // The same amount is added to equal heights, so the rounding is the same in every column and the
  // exact comparison of the corners still holds.
  memory_field::forEach(raised, [](int, int, int, WndRec& e) { e.Z += 312.7; });
  for (const double z : {0.0, 0.3, 1.0, 2.0, 4.5, 9.0, 17.25, 20.0}) {
    for (const double x : {-10.0, -3.3, 4.9}) {
      const Wind expected = windAt(ground, x, 21.7, z);
      const Wind wind = windAt(raised, x, 21.7, z);
      ASSERT_EQ(wind.result, 0);
      EXPECT_NEAR(wind.x, expected.x, 1e-9) << x << " " << z;
      EXPECT_NEAR(wind.y, expected.y, 1e-9) << x << " " << z;
      EXPECT_NEAR(wind.z, expected.z, 1e-9) << x << " " << z;
    }
  }
  // 0.001 above the top is far more than the rounding of the raised levels, so the result does not
  // hang on the last bits.
  EXPECT_EQ(windAt(raised, 0.0, 22.0, 20.001).result, kAboveTop);
}

}  // namespace
