/*
 * Works on an already open stream beneath stdio: it takes the system's handle or descriptor from
 * the FILE* and asks that for the file's state or for bytes at an offset. Windows and POSIX each
 * have their own form of every function. On Windows a KeptPosition has to be made before the first
 * readAt and outlive the last one; on POSIX pread never moves the position, so the class is empty
 * there.
 */
#include "gridfile/file_at.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gridfile {

#ifdef _WIN32

namespace {

HANDLE handleOf(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

std::int64_t ticksOf(const FILETIME& time) {
  // Widened before the shift, as 32 bits would lose the high half: high 1 and low 5 give
  // 4294967301.
  return static_cast<std::int64_t>(std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
}

}  // namespace

FileState stateOf(std::FILE* file) {
  FileState state;
  const HANDLE handle = handleOf(file);
  BY_HANDLE_FILE_INFORMATION information;
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &information)) {
    return state;
  }
  state.regular = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  state.size = std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
  state.modified = ticksOf(information.ftLastWriteTime);
  return state;
}

// ReadFile with the offset in its OVERLAPPED on the handle the stream reads
// by: the system serves each call at its own offset, one after the other.
bool readAt(std::FILE* file, std::uint64_t offset, char* buffer, std::size_t bytes) {
  const HANDLE handle = handleOf(file);
  while (bytes > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes, std::size_t{1} << 30));
    DWORD got = 0;
    // A read that succeeds with no bytes must end the loop too, or it would repeat forever.
    if (!ReadFile(handle, buffer, wanted, &got, &at) || got == 0) return false;
    buffer += got;
    bytes -= got;
    offset += got;
  }
  return true;
}

KeptPosition::KeptPosition(std::FILE* file) : handle_(handleOf(file)) {
  LARGE_INTEGER position;
  // A move by zero from the current place only reports the position; if it fails, the destructor
  // leaves the handle alone.
  known_ = SetFilePointerEx(handle_, LARGE_INTEGER{}, &position, FILE_CURRENT) != 0;
  position_ = position.QuadPart;
}

KeptPosition::~KeptPosition() {
  if (!known_) return;
  LARGE_INTEGER position;
  position.QuadPart = position_;
  SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN);
}

#else

FileState stateOf(std::FILE* file) {
  FileState state;
  struct stat status;
  if (fstat(fileno(file), &status) != 0) return state;
  state.regular = S_ISREG(status.st_mode);
  state.size = static_cast<std::uint64_t>(status.st_size);
  // 2 s and 5 ns give 2000000005.
  state.modified = std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
  return state;
}

bool readAt(std::FILE* file, std::uint64_t offset, char* buffer, std::size_t bytes) {
  const int descriptor = fileno(file);
  while (bytes > 0) {
    const std::size_t wanted = std::min<std::size_t>(bytes, SSIZE_MAX);
    const ssize_t got = pread(descriptor, buffer, wanted, static_cast<off_t>(offset));
    // Interrupted before any byte arrived: nothing has advanced, so the same read is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    // A short read is no failure: 60 of 100 bytes at offset 500 leave 40 to read at 560.
    buffer += got;
    bytes -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

KeptPosition::KeptPosition(std::FILE*) {}
KeptPosition::~KeptPosition() = default;

#endif

}  // namespace gridfile
