#pragma once

#include <bit>
#include <cstdint>

#include "gridfile/field_powers.h"
#include "gridfile/scan.h"
#include "gridfile/tokens.h"
#include "gridfile/vector_isa.h"
#include "gridfile/words.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef GRIDFILE_FIELD_PAIRS
#include <immintrin.h>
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

// `c` in the lanes 0 to 11 that a field and its follower take, 0 in the
// others, which are not looked at: a constant that is not the same in every
// lane stays an operand in memory, where a uniform one would be broadcast
// again on every value.
inline __m128i fieldLanes(char c) { return _mm_setr_epi8(c, c, c, c, c, c, c, c, c, c, c, c, 0, 0, 0, 0); }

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

// The field " %10.3e" prints for a positive value with three exponent
// digits, as a plume's far field holds them ("1.234e-100"): eleven bytes
// too, a blank, "d.ddde", the exponent's sign and three digits. Its lanes,
// characters and weights as those of the field above.
inline __m128i wideDigitLanes() { return _mm_setr_epi8(0, -1, 0, -1, -1, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0); }
inline __m128i wideChars() {
  return _mm_setr_epi8(' ', '0', '.', '0', '0', '0', 'e', '+', '0', '0', '0', ' ', 0, 0, 0, 0);
}
inline __m128i wideMinusChars() {
  return _mm_setr_epi8(' ', '0', '.', '0', '0', '0', 'e', '-', '0', '0', '0', ' ', 0, 0, 0, 0);
}
inline __m128i wideFold() { return _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
inline __m128i wideLowWeights() { return _mm_setr_epi16(0, 1000, 0, 100, 10, 1, 0, 0); }
inline __m128i wideHighWeights() { return _mm_setr_epi16(100, 10, 1, 0, 0, 0, 0, 0); }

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

#ifdef __SSE2__
// The field of " %10.3e" with three exponent digits at `p`, if it is one,
// with a blank or the line's end behind it: checked and converted as
// scientificField does. False for any other text; true with the status
// else (a power beyond the range of double is not readable).
inline bool wideScientificField(const char*& p, const char* last, double& value, RowStatus& status) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i offsets = _mm_sub_epi8(bytes, fieldLanes('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(offsets, fieldLanes(9)), offsets);
  const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes, wideFold()), wideChars()),
                                     _mm_cmpeq_epi8(bytes, wideMinusChars()));
  const char* const end = p + kFieldLength;
  const auto field =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_and_si128(isDigit, wideDigitLanes()), marks))) |
      static_cast<unsigned>(end == last) << kFieldLength;
  if ((field & kFieldBytes) != kFieldBytes || end > last) return false;
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(offsets, zero), wideLowWeights());
  const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(offsets, zero), wideHighWeights());
  const __m128i pairs = _mm_add_epi32(_mm_unpacklo_epi64(low, high), _mm_unpackhi_epi64(low, high));
  const __m128i sums = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1)));
  const auto exponent = static_cast<std::ptrdiff_t>(_mm_extract_epi16(sums, 4));
  const std::ptrdiff_t power = (p[7] == '-' ? -exponent : exponent) - 3;
  const auto mantissa = static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums));
  status = convertDecimal(mantissa, power, false, p + 1, end, value).ok ? RowStatus::kOk : RowStatus::kNotNumber;
  if (status == RowStatus::kOk) p = end;
  return true;
}
#endif

// The rest of nextValue, out of line: every other shape, and the tokens
// that are not numbers. The row loops inline only the fields below, so that
// their state stays in registers.
[[gnu::noinline]] inline RowStatus nextOtherValue(const char*& p, const char* last, double& value) {
#ifdef __SSE2__
  RowStatus wideStatus;
  if (wideScientificField(p, last, value, wideStatus)) return wideStatus;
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
  const __m128i offsets = _mm_sub_epi8(bytes, fieldLanes('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(offsets, fieldLanes(9)), offsets);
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
  const __m128i offsets = _mm_sub_epi8(bytes, fieldLanes('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(offsets, fieldLanes(9)), offsets);
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
  const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, fieldLanes(' '))));
  const auto minus = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, fieldLanes('-')))) & 7;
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

#ifdef __SSE2__
// The value of the field of " %10.3e" at `field` from the mantissa and the
// power that the vector found in it: exact, or by convertDecimal. False for
// a power beyond the range of double.
inline bool fieldValue(std::uint64_t mantissa, std::ptrdiff_t power, bool negative, const char* field,
                       double& value) {
  if (power >= -22 && power <= 22) {
    value = exactValue(mantissa, power, negative);
    return true;
  }
  return convertDecimal(mantissa, power, negative, field + 2 - negative, field + kFieldLength, value).ok;
}
#endif

#ifdef GRIDFILE_FIELD_PAIRS
// mantissa * 10^power, correctly rounded, for up to four fields of
// " %10.3e" side by side whose powers lie beyond the exact path: each
// mantissa (below 2^14) times the power's three parts (kFieldPowers), the
// two larger products exact, summed so that the sum's own rounding error
// is known exactly (Fast2Sum): the true product differs from the sum plus
// that error by less than 2^-90 of its value. Where the error is not
// clearly below half the sum's last place, or the sum is a power of two
// (where the places below are finer), the lane is not certain. True with the values when every lane
// of `lanes` (a mask of lanes 0 to 3) is certain; `indices` are power -
// kFieldPowerSmallest, and the lanes outside `lanes` must hold indices of
// the table too.
GRIDFILE_AVX2 inline bool fieldProducts(__m128i mantissas, __m128i indices, int lanes, __m256d& values) {
  const __m256d m = _mm256_cvtepi32_pd(mantissas);
  // Masked gathers, which the compiler sees start from a value.
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  const __m256d high = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), kFieldPowers.high, indices, all, 8);
  const __m256d middle = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), kFieldPowers.middle, indices, all, 8);
  const __m256d low = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), kFieldPowers.low, indices, all, 8);
  const __m256d a = _mm256_mul_pd(m, high);
  const __m256d t = _mm256_add_pd(_mm256_mul_pd(m, middle), _mm256_mul_pd(m, low));
  const __m256d sum = _mm256_add_pd(a, t);
  const __m256d error = _mm256_sub_pd(t, _mm256_sub_pd(sum, a));
  // Half the last place of the sum, 2^-53 of its power of two, and a hair
  // less, so that an error of 2^-90 cannot tip it.
  const __m256i bits = _mm256_castpd_si256(sum);
  const __m256i exponents = _mm256_and_si256(bits, _mm256_set1_epi64x(0x7FF0000000000000));
  const __m256d half = _mm256_castsi256_pd(_mm256_sub_epi64(exponents, _mm256_set1_epi64x(std::int64_t{53} << 52)));
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), error);
  const __m256d certain = _mm256_cmp_pd(magnitude, _mm256_mul_pd(half, _mm256_set1_pd(1 - 0x1p-30)), _CMP_LT_OQ);
  const __m256i powerOfTwo =
      _mm256_cmpeq_epi64(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000FFFFFFFFFFFFF)), _mm256_setzero_si256());
  if ((_mm256_movemask_pd(_mm256_andnot_pd(_mm256_castsi256_pd(powerOfTwo), certain)) & lanes) != lanes) {
    return false;
  }
  values = sum;
  return true;
}
#endif

#ifdef GRIDFILE_FIELD_PAIRS
// Two fields of " %10.3e" side by side at `p`, and the byte behind them, in
// one 32-byte vector: the checks of scientificField for both in one mask
// (the blank between them is the first one's follower), the digits of both
// weighted by two multiply-adds, the two values converted side by side.
// True with both values when both are such fields within the line; false
// for anything else, which is then read one value at a time. AVX2 only:
// called from the row loops' AVX2 build, into which it is inlined.
GRIDFILE_AVX2 inline bool scientificPair(const char* p, const char* last, double& first, double& second) {
  constexpr int kPairLength = 2 * kFieldLength;
  constexpr unsigned kPairBytes = (2u << kPairLength) - 1;
  // The lanes behind the second field's follower are not looked at: the
  // constants hold 0 there, which keeps them constants in memory, not
  // broadcasts made again on every call.
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i offsets = _mm256_sub_epi8(
      bytes, _mm256_setr_epi8('0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0));
  const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(
      offsets, _mm256_setr_epi8(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0)), offsets);
  // As fieldChars and its kin, for the two fields.
  const __m256i digitLanes = _mm256_setr_epi8(0, 0, -1, 0, -1, -1, -1, 0, 0, -1, -1, 0, 0, -1, 0, -1, -1, -1, 0, 0,
                                              -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i chars = _mm256_setr_epi8(' ', ' ', '0', '.', '0', '0', '0', 'e', '+', '0', '0', ' ', ' ', '0', '.',
                                         '0', '0', '0', 'e', '+', '0', '0', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i minusChars = _mm256_setr_epi8(' ', '-', '0', '.', '0', '0', '0', 'e', '-', '0', '0', ' ', '-', '0',
                                              '.', '0', '0', '0', 'e', '-', '0', '0', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i fold = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i minus = _mm256_cmpeq_epi8(
      bytes, _mm256_setr_epi8('-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', 0, 0, 0, 0, 0, 0, 0, 0, 0));
  const __m256i marks = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(bytes, fold), chars),
                                        _mm256_cmpeq_epi8(bytes, minusChars));
  const char* const end = p + kPairLength;
  const unsigned pair =
      static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_and_si256(isDigit, digitLanes), marks))) |
      static_cast<unsigned>(end == last) << kPairLength;
  if ((pair & kPairBytes) != kPairBytes || end > last) return false;
  // Digits in pairs, then the pairs weighted: 32-bit lanes 1000 a, 100 b +
  // 10 c + d, the exponent, then the same for the second field, whose bytes
  // start one lane later and so pair differently: 1000 a + 100 b, 10 c + d,
  // the exponent.
  const __m256i pairs = _mm256_maddubs_epi16(
      offsets, _mm256_setr_epi8(0, 0, 1, 0, 10, 1, 1, 0, 0, 10, 1, 0, 0, 1, 0, 1, 10, 1, 0, 0, 10, 1, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 0));
  const __m256i parts =
      _mm256_madd_epi16(pairs, _mm256_setr_epi16(0, 1000, 10, 1, 1, 1, 1000, 100, 1, 0, 1, 0, 0, 0, 0, 0));
  // The exponents' signs (the minus lanes 8 and 19) as masks of the
  // exponents' 32-bit lanes 2 and 5; the signed exponents, then the index
  // of each power, exponent - 3 + 22, in the exact path's tables, which
  // holds 0 to 44 for both when both are exact.
  constexpr char kNone = -128;
  const __m256i exponentSigns = _mm256_shuffle_epi8(
      minus, _mm256_setr_epi8(kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 8, 8, 8, 8, kNone, kNone, kNone,
                              kNone, kNone, kNone, kNone, kNone, 3, 3, 3, 3, kNone, kNone, kNone, kNone, kNone, kNone,
                              kNone, kNone));
  const __m256i indices =
      _mm256_add_epi32(_mm256_sub_epi32(_mm256_xor_si256(parts, exponentSigns), exponentSigns),
                       _mm256_setr_epi32(0, 0, 19, 0, 0, 19, 0, 0));
  const __m256i inTables = _mm256_cmpeq_epi32(
      _mm256_min_epu32(indices, _mm256_setr_epi32(-1, -1, 44, -1, -1, 44, -1, -1)), indices);
  const __m128i low = _mm256_castsi256_si128(indices);
  const __m128i high = _mm256_extracti128_si256(indices, 1);
  const __m128i mantissas = _mm_add_epi32(_mm_shuffle_epi32(low, _MM_SHUFFLE(0, 0, 3, 0)),
                                          _mm_unpacklo_epi32(_mm_shuffle_epi32(low, _MM_SHUFFLE(0, 0, 0, 1)), high));
  const int firstIndex = _mm_extract_epi32(low, 2);
  const int secondIndex = _mm_extract_epi32(high, 1);
  // Both exact: the two products and quotients side by side; else both
  // from the powers' parts, where that is certain.
  __m128d values;
  if (_mm256_movemask_epi8(inTables) == -1) {
    values = _mm_div_pd(
        _mm_mul_pd(_mm_cvtepi32_pd(mantissas), _mm_setr_pd(kFactors[firstIndex], kFactors[secondIndex])),
        _mm_setr_pd(kDivisors[firstIndex], kDivisors[secondIndex]));
  } else {
    constexpr int kShift = -22 - kFieldPowerSmallest;
    __m256d products;
    if (!fieldProducts(mantissas, _mm_setr_epi32(firstIndex + kShift, secondIndex + kShift, 0, 0), 0x3, products)) {
      // One at a time, where the parts left a lane uncertain.
      const auto signs = static_cast<unsigned>(_mm256_movemask_epi8(minus));
      return fieldValue(static_cast<std::uint32_t>(_mm_cvtsi128_si32(mantissas)), firstIndex - 22,
                        (signs & 1u << 1) != 0, p, first) &&
             fieldValue(static_cast<std::uint32_t>(_mm_extract_epi32(mantissas, 1)), secondIndex - 22,
                        (signs & 1u << 12) != 0, p + kFieldLength, second);
    }
    values = _mm256_castpd256_pd128(products);
  }
  // The signs (the minus lanes 1 and 12) moved to the top bytes of the
  // values' lanes, and of those bytes' eight bits the highest shifted to the
  // sign bit, the others out.
  const __m128i signs = _mm_slli_epi64(
      _mm_shuffle_epi8(_mm256_castsi256_si128(minus), _mm_setr_epi8(kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                                                    1, kNone, kNone, kNone, kNone, kNone, kNone,
                                                                    kNone, 12)),
      7);
  const __m128d signed_ = _mm_xor_pd(values, _mm_castsi128_pd(signs));
  first = _mm_cvtsd_f64(signed_);
  second = _mm_cvtsd_f64(_mm_unpackhi_pd(signed_, signed_));
  return true;
}
#endif

#ifdef GRIDFILE_FIELD_PAIRS
// A constant of 32 lanes for the vector that tripleFields loads: the lanes
// hold bytes 1 to 32 of three fields of " %10.3e" side by side, lane i
// byte (i + 1) % 11 of its field, taken from `field`, one field's pattern.
struct TripleLanes {
  alignas(32) char lane[32];
};
constexpr TripleLanes tripleLanes(const char (&field)[kFieldLength + 1]) {
  TripleLanes lanes{};
  for (int i = 0; i < 32; ++i) lanes.lane[i] = field[(i + 1) % kFieldLength];
  return lanes;
}
inline constexpr TripleLanes kTripleDigits = tripleLanes("\0\0\xff\0\xff\xff\xff\0\0\xff\xff");
inline constexpr TripleLanes kTripleChars = tripleLanes("  0.000e+00");
inline constexpr TripleLanes kTripleMinusChars = tripleLanes(" -0.000e-00");
inline constexpr TripleLanes kTripleFold = tripleLanes("\0\0\0\0\0\0\0\x20\0\0\0");
// The digits' zero and largest offset, 0 in the lanes of the mantissas'
// signs, whose offsets are not used: constants not the same in every lane
// stay operands in memory, where uniform ones would be broadcast again on
// every line.
inline constexpr TripleLanes kTripleZeros = tripleLanes("0" "\0" "000000000");
inline constexpr TripleLanes kTripleNines = tripleLanes("\x09" "\0" "\x09\x09\x09\x09\x09\x09\x09\x09\x09");

// The three velocities that end a line of a wind field, three fields of
// " %10.3e" that fill `p`..`last` exactly (33 bytes): all three checked in one 32-byte mask (their
// first blank, byte 0, is the follower the field before has checked
// already), their digits weighted by multiply-adds of two vectors, the
// three values converted side by side (one at a time where a power lies
// beyond the exact path). True with the values then; false for anything
// else, and for a value beyond the range of double, which are then read by
// the pairs and fields above; the values may have been written then.
GRIDFILE_AVX2 inline bool tripleFields(const char* p, const char* last, double& first, double& second,
                                       double& third) {
  if (last - p != 3 * kFieldLength) return false;
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  const __m256i zeros = _mm256_load_si256(reinterpret_cast<const __m256i*>(kTripleZeros.lane));
  const __m256i offsets = _mm256_sub_epi8(bytes, zeros);
  const __m256i isDigit = _mm256_cmpeq_epi8(
      _mm256_min_epu8(offsets, _mm256_load_si256(reinterpret_cast<const __m256i*>(kTripleNines.lane))), offsets);
  const __m256i minus = _mm256_cmpeq_epi8(bytes, _mm256_load_si256(reinterpret_cast<const __m256i*>(kTripleMinusChars.lane)));
  const __m256i marks = _mm256_or_si256(
      _mm256_cmpeq_epi8(_mm256_or_si256(bytes, _mm256_load_si256(reinterpret_cast<const __m256i*>(kTripleFold.lane))), _mm256_load_si256(reinterpret_cast<const __m256i*>(kTripleChars.lane))), minus);
  const __m256i checked = _mm256_or_si256(_mm256_and_si256(isDigit, _mm256_load_si256(reinterpret_cast<const __m256i*>(kTripleDigits.lane))), marks);
  if (_mm256_movemask_epi8(checked) != -1) return false;
  // Digits in pairs, then the pairs weighted, to 32-bit lanes: the first
  // field's mantissa in lanes 0 and 1, its exponent in lane 2, the second's
  // mantissa but its last digit in lane 3, the third's mantissa in lanes 5
  // and 6, its exponent in lane 7. The second field's last digit and its
  // exponent do not pair so; they come from the vector one byte further
  // on, into lanes 3 and 4.
  const __m256i parts = _mm256_madd_epi16(
      _mm256_maddubs_epi16(offsets, _mm256_setr_epi8(0, 1, 0, 1, 10, 1, 0, 0, 10, 1, 0, 0, 1, 0, 10, 1, 0, 0, 0, 0,
                                                     0, 0, 0, 1, 0, 1, 10, 1, 0, 0, 10, 1)),
      _mm256_setr_epi16(1000, 100, 1, 0, 1, 0, 1000, 10, 0, 0, 0, 1000, 100, 1, 0, 1));
  const __m256i shifted =
      _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2)), zeros);
  const __m256i rest = _mm256_madd_epi16(
      _mm256_maddubs_epi16(shifted, _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 10, 1,
                                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)),
      _mm256_setr_epi16(0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0));
  // The exponents' signs (the minus lanes 7, 18 and 29) as masks of the
  // exponents' lanes 2, 4 and 7; the signed exponents, then the index of
  // each power, exponent - 3 + 22, in the exact path's tables.
  constexpr char kNone = -128;
  const __m256i exponentSigns = _mm256_shuffle_epi8(
      minus, _mm256_setr_epi8(kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 7, 7, 7, 7, kNone, kNone,
                              kNone, kNone, 2, 2, 2, 2, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 13,
                              13, 13, 13));
  const __m256i sums = _mm256_add_epi32(
      _mm256_sub_epi32(_mm256_xor_si256(_mm256_add_epi32(parts, rest), exponentSigns), exponentSigns),
      _mm256_setr_epi32(0, 0, 19, 0, 19, 0, 0, 19));
  // Lanes 0 to 2 the three mantissas' first parts, lanes 4 to 7 the three
  // indices and the first again; the mantissas' second parts added.
  const __m256i gathered = _mm256_permutevar8x32_epi32(sums, _mm256_setr_epi32(0, 3, 5, 3, 2, 4, 7, 2));
  const __m256i seconds = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(sums, _mm256_setr_epi32(1, 0, 6, 0, 0, 0, 0, 0)),
                                             _mm256_setzero_si256(), 0xFA);
  const __m128i mantissas = _mm256_castsi256_si128(_mm256_add_epi32(gathered, seconds));
  const __m128i indices = _mm256_extracti128_si256(gathered, 1);
  __m256d values;
  // Lane 3 repeats the first index and need not be looked at again.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_min_epu32(indices, _mm_setr_epi32(44, 44, 44, -1)), indices)) == 0xFFFF) {
    // As exactProduct: multiplying by 1 and dividing by 1 are exact, so
    // the one operation that is not rounds correctly.
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256d factors = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), kFactors, indices, all, 8);
    const __m256d divisors = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), kDivisors, indices, all, 8);
    values = _mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(mantissas), factors), divisors);
  } else if (!fieldProducts(mantissas, _mm_add_epi32(indices, _mm_set1_epi32(-22 - kFieldPowerSmallest)), 0x7,
                            values)) {
    // A power beyond the exact path, as a plume's far field has them, that
    // its parts left uncertain: the values one at a time.
    const auto signs = static_cast<unsigned>(_mm256_movemask_epi8(minus));
    return fieldValue(static_cast<std::uint32_t>(_mm_cvtsi128_si32(mantissas)), _mm_cvtsi128_si32(indices) - 22,
                      (signs & 1) != 0, p, first) &&
           fieldValue(static_cast<std::uint32_t>(_mm_extract_epi32(mantissas, 1)), _mm_extract_epi32(indices, 1) - 22,
                      (signs >> 11 & 1) != 0, p + kFieldLength, second) &&
           fieldValue(static_cast<std::uint32_t>(_mm_extract_epi32(mantissas, 2)), _mm_extract_epi32(indices, 2) - 22,
                      (signs >> 22 & 1) != 0, p + 2 * kFieldLength, third);
  }
  // The signs (the minus lanes 0, 11 and 22) moved to the values' sign
  // bits, as in scientificPair.
  const __m256i signs = _mm256_slli_epi64(
      _mm256_shuffle_epi8(minus, _mm256_setr_epi8(kNone, kNone, kNone, kNone, kNone, kNone, kNone, 0, kNone, kNone,
                                                  kNone, kNone, kNone, kNone, kNone, 11, kNone, kNone, kNone, kNone,
                                                  kNone, kNone, kNone, 6, kNone, kNone, kNone, kNone, kNone, kNone,
                                                  kNone, kNone)),
      7);
  const __m256d signed_ = _mm256_xor_pd(values, _mm256_castsi256_pd(signs));
  const __m128d low = _mm256_castpd256_pd128(signed_);
  first = _mm_cvtsd_f64(low);
  second = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
  third = _mm_cvtsd_f64(_mm256_extractf128_pd(signed_, 1));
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
