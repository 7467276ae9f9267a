#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace gridfile {

// Streams a text file line by line through one reusable block buffer.
// A line is handed out as a view into the buffer, without its line feed,
// valid until the next call; it is read whole whatever its length (the
// buffer grows to hold the longest line). A last line without a line feed
// is a line. A carriage return before the line feed is left in the line:
// every caller treats it as white space.
class LineReader {
 public:
  // Opens `path` for reading; throws cannotRead(path) if it can't.
  explicit LineReader(std::string path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, or false at the end of the file. A read error that is
  // not the end of the file (a directory, say) throws cannotRead(path).
  bool next(std::string_view& line);

  // Closes the file early; returns what fclose returned.
  int close();

  const std::string& path() const { return path_; }

 private:
  bool fill();

  std::string path_;
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t begin_ = 0;    // start of the unread part
  std::size_t scanned_ = 0;  // bytes after begin_ known to hold no line feed
  std::size_t end_ = 0;      // end of the bytes read
  bool atEnd_ = false;
};

}  // namespace gridfile
