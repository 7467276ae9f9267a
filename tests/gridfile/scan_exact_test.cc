// Compares the number scanner bit for bit with the C library's strtod over
// millions of random number texts of every shape: short mantissas that take
// the fast path, long ones that do not, subnormals, values at the edges of
// the range, and decimal texts exactly halfway between two doubles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "gridfile/scan.h"

namespace gridfile {
namespace {

// strtod in the "C" locale is the reference; the scanner must agree on
// where the number ends, whether it is readable and every bit of its value.
void expectSameAsStrtod(const std::string& text) {
  char* end = nullptr;
  const double expected = std::strtod(text.c_str(), &end);
  double value = 0;
  const ScanResult result = scanNumber(text.data(), text.data() + text.size(), value);
  if (std::isinf(expected)) {
    ASSERT_FALSE(result.ok) << "beyond the range of double but read: " << text;
    return;
  }
  ASSERT_TRUE(result.ok) << text;
  ASSERT_EQ(result.ptr, text.data() + (end - text.c_str())) << text;
  ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
      << text << " read as " << value << ", strtod gives " << expected;
}

std::string digits(std::mt19937_64& random, int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += static_cast<char>('0' + random() % 10);
  return text;
}

std::string randomNumber(std::mt19937_64& random) {
  std::string text;
  switch (random() % 3) {
    case 0: text += '-'; break;
    case 1: text += '+'; break;
    default: break;
  }
  // Mostly the short mantissas of model output, sometimes long ones.
  const int wide = random() % 8 == 0 ? 30 : 10;
  const int integerDigits = static_cast<int>(random() % static_cast<unsigned>(wide));
  const int fractionDigits = static_cast<int>(random() % static_cast<unsigned>(wide));
  text += digits(random, integerDigits);
  if (integerDigits == 0 || random() % 2 == 0) {
    text += '.';
    text += digits(random, integerDigits == 0 && fractionDigits == 0 ? 1 : fractionDigits);
  }
  if (random() % 2 == 0) {
    text += random() % 2 == 0 ? 'e' : 'E';
    switch (random() % 3) {
      case 0: text += '-'; break;
      case 1: text += '+'; break;
      default: break;
    }
    // Exponents around the fast path's limit, and out to the range's edges.
    const int reach = random() % 4 == 0 ? 340 : 30;
    text += std::to_string(random() % static_cast<unsigned>(reach));
  }
  return text;
}

TEST(ScanExactTest, RandomNumberTextsOfEveryShape) {
  std::mt19937_64 random(20261222);
  for (int n = 0; n < 3'000'000; ++n) {
    expectSameAsStrtod(randomNumber(random));
    if (HasFatalFailure()) return;
  }
}

TEST(ScanExactTest, NumbersFollowedByMoreText) {
  // Inside a line a number has more text behind it, so the scanner may look
  // at several bytes at once; whatever follows, it must stop where strtod
  // stops. The characters next to the digits in the code table and bytes
  // above 127 lead the text behind.
  std::mt19937_64 random(314159);
  // No "x": strtod would read "0x..." as a hexadecimal number.
  const std::string next = " \t\r,#*/:.eE+-\x80\xfc\xff";
  for (int n = 0; n < 2'000'000; ++n) {
    std::string text = randomNumber(random);
    text += next[random() % next.size()];
    for (int k = static_cast<int>(random() % 9); k > 0; --k) text += "0123456789 ."[random() % 12];
    expectSameAsStrtod(text);
    if (HasFatalFailure()) return;
  }
}

TEST(ScanExactTest, ShortestAndLongTextsOfRandomDoubles) {
  std::mt19937_64 random(7);
  char text[64];
  for (int n = 0; n < 250'000; ++n) {
    double d;
    const std::uint64_t bits = random();
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    for (const int precision : {15, 16, 17, 20}) {
      std::snprintf(text, sizeof text, "%.*e", precision, d);
      expectSameAsStrtod(text);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ScanExactTest, TextsHalfwayBetweenTwoDoubles) {
  // The midpoint of two neighbouring doubles is exact in long double, and
  // glibc prints it exactly; rounding must go to the even neighbour.
  std::mt19937_64 random(11);
  std::string text(1200, '\0');
  for (int n = 0; n < 20'000; ++n) {
    const int exponent = static_cast<int>(random() % 2100) - 1075;
    const double d = std::ldexp(static_cast<double>(random() >> 11), exponent - 52);
    if (!std::isfinite(d) || d == 0) continue;
    const long double middle = (static_cast<long double>(d) + std::nextafter(d, 1e308)) / 2;
    for (const int precision : {800, 25, 18}) {
      const int length = std::snprintf(text.data(), text.size(), "%.*Le", precision, middle);
      expectSameAsStrtod(text.substr(0, static_cast<std::size_t>(length)));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ScanExactTest, EdgesOfTheFastPath) {
  for (const char* text :
       {"9007199254740992", "9007199254740993", "9007199254740994", "9007199254740995", "1e22", "1e23",
        "9007199254740993e22", "1e-22", "1e-23", "1234567890123456789", "12345678901234567890",
        "0.0000000000000000001", "0e999999", "-0e-999999", "0.000000000000000000000000000000", "4.9e-324",
        "2.2250738585072011e-308", "2.2250738585072014e-308", "1.7976931348623157e308",
        "1.7976931348623158e308", "123456789012345678901234567890e-30", "1.e5", ".1e-5", "-.0"}) {
    expectSameAsStrtod(text);
  }
}

}  // namespace
}  // namespace gridfile
