/*
 * Holds formatted() to printf's text, first against the C library at run time over a grid of
 * formats and values, then against literal strings. The grid covers one double per format; the
 * literals add NaN signs, mixed argument lists and long text. The reference is whatever snprintf
 * the test links with, so the grid compares with glibc only on a glibc platform.
 */
#include "gridfile/print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace gridfile {
namespace {

std::string glibc(const char* format, double value) {
  // The longest text here is the largest double under "%f", 309 digits, a point and six decimals,
  // so 512 bytes hold it uncut.
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// formatted() is what the Windows programs print; the Linux programs print
// with glibc. The two must give the same bytes for every value.
TEST(FormattedTest, GivesGlibcsTextForEveryValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Being volatile, it keeps zero / zero from being folded at compile time, so the NaN carries the
  // sign the processor gives it.
  volatile double zero = 0.0;
  const double values[] = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.0625, 1e-300, -1e-7, 99.95, 999.5,
                           123456.789, 1e22, 1.7976931348623157e308, 5e-324, inf, -inf, nan, -nan, zero / zero};
  const char* formats[] = {"%7.3lf", "%6.1lf", "%4.0f", "%4.2f", "%3.0f", "%5.2f", "%5.0f", "%1.0lf",
                           "%4.1f", "%-7.3f", "%+6.1f", "% 6.1f", "%07.3f", "%-+9.2f", "%f", "%e",
                           "%12.4E", "%g", "%G", "%F", "%2f"};
  for (const char* format : formats) {
    for (const double value : values) {
      EXPECT_EQ(formatted(format, value), glibc(format, value)) << format << " of " << value;
    }
  }
}

TEST(FormattedTest, KeepsTheSignOfNan) {
  volatile double zero = 0.0;
  const double computed = zero / zero;  // x86's default NaN has its sign bit set
  EXPECT_EQ(formatted("[%7.3lf]", computed), std::signbit(computed) ? "[   -nan]" : "[    nan]");
  EXPECT_EQ(formatted("[%-6.2f]", -std::numeric_limits<double>::quiet_NaN()), "[-nan  ]");
  EXPECT_EQ(formatted("[%F]", -std::numeric_limits<double>::infinity()), "[-INF]");
}

TEST(FormattedTest, WalksAWholeLineOfConversions) {
  const double nan = -std::numeric_limits<double>::quiet_NaN();
  // 1.25 is an exact tie in binary and goes to the even digit, 1.2; 12.5 below likewise gives 12.
  EXPECT_EQ(formatted("%3d %5d %6.1lf %7.3lf   %c %c %c\n", 7, 12345, 1.25, nan, '0', '1', '-'),
            "  7 12345    1.2    -nan   0 1 -\n");
  EXPECT_EQ(formatted("%-7s%5.2f %5.2f    %5.0f\n", "lee", 0.5, nan, 12.5), "lee     0.50  -nan       12\n");
  EXPECT_EQ(formatted("Ordner            : %s\n", "T\xfc/x"), "Ordner            : T\xfc/x\n");
  EXPECT_EQ(formatted("   %3.0lf    %4s   %5s %% %ld\n", 5.0, "----", "", 1L << 40),
            "     5    ----         % 1099511627776\n");
  // The result has 1007 characters and must arrive whole.
  const std::string folder(1000, 'a');
  EXPECT_EQ(formatted("Test %s:\n", folder.c_str()), "Test " + folder + ":\n");
  EXPECT_EQ(formatted("no conversion"), "no conversion");
}

}  // namespace
}  // namespace gridfile
