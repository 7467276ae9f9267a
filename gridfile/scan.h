#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include <fast_float/fast_float.h>

#include "gridfile/words.h"

namespace gridfile {

// Result of a scan: where the scanned text ends, and whether it gave a value.
// On failure the target is left as it was.
struct ScanResult {
  const char* ptr;
  bool ok;
};

namespace detail {

// Digits that always fit the 64-bit mantissa of the fast path.
inline constexpr int kFastDigits = 19;

// The factor and the divisor of the exact fast path for the powers of ten
// -22..22: one of them is 1, the other 10^|power|, exact doubles both, so
// that the path multiplies and divides without a branch on the sign.
inline constexpr double kFactors[] = {1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
                                      1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1e0,  1e1,
                                      1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                      1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr double kDivisors[] = {1e22, 1e21, 1e20, 1e19, 1e18, 1e17, 1e16, 1e15, 1e14, 1e13, 1e12, 1e11,
                                       1e10, 1e9,  1e8,  1e7,  1e6,  1e5,  1e4,  1e3,  1e2,  1e1,  1,    1,
                                       1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
                                       1,    1,    1,    1,    1,    1,    1,    1,    1};
static_assert(std::size(kFactors) == 45 && std::size(kDivisors) == 45);

// The value of a decimal digit; above 9 for any other character.
inline unsigned digitValue(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'}; }

// Gathers the digits from `p` on into `mantissa`, wrapping past 19 digits.
inline const char* gatherDigits(const char* p, const char* last, std::uint64_t& mantissa) {
  for (; p != last; ++p) {
    const unsigned digit = digitValue(*p);
    if (digit > 9) break;
    mantissa = mantissa * 10 + digit;
  }
  return p;
}

// The general, correctly rounded conversion of the number text
// `first`..`end` that scanNumber has delimited, for what its fast path
// does not take.
ScanResult convertNumber(const char* first, const char* end, double& value);

// convertDecimal, below, for what shortDecimal does not take, out of line.
ScanResult convertHardDecimal(std::uint64_t mantissa, std::ptrdiff_t power, bool negative, const char* first,
                              const char* end, double& value);

// The correctly rounded value of mantissa * 10^power beyond the exact fast
// path, for the common case, inline: fast_float's Eisel-Lemire computation
// (its 128-bit table of the powers of five, one 64 x 64 -> 128-bit product
// with the power's first 64 bits) where that product alone decides the
// rounding. False where it does not (its last bits all ones), and for
// subnormals, overflows, the powers outside the table and those at which a
// text can lie halfway between two doubles: convertHardDecimal takes those.
// The numbers of model output, four digits and an exponent within two
// digits, nearly always take this path.
inline bool shortDecimal(std::uint64_t mantissa, std::ptrdiff_t power, bool negative, double& value) {
  using Format = fast_float::binary_format<double>;
  constexpr int kBits = Format::mantissa_explicit_bits();
  if (mantissa == 0) {
    value = negative ? -0.0 : 0.0;
    return true;
  }
  if (power < Format::smallest_power_of_ten() || power > Format::largest_power_of_ten() ||
      (power >= Format::min_exponent_round_to_even() && power <= Format::max_exponent_round_to_even())) {
    return false;
  }
  const int shift = std::countl_zero(mantissa);
  const fast_float::value128 product = fast_float::full_multiplication(
      mantissa << shift,
      fast_float::powers::power_of_five_128[2 * (power - fast_float::powers::smallest_power_of_five)]);
  // The bits below the result's rounding bit: all ones, the rest of the
  // power could still carry into them.
  constexpr std::uint64_t kBelow = ~std::uint64_t{0} >> (kBits + 3);
  if ((product.high & kBelow) == kBelow || product.low == ~std::uint64_t{0}) return false;
  const auto upper = static_cast<int>(product.high >> 63);
  std::uint64_t bits = product.high >> (upper + 64 - kBits - 3);
  std::int64_t exponent =
      fast_float::detail::power(static_cast<std::int32_t>(power)) + upper - shift - Format::minimum_exponent();
  if (exponent <= 0) return false;
  bits = (bits + (bits & 1)) >> 1;
  if (bits >= std::uint64_t{2} << kBits) {
    bits = std::uint64_t{1} << kBits;
    ++exponent;
  }
  if (exponent >= Format::infinite_power()) return false;
  bits = (bits & ~(std::uint64_t{1} << kBits)) | static_cast<std::uint64_t>(exponent) << kBits |
         static_cast<std::uint64_t>(negative) << 63;
  value = std::bit_cast<double>(bits);
  return true;
}

// The correctly rounded value of mantissa * 10^power for a mantissa that
// holds every digit of the number text `first`..`end` (at most 19), for a
// power beyond the exact fast path; the text is converted in full only in
// the rare cases where the quick computation cannot tell how to round.
inline ScanResult convertDecimal(std::uint64_t mantissa, std::ptrdiff_t power, bool negative, const char* first,
                                 const char* end, double& value) {
  if (shortDecimal(mantissa, power, negative, value)) return {end, true};
  return convertHardDecimal(mantissa, power, negative, first, end, value);
}

// The exact fast path: a mantissa of at most 2^53 and a power of ten of at
// most 10^22 are both exact doubles, so one multiplication or division
// rounds correctly.
inline bool isExact(std::uint64_t mantissa, std::ptrdiff_t power) {
  return mantissa <= (std::uint64_t{1} << 53) && power >= -22 && power <= 22;
}

// The same for a mantissa already converted, exactly, to a double.
inline double exactProduct(double mantissa, std::ptrdiff_t power, bool negative) {
  // Multiplying by 1 and dividing by 1 are exact, so the one operation that
  // is not rounds correctly.
  const double result = mantissa * kFactors[power + 22] / kDivisors[power + 22];
  return negative ? -result : result;
}

inline double exactValue(std::uint64_t mantissa, std::ptrdiff_t power, bool negative) {
  // The mantissa fits 53 bits, so the signed conversion is exact and cheaper.
  return exactProduct(static_cast<double>(static_cast<std::int64_t>(mantissa)), power, negative);
}

}  // namespace detail

// A real that starts exactly at `first`: the longest prefix of the form
//   [+-]? ( digits [ "." digits* ] | "." digits ) ( [eE] [+-]? digits )?
// correctly rounded, with no locale. "nan", "inf" and hexadecimal forms are
// not numbers. A value beyond the range of double is not readable; an
// underflow reads as the nearest double. Defined here so that the readers'
// loops take the common case without a call.
inline ScanResult scanNumber(const char* first, const char* last, double& value) {
  // One pass finds the extent of the number and gathers its digits and its
  // exponent, so that the common case converts without a second pass. The
  // signs are taken without a branch: in model output they follow no pattern.
  if (first == last) return {first, false};
  const char* p = first;
  const bool negative = *p == '-';
  p += (*p == '-') | (*p == '+');
  std::uint64_t mantissa = 0;
  const char* const integer = p;
  p = detail::gatherDigits(p, last, mantissa);
  std::ptrdiff_t digits = p - integer;  // leading zeros included
  std::ptrdiff_t scale = 0;             // decimal places among them
  if (p != last && *p == '.') {
    const char* const fraction = ++p;
    p = detail::gatherDigits(p, last, mantissa);
    scale = p - fraction;
    digits += scale;
  }
  if (digits == 0) return {first, false};
  // The exponent counts only when digits follow the "e" and its sign. Up to
  // five digits it is gathered exactly; a longer one is left to the general
  // conversion, which also tells an overflow from an underflow.
  std::ptrdiff_t exponent = 0;
  bool exponentFits = true;
  if (p != last && (*p | 0x20) == 'e') {
    const char* q = p + 1;
    bool exponentNegative = false;
    if (q != last) {
      exponentNegative = *q == '-';
      q += (*q == '-') | (*q == '+');
    }
    std::uint64_t gathered = 0;
    const char* const exponentDigits = q;
    q = detail::gatherDigits(q, last, gathered);
    if (q != exponentDigits) {
      p = q;
      exponentFits = q - exponentDigits <= 5;
      if (exponentFits) {
        exponent = exponentNegative ? -static_cast<std::ptrdiff_t>(gathered) : static_cast<std::ptrdiff_t>(gathered);
      }
    }
  }
  // Beyond 19 digits the gathered mantissa has wrapped and is not used.
  const std::ptrdiff_t power = exponent - scale;
  if (digits <= detail::kFastDigits && exponentFits) {
    if (detail::isExact(mantissa, power)) {
      value = detail::exactValue(mantissa, power, negative);
      return {p, true};
    }
    return detail::convertDecimal(mantissa, power, negative, first, p, value);
  }
  return detail::convertNumber(first, p, value);
}

namespace detail {

// The general word-at-a-time path of scanPadded, below.
inline ScanResult scanWords(const char* first, const char* last, double& value) {
  const char* p = first;
  const bool negative = *p == '-';
  p += (*p == '-') | (*p == '+');
  const std::uint64_t integer = words::load(p);
  const std::uint64_t integerEnds = words::nonDigits(integer);
  if (integerEnds == 0) return scanNumber(first, last, value);
  const int integerDigits = words::firstMarked(integerEnds);
  // The digits of the mantissa gathered in one word, the point left out:
  // the integer digits from `integer`, the decimal places from the word one
  // byte further on, so that they follow the integer digits directly.
  std::uint64_t digits = integer;
  int count = integerDigits;
  const char* q = p + integerDigits;
  if (*q == '.') {
    const std::uint64_t before = (std::uint64_t{1} << (8 * integerDigits)) - 1;
    const std::uint64_t shifted = words::load(p + 1);
    const std::uint64_t fractionEnds = words::nonDigits(shifted) & ~before;
    if (fractionEnds == 0) return scanNumber(first, last, value);
    count = words::firstMarked(fractionEnds);
    digits = (integer & before) | (shifted & ~before);
    q = p + count + 1;
  }
  if (count == 0) return scanNumber(first, last, value);
  const std::uint64_t mantissa = words::digitsValue(digits, count);
  std::ptrdiff_t power = integerDigits - count;
  // The exponent counts only when digits follow the "e" and its sign.
  if ((*q | 0x20) == 'e') {
    const char* r = q + 1;
    const bool exponentNegative = *r == '-';
    r += (*r == '-') | (*r == '+');
    const std::uint64_t exponent = words::load(r);
    const int exponentDigits = words::firstMarked(words::nonDigits(exponent));
    if (exponentDigits > 4) return scanNumber(first, last, value);
    if (exponentDigits > 0) {
      const auto gathered = static_cast<std::ptrdiff_t>(words::digitsValue(exponent, exponentDigits));
      power += exponentNegative ? -gathered : gathered;
      q = r + exponentDigits;
    }
  }
  // The number's extent was found as if the text went on behind `last`;
  // it is the same extent when it ends within the text.
  if (q > last) return scanNumber(first, last, value);
  if (isExact(mantissa, power)) {
    value = exactValue(mantissa, power, negative);
    return {q, true};
  }
  return convertDecimal(mantissa, power, negative, first, q, value);
}

// The shape "%.3e" prints, "d.ddde" and the exponent's sign, as the marks of
// words::nonDigits see it (the point, the "e" and the sign), and its
// characters other than digits, the "e" folded to lower case.
inline constexpr std::uint64_t kScientificEnds = 0x0080800000008000;
inline constexpr std::uint64_t kScientificMask = 0x0000FF000000FF00;
inline constexpr std::uint64_t kScientificChars = std::uint64_t{'e'} << 40 | std::uint64_t{'.'} << 8;
// The same with the exponent's sign, for either sign.
inline constexpr std::uint64_t kScientificSignMask = 0x00FFFF000000FF00;
inline constexpr std::uint64_t kScientificPlus = kScientificChars | std::uint64_t{'+'} << 48;
inline constexpr std::uint64_t kScientificMinus = kScientificChars | std::uint64_t{'-'} << 48;

}  // namespace detail

// Bytes behind the end of a text that scanPadded may read; a LineReader
// leaves at least this many behind every line it hands out.
inline constexpr std::size_t kScanPadding = 32;

// scanNumber, the same in every result, for a text followed in memory by
// kScanPadding readable bytes whatever they hold. The numbers of model output
// are taken a word at a time: "-1.234e-05", the shape of nearly all of them,
// is recognised by one comparison of the word's marks and converted by a few
// multiplications; other short numbers ("  12.34") find their integer
// digits, their decimal places and their exponent a word each. A number that
// reaches the end of the text, or any other shape (more than seven digits, a
// longer exponent), goes to scanNumber.
inline ScanResult scanPadded(const char* first, const char* last, double& value) {
  const char* p = first;
  const bool negative = *p == '-';
  p += (*p == '-') | (*p == '+');
  const std::uint64_t word = words::load(p);
  const unsigned exponentSign = static_cast<unsigned>(word >> 48) & 0xFF;
  if (words::nonDigits(word) != detail::kScientificEnds ||
      ((word | std::uint64_t{0x20} << 40) & detail::kScientificMask) != detail::kScientificChars ||
      (exponentSign != '-' && exponentSign != '+')) {
    return detail::scanWords(first, last, value);
  }
  // The exponent's digits start with the word's last byte: one to three.
  const std::uint64_t exponent = words::load(p + 7);
  const int exponentDigits = words::firstMarked(words::nonDigits(exponent));
  if (exponentDigits > 3) return detail::scanWords(first, last, value);
  const char* const end = p + 7 + exponentDigits;
  if (end > last) return scanNumber(first, last, value);
  // Mantissa digits 0, 2, 3, 4 side by side, then pairs, then the four.
  const std::uint64_t values = word ^ (words::kOnes * '0');
  std::uint64_t digits = (values & 0xFF) | ((values >> 8) & 0xFFFFFF00);
  digits = digits * 10 + (digits >> 8);
  const std::uint64_t mantissa = (digits & 0xFF) * 100 + ((digits >> 16) & 0xFF);
  // The exponent's digits moved to the top three bytes, leading zeros before.
  const std::uint64_t aligned = (exponent ^ (words::kOnes * '0')) << (64 - 8 * exponentDigits);
  const auto gathered = static_cast<std::ptrdiff_t>((((aligned >> 40) & 0xFF) * 10 + ((aligned >> 48) & 0xFF)) * 10 +
                                                    (aligned >> 56));
  const std::ptrdiff_t power = (exponentSign == '-' ? -gathered : gathered) - 3;
  if (power >= -22 && power <= 22) {
    value = detail::exactValue(mantissa, power, negative);
    return {end, true};
  }
  return detail::convertDecimal(mantissa, power, negative, first, end, value);
}

// An integer that starts exactly at `first`: [+-]? digits, the longest
// prefix. A value outside the range of int is not readable.
ScanResult scanInt(const char* first, const char* last, int& value);

// Skips blank, tab, CR, LF, VT and FF, as a scanf conversion does.
const char* skipSpace(const char* first, const char* last);

// The scanf-like readers of header and record lines: white space is skipped
// before each value. readDouble is "%lf", readInts is "%d%d..." for `count`
// integers; it stores them from the left and returns how many it read.
bool readDouble(std::string_view text, double& value);
int readInts(std::string_view text, int* values, int count);

// A record line as "%d %lf %lf ..." reads it: an integer, then `count`
// reals, white space skipped before each; anything behind them is ignored.
// True when all were read; the targets are written only then.
bool readRecord(std::string_view text, int& integer, double* reals, int count);

}  // namespace gridfile
