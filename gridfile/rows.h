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

// readRow for the row loops' AVX2 build: two fields of " %10.3e" taken
// from one vector where the row holds them, one value at a time elsewhere.
// The same values and results as readRow.
template <typename Store>
[[gnu::always_inline]] inline RowResult readRowInPairs(std::string_view line, int count, Store&& store) {
#ifdef GRIDFILE_FIELD_PAIRS
  const char* p = line.data();
  const char* const last = p + line.size();
  int i = 1;
  while (i < count) {
    double first;
    double second;
    if (detail::scientificPair(p, last, first, second)) {
      store(i, first);
      store(i + 1, second);
      i += 2;
      p += 2 * detail::kFieldLength;
      continue;
    }
    const RowStatus status = nextValue(p, last, first);
    if (status != RowStatus::kOk) return {status, i};
    store(i, first);
    ++i;
  }
  if (i == count) {
    double value;
    const RowStatus status = nextValue(p, last, value);
    if (status != RowStatus::kOk) return {status, i};
    store(i, value);
  }
  return {RowStatus::kOk, 0};
#else
  return readRow(line, count, store);
#endif
}

}  // namespace gridfile
