// The shared reading layer on any bytes: lines, tokens, key lines, data rows
// and the number and integer scanners, each held to a plain model of what it
// promises. Number values are compared with the C library's strtod and
// strtol on the prefix the grammar gives.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/input_files.h"
#include "gridfile/failure.h"
#include "gridfile/key_line.h"
#include "gridfile/line_reader.h"
#include "gridfile/rows.h"
#include "gridfile/scan.h"
#include "gridfile/tokens.h"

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

  // A row of one value more than the line holds ends missing, or not a number
  // at the first token that does not begin with one.
  int stored = 0;
  const gridfile::RowResult row = gridfile::readRow(line, count + 1, [&](int i, double) {
    check(i == stored + 1, "readRow skipped a value");
    ++stored;
  });
  check(row.status != gridfile::RowStatus::kOk, "readRow read a value that is not there");
  check(row.column == stored + 1, "readRow named the wrong column");
  check(row.status == gridfile::RowStatus::kNotNumber || stored == count, "readRow missed a value");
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
