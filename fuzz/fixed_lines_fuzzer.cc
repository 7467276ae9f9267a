// The parallel read of lines of one length, in parts of a line or more, on
// any bytes, held to the line-by-line read of the same file: it succeeds
// exactly when LineReader hands out `count` lines of that length, each with
// its line feed, and then every line and the values readRow takes from it
// are the same, bit for bit, whatever lies behind the line in memory.
//
// Input: a header line, then the lines. The data part begins behind the
// header; the length is that of its first line; the count is as many whole
// lines as follow, and one more when the header's first byte is odd (a file
// that ends early).
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/input_files.h"
#include "gridfile/failure.h"
#include "gridfile/fixed_lines.h"
#include "gridfile/line_reader.h"
#include "gridfile/rows.h"

using fuzz::check;

namespace {

constexpr int kValues = 4;

// What one line gave: its bytes and the values and status readRow read.
struct LineResult {
  std::string text;
  double values[kValues];
  gridfile::RowResult row;
  bool seen = false;

  bool operator==(const LineResult& other) const {
    return text == other.text && std::memcmp(values, other.values, sizeof values) == 0 &&
           row.status == other.row.status && row.column == other.row.column;
  }
};

LineResult resultOf(std::string_view line) {
  LineResult result;
  result.text = line;
  std::memset(result.values, 0, sizeof result.values);
  result.row = gridfile::readRow(line, kValues, [&](int i, double value) { result.values[i - 1] = value; });
  result.seen = true;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeFiles(data, size, {"fixed.txt"});
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t headerEnd = input.find('\n');
  if (headerEnd == std::string_view::npos) return 0;
  const std::size_t offset = headerEnd + 1;
  const std::size_t firstEnd = input.find('\n', offset);
  if (firstEnd == std::string_view::npos) return 0;
  const std::size_t length = firstEnd + 1 - offset;
  const std::size_t count = (size - offset) / length + (data[0] & 1);
  const std::string path = fuzz::scratchPath("fixed.txt");

  // The line-by-line read: the lines and whether all are regular.
  std::vector<LineResult> expected;
  bool regular = true;
  try {
    gridfile::LineReader reader(path);
    std::string_view line;
    check(reader.next(line) && reader.offset() == offset, "the header line is not where it was found");
    for (std::size_t n = 0; n < count && regular; ++n) {
      regular = reader.next(line) && reader.offset() == offset + (n + 1) * length && line.size() == length - 1;
      if (regular) expected.push_back(resultOf(line));
    }
  } catch (const gridfile::Failure&) {
    check(false, "a readable file failed");
  }

  std::vector<LineResult> found(count);
  std::mutex mutex;
  const gridfile::PartWork work = [&](std::size_t, std::size_t) -> gridfile::BlockWork {
    return gridfile::eachLineTo([&](std::string_view line, std::size_t n) {
      LineResult result = resultOf(line);
      const std::lock_guard lock(mutex);
      check(n < count && !found[n].seen, "a line handed out twice or beyond the count");
      found[n] = std::move(result);
      return true;
    });
  };
  // One set of part threads for all inputs: a thread started for each
  // would leave the sanitizer's record of it behind, memory that grows
  // with every input of a long run.
  static gridfile::PartThreads threads;
  bool read = false;
  try {
    gridfile::LineReader reader(path);
    std::string_view line;
    check(reader.next(line) && reader.offset() == offset, "the header line is not where it was found");
    read = gridfile::readFixedLines(reader, offset, count, length, work, 1, &threads);
    // The parts read at offsets of their own: the reader goes on where it stood.
    check(reader.offset() == offset, "the parallel read moved the reader");
    if (!expected.empty()) {
      check(reader.next(line) && resultOf(line) == expected.front(), "the parallel read moved the file's position");
    }
  } catch (const gridfile::Failure&) {
    check(false, "a file that nobody changed failed the parallel read");
  }
  if (count < 2) {
    check(!read, "a single part was read in parallel");
    return 0;
  }
  // A machine with one hardware thread never reads in parallel.
  if (!read && regular && gridfile::partsFor(count * length, 1) < 2) return 0;
  check(read == regular, "the parallel read disagrees with the line-by-line read on the lines' regularity");
  if (read) check(found == expected, "a line or its values differ from the line-by-line read");
  return 0;
}
