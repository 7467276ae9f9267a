/*
 * Runs evaluate() on small wind fields built in memory and compares its printed report, return
 * code and the winds it stores in the reference points with expected values worked out by hand.
 * Most tests build a field with faceField(), take a Reference from parameters(), adjust single
 * fields of it, and run both through evaluated(), which captures standard output. The expected
 * text is put together from kHeader, literal rows and summary(), while rowsOf() reduces a listing
 * to its row numbers and indices where only the selection of points matters. The Reference is both
 * input and output: evaluate() writes the model wind into its points, so tests look at it again
 * after the run.
 */
#include "windrate/evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "gridfile/failure.h"
#include "tests/windrate/memory_field.h"

namespace {

using memory_field::element;

// Serves as an unbounded parameter D and as the direction in which nextafter() steps to the
// neighbouring double.
constexpr double kInf = std::numeric_limits<double>::infinity();
// An inflow from the west whose sine is exactly -1, so that the
// normalisation speed is exactly the x wind at the normalisation point and
// every normalised value below is exact. The report still prints 270.
constexpr double kExactlyWest = 1.5 * std::numbers::pi;
// 270 degrees as the parameter file gives it: no rotation at all.
constexpr double kWest = 270 * kDegree;

// Kept as an array, not a pointer, so that sizeof kHeader - 1 gives the length of the header line
// without its terminating zero.
const char kHeader[] =
    " nr index   x(m)   y(m)   z(m)  vdi/vx  vdi/vy  vdi/vz    wnd/vx  wnd/vy  wnd/vz    x y z\n";

// A flat field of cells of 10 m from (0, 0), one cell row (y in [0, 10)),
// levels 0, 10, 20, and a wind along x that is the same in both layers:
// faces[i] on the face x = 10 i. At z = 15, in the top layer, getU gives that
// face value exactly at x = 10 i.
WindField faceField(const std::vector<double>& faces) {
  // n faces bound n - 1 cells, so {2.0, 2.0} makes a single cell from x = 0 to x = 10. At least
  // two values are needed for a field with any cell.
  WindField field = memory_field::flat(static_cast<int>(faces.size()) - 1, 1, {0.0, 10.0, 20.0});
  memory_field::forEach(field, [&](int i, int, int, WndRec& e) { e.Vx = faces[static_cast<std::size_t>(i)]; });
  return field;
}

// The model wind starts as zero with the last flag false; evaluate() fills these in, and the tests
// read them back as Wx and HasWind.
VdiRec point(int index, double x, double y, double z, double vx, double vy, double vz) {
  return VdiRec{index, x, y, z, vx, vy, vz, 0.0, 0.0, 0.0, false};
}

void setBox(Reference& reference, double x1, double x2, double y1, double y2, double z1, double z2) {
  reference.X1 = x1;
  reference.X2 = x2;
  reference.Y1 = y1;
  reference.Y2 = y2;
  reference.Z1 = z1;
  reference.Z2 = z2;
}

// Parameters with a wide box, the normalisation point on face 0 at z = 15.
Reference parameters(double refr, std::vector<VdiRec> points = {}) {
  Reference reference;
  reference.Path = "T";
  reference.VdiName = "v.dat";
  reference.Vdi.assign(points.begin(), points.end());
  // Reaches far east of the short fields used here, so a point such as x = 50 on a field ending at
  // x = 10 is chosen by the box and yet has no model wind.
  setBox(reference, -5.0, 100.0, -5.0, 5.5, 0.0, 20.0);
  reference.RefX = 0.0;
  reference.RefY = 5.0;
  reference.RefZ = 15.0;
  reference.RefR = refr;
  reference.WFac = 0.05;
  reference.DFac = 0.25;
  return reference;
}

struct Report {
  int result;
  std::string out;
};

// The first flush keeps text that is still buffered from before out of the capture; the second
// moves what evaluate() printed out of the stdio buffer before the capture is read. The Reference
// is not const because evaluate() stores the model wind in it.
Report evaluated(const WindField& field, Reference& reference, int listing) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  const int result = evaluate(field, reference, listing);
  std::fflush(stdout);
  return {result, testing::internal::GetCapturedStdout()};
}

// The summary of a run with parameters() and the given hit-rate lines.
std::string summary(const char* direction, const char* speed, const std::string& rates) {
  // The W, D and box lines are fixed text that repeats the values set in parameters(), so a test
  // that changes one of those cannot compare with this summary. The direction is passed with its
  // padding, as in " 270".
  return std::string("Ordner            : T\n"
                     "Windfelddatei     : w.dmna\n"
                     "VDI-Datensatz     : v.dat\n"
                     "Parameter W       : 0.05\n"
                     "Parameter D       : 0.25\n"
                     "Anstroemung (Grad): ") +
         direction + "\nNormierung (m/s)  : " + speed +
         "\n"
         "x (m) vor Drehung : [  -5.0, 100.0]\n"
         "y (m) vor Drehung : [  -5.0,   5.5]\n"
         "z (m)             : [   0.0,  20.0]\n" +
         rates + "\n";
}

// With no compared value the rate is expected as 0 percent, not as the result of a division by
// zero.
const std::string kNoRates =
    "Trefferquote u    :   0 Prozent (  0 Werte)\n"
    "Trefferquote v    :   0 Prozent (  0 Werte)\n"
    "Trefferquote w    :   0 Prozent (  0 Werte)\n";

// Row number and data set index of every listing row.
std::vector<std::pair<int, int>> rowsOf(const std::string& out) {
  std::vector<std::pair<int, int>> rows;
  std::size_t at = out.find('\n') + 1;  // behind the header
  int row = 0;
  int index = 0;
  char skip = 0;
  // The third conversion demands text behind the two integers. The loop ends at the first summary
  // line, since "Ordner" does not parse as a number.
  while (std::sscanf(out.c_str() + at, "%d %d %c", &row, &index, &skip) == 3) {
    rows.emplace_back(row, index);
    at = out.find('\n', at) + 1;
  }
  return rows;
}

TEST(EvaluateTest, EmptyDataSetPrintsTheHeaderAndTheFullSummary) {
  const WindField field = faceField({2.0, 2.0});
  Reference reference = parameters(kWest);
  const std::string rates = summary(" 270", "2.00", kNoRates);
  EXPECT_EQ(evaluated(field, reference, 1).out, kHeader + rates);
  Report report = evaluated(field, reference, 0);
  EXPECT_EQ(report.result, 0);
  EXPECT_EQ(report.out, rates);
}

TEST(EvaluateTest, ListsEveryComparedPointWithItsMarksAndCountsTheHits) {
  const WindField field = faceField({2.0, 2.2, 1.5, 2.0, 2.0});
  Reference reference =
      parameters(kExactlyWest, {point(11, 0.0, 5.0, 15.0, 1.0, 0.0, 0.02),
                                point(12, 10.0, 5.0, 15.0, 1.0, 0.1, -99.0),
                                point(13, 20.0, 5.0, 15.0, 1.1, -0.04, 0.0)});
  const std::string rates = summary(" 270", "2.00",
                                    "Trefferquote u    :  67 Prozent (  3 Werte)\n"
                                    "Trefferquote v    :  67 Prozent (  3 Werte)\n"
                                    "Trefferquote w    : 100 Prozent (  2 Werte)\n");
  const Report listed = evaluated(field, reference, 1);
  EXPECT_EQ(listed.result, 0);
  EXPECT_EQ(listed.out,
            kHeader +
                std::string("  1    11    0.0    5.0   15.0   1.000   0.000   0.020     1.000   0.000   0.000    1 1 1\n"
                            "  2    12   10.0    5.0   15.0   1.000   0.100 -99.000     1.100   0.000   0.000    1 0 -\n"
                            "  3    13   20.0    5.0   15.0   1.100  -0.040   0.000     0.750   0.000   0.000    0 1 1\n") +
                rates);
  EXPECT_EQ(reference.Vdi[1].Wx, 1.1);
  EXPECT_TRUE(reference.Vdi[1].HasWind);
  // A second run on the same Reference gives the same rates, so neither the counts nor the winds
  // stored by the first run may carry over.
  EXPECT_EQ(evaluated(field, reference, 0).out, rates);
}

// One comparison of a reference value with a model value under given W and D. The mark is '1' for
// a hit, '0' for a miss and '-' for a pair that is not compared.
struct HitCase {
  const char* name;
  double w;      // parameter W
  double d;      // parameter D
  double vdi;    // reference value
  double model;  // normalised model value
  char mark;
};

class HitTest : public testing::TestWithParam<HitCase> {};

TEST_P(HitTest, MarksAndCountsTheXComponent) {
  const HitCase& c = GetParam();
  // Face 0 sets the normalisation speed to 2.0 and the point lies on face 1, so doubling the model
  // value here and dividing by 2.0 in evaluate() returns it without rounding.
  const WindField field = faceField({2.0, 2.0 * c.model, 2.0});
  Reference reference = parameters(kExactlyWest, {point(1, 10.0, 5.0, 15.0, c.vdi, -99.0, -99.0)});
  reference.WFac = c.w;
  reference.DFac = c.d;
  const std::string out = evaluated(field, reference, 1).out;
  // The search starts behind the header, so it finds the end of the single listing row.
  const std::size_t rowEnd = out.find('\n', sizeof kHeader - 1);
  ASSERT_NE(rowEnd, std::string::npos);
  // The row ends in three marks parted by blanks, five characters before the newline. The other
  // two are '-' because the point gives -99 for v and w.
  EXPECT_EQ(out.substr(rowEnd - 5, 6), std::string(1, c.mark) + " - -\n") << out;
  // A miss still counts as a compared value, whereas a missing one lowers the number of values to
  // 0.
  const char* count = c.mark == '1' ? "100 Prozent (  1 Werte)" : c.mark == '0' ? "  0 Prozent (  1 Werte)"
                                                                                : "  0 Prozent (  0 Werte)";
  EXPECT_NE(out.find(std::string("Trefferquote u    : ") + count + "\n"), std::string::npos) << out;
}

// Both limits are inclusive and either one is enough. For -2.0 against -1.5 the relative error is
// 0.5 / 2.0 = 0.25, exactly D, a hit; 2.6 against 2.0 gives 0.3, a miss. For 0.1 against 0.14 the
// relative error is 0.4, but the difference of 0.04 is within W. The values -99 and -98.9 mark the
// border between missing and compared, on the reference side and on the model side.
INSTANTIATE_TEST_SUITE_P(
    Rules, HitTest,
    testing::Values(
        HitCase{"ReferenceMissing", 0.05, 0.25, -99.0, 1.0, '-'},
        HitCase{"ReferenceJustAboveMissing", 0.05, 0.25, -98.9, 1.0, '0'},
        HitCase{"ModelMissing", 0.05, 0.25, 1.0, -99.0, '-'},
        HitCase{"BothJustAboveMissing", 0.05, 0.25, -98.9, -98.9, '1'},
        HitCase{"ZeroWithinW", 0.05, 0.25, 0.0, 0.04, '1'},
        // With v = 0 no relative test is made, even an unbounded one.
        HitCase{"ZeroBeyondW", 0.05, kInf, 0.0, 0.06, '0'},
        HitCase{"ExactOnlyEqual", 0.0, 0.0, 1.5, 1.5, '1'},
        HitCase{"ExactOnlyNeighbour", 0.0, 0.0, 1.5, std::nextafter(1.5, 2.0), '0'},
        HitCase{"ExactOnlyZero", 0.0, 0.0, 0.0, 0.0, '1'},
        HitCase{"RelativeWhateverW", 0.0, 0.25, 2.0, 2.5, '1'},
        HitCase{"RelativeNegative", 0.0, 0.25, -2.0, -1.5, '1'},
        HitCase{"RelativeBeyondD", 0.0, 0.25, 2.0, 2.6, '0'},
        HitCase{"AbsoluteWhenRelativeFails", 0.05, 0.25, 0.1, 0.14, '1'},
        HitCase{"BothFail", 0.05, 0.25, 0.1, 0.16, '0'}),
    [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// The points come in pairs, one exactly on a bound and one a single double step outside it, for
// the six bounds in turn. The direction is kWest because it involves no rotation, which could
// round the coordinates across a bound.
TEST(EvaluateTest, BoxBoundsAreInclusiveAndRowsRunWithoutGaps) {
  const WindField field = faceField({2.0, 2.0, 2.0, 2.0, 2.0});
  const auto below = [](double v) { return std::nextafter(v, -kInf); };
  const auto above = [](double v) { return std::nextafter(v, kInf); };
  Reference reference = parameters(kWest, {
      point(1, 10.0, 5.0, 13.0, 1.0, 0.0, 0.0), point(2, below(10.0), 5.0, 13.0, 1.0, 0.0, 0.0),
      point(3, 30.0, 5.0, 13.0, 1.0, 0.0, 0.0), point(4, above(30.0), 5.0, 13.0, 1.0, 0.0, 0.0),
      point(5, 20.0, 2.0, 13.0, 1.0, 0.0, 0.0), point(6, 20.0, below(2.0), 13.0, 1.0, 0.0, 0.0),
      point(7, 20.0, 8.0, 13.0, 1.0, 0.0, 0.0), point(8, 20.0, above(8.0), 13.0, 1.0, 0.0, 0.0),
      point(9, 20.0, 5.0, 12.0, 1.0, 0.0, 0.0), point(10, 20.0, 5.0, below(12.0), 1.0, 0.0, 0.0),
      point(11, 20.0, 5.0, 15.0, 1.0, 0.0, 0.0), point(12, 20.0, 5.0, above(15.0), 1.0, 0.0, 0.0),
  });
  setBox(reference, 10.0, 30.0, 2.0, 8.0, 12.0, 15.0);
  const std::string out = evaluated(field, reference, 1).out;
  // Only the odd indices lie in the box. The row number counts listed points, so it runs from 1 to
  // 6 although the points between them are skipped.
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 3}, {3, 5}, {4, 7}, {5, 9}, {6, 11}};
  EXPECT_EQ(rowsOf(out), expected) << out;
  EXPECT_NE(out.find("Trefferquote u    : 100 Prozent (  6 Werte)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("x (m) vor Drehung : [  10.0,  30.0]\n"), std::string::npos) << out;
}

TEST(EvaluateTest, BoxIsGivenInTheFrameOfTheInflow) {
  // A wind toward +x and +y on a grid around the origin, so that both
  // inflow directions below have a positive normalisation speed.
  WindField field = memory_field::flat(10, 10, {0.0, 10.0, 20.0}, -50.0, -50.0, 10.0);
  memory_field::forEach(field, [](int, int, int, WndRec& e) { e.Vx = e.Vy = 2.0; });
  const std::vector<VdiRec> points = {
      point(1, 20.0, 5.0, 15.0, 1.0, 0.0, 0.0),   // (5, -20) in the frame of 180 degrees
      point(2, 5.0, 20.0, 15.0, 1.0, 0.0, 0.0),   // (20, -5)
      point(3, -20.0, -5.0, 15.0, 1.0, 0.0, 0.0), // (-5, 20)
      point(4, 20.0, 5.9, 15.0, 1.0, 0.0, 0.0),   // (5.9, -20)
      point(5, 5.0, -20.0, 15.0, 1.0, 0.0, 0.0),  // (-20, -5)
  };
  // The same box selects different points for each direction. At 180 degrees a point (x, y) is
  // tested as (y, -x), so (20, 5) becomes (5, -20) and falls inside x 4 to 6, y -25 to -15. At 270
  // degrees the coordinates stay as they are, and only point 5 at (5, -20) fits.
  const auto rows = [&](double refr) {
    Reference reference = parameters(refr, points);
    reference.RefX = 0.0;
    reference.RefY = 0.0;
    setBox(reference, 4.0, 6.0, -25.0, -15.0, 0.0, 20.0);
    const Report report = evaluated(field, reference, 1);
    EXPECT_EQ(report.result, 0);
    return rowsOf(report.out);
  };
  EXPECT_EQ(rows(180 * kDegree), (std::vector<std::pair<int, int>>{{1, 1}, {2, 4}}));
  EXPECT_EQ(rows(kWest), (std::vector<std::pair<int, int>>{{1, 5}}));
}

// The missing wind of -999 is normalised like a real one. At speed 2 it becomes -499.5, below the
// -99 mark, but at speed 20 it becomes -49.95, which by value alone would pass as a wind. The
// second speed therefore shows that such a point has to be left out because it has no wind, not
// because of its size.
TEST(EvaluateTest, PointsWithoutModelWindAreListedButNeverCompared) {
  for (const double speed : {2.0, 20.0}) {
    SCOPED_TRACE(speed);
    const WindField field = faceField({speed, speed});
    // Point 2 lies in the box but east of the field.
    Reference reference = parameters(kExactlyWest, {point(1, 0.0, 5.0, 15.0, 1.0, 0.0, 0.0),
                                                    point(2, 50.0, 5.0, 15.0, 1.0, 0.0, 0.0)});
    const std::string missing = speed == 2.0 ? "-499.500" : "-49.950";
    const Report report = evaluated(field, reference, 1);
    EXPECT_EQ(report.out,
              kHeader +
                  std::string("  1     1    0.0    5.0   15.0   1.000   0.000   0.000     1.000   0.000   0.000    1 1 1\n"
                              "  2     2   50.0    5.0   15.0   1.000   0.000   0.000   ") +
                  missing + " " + missing + " " + missing + "    - - -\n" +
                  summary(" 270", speed == 2.0 ? "2.00" : "20.00",
                          "Trefferquote u    : 100 Prozent (  1 Werte)\n"
                          "Trefferquote v    : 100 Prozent (  1 Werte)\n"
                          "Trefferquote w    : 100 Prozent (  1 Werte)\n"));
    EXPECT_FALSE(reference.Vdi[1].HasWind);
    EXPECT_EQ(reference.Vdi[1].Wx, -999.0 / speed);
  }
}

TEST(EvaluateTest, FailsWithoutPrintingOrStoringAnything) {
  struct Case {
    const char* name;
    double refWind;  // x wind at the normalisation point
    double refX;
    double refZ;
    int result;
  };
  // The first two put the normalisation point west of the field and above its top level of 20; the
  // last two give a speed of zero and a negative one, neither of which can be divided by.
  const Case cases[] = {
      {"ReferenceOutsideTheField", 2.0, -1.0, 15.0, kNoWindAtReference},
      {"ReferenceAboveTheTop", 2.0, 0.0, 25.0, kNoWindAtReference},
      {"NoWindAtTheReference", 0.0, 0.0, 15.0, kNoPositiveSpeed},
      {"WindAgainstTheInflow", -2.0, 0.0, 15.0, kNoPositiveSpeed},
  };
  for (const Case& c : cases) {
    const WindField field = faceField({c.refWind, 2.0, 2.0});
    Reference reference = parameters(kExactlyWest, {point(1, 10.0, 5.0, 15.0, 1.0, 0.0, 0.0)});
    // A marker value that must survive the run: evaluate() has to check the normalisation before
    // it writes to any point.
    reference.Vdi[0].Wx = 7.0;
    reference.RefX = c.refX;
    reference.RefZ = c.refZ;
    const Report report = evaluated(field, reference, 1);
    EXPECT_EQ(report.result, c.result) << c.name;
    EXPECT_EQ(report.out, "") << c.name;
    EXPECT_EQ(reference.Vdi[0].Wx, 7.0) << c.name;
  }
}

// The first point lies on even ground and could be listed, so an empty output shows that the winds
// of the points are found before the first line is printed.
TEST(EvaluateTest, UnevenTerrainAtAPointEndsTheRunBeforeAnyOutput) {
  WindField field = faceField({2.0, 2.0, 2.0, 2.0});
  element(field, 3, 1, 1).Z = 10.5;  // cell 3 only, where the last point lies
  Reference reference = parameters(kExactlyWest, {point(1, 10.0, 5.0, 15.0, 1.0, 0.0, 0.0),
                                                  point(2, 25.0, 5.0, 15.0, 1.0, 0.0, 0.0)});
  // The capture is handled here and not through evaluated(), because the exception would leave
  // that function before it ended the capture.
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  try {
    evaluate(field, reference, 1);
    // Records the failure without leaving the test, so the capture below is still closed.
    ADD_FAILURE() << "no failure";
  } catch (const gridfile::Failure& failure) {
    // The message is in Latin-1, one byte for each umlaut. The escapes end where they should
    // because the letters after them, r and n, are not hexadecimal digits.
    EXPECT_EQ(failure.message, "*** Auswertung nur f\xfcr ebenes Gel\xe4nde implementiert!\n");
    EXPECT_EQ(failure.code, 1);
  }
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
