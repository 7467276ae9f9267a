#pragma once

#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "gridfile/file_at.h"
#include "gridfile/scan.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gridfile {

// The first line feed in `first`..`last`, or null. The short lines of a
// wind field are searched inline (it may read 31 bytes behind `last`, which
// kScanPadding readable bytes behind every line allow); a longer line, and
// the last bytes of a block, by memchr.
inline const char* findLineFeed(const char* first, const char* last) {
#ifdef __SSE2__
  // The first 48 bytes in one step, three vectors whose masks are joined:
  // a line of a wind field (about forty bytes) ends within them.
  if (last - first >= 16) {
    const __m128i feeds = _mm_set1_epi8('\n');
    const auto feedsIn = [&](int offset) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + offset));
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feeds))));
    };
    const std::uint64_t found = feedsIn(0) | feedsIn(16) << 16 | feedsIn(32) << 32;
    if (found != 0) {
      const char* const feed = first + std::countr_zero(found);
      return feed < last ? feed : nullptr;
    }
    first += 48;
  }
#endif
  if (first >= last) return nullptr;
  return static_cast<const char*>(std::memchr(first, '\n', static_cast<std::size_t>(last - first)));
}

// Streams a text file line by line through one reusable block buffer.
// A line is handed out as a view into the buffer, without its line feed,
// valid until the next call; it is read whole whatever its length (the
// buffer grows to hold the longest line). A last line without a line feed
// is a line. A carriage return before the line feed is left in the line:
// every caller treats it as white space. Behind every line at least
// kScanPadding bytes can be read (they are not part of the line), so that
// the row loops may look at a word of text at a time.
class LineReader {
 public:
  // Opens `path` for reading and notes it as an input of the run
  // (noteInput); throws cannotRead(path) if it can't.
  explicit LineReader(std::string path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, or false at the end of the file. A read error that is
  // not the end of the file (a directory, say) throws cannotRead(path).
  // Defined here for the common case, a line feed close behind the last, so
  // that the readers' line loops take it without a call.
  bool next(std::string_view& line) {
    if (scanned_ == 0) {
      char* const start = buffer_.get() + begin_;
      const char* const feed = findLineFeed(start, buffer_.get() + end_);
      if (feed != nullptr) {
        const auto length = static_cast<std::size_t>(feed - start);
        line = std::string_view(start, length);
        begin_ += length + 1;
        return true;
      }
    }
    return nextAcrossBlocks(line);
  }

  // The byte of the file at which the next line begins.
  std::uint64_t offset() const { return base_ + begin_; }

  // Goes back (or on) to byte `offset` of the file: the next line begins
  // there. Within the bytes at hand nothing is read again; elsewhere a
  // seek that fails throws cannotRead(path).
  void seek(std::uint64_t offset);

  // Closes the file early; returns what fclose returned.
  int close();

  const std::string& path() const { return path_; }

  // The open file, null once closed: the parallel read reads it at offsets
  // of its own, and leaves the position the next line is read from alone.
  std::FILE* file() const { return file_; }

  // The file's state when it was opened, to tell whether it changed since.
  const FileState& opened() const { return opened_; }

 private:
  bool nextAcrossBlocks(std::string_view& line);
  bool fill();

  std::string path_;
  std::FILE* file_;
  FileState opened_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::uint64_t base_ = 0;   // the file offset of the buffer's first byte
  std::size_t begin_ = 0;    // start of the unread part
  std::size_t scanned_ = 0;  // bytes after begin_ known to hold no line feed
  std::size_t end_ = 0;      // end of the bytes read
  bool atEnd_ = false;
};

}  // namespace gridfile
