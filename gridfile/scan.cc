#include "gridfile/scan.h"

#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fast_float/fast_float.h>

namespace gridfile {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

ScanResult detail::convertNumber(const char* first, const char* end, double& value) {
  // from_chars takes a minus sign but no plus sign.
  const char* const start = *first == '+' ? first + 1 : first;
  double result;
  const auto [stop, error] = std::from_chars(start, end, result, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    if (!convertOutOfRange(start, end, value)) return {first, false};
    return {end, true};
  }
  if (error != std::errc() || stop != end) return {first, false};
  value = result;
  return {end, true};
}

ScanResult detail::convertHardDecimal(std::uint64_t mantissa, std::ptrdiff_t power, bool negative,
                                      const char* first, const char* end, double& value) {
  // The Eisel-Lemire computation of the library: a 128-bit product with a
  // table of powers of five, exact enough for all but a few texts, which it
  // marks with a negative binary exponent. An overflow, which is not
  // readable, also takes the general conversion, for its result.
  using Format = fast_float::binary_format<double>;
  const fast_float::adjusted_mantissa rounded = fast_float::compute_float<Format>(power, mantissa);
  if (rounded.power2 < 0 || rounded.power2 == Format::infinite_power()) return convertNumber(first, end, value);
  fast_float::to_float(negative, rounded, value);
  return {end, true};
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
