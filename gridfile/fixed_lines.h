#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "gridfile/line_reader.h"
#include "gridfile/part_threads.h"

namespace gridfile {

// The data part of a large grid is read in several threads when its lines
// all have one length: each thread reads its own contiguous share of the
// lines, at their offsets, through the handle by which the run opened the
// file, so that all of them read that file whatever becomes of its path.
// This is only ever a faster way to the same values. It reports nothing
// but a file changed under the read: whatever is irregular makes it give
// up, and the caller reads the whole data part again, one line after the
// other, with the code that gives every message.

// The work on one block of a part's lines: `count` lines of `length`
// bytes, line feed included, from `block` on, the first of them line
// `index` of all, with kScanPadding readable bytes behind the block. False
// when a line is not one the caller takes here. One call a block, so that
// the caller's loop over its lines (eachLine) is its own, inline.
using BlockWork = std::function<bool(const char* block, std::size_t count, std::size_t length, std::size_t index)>;

// Makes the work of the part that holds the lines first .. first + count - 1,
// which gets them in this order; what a part needs for itself (a window of
// rows) is its own. Called for every part before any starts: a part's
// thread allocates nothing.
using PartWork = std::function<BlockWork(std::size_t first, std::size_t count)>;

// True when the `length` bytes at `line` are a line of a block: its last
// byte is its line feed, and its only one.
[[gnu::always_inline]] inline bool isWholeLine(const char* line, std::size_t length) {
  return findLineFeed(line, line + length) == line + length - 1;
}

// Hands each line of a block to take(line, index): without its line feed
// (a carriage return stays in it, as LineReader leaves it), once it is
// known to be a whole line. False as soon as a line is not, or take
// refuses one.
template <typename Take>
[[gnu::always_inline]] inline bool eachLine(const char* block, std::size_t count, std::size_t length,
                                            std::size_t index, Take&& take) {
  for (std::size_t n = 0; n < count; ++n) {
    const char* const line = block + n * length;
    if (!isWholeLine(line, length) || !take(std::string_view(line, length - 1), index + n)) return false;
  }
  return true;
}

// A block work that hands each line to `take`, as eachLine does, through a
// std::function: for lines few or slow enough that a call each costs
// nothing that matters (the tests' and the fuzz target's).
inline BlockWork eachLineTo(std::function<bool(std::string_view line, std::size_t index)> take) {
  return [take = std::move(take)](const char* block, std::size_t count, std::size_t length, std::size_t index) {
    return eachLine(block, count, length, index, take);
  };
}

// The length, line feed included, of the next line of `reader`, which it
// reads: the length that every line of a data part must have for
// readFixedLines to take it. 0 when no line is left, or the last one has
// no line feed.
inline std::size_t nextLineLength(LineReader& reader) {
  const std::uint64_t start = reader.offset();
  std::string_view line;
  if (!reader.next(line)) return 0;
  const std::uint64_t length = reader.offset() - start;
  return length == line.size() + 1 ? static_cast<std::size_t>(length) : 0;
}

// The least bytes a part is worth a thread of its own for.
inline constexpr std::uint64_t kPartBytes = std::uint64_t{4} << 20;

// How many parts `bytes` of lines are read in: one a hardware thread, at
// most eight, each at least `minPartBytes`. Below two it is not worth it.
std::size_t partsFor(std::uint64_t bytes, std::uint64_t minPartBytes);

// Reads the `count` lines of `length` bytes, line feed included, that start
// at byte `offset` of the file that `reader` has open, in partsFor parts of
// contiguous lines, each in a thread of `threads` (of its own when none is
// given), and hands every line to the work of its part. Every line must end
// in its line feed and hold no other. True when every line was read and
// taken. False when there are fewer than two parts, or the file is no
// regular file (a pipe, a device) or holds fewer bytes, or the lines are
// longer than 1 MiB (they are left to LineReader), or a line is not of
// that form, or a work refused a line, or the file could not be read in
// full, or anything threw, or the threads could not be started: all parts
// then stop soon, and nothing escapes. `reader` reads on from where it
// stood. Throws cannotRead(reader.path()) when the file is not as it was
// when `reader` opened it (written to or cut since, its size or times
// moved): a report of its bytes would mix two files.
bool readFixedLines(LineReader& reader, std::uint64_t offset, std::size_t count, std::size_t length,
                    const PartWork& work, std::uint64_t minPartBytes = kPartBytes, PartThreads* threads = nullptr);

}  // namespace gridfile
