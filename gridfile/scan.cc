#include "gridfile/scan.h"

#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

namespace gridfile {

namespace {

// Digits that always fit the 64-bit mantissa of the fast path.
constexpr int kFastDigits = 19;

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a decimal digit; above 9 for any other character.
unsigned digitValue(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'}; }

// Gathers the digits from `p` on into `mantissa`, wrapping past 19 digits.
const char* gatherDigits(const char* p, const char* last, std::uint64_t& mantissa) {
  for (; p != last; ++p) {
    const unsigned digit = digitValue(*p);
    if (digit > 9) break;
    mantissa = mantissa * 10 + digit;
  }
  return p;
}

const char* skipDigits(const char* p, const char* last) {
  while (p != last && isDigit(*p)) ++p;
  return p;
}

// from_chars reports an underflow like an overflow; strtod tells them apart
// and rounds an underflow to the nearest double. Only such extreme values
// take this path, so the copy costs nothing that matters.
bool convertOutOfRange(const char* first, const char* last, double& value) {
  const std::string copy(first, last);
  const double result = std::strtod(copy.c_str(), nullptr);
  if (std::isinf(result)) return false;
  value = result;
  return true;
}

}  // namespace

const char* skipSpace(const char* first, const char* last) {
  while (first != last && (*first == ' ' || *first == '\t' || *first == '\r' || *first == '\n' ||
                           *first == '\v' || *first == '\f')) {
    ++first;
  }
  return first;
}

ScanResult scanNumber(const char* first, const char* last, double& value) {
  // One pass finds the extent of the number and gathers its digits and its
  // exponent, so that the common case converts without a second pass. The
  // signs are taken without a branch: in model output they follow no pattern.
  if (first == last) return {first, false};
  const char* p = first;
  const bool negative = *p == '-';
  p += (*p == '-') | (*p == '+');
  std::uint64_t mantissa = 0;
  const char* const integer = p;
  p = gatherDigits(p, last, mantissa);
  std::ptrdiff_t digits = p - integer;  // leading zeros included
  std::ptrdiff_t scale = 0;             // decimal places among them
  if (p != last && *p == '.') {
    const char* const fraction = ++p;
    p = gatherDigits(p, last, mantissa);
    scale = p - fraction;
    digits += scale;
  }
  if (digits == 0) return {first, false};
  int exponent = 0;
  bool exponentFits = true;
  if (p != last && (*p | 0x20) == 'e') {
    const char* q = p + 1;
    bool exponentNegative = false;
    if (q != last) {
      exponentNegative = *q == '-';
      q += (*q == '-') | (*q == '+');
    }
    const char* const exponentDigits = q;
    for (; q != last; ++q) {
      const unsigned digit = digitValue(*q);
      if (digit > 9) break;
      if (exponent < 100000) {
        exponent = exponent * 10 + static_cast<int>(digit);
      } else {
        exponentFits = false;
      }
    }
    if (q != exponentDigits) {
      p = q;
      if (exponentNegative) exponent = -exponent;
    } else {
      exponent = 0;
    }
  }
  // Exact fast path: a mantissa of at most 2^53 and a power of ten of at
  // most 10^22 are both exact doubles, so one multiplication or division
  // rounds correctly. Beyond 19 digits the gathered mantissa has wrapped and
  // is not used.
  const std::ptrdiff_t power = exponent - scale;
  if (digits <= kFastDigits && exponentFits && mantissa <= (std::uint64_t{1} << 53) && power >= -22 &&
      power <= 22) {
    // The mantissa fits 53 bits, so the signed conversion is exact and cheaper.
    double result = static_cast<double>(static_cast<std::int64_t>(mantissa));
    result = power < 0 ? result / kPowersOfTen[-power] : result * kPowersOfTen[power];
    value = negative ? -result : result;
    return {p, true};
  }
  // from_chars takes a minus sign but no plus sign.
  const char* const start = *first == '+' ? first + 1 : first;
  double result;
  const auto [end, error] = std::from_chars(start, p, result, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    if (!convertOutOfRange(start, p, value)) return {first, false};
    return {p, true};
  }
  if (error != std::errc() || end != p) return {first, false};
  value = result;
  return {p, true};
}

ScanResult scanInt(const char* first, const char* last, int& value) {
  const char* p = first;
  if (p != last && (*p == '+' || *p == '-')) ++p;
  const char* const digitsEnd = skipDigits(p, last);
  if (digitsEnd == p) return {first, false};
  const char* const start = *first == '+' ? first + 1 : first;
  int result;
  const auto [end, error] = std::from_chars(start, digitsEnd, result);
  if (error != std::errc() || end != digitsEnd) return {first, false};
  value = result;
  return {digitsEnd, true};
}

bool readDouble(std::string_view text, double& value) {
  const char* const last = text.data() + text.size();
  return scanNumber(skipSpace(text.data(), last), last, value).ok;
}

int readInts(std::string_view text, int* values, int count) {
  const char* p = text.data();
  const char* const last = p + text.size();
  for (int n = 0; n < count; ++n) {
    const ScanResult scanned = scanInt(skipSpace(p, last), last, values[n]);
    if (!scanned.ok) return n;
    p = scanned.ptr;
  }
  return count;
}

bool readRecord(std::string_view text, int& integer, double* reals, int count) {
  const char* p = text.data();
  const char* const last = p + text.size();
  int scannedInteger;
  const ScanResult first = scanInt(skipSpace(p, last), last, scannedInteger);
  if (!first.ok) return false;
  p = first.ptr;
  constexpr int kMaxReals = 8;
  double scanned[kMaxReals];
  if (count > kMaxReals) return false;
  for (int n = 0; n < count; ++n) {
    const ScanResult real = scanNumber(skipSpace(p, last), last, scanned[n]);
    if (!real.ok) return false;
    p = real.ptr;
  }
  integer = scannedInteger;
  for (int n = 0; n < count; ++n) reals[n] = scanned[n];
  return true;
}

}  // namespace gridfile
