#pragma once

#include <bit>
#include <cstdint>

#include "gridfile/scan.h"
#include "gridfile/tokens.h"
#include "gridfile/words.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gridfile {

// How looking for a value of a data line ended.
enum class RowStatus { kOk, kMissing, kNotNumber };

// The next value of a data line from `p` on: the separators, the number at
// the start of the next token, the rest of that token. On kOk `p` is behind
// the token; kMissing when no token is left, kNotNumber when the token does
// not begin with a number. The line is one that a LineReader handed out:
// kScanPadding bytes behind it may be read.
// Inlined into the row loops, whose state then stays in registers.
[[gnu::always_inline]] inline RowStatus nextValue(const char*& p, const char* last, double& value) {
#ifdef __SSE2__
  // One vector of sixteen bytes finds the blanks before the token and the
  // digits in it, and so the shape of a short number: nearly every value of
  // model output is written by "%.3e" (a digit, a point, three digits, "e",
  // a sign, two or three digits) or by "%.2f" and its kin (up to seven
  // digits and a point). The characters other than digits are checked in
  // one word, and the digits combined by a few multiplications.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const auto digits = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets)));
  // ~blanks is never 0, as the mask has 16 bits: no test for zero.
  const int start = __builtin_ctz(~blanks);
  const auto lead = static_cast<unsigned char>(p[start]);
  const bool negative = lead == '-';
  const int at = start + (negative | (lead == '+'));
  // The number, and the byte behind it, lie within the vector.
  if (at <= 5) {
    const char* const number = p + at;
    const std::uint64_t word = words::load(number);
    const std::uint64_t values = word ^ (words::kOnes * '0');
    const unsigned shape = digits >> at;
    const int exponentDigits = (shape & 0x3FF) == 0x19D ? 2 : (shape & 0x7FF) == 0x39D ? 3 : 0;
    std::uint64_t mantissa;
    std::ptrdiff_t power;
    int length;
    if (exponentDigits != 0) {
      // The point, the "e" (folded) and the exponent's sign.
      const std::uint64_t marks = (word | std::uint64_t{0x20} << 40) & detail::kScientificSignMask;
      if (marks != detail::kScientificPlus && marks != detail::kScientificMinus) goto general;
      std::uint64_t pairs = (values & 0xFF) | ((values >> 8) & 0xFFFFFF00);
      pairs = pairs * 10 + (pairs >> 8);
      mantissa = (pairs & 0xFF) * 100 + ((pairs >> 16) & 0xFF);
      auto gathered = static_cast<std::ptrdiff_t>((values >> 56) * 10 + static_cast<unsigned char>(number[8] - '0'));
      if (exponentDigits == 3) gathered = gathered * 10 + static_cast<unsigned char>(number[9] - '0');
      power = (marks == detail::kScientificMinus ? -gathered : gathered) - 3;
      length = 7 + exponentDigits;
    } else {
      // Integer digits, the point, decimal places, then neither a digit
      // nor an exponent.
      const int integerDigits = std::countr_zero(~shape);
      const int places = std::countr_zero(~(shape >> (integerDigits + 1)));
      length = integerDigits + 1 + places;
      if (integerDigits == 0 || places == 0 || length > 8 || number[integerDigits] != '.' ||
          (number[length] | 0x20) == 'e') {
        goto general;
      }
      const std::uint64_t before = (std::uint64_t{1} << (8 * integerDigits)) - 1;
      mantissa = words::digitsValue((word & before) | ((word >> 8) & ~before), length - 1);
      power = -places;
    }
    const char* const end = number + length;
    if (end <= last) {
      if (power >= -22 && power <= 22) {
        value = detail::exactValue(mantissa, power, negative);
      } else if (!detail::convertDecimal(mantissa, power, negative, p + start, end, value).ok) {
        return RowStatus::kNotNumber;
      }
      // A blank behind the number ends its token; anything else is the rest
      // of the token, passed over.
      p = (blanks >> (at + length) & 1) != 0 ? end : skipToken(end, last);
      return RowStatus::kOk;
    }
  }
general:
#endif
  p = skipSeparatorsPadded(p, last);
  if (p == last) return RowStatus::kMissing;
  const ScanResult scanned = scanPadded(p, last, value);
  if (!scanned.ok) return RowStatus::kNotNumber;
  p = skipToken(scanned.ptr, last);
  return RowStatus::kOk;
}

}  // namespace gridfile
