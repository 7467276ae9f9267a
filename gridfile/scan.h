#pragma once

#include <string_view>

namespace gridfile {

// Result of a scan: where the scanned text ends, and whether it gave a value.
// On failure the target is left as it was.
struct ScanResult {
  const char* ptr;
  bool ok;
};

// A real that starts exactly at `first`: the longest prefix of the form
//   [+-]? ( digits [ "." digits* ] | "." digits ) ( [eE] [+-]? digits )?
// correctly rounded, with no locale. "nan", "inf" and hexadecimal forms are
// not numbers. A value beyond the range of double is not readable; an
// underflow reads as the nearest double.
ScanResult scanNumber(const char* first, const char* last, double& value);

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
