#pragma once

#include <string_view>

#include "gridfile/line_reader.h"
#include "gridfile/scan.h"
#include "gridfile/tokens.h"
#include "gridfile/values.h"

namespace gridfile {

// The next line of a data part that holds a token; lines without any token
// carry no data and are skipped. False at the end of the file.
inline bool nextDataLine(LineReader& reader, std::string_view& line) {
  while (reader.next(line)) {
    if (hasToken(line)) return true;
  }
  return false;
}

// How reading one row of a scalar layout ended.
struct RowResult {
  RowStatus status;
  int column;  // the 1-based index of the faulty value
};

// Reads the values i = 1..count of one row of a scalar layout; each value is
// a token that begins with a number. Tokens after the count-th are ignored.
// store(i, value) receives each value in turn. The line is one that a
// LineReader handed out: kScanPadding bytes behind it may be read.
template <typename Store>
[[gnu::always_inline]] inline RowResult readRow(std::string_view line, int count, Store&& store) {
  const char* p = line.data();
  const char* const last = p + line.size();
  for (int i = 1; i <= count; ++i) {
    double value;
    const RowStatus status = nextValue(p, last, value);
    if (status != RowStatus::kOk) return {status, i};
    store(i, value);
  }
  return {RowStatus::kOk, 0};
}

}  // namespace gridfile
