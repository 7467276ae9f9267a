#pragma once

#include <cstdint>
#include <cstdio>

namespace gridfile {

// Moves `file` to byte `offset`, past 2 GiB as well (a long is 32 bits on
// Windows). False when the file cannot be moved there.
inline bool seekFile(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

}  // namespace gridfile
