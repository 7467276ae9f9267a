#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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
  // Exact fast path: a mantissa of at most 2^53 and a power of ten of at
  // most 10^22 are both exact doubles, so one multiplication or division
  // rounds correctly. Beyond 19 digits the gathered mantissa has wrapped and
  // is not used.
  const std::ptrdiff_t power = exponent - scale;
  if (digits <= detail::kFastDigits && exponentFits && mantissa <= (std::uint64_t{1} << 53) && power >= -22 &&
      power <= 22) {
    // The mantissa fits 53 bits, so the signed conversion is exact and cheaper.
    double result = static_cast<double>(static_cast<std::int64_t>(mantissa));
    result = power < 0 ? result / detail::kPowersOfTen[-power] : result * detail::kPowersOfTen[power];
    value = negative ? -result : result;
    return {p, true};
  }
  return detail::convertNumber(first, p, value);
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
