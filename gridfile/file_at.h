#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace gridfile {

// The parallel read reads the very file that the run opened, through the
// handle it opened, from several threads at once: never the file's path
// again, which another file (or a FIFO) may have been renamed onto since.

// What tells that an open file changed: its kind, size and modification
// time. Two states taken of one handle are equal when nothing was written
// to it in between (a write moves the time, a truncation the size). The
// status change time would not do: it moves too when the file is renamed
// over, or unlinked, which leaves its bytes as they were.
struct FileState {
  bool regular = false;  // a file on disk, not a pipe, device or folder
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's finest unit

  bool operator==(const FileState&) const = default;
};

// The state of `file` now; not regular when it cannot be told.
FileState stateOf(std::FILE* file);

// Reads `bytes` bytes from byte `offset` of `file` into `buffer`, as often
// and from as many threads at once as asked, without a seek in between.
// False when they cannot all be read (an error, or the end of the file).
// On Windows it moves the handle's position: a KeptPosition restores it.
bool readAt(std::FILE* file, std::uint64_t offset, char* buffer, std::size_t bytes);

// Keeps the position of `file` from here to its end, where the next read
// of the stream goes on: readAt leaves it alone on POSIX, not on Windows.
class KeptPosition {
 public:
  explicit KeptPosition(std::FILE* file);
  ~KeptPosition();
  KeptPosition(const KeptPosition&) = delete;
  KeptPosition& operator=(const KeptPosition&) = delete;

 private:
#ifdef _WIN32
  void* handle_;
  std::int64_t position_ = 0;
  bool known_ = false;
#endif
};

}  // namespace gridfile
