#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace gridfile {

// The data part of a large grid is read in several threads when its lines
// all have one length: each thread reads its own contiguous share of the
// lines from its own handle on the file. This is only ever a faster way to
// the same values. It reports nothing: whatever is irregular makes it give
// up, and the caller reads the whole data part again, one line after the
// other, with the code that gives every message.

// The work on one line: gets the line without its line feed (a carriage
// return stays in it, as LineReader leaves it), with kScanPadding readable
// bytes behind it, and its index among all the lines. False when the line
// is not one the caller takes here.
using LineWork = std::function<bool(std::string_view line, std::size_t index)>;

// Makes the work of the part that holds the lines first .. first + count - 1,
// which gets them in this order; what a part needs for itself (a window of
// rows) is its own. Called for every part before any starts: a part's
// thread allocates nothing.
using PartWork = std::function<LineWork(std::size_t first, std::size_t count)>;

// The least bytes a part is worth a thread of its own for.
inline constexpr std::uint64_t kPartBytes = std::uint64_t{4} << 20;

// How many parts `bytes` of lines are read in: one a hardware thread, at
// most eight, each at least `minPartBytes`. Below two it is not worth it.
std::size_t partsFor(std::uint64_t bytes, std::uint64_t minPartBytes);

// Reads the `count` lines of `length` bytes, line feed included, that start
// at byte `offset` of the file at `path`, in partsFor parts of contiguous
// lines, one thread each, and hands every line to the work of its part.
// Every line must end in its line feed and hold no other. True when every
// line was read and taken. False when there are fewer than two parts, or
// the file is no regular file (a pipe, a device) or holds fewer bytes, or
// the lines are longer than 1 MiB (they are left to LineReader), or a line
// is not of that form, or a work refused a line, or the file could not
// be opened or read in full, or anything threw, or a thread could not be
// started: all parts then stop soon, and nothing escapes. The file is not
// noted as an input of the run: its LineReader did that.
bool readFixedLines(const std::string& path, std::uint64_t offset, std::size_t count, std::size_t length,
                    const PartWork& work, std::uint64_t minPartBytes = kPartBytes);

}  // namespace gridfile
