#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>

namespace gridfile {

// The one large array a reader holds: extents[0] * extents[1] * ... elements
// of T, left uninitialised (the reader fills every one). Null when the count
// or its bytes cannot be represented, or when the memory cannot be had, so
// that a declared grid size can never overflow or abort the program.
template <typename T>
std::unique_ptr<T[]> allocateArray(std::initializer_list<std::uint64_t> extents) {
  constexpr std::uint64_t kMaxElements = std::numeric_limits<std::size_t>::max() / sizeof(T);
  std::uint64_t count = 1;
  for (const std::uint64_t extent : extents) {
    if (extent != 0 && count > kMaxElements / extent) return nullptr;
    count *= extent;
  }
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<std::size_t>(count)]);
}

}  // namespace gridfile
