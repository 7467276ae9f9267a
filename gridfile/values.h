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
inline constexpr int kFieldLength = 11;
// The field's bytes and the one behind it, as bits of a mask.
inline constexpr unsigned kFieldBytes = (2u << kFieldLength) - 1;

// The lanes of the field's digits: bytes 2, 4, 5, 6, 9 and 10.
inline __m128i fieldDigitLanes() { return _mm_setr_epi8(0, 0, -1, 0, -1, -1, -1, 0, 0, -1, -1, 0, 0, 0, 0, 0); }

// The characters of the field's marks: blanks, point, "e" (folded to lower
// case by fieldFold) and a plus, or a minus in place of the sign and the
// blank before the digits. A blank behind the field ends its token. Every
// lane of the field holds a character the field allows there, a digit in
// the digits' lanes: a byte that equals no lane's character (a NUL, say) is
// then never taken for a mark.
inline __m128i fieldChars() {
  return _mm_setr_epi8(' ', ' ', '0', '.', '0', '0', '0', 'e', '+', '0', '0', ' ', 0, 0, 0, 0);
}
inline __m128i fieldMinusChars() {
  return _mm_setr_epi8(' ', '-', '0', '.', '0', '0', '0', 'e', '-', '0', '0', ' ', 0, 0, 0, 0);
}
inline __m128i fieldFold() { return _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0); }

// The weights of the digits in the mantissa (bytes 2, 4, 5, 6) and in the
// exponent (bytes 9, 10), as 16-bit lanes of bytes 0-7 and 8-15.
inline __m128i fieldLowWeights() { return _mm_setr_epi16(0, 0, 1000, 0, 100, 10, 1, 0); }
inline __m128i fieldHighWeights() { return _mm_setr_epi16(0, 10, 1, 0, 0, 0, 0, 0); }

// The field that "%7.2f" prints, seven bytes: blanks, perhaps a minus and
// one to four digits, the point at byte 4, two decimal places; the heights
// that lead the lines of a wind field.
inline constexpr unsigned kPointFieldDigits = 0x68;  // bytes 3, 5, 6
inline constexpr int kPointFieldLength = 7;
inline constexpr unsigned kPointFieldFollower = 1u << kPointFieldLength;

// The weights of bytes 0-3 and 5-6 as 16-bit lanes (blanks and the minus
// count as zeros), then of the pairs' sums: (1000 a + 100 b + 10 c + d) * 100
// + 10 e + f.
inline __m128i pointFieldWeights() { return _mm_setr_epi16(1000, 100, 10, 1, 0, 10, 1, 0); }
inline __m128i pointFieldPairWeights() { return _mm_setr_epi16(100, 100, 1, 1, 0, 0, 0, 0); }

}  // namespace detail
#endif

namespace detail {

// The rest of nextValue, out of line: every other shape, and the tokens
// that are not numbers. The row loops inline only the fields below, so that
// their state stays in registers.
[[gnu::noinline]] inline RowStatus nextOtherValue(const char*& p, const char* last, double& value) {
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
  const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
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

#ifdef __SSE2__
// The field of " %10.3e" at `p`, if it is one: its digits, its marks, and
// behind it a blank or the line's end (anything else would be the rest of
// its token, or more of its exponent), all in one mask. False for any other
// text, which is then left to nextOtherValue; true with the status else.
[[gnu::always_inline]] inline bool scientificField(const char*& p, const char* last, double& value,
                                                   RowStatus& status) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets);
  const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes, fieldFold()), fieldChars()),
                                     _mm_cmpeq_epi8(bytes, fieldMinusChars()));
  const char* const end = p + kFieldLength;
  const auto field =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_and_si128(isDigit, fieldDigitLanes()), marks))) |
      static_cast<unsigned>(end == last) << kFieldLength;
  if ((field & kFieldBytes) != kFieldBytes || end > last) return false;
  // Digits times their weights, in pairs, then the pairs summed: the
  // mantissa lands in lane 0, the exponent in lane 2.
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(offsets, zero), fieldLowWeights());
  const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(offsets, zero), fieldHighWeights());
  const __m128i pairs = _mm_add_epi32(_mm_unpacklo_epi64(low, high), _mm_unpackhi_epi64(low, high));
  const __m128i sums = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1)));
  const auto exponent = static_cast<std::ptrdiff_t>(_mm_extract_epi16(sums, 4));
  const bool negative = p[1] == '-';
  const std::ptrdiff_t power = (p[8] == '-' ? -exponent : exponent) - 3;
  if (power >= -22 && power <= 22) {
    // The mantissa converted in the vector, exactly, as it is below 2^31.
    value = exactProduct(_mm_cvtsd_f64(_mm_cvtepi32_pd(sums)), power, negative);
  } else {
    const auto mantissa = static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums));
    if (!convertDecimal(mantissa, power, negative, p + 2 - negative, end, value).ok) {
      status = RowStatus::kNotNumber;
      return true;
    }
  }
  status = RowStatus::kOk;
  p = end;
  return true;
}

// The field of "%7.2f" at `p`, if it is one. Its first three bytes are
// blanks, then perhaps a minus, then digits: the bytes that are not digits
// form a run from byte 0, and a minus can only be the last of them. Behind
// it a blank or the line's end.
[[gnu::always_inline]] inline bool pointField(const char*& p, const char* last, double& value) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets);
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
  const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  const auto minus = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')))) & 7;
  const unsigned lead = (blanks | minus) & 7;
  const char* const end = p + kPointFieldLength;
  if ((digits & kPointFieldDigits) != kPointFieldDigits || p[4] != '.' || (lead | (digits & 7)) != 7 ||
      (lead & (lead + 1)) != 0 || (minus & ~(lead ^ (lead >> 1))) != 0 || end > last ||
      ((blanks & kPointFieldFollower) == 0 && end != last)) {
    return false;
  }
  // (1000 a + 100 b) and (10 c + d), 10 e and f; then (a b c d) * 100 and
  // (10 e + f); then their sum.
  const __m128i zero = _mm_setzero_si128();
  const __m128i weighted =
      _mm_madd_epi16(_mm_unpacklo_epi8(_mm_and_si128(offsets, isDigit), zero), pointFieldWeights());
  const __m128i sums = _mm_madd_epi16(_mm_packs_epi32(weighted, zero), pointFieldPairWeights());
  const __m128i mantissa = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 1, 1, 1)));
  value = exactProduct(_mm_cvtsd_f64(_mm_cvtepi32_pd(mantissa)), -2, minus != 0);
  p = end;
  return true;
}
#endif

}  // namespace detail

// The next value of a data line from `p` on: the separators, the number at
// the start of the next token, the rest of that token. On kOk `p` is behind
// the token; kMissing when no token is left, kNotNumber when the token does
// not begin with a number. The line is one that a LineReader handed out:
// kScanPadding bytes behind it may be read. The field of " %10.3e", which
// rows of model output repeat, is taken inline; anything else by a call.
[[gnu::always_inline]] inline RowStatus nextValue(const char*& p, const char* last, double& value) {
#ifdef __SSE2__
  RowStatus status;
  if (detail::scientificField(p, last, value, status)) return status;
#endif
  // Copies, so that the caller's `p` and `value` need no address and stay
  // in registers on the inline path.
  const char* q = p;
  double taken;
  const RowStatus other = detail::nextOtherValue(q, last, taken);
  p = q;
  if (other == RowStatus::kOk) value = taken;
  return other;
}

// nextValue for a column that "%7.2f" prints, as the heights that lead the
// lines of a wind field: that field is tried first.
[[gnu::always_inline]] inline RowStatus nextPointValue(const char*& p, const char* last, double& value) {
#ifdef __SSE2__
  if (detail::pointField(p, last, value)) return RowStatus::kOk;
#endif
  return nextValue(p, last, value);
}

}  // namespace gridfile
