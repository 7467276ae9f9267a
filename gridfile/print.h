#pragma once

#include <cstdarg>
#include <string>

namespace gridfile {

// Prints report text to standard output as std::printf does with the C
// library of Linux, on every platform. MinGW-w64's printf writes a NaN
// without its sign ("nan" where Linux shows "-nan"), so on Windows the text
// comes from formatted() instead.
[[gnu::format(printf, 1, 2)]] void print(const char* format, ...);

// `format` filled in conversion by conversion with the C library's
// snprintf, except that a value that is not finite is written as the C
// library of Linux writes it: "inf" or "nan" with its sign, padded with
// blanks. Knows the conversions of printf without "*" and "n".
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);
std::string formatted(const char* format, std::va_list args);

}  // namespace gridfile
