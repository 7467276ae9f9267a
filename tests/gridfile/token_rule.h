#pragma once

#include "gridfile/scan.h"
#include "gridfile/tokens.h"
#include "gridfile/values.h"

namespace gridfile::test_rule {

// What nextValue must do, taken the slow way, a byte at a time: the
// separators, the number at the start of the token by scanNumber (checked
// against strtod), the rest of its token. Any byte that is neither a
// separator nor part of a number, a NUL too, ends the number and belongs to
// its token.
inline RowStatus nextByTokens(const char*& p, const char* last, double& value) {
  p = skipSeparators(p, last);
  if (p == last) return RowStatus::kMissing;
  const ScanResult scanned = scanNumber(p, last, value);
  if (!scanned.ok) return RowStatus::kNotNumber;
  p = skipToken(scanned.ptr, last);
  return RowStatus::kOk;
}

}  // namespace gridfile::test_rule
