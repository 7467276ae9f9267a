/*
 * Checks the tolerance comparison and the reader of the measured points. The reader tests each
 * pass a short text through a helper that stores it as a file and reads it back, then compare the
 * filled slots exactly. The texts cover where reading starts, how a line is split into numbers,
 * and when reading stops.
 */
#include "profrate/measured_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/test_folder.h"

namespace {

TEST(EqualsTest, DifferenceStrictlyBelowOneThousandth) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double a;
    double b;
    int result;
  };
  // Exactly 0.001 is already unequal. A NaN makes the comparison false, and inf minus inf is NaN,
  // so two infinities are unequal too.
  const Case cases[] = {
      {0.0, 0.0, 1},      {0.0009, 0.0, 1}, {-0.0009, 0.0, 1}, {0.001, 0.0, 0}, {0.0, -0.001, 0},
      {50.0009, 50.0, 1}, {50.0, 50.01, 0}, {nan, 0.0, 0},     {0.0, nan, 0},   {inf, inf, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(equals(c.a, c.b), c.result) << c.a << " " << c.b;
}

// The folder is deleted on return; the records live on in the returned data.
MeasuredData read(const std::string& content) {
  test_support::TestFolder folder;
  folder.write("D1-4-TR.TXT", content);
  MeasuredData data;
  readMeasured(folder.path().string(), data);
  return data;
}

void expectRecord(const ExpRec& record, double x, double y, double z, double c) {
  EXPECT_EQ(record.x, x);
  EXPECT_EQ(record.y, y);
  EXPECT_EQ(record.z, z);
  EXPECT_EQ(record.c, c);
}

TEST(ReadMeasuredTest, RecordsFromTheStartLineOn) {
  // The first line is skipped in spite of its numbers. The start line itself carries record 7,
  // whose last value 0.002 is stored times 1000, as 2.
  const MeasuredData data = read("Text 1 2 3 4 5\nS = 3 7 1.5E1 -2.5e0 3 0.002\r\n8\t4 5 6 1E-3 rest\n");
  ASSERT_EQ(data.Filled, 2);
  expectRecord(data.Ee[0], 15.0, -2.5, 3.0, 1000.0 * 0.002);
  expectRecord(data.Ee[1], 4.0, 5.0, 6.0, 1000.0 * 1e-3);
}

// As "%d" does, the point's number stops at the first non-digit and the
// reals follow from there.
TEST(ReadMeasuredTest, NumberStopsAtTheFirstNonDigit) {
  // The number is 1, ".5" becomes x, and the 4 becomes c = 4000; the 5, 6 and 7 are left over.
  const MeasuredData data = read("S = 3 1.5 2 3 4 5 6 7\n");
  ASSERT_EQ(data.Filled, 1);
  expectRecord(data.Ee[0], 0.5, 2.0, 3.0, 4000.0);
}

// A second start line refills from slot 0; the slots it does not reach keep
// their records, and slots never reached stay out of use.
TEST(ReadMeasuredTest, SecondStartLineKeepsLaterSlots) {
  const MeasuredData data = read("S = 3 1 1 1 1 1\n2 2 2 2 2\n3 3 3 3 3\nS = 3 1 9 9 9 9\n");
  ASSERT_EQ(data.Filled, 3);
  expectRecord(data.Ee[0], 9, 9, 9, 9000);
  expectRecord(data.Ee[1], 2, 2, 2, 2000);
  expectRecord(data.Ee[2], 3, 3, 3, 3000);
}

TEST(ReadMeasuredTest, StopsAfterNeRecords) {
  std::string content = "S = 3 1 0 0 0 0\n";
  // x repeats the record's number, so slot 44 must hold 45. The start line has already supplied
  // the first record.
  for (int n = 2; n <= 45; ++n) content += std::to_string(n) + " " + std::to_string(n) + " 0 0 0\n";
  const MeasuredData data = read(content + "not a record\n");
  ASSERT_EQ(data.Ne, 45);
  EXPECT_EQ(data.Filled, 45);
  EXPECT_EQ(data.Ee[44].x, 45.0);
}

}  // namespace
