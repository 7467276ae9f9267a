/*
 * Checks number and white space scanning against tables of inputs, from single numbers over a
 * character range up to whole records. In the table-driven tests each target is preset to a value
 * that no successful read in the table yields, so a test notices a write that should not have
 * happened as well as a wrong result. A failed read leaves its target alone; readInts differs in
 * that it keeps the numbers stored before it stopped. The cases share no state, so rows can be
 * added in any order.
 */
#include "gridfile/scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace gridfile {
namespace {

// For a row with ok false the test ignores value and consumed, so the zeros there expect nothing.
struct NumberCase {
  const char* text;
  bool ok;
  double value;   // expected value when ok
  int consumed;   // characters that belong to the number
};

class ScanNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(ScanNumberTest, ReadsTheLongestNumberPrefix) {
  const NumberCase& c = GetParam();
  const char* first = c.text;
  const char* last = first + std::strlen(first);
  double value = -12345.0;
  const ScanResult result = scanNumber(first, last, value);
  // This has to stop the test on a mismatch, because the branch below picks its checks by c.ok.
  ASSERT_EQ(result.ok, c.ok) << c.text;
  if (c.ok) {
    EXPECT_EQ(value, c.value) << c.text;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so only the sign bit shows that "-0" and "-1e-400"
    // keep their minus.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    EXPECT_EQ(result.ptr - first, c.consumed) << c.text;
  } else {
    EXPECT_EQ(value, -12345.0) << "target changed on failure: " << c.text;
    // A failed scan reports the start of the range, even after a sign or point was looked at, as
    // in "-" or ".".
    EXPECT_EQ(result.ptr, first);
  }
}

// An exponent counts only with digits: "1e+" consumes 1 character, while "2.e3" consumes 4. Hex is
// not read, so "0x1p3" yields 0 and stops before the x. Overflow fails but underflow succeeds:
// 2e-324 lies below half the smallest subnormal, about 2.47e-324, and so rounds to 0.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ScanNumberTest,
    testing::Values(
        NumberCase{"1", true, 1.0, 1}, NumberCase{"-2.5", true, -2.5, 4},
        NumberCase{"+3.25", true, 3.25, 5}, NumberCase{".5", true, 0.5, 2},
        NumberCase{"-.5", true, -0.5, 3}, NumberCase{"7.", true, 7.0, 2},
        NumberCase{"1.5e2", true, 150.0, 5}, NumberCase{"1.5E+2", true, 150.0, 6},
        NumberCase{"25e-1", true, 2.5, 5}, NumberCase{"-0", true, -0.0, 2},
        NumberCase{"0.1", true, 0.1, 3},
        // Characters behind the number are not part of it.
        NumberCase{"1,5", true, 1.0, 1}, NumberCase{"12abc", true, 12.0, 2},
        NumberCase{"1e", true, 1.0, 1}, NumberCase{"1e+", true, 1.0, 1},
        NumberCase{"1ex", true, 1.0, 1}, NumberCase{"2.e3", true, 2000.0, 4},
        NumberCase{"0x1p3", true, 0.0, 1}, NumberCase{"5\r", true, 5.0, 1},
        NumberCase{"1..2", true, 1.0, 2},
        // Long mantissas are rounded correctly.
        NumberCase{"0.30000000000000000000000000000000000001", true, 0.3, 40},
        NumberCase{"1.7976931348623157e308", true, std::numeric_limits<double>::max(), 22},
        NumberCase{"1.7976931348623159e308", false, 0, 0},
        // Underflow reads as the nearest double, subnormals included.
        NumberCase{"4.9406564584124654e-324", true, 4.9406564584124654e-324, 23},
        NumberCase{"1e-400", true, 0.0, 6}, NumberCase{"-1e-400", true, -0.0, 7},
        NumberCase{"2e-324", true, 0.0, 6},
        // Not numbers at all.
        NumberCase{"", false, 0, 0}, NumberCase{"abc", false, 0, 0}, NumberCase{".", false, 0, 0},
        NumberCase{"-", false, 0, 0}, NumberCase{"+-1", false, 0, 0}, NumberCase{"e5", false, 0, 0},
        NumberCase{"nan", false, 0, 0}, NumberCase{"inf", false, 0, 0},
        NumberCase{"-Infinity", false, 0, 0}, NumberCase{" 1", false, 0, 0},
        // Beyond the range of double.
        NumberCase{"1e309", false, 0, 0}, NumberCase{"-1e400", false, 0, 0},
        NumberCase{"1e99999999999999999999", false, 0, 0}));

// The digits go on behind the range, so a scanner that looked for the terminating NUL instead of
// honouring last would return 123456.
TEST(ScanNumberTest, StopsAtTheEndOfTheGivenRange) {
  const char text[] = "123456";
  double value = 0;
  const ScanResult result = scanNumber(text, text + 3, value);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(value, 123.0);
  EXPECT_EQ(result.ptr, text + 3);
}

struct IntCase {
  const char* text;
  bool ok;
  int value;
  int consumed;
};

class ScanIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(ScanIntTest, ReadsAnInt) {
  const IntCase& c = GetParam();
  int value = -777;
  const ScanResult result = scanInt(c.text, c.text + std::strlen(c.text), value);
  ASSERT_EQ(result.ok, c.ok) << c.text;
  // One check covers both outcomes: the parsed number on success, the untouched preset on failure.
  EXPECT_EQ(value, c.ok ? c.value : -777) << c.text;
  if (c.ok) {
    EXPECT_EQ(result.ptr - c.text, c.consumed) << c.text;
  }
}

// Both limits of a 32-bit int are read and the next number beyond each fails. The minimum is
// written as -2147483647 - 1 because 2147483648 itself does not fit an int. "1.5" stops at the
// point with 1, whereas ".5" has no digit to start with and fails.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ScanIntTest,
    testing::Values(IntCase{"0", true, 0, 1}, IntCase{"42", true, 42, 2}, IntCase{"-7", true, -7, 2},
                    IntCase{"+8", true, 8, 2}, IntCase{"1.5", true, 1, 1}, IntCase{"12ab", true, 12, 2},
                    IntCase{"2147483647", true, 2147483647, 10},
                    IntCase{"-2147483648", true, -2147483647 - 1, 11},
                    IntCase{"2147483648", false, 0, 0}, IntCase{"-2147483649", false, 0, 0},
                    IntCase{"99999999999999999999999", false, 0, 0}, IntCase{"", false, 0, 0},
                    IntCase{"-", false, 0, 0}, IntCase{"+-3", false, 0, 0}, IntCase{".5", false, 0, 0},
                    IntCase{"x1", false, 0, 0}));

TEST(ReadDoubleTest, SkipsEveryKindOfWhiteSpaceFirst) {
  double value = 0;
  EXPECT_TRUE(readDouble(" \t\r\n\v\f-4.5 rest", value));
  EXPECT_EQ(value, -4.5);
  // The three failing reads share this preset, so the single check at the end shows that none of
  // them wrote to it.
  value = 9;
  EXPECT_FALSE(readDouble("   ", value));
  EXPECT_FALSE(readDouble("", value));
  EXPECT_FALSE(readDouble(" x1", value));
  EXPECT_EQ(value, 9);
}

TEST(ReadIntsTest, StoresFromTheLeftAndCountsWhatItRead) {
  struct Case {
    const char* text;
    int read;
    // Here -9 stands for a slot that must stay unwritten.
    int values[3];
  };
  // Reading ends at the first item that is no int: " 5 x 7" counts 1 and never reaches the 7. In "
  // 1.5 2 3" the 1 is stored, then ".5" stops the row. The count also limits reading, so the 4 in
  // the second row is left over.
  const Case cases[] = {
      {" 1 2 3", 3, {1, 2, 3}},     {"\t-1\t+2  30 4", 3, {-1, 2, 30}},
      {" 5 6", 2, {5, 6, -9}},      {" 5 x 7", 1, {5, -9, -9}},
      {"", 0, {-9, -9, -9}},        {" 1.5 2 3", 1, {1, -9, -9}},
      {"1 2 3", 3, {1, 2, 3}},      {" 1 99999999999 3", 1, {1, -9, -9}},
  };
  for (const Case& c : cases) {
    // The array is set up anew for each case, or numbers from the row before would hide a slot
    // that was not written.
    int values[3] = {-9, -9, -9};
    EXPECT_EQ(readInts(c.text, values, 3), c.read) << c.text;
    for (int n = 0; n < 3; ++n) EXPECT_EQ(values[n], c.values[n]) << c.text << " #" << n;
  }
}

TEST(SkipSpaceTest, StopsAtTheFirstOtherCharacter) {
  // Six white space characters stand before the x; the space behind it must not matter.
  const std::string text = " \t\v\f\r\nx ";
  EXPECT_EQ(skipSpace(text.data(), text.data() + text.size()), text.data() + 6);
  // With nothing but white space in the range, the result is the end of the range.
  EXPECT_EQ(skipSpace(text.data(), text.data() + 3), text.data() + 3);
}

}  // namespace
}  // namespace gridfile

namespace gridfile {
namespace {

TEST(ReadRecordTest, AnIntegerThenRealsAsScanfReadsThem) {
  struct Case {
    const char* text;
    bool ok;
    int integer;
    double reals[3];
  };
  // A record is all or nothing. In "1 2 nan 3" the integer and the first real are readable, yet
  // all targets must keep -5. "1.5 2 3" succeeds because the integer takes the 1 and the remaining
  // ".5" serves as the first real, while "1 2 3" is one real short.
  const Case cases[] = {
      {"7 1 2 3", true, 7, {1, 2, 3}},
      {"  \t-7\t1e1 .5 -3 surplus 9", true, -7, {10, 0.5, -3}},
      {"1.5 2 3", true, 1, {0.5, 2, 3}},  // the integer stops at the point
      {"1 2 3", false, 0, {}},
      {"x 1 2 3", false, 0, {}},
      {"1 2 nan 3", false, 0, {}},
      {"99999999999 1 2 3", false, 0, {}},
      {"", false, 0, {}},
  };
  for (const Case& c : cases) {
    int integer = -5;
    double reals[3] = {-5, -5, -5};
    ASSERT_EQ(readRecord(c.text, integer, reals, 3), c.ok) << c.text;
    EXPECT_EQ(integer, c.ok ? c.integer : -5) << c.text;
    for (int n = 0; n < 3; ++n) EXPECT_EQ(reals[n], c.ok ? c.reals[n] : -5) << c.text;
  }
}

}  // namespace
}  // namespace gridfile
