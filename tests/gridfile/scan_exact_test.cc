// Compares the number scanner bit for bit with the C library's strtod over
// millions of random number texts of every shape: short mantissas that take
// the fast path, long ones that do not, subnormals, values at the edges of
// the range, and decimal texts exactly halfway between two doubles. Each
// text is also scanned a word at a time, as the row loops do, with text of
// every kind in the padding behind its end.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "gridfile/scan.h"
#include "gridfile/tokens.h"
#include "gridfile/values.h"
#include "tests/gridfile/token_rule.h"

namespace gridfile {
namespace {

// What may follow a text in memory behind its end: more digits, which a
// scanner reading whole words must not take, an exponent, a separator.
const char* const kPaddings[] = {"0000000000000000000000000000000000000000", "e+05 1.5e-300 987654321 e-99999 12345",
                                 "                                        ", ".123456789e123456789.123456789e+1"};

// strtod in the "C" locale is the reference; the scanners must agree on
// where the number ends, whether it is readable and every bit of its value.
// The text is scanned by scanNumber alone, then with each padding behind it
// by scanPadded and, with blanks before it, by the row loops' nextValue,
// which also passes over the rest of the token.
void expectSameAsStrtod(const std::string& text) {
  char* end = nullptr;
  const double expected = std::strtod(text.c_str(), &end);
  const auto extent = end - text.c_str();
  for (int padding = -1; padding < static_cast<int>(std::size(kPaddings)); ++padding) {
    std::string padded = text;
    if (padding >= 0) padded += kPaddings[padding];
    ASSERT_GE(padded.size() - text.size(), padding >= 0 ? kScanPadding : 0);
    const char* const first = padded.data();
    const char* const last = first + text.size();
    double value = 0;
    const ScanResult result = padding < 0 ? scanNumber(first, last, value) : scanPadded(first, last, value);
    if (std::isinf(expected)) {
      ASSERT_FALSE(result.ok) << "beyond the range of double but read: " << text;
      ASSERT_EQ(result.ptr, first) << text;
    } else {
      ASSERT_TRUE(result.ok) << text << " padding " << padding;
      ASSERT_EQ(result.ptr - first, extent) << text << " padding " << padding;
      ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
          << text << " read as " << value << ", strtod gives " << expected << ", padding " << padding;
    }
    if (padding < 0) continue;
    const std::string blanks(static_cast<std::size_t>(padding), ' ');
    const std::string line = blanks + padded;
    const char* p = line.data();
    const char* const lineEnd = p + blanks.size() + text.size();
    double rowValue = 0;
    const RowStatus status = nextValue(p, lineEnd, rowValue);
    if (std::isinf(expected)) {
      ASSERT_EQ(status, RowStatus::kNotNumber) << text;
      continue;
    }
    ASSERT_EQ(status, RowStatus::kOk) << text << " padding " << padding;
    ASSERT_EQ(p, skipToken(line.data() + blanks.size() + extent, lineEnd)) << text << " padding " << padding;
    ASSERT_EQ(std::memcmp(&rowValue, &expected, sizeof rowValue), 0)
        << text << " read in a row as " << rowValue << ", strtod gives " << expected << ", padding " << padding;
  }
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

// A random significand of `digits` digits, the point after `integer` of
// them, and the exponent `exponent`, as printf's "%e" and "%f" write them.
std::string decimalText(std::mt19937_64& random, int digits, int integer, int exponent) {
  std::string text;
  if (random() % 2 == 0) text += '-';
  for (int n = 0; n < digits; ++n) {
    if (n == integer) text += '.';
    text += static_cast<char>(n == 0 ? '1' + random() % 9 : '0' + random() % 10);
  }
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "e%+03d", exponent);
  return text + exponentText;
}

TEST(ScanExactTest, ModelOutputShapesOverTheWholeRange) {
  // The shape "%.3e" that the word path recognises at once, with every
  // exponent from below the subnormals to beyond the largest double: the
  // exact path up to 10^22, the rounded computation beyond it, its limits
  // at 10^-342 and 10^308, and the two- and three-digit exponents.
  std::mt19937_64 random(16);
  for (int exponent = -350; exponent <= 320; ++exponent) {
    for (int n = 0; n < 300; ++n) {
      expectSameAsStrtod(decimalText(random, 4, 1, exponent));
      if (HasFatalFailure()) return;
    }
  }
  // Other short shapes of the word path: one to nine digits, the point
  // anywhere (the eight-digit word holds seven digits and the point), "%f"
  // without an exponent, exponents of one to five digits.
  for (int n = 0; n < 400'000; ++n) {
    const int digits = 1 + static_cast<int>(random() % 9);
    const int integer = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    std::string text = decimalText(random, digits, integer, static_cast<int>(random() % 700) - 350);
    switch (random() % 4) {
      case 0: text = text.substr(0, text.find('e')); break;
      case 1: text.replace(text.find('e') + 1, 1, ""); break;  // no sign
      case 2: text.insert(text.find('e') + 2, std::string(random() % 3, '0')); break;
      default: break;
    }
    expectSameAsStrtod(text);
    if (HasFatalFailure()) return;
  }
}

// mantissa * 10^power through the inline rounding beyond the exact path
// (where it gives a value) and through convertDecimal, against strtod.
void expectDecimalAsStrtod(std::uint64_t mantissa, int power, bool negative) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%s%llue%d", negative ? "-" : "",
                                   static_cast<unsigned long long>(mantissa), power);
  const double expected = std::strtod(text, nullptr);
  double value = 0;
  if (detail::shortDecimal(mantissa, power, negative, value)) {
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << " read as " << value;
  }
  const ScanResult result = detail::convertDecimal(mantissa, power, negative, text, text + length, value);
  ASSERT_EQ(result.ok, !std::isinf(expected)) << text;
  if (!result.ok) return;
  ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << " read as " << value;
}

TEST(ScanExactTest, ShortMantissasAtEveryPower) {
  // The inline rounding beyond the exact path (one 128-bit product) and the
  // conversion it leaves the rare cases to, for the mantissas of " %10.3e"
  // (up to four digits) and longer ones, at every power of ten from below
  // the subnormals to beyond overflow.
  std::mt19937_64 random(23);
  for (int power = -360; power <= 330; ++power) {
    for (std::uint64_t mantissa = 0; mantissa <= 9999; mantissa += 1 + random() % 23) {
      expectDecimalAsStrtod(mantissa, power, false);
      expectDecimalAsStrtod(mantissa, power, true);
      if (HasFatalFailure()) return;
    }
    expectDecimalAsStrtod(9999, power, false);
    // Nineteen digits at most, as the scanners hand over.
    expectDecimalAsStrtod((random() >> (random() % 64)) % 10'000'000'000'000'000'000u, power, false);
    if (HasFatalFailure()) return;
  }
}

TEST(ScanExactTest, SeventeenDigitValues) {
  // Every double printed with 17 significant digits, which names it
  // exactly: long mantissas beyond the word path, all exponents.
  std::mt19937_64 random(17);
  char text[64];
  for (int n = 0; n < 300'000; ++n) {
    const double d = std::ldexp(static_cast<double>(random() >> 11) / 9007199254740992.0,
                                static_cast<int>(random() % 2100) - 1074);
    if (!std::isfinite(d)) continue;
    std::snprintf(text, sizeof text, random() % 2 == 0 ? "%.16e" : "%.17g", random() % 2 == 0 ? d : -d);
    expectSameAsStrtod(text);
    if (HasFatalFailure()) return;
  }
}

TEST(ScanExactTest, EdgesOfTheFastPath) {
  for (const char* text :
       {"9007199254740992", "9007199254740993", "9007199254740994", "9007199254740995", "1e22", "1e23",
        "9007199254740993e22", "1e-22", "1e-23", "1234567890123456789", "12345678901234567890",
        "0.0000000000000000001", "0e999999", "-0e-999999", "0.000000000000000000000000000000", "4.9e-324",
        "2.2250738585072011e-308", "2.2250738585072014e-308", "1.7976931348623157e308",
        "1.7976931348623158e308", "123456789012345678901234567890e-30", "1.e5", ".1e-5", "-.0",
        // The word path's limits: seven digits and the point in its word,
        // eight and nine digits beyond it, exponents of up to four digits.
        "1234567", "12345678", "123456789", "1234.567", "1234.5678", ".1234567", ".12345678", "9.999e-01",
        "9.999e+22", "9.999e+23", "1.000e-22", "1.000e-23", "1.000e-25", "9.999e+308", "1.797e+308", "1.798e+308",
        "2.225e-308", "4.941e-324", "2.470e-324", "2.471e-324", "1.000e-342", "1.000e-343", "1.000e-400",
        "0.000e+00", "-0.000e-99", "1.234e+0", "1.234e+0001", "1.234e+00001", "1.234e-9999", "1.234e", "1.234e+",
        "1.234E-05", "1.2345e-05", "12.34e-05", "1.23e-05", "+1.234e+05", "1.234e05", "1.23.4e5"}) {
    expectSameAsStrtod(text);
  }
}

// nextValue on `line` from `offset` on against the token rule's
// nextByTokens: the status, where it stops, every bit of the value. The line lies in a buffer with
// `behind` after it, as a LineReader leaves the next line there.
// nextPointValue, which tries the field of "%7.2f" first, when `point`.
void expectSameAsSlowPath(const std::string& line, std::size_t offset, const std::string& behind,
                          bool point = false) {
  const std::string buffer = line + behind + std::string(kScanPadding, '7');
  const char* const last = buffer.data() + line.size();
  const char* fast = buffer.data() + offset;
  const char* slow = fast;
  double fastValue = 0;
  double slowValue = 0;
  const RowStatus fastStatus = point ? nextPointValue(fast, last, fastValue) : nextValue(fast, last, fastValue);
  const RowStatus slowStatus = test_rule::nextByTokens(slow, last, slowValue);
  ASSERT_EQ(fastStatus, slowStatus) << '"' << line << "\" from " << offset;
  if (fastStatus != RowStatus::kOk) return;
  ASSERT_EQ(fast - buffer.data(), slow - buffer.data()) << '"' << line << "\" from " << offset;
  ASSERT_EQ(std::memcmp(&fastValue, &slowValue, sizeof fastValue), 0)
      << '"' << line << "\" from " << offset << " read as " << fastValue << ", expected " << slowValue;
}

TEST(ScanExactTest, FieldsOfScientificRows) {
  // The field " %10.3e" that rows of model output repeat, eleven bytes
  // checked and converted at fixed offsets: every exponent from beyond the
  // subnormals to beyond overflow, both signs, "e" and "E", at every offset
  // of the line's start in front of it, with every kind of character behind
  // it (a blank, the line's end, a digit or more exponent that would extend
  // the number, the rest of a token, another separator).
  std::mt19937_64 random(1611);
  const char* const followers[] = {"", " ", "  1.000e+00", "0", "5e", "x", "\t", "\r", ".5", "e+05", "-"};
  char text[32];
  for (int exponent = -350; exponent <= 330; ++exponent) {
    for (int n = 0; n < 40; ++n) {
      const double mantissa = static_cast<double>(random() % 10000) / 1000.0;
      const double sign = random() % 2 == 0 ? 1.0 : -1.0;
      std::snprintf(text, sizeof text, " %10.3e", sign * mantissa);
      std::string field = text;
      field.replace(field.find('e'), 3,
                    std::string(random() % 2 == 0 ? "e" : "E") + (exponent < 0 ? "-" : "+") +
                        (std::abs(exponent) < 10 ? "0" : "") + std::to_string(std::abs(exponent)));
      const std::string lead(random() % 20, random() % 2 == 0 ? ' ' : '9');
      const std::string follower = followers[random() % std::size(followers)];
      expectSameAsSlowPath(lead + field + follower, lead.size(), "\n  1.234e+05");
      if (HasFatalFailure()) return;
    }
  }
  // Each byte of a field, and the one behind it, replaced by each character
  // that the field's checks tell apart, and the line ending anywhere in it:
  // a text that is not the field takes the general path with the same result.
  const std::string replacements(" -+.eE09x\t\r\n\0", 13);
  for (const char* base : {"  1.234e-05 ", " -9.999e+22 ", "  0.000e+00 ", " -4.941e-324", "  1.797e+308"}) {
    const std::string field = base;
    for (std::size_t at = 0; at < field.size(); ++at) {
      for (const char c : replacements) {
        std::string line = field;
        line[at] = c;
        expectSameAsSlowPath(line, 0, "\n");
        expectSameAsSlowPath(line + "  2.5e+00", 0, "");
        if (HasFatalFailure()) return;
      }
      expectSameAsSlowPath(field.substr(0, at), 0, field.substr(at));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ScanExactTest, FieldsOfFixedPointColumns) {
  // The field "%7.2f" that leads the lines of a wind field, checked and
  // converted at fixed offsets: one to four integer digits, both signs,
  // zeros, at the start of a line and after blanks, with every kind of
  // character behind it.
  std::mt19937_64 random(1612);
  const char* const followers[] = {"", " ", "  1.000e+00", "0", "5", "x", "\t", "\r", ".5", "e+05", "-"};
  char text[32];
  for (int n = 0; n < 200'000; ++n) {
    const double magnitude = std::pow(10.0, static_cast<double>(random() % 5)) - 1;
    const double height = static_cast<double>(random() % 1'000'000) / 100.0;
    std::snprintf(text, sizeof text, "%7.2f", (random() % 2 == 0 ? 1 : -1) * std::fmod(height, magnitude + 1));
    const std::string lead(random() % 3, ' ');
    const std::string follower = followers[random() % std::size(followers)];
    expectSameAsSlowPath(lead + text + follower, random() % 2 == 0 ? 0 : lead.size(), "\n   4.97", true);
    if (HasFatalFailure()) return;
  }
  // Each byte of a field, and the one behind it, replaced by each character
  // that the checks tell apart, and the line ending anywhere in it.
  const std::string replacements(" -+.eE09x\t\r\n\0", 13);
  for (const char* base : {"   4.97 ", "  -4.97 ", "-999.99 ", "9999.99 ", "   0.00 ", "  -0.00 ", " -12.34 "}) {
    const std::string field = base;
    for (std::size_t at = 0; at < field.size(); ++at) {
      for (const char c : replacements) {
        std::string line = field;
        line[at] = c;
        expectSameAsSlowPath(line, 0, "\n", true);
        expectSameAsSlowPath(line + "  2.5e+00", 0, "", true);
        if (HasFatalFailure()) return;
        for (std::size_t other = 0; other < at; ++other) {
          line[other] = c;
          expectSameAsSlowPath(line, 0, "\n", true);
          if (HasFatalFailure()) return;
        }
      }
      expectSameAsSlowPath(field.substr(0, at), 0, field.substr(at), true);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace gridfile
