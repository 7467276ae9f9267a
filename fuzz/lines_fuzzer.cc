// The shared reading layer on any bytes: lines, tokens, key lines, data rows
// and the number and integer scanners, each held to a plain model of what it
// promises. Number values are compared with the C library's strtod and
// strtol on the prefix the grammar gives; the values of a data row, which the
// row loops take by fixed fields and vectors, with the token rule read a
// byte at a time.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/input_files.h"
#include "gridfile/failure.h"
#include "gridfile/key_line.h"
#include "gridfile/line_reader.h"
#include "gridfile/rows.h"
#include "gridfile/scan.h"
#include "gridfile/tokens.h"
#include "gridfile/vector_isa.h"

using fuzz::check;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isTokenSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* skipDigits(const char* p, const char* last) {
  while (p != last && isDigit(*p)) ++p;
  return p;
}

// The length of the longest prefix of the form
//   [+-]? ( digits [ "." digits* ] | "." digits ) ( [eE] [+-]? digits )?
std::size_t numberExtent(const char* first, const char* last) {
  const char* p = first;
  if (p != last && (*p == '+' || *p == '-')) ++p;
  const char* const integer = p;
  p = skipDigits(p, last);
  if (p != integer) {
    if (p != last && *p == '.') p = skipDigits(p + 1, last);
  } else {
    if (p == last || *p != '.') return 0;
    const char* const fraction = p + 1;
    p = skipDigits(fraction, last);
    if (p == fraction) return 0;
  }
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    const char* const digits = q;
    q = skipDigits(q, last);
    if (q != digits) p = q;
  }
  return static_cast<std::size_t>(p - first);
}

std::size_t integerExtent(const char* first, const char* last) {
  const char* p = first;
  if (p != last && (*p == '+' || *p == '-')) ++p;
  const char* const digits = p;
  p = skipDigits(p, last);
  return p == digits ? 0 : static_cast<std::size_t>(p - first);
}

bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

constexpr double kUntouched = 31415.9265;

void checkNumber(const char* first, const char* last) {
  double value = kUntouched;
  const gridfile::ScanResult result = gridfile::scanNumber(first, last, value);
  const std::size_t extent = numberExtent(first, last);
  if (extent == 0) {
    check(!result.ok && result.ptr == first && sameDouble(value, kUntouched), "scanNumber took a non-number");
    return;
  }
  const std::string copy(first, extent);
  char* end = nullptr;
  const double expected = std::strtod(copy.c_str(), &end);
  check(end == copy.c_str() + copy.size(), "strtod disagrees on the extent of a number");
  if (std::isinf(expected)) {
    check(!result.ok && result.ptr == first && sameDouble(value, kUntouched), "scanNumber took an overflow");
    return;
  }
  check(result.ok, "scanNumber refused a number");
  check(result.ptr == first + extent, "scanNumber ended a number in the wrong place");
  check(sameDouble(value, expected), "scanNumber rounded differently from strtod");
}

void checkInteger(const char* first, const char* last) {
  int value = 271828;
  const gridfile::ScanResult result = gridfile::scanInt(first, last, value);
  const std::size_t extent = integerExtent(first, last);
  bool representable = false;
  long expected = 0;
  if (extent > 0) {
    const std::string copy(first, extent);
    errno = 0;
    expected = std::strtol(copy.c_str(), nullptr, 10);
    representable = errno == 0 && expected >= INT_MIN && expected <= INT_MAX;
  }
  if (!representable) {
    check(!result.ok && result.ptr == first && value == 271828, "scanInt took a non-integer");
    return;
  }
  check(result.ok && result.ptr == first + extent && value == expected, "scanInt misread an integer");
}

// Tokens lie in order, hold no separator, and only separators lie between them.
void checkTokens(std::string_view line) {
  const char* const last = line.data() + line.size();
  const char* previousEnd = line.data();
  int count = 0;
  for (const char* p = gridfile::skipSeparators(line.data(), last); p != last;
       p = gridfile::skipSeparators(p, last)) {
    const char* const end = gridfile::skipToken(p, last);
    const std::string_view token(p, static_cast<std::size_t>(end - p));
    p = end;
    ++count;
    check(!token.empty(), "an empty token");
    check(token.data() >= previousEnd && token.data() + token.size() <= line.data() + line.size(),
          "a token outside its line");
    for (const char* p = previousEnd; p != token.data(); ++p) check(isTokenSeparator(*p), "a gap holds data");
    for (const char c : token) check(!isTokenSeparator(c), "a token holds a separator");
    previousEnd = token.data() + token.size();
    checkNumber(token.data(), token.data() + token.size());
    checkInteger(token.data(), token.data() + token.size());
  }
  check(gridfile::hasToken(line) == (count > 0), "hasToken disagrees with the tokens");
  for (const char* p = previousEnd; p != line.data() + line.size(); ++p) {
    check(isTokenSeparator(*p), "data after the last token");
  }

}

using gridfile::RowStatus;

// The next value of a data line by the token rule, a byte at a time: the
// separators, the number at the start of the token (its extent by the
// grammar, its value by strtod), the rest of the token. Any other byte, a
// NUL too, ends the number and belongs to its token. A number beyond the
// largest double is not one, as the scanners refuse it.
RowStatus valueByTokens(const char*& p, const char* last, double& value) {
  while (p != last && isTokenSeparator(*p)) ++p;
  if (p == last) return RowStatus::kMissing;
  const std::size_t extent = numberExtent(p, last);
  if (extent == 0) return RowStatus::kNotNumber;
  const std::string copy(p, extent);
  value = std::strtod(copy.c_str(), nullptr);
  if (std::isinf(value)) return RowStatus::kNotNumber;
  p += extent;
  while (p != last && !isTokenSeparator(*p)) ++p;
  return RowStatus::kOk;
}

// The values of a line by the token rule up to the first token that is not
// a number, and how the line ends: not a number there, else missing.
struct RuleRow {
  std::vector<double> values;
  RowStatus end;
};

RuleRow rowByTokens(std::string_view line) {
  RuleRow row;
  const char* p = line.data();
  const char* const last = p + line.size();
  for (;;) {
    double value;
    row.end = valueByTokens(p, last, value);
    if (row.end != RowStatus::kOk) return row;
    row.values.push_back(value);
  }
}

// readRow (or, with kInPairs, readRowInPairs, which peakrate and profrate
// take in their AVX2 build) of `count` values against the token rule: each
// value bit for bit and in turn, then the status and the column where the
// row ends.
template <bool kInPairs = false>
[[gnu::always_inline]] inline void checkRowOf(std::string_view line, const RuleRow& rule, int count) {
  std::size_t stored = 0;
  const auto store = [&](int i, double value) {
    check(i == static_cast<int>(stored) + 1, "readRow skipped a value");
    check(stored < rule.values.size(), "readRow read a value that is not there");
    check(sameDouble(value, rule.values[stored]), "readRow read a value other than the token's");
    ++stored;
  };
  gridfile::RowResult row;
  if constexpr (kInPairs) {
    row = gridfile::readRowInPairs(line, count, store);
  } else {
    row = gridfile::readRow(line, count, store);
  }
  const auto wanted = static_cast<std::size_t>(count);
  if (wanted <= rule.values.size()) {
    check(row.status == RowStatus::kOk && stored == wanted, "readRow ended a row that holds its values");
    return;
  }
  check(row.status == rule.end, "readRow ended a row with another status than the token rule");
  check(stored == rule.values.size() && row.column == static_cast<int>(stored) + 1, "readRow named the wrong column");
}

// The row loops' values against the token rule: readRow of one value more
// than the line's numbers, and of just its numbers; and the steps of a wind
// field's line, nextPointValue first, then nextValue to the end.
[[gnu::always_inline]] inline void checkRowWith(std::string_view line, const RuleRow& rule) {
  const auto numbers = static_cast<int>(rule.values.size());
  checkRowOf(line, rule, numbers + 1);
  if (numbers > 0) checkRowOf(line, rule, numbers);

  const char* p = line.data();
  const char* const last = p + line.size();
  for (std::size_t n = 0;; ++n) {
    double value = kUntouched;
    const RowStatus status = n == 0 ? gridfile::nextPointValue(p, last, value) : gridfile::nextValue(p, last, value);
    check(p >= line.data() && p <= last, "a value ended outside its line");
    if (n == rule.values.size()) {
      check(status == rule.end, "a value where the token rule has none, or another status");
      return;
    }
    check(status == RowStatus::kOk, "no value where the token rule has one");
    check(sameDouble(value, rule.values[n]), n == 0 ? "nextPointValue read a value other than the token's"
                                                    : "nextValue read a value other than the token's");
  }
}

// The checks built twice, as the readers build their row loops: for the
// baseline and for processors with AVX2, which the programs take where they
// run on one.
void checkRowBaseline(std::string_view line, const RuleRow& rule) { checkRowWith(line, rule); }
GRIDFILE_AVX2 void checkRowAvx2(std::string_view line, const RuleRow& rule) {
  checkRowWith(line, rule);
  const auto numbers = static_cast<int>(rule.values.size());
  checkRowOf<true>(line, rule, numbers + 1);
  if (numbers > 0) checkRowOf<true>(line, rule, numbers);
#ifdef GRIDFILE_FIELD_PAIRS
  // A wind field's line as windrate's AVX2 build takes it: the height, then
  // the three velocities from one vector where they end the line.
  const char* p = line.data();
  const char* const last = p + line.size();
  double height = kUntouched;
  if (gridfile::nextPointValue(p, last, height) != RowStatus::kOk) return;
  double velocities[3] = {kUntouched, kUntouched, kUntouched};
  if (gridfile::detail::tripleFields(p, last, velocities[0], velocities[1], velocities[2])) {
    check(rule.values.size() == 4, "tripleFields read three values where the token rule has not");
    for (std::size_t n = 0; n < 3; ++n) {
      check(sameDouble(velocities[n], rule.values[n + 1]), "tripleFields read a value other than the token's");
    }
  }
#endif
}

void checkRow(std::string_view line) {
  const RuleRow rule = rowByTokens(line);
  checkRowBaseline(line, rule);
  if (gridfile::hasAvx2()) checkRowAvx2(line, rule);
}

void checkHeaderLine(std::string_view line) {
  std::string folded;
  const std::string_view lower = gridfile::foldLower(line, folded);
  check(lower.size() == line.size(), "folding changed the length");
  for (std::size_t n = 0; n < line.size(); ++n) {
    const char c = line[n];
    const char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    check(lower[n] == expected, "folding changed more than A to Z");
  }
  double value;
  gridfile::readDouble(line, value);
  const char* const last = line.data() + line.size();
  const char* const start = gridfile::skipSpace(line.data(), last);
  for (const char* p = line.data(); p != start; ++p) check(std::strchr(" \t\r\n\v\f", *p) != nullptr, "skipSpace");
  checkNumber(start, last);
  checkInteger(start, last);
  int values[3];
  const int read = gridfile::readInts(line, values, 3);
  check(read >= 0 && read <= 3, "readInts read a count it was not asked for");
  int index;
  double reals[6];
  gridfile::readRecord(line, index, reals, 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeFiles(data, size, {"lines.txt"});
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::scratchPath("lines.txt");
  try {
    // The lines, each with a line feed put back, give the input again; only
    // the last line may lack its line feed.
    std::size_t offset = 0;
    std::size_t dataLines = 0;
    {
      gridfile::LineReader reader(path);
      std::string_view line;
      while (reader.next(line)) {
        check(input.substr(offset, line.size()) == line, "a line differs from the input");
        offset += line.size();
        check(line.find('\n') == std::string_view::npos, "a line holds a line feed");
        if (offset < input.size()) {
          check(input[offset] == '\n', "a line ends before its line feed");
          ++offset;
        }
        if (gridfile::hasToken(line)) ++dataLines;
        checkTokens(line);
        checkRow(line);
        checkHeaderLine(line);
      }
      check(offset == input.size(), "lines are missing");
    }
    gridfile::LineReader reader(path);
    std::string_view line;
    std::size_t found = 0;
    while (gridfile::nextDataLine(reader, line)) ++found;
    check(found == dataLines, "nextDataLine skipped a line with data");
  } catch (const gridfile::Failure&) {
    check(false, "a readable file failed");
  }
  return 0;
}
