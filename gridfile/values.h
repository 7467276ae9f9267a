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

#ifdef __SSE2__
namespace detail {

// The field that " %10.3e" prints, eleven bytes: a blank, a blank or a
// minus, "d.ddde", the exponent's sign and two digits. Rows of model output
// are runs of it, so its bytes lie at fixed offsets and are checked and
// converted in the vector without finding where the number starts.
inline constexpr unsigned kFieldDigits = 0x674;    // bytes 2, 4, 5, 6, 9, 10
inline constexpr unsigned kFieldMarks = 0x18B;     // bytes 0, 1, 3, 7, 8
inline constexpr int kFieldLength = 11;
inline constexpr unsigned kFieldFollower = 1u << kFieldLength;

// The characters of the field's marks: blanks, point, "e" (folded to lower
// case by kFieldFold) and a plus, or a minus in place of the sign and the
// blank before the digits. A blank behind the field ends its token.
inline __m128i fieldChars() { return _mm_setr_epi8(' ', ' ', 0, '.', 0, 0, 0, 'e', '+', 0, 0, ' ', 0, 0, 0, 0); }
inline __m128i fieldMinusChars() { return _mm_setr_epi8(0, '-', 0, 0, 0, 0, 0, 0, '-', 0, 0, 0, 0, 0, 0, 0); }
inline __m128i fieldFold() { return _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0); }

// The weights of the digits in the mantissa (bytes 2, 4, 5, 6) and in the
// exponent (bytes 9, 10), as 16-bit lanes of bytes 0-7 and 8-15.
inline __m128i fieldLowWeights() { return _mm_setr_epi16(0, 0, 1000, 0, 100, 10, 1, 0); }
inline __m128i fieldHighWeights() { return _mm_setr_epi16(0, 10, 1, 0, 0, 0, 0, 0); }

}  // namespace detail
#endif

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
  const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const auto digits = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets)));
  {
    // The field of " %10.3e" where `p` is: its digits, its marks, and
    // behind it a blank or the line's end (anything else would be the rest
    // of its token, or more of its exponent).
    const auto plain = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, detail::fieldFold()), detail::fieldChars())));
    const auto minus =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, detail::fieldMinusChars())));
    const char* const end = p + detail::kFieldLength;
    if ((digits & detail::kFieldDigits) == detail::kFieldDigits &&
        ((plain | minus) & detail::kFieldMarks) == detail::kFieldMarks && end <= last &&
        ((plain & detail::kFieldFollower) != 0 || end == last)) {
      // Digits times their weights, in pairs, then the pairs summed: the
      // mantissa lands in lane 0, the exponent in lane 2.
      const __m128i zero = _mm_setzero_si128();
      const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(offsets, zero), detail::fieldLowWeights());
      const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(offsets, zero), detail::fieldHighWeights());
      const __m128i pairs = _mm_add_epi32(_mm_unpacklo_epi64(low, high), _mm_unpackhi_epi64(low, high));
      const __m128i sums = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1)));
      const auto mantissa = static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums));
      const auto exponent = static_cast<std::ptrdiff_t>(_mm_extract_epi16(sums, 4));
      const bool negative = (minus & 2) != 0;
      const std::ptrdiff_t power = ((minus & 0x100) != 0 ? -exponent : exponent) - 3;
      if (power >= -22 && power <= 22) {
        value = detail::exactValue(mantissa, power, negative);
      } else if (!detail::convertDecimal(mantissa, power, negative, p + 2 - negative, end, value).ok) {
        return RowStatus::kNotNumber;
      }
      p = end;
      return RowStatus::kOk;
    }
  }
  const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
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
