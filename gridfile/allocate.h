#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace gridfile {

// Asks the system to back a large array with huge pages: a grid of
// hundreds of megabytes then costs a few hundred page faults instead of
// tens of thousands, and the readers' strided writes stay within the
// translation cache. A hint only; where it is not understood nothing changes.
inline void preferHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
  if (bytes < 2 * kHugePage) return;
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (first + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (first + bytes) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// The one large array a reader holds: extents[0] * extents[1] * ... elements
// of T, left uninitialised (the reader fills every one). Null when the count
// or its bytes cannot be represented, or when the memory cannot be had, so
// that a declared grid size can never overflow or abort the program.
//
// The fuzz build defines GRIDFILE_FUZZ_MAX_BYTES: a larger array is refused
// like one that cannot be had, so that a declared size cannot exhaust the
// fuzzer's memory, and every byte of an array starts as 0xFF (a NaN that no
// reader stores), so that a fuzz target can find a cell left unfilled.
// Normal builds have neither.
template <typename T>
std::unique_ptr<T[]> allocateArray(std::initializer_list<std::uint64_t> extents) {
#ifdef GRIDFILE_FUZZ_MAX_BYTES
  constexpr std::uint64_t kMaxElements = std::uint64_t{GRIDFILE_FUZZ_MAX_BYTES} / sizeof(T);
#else
  constexpr std::uint64_t kMaxElements = std::numeric_limits<std::size_t>::max() / sizeof(T);
#endif
  std::uint64_t count = 1;
  for (const std::uint64_t extent : extents) {
    if (extent != 0 && count > kMaxElements / extent) return nullptr;
    count *= extent;
  }
  std::unique_ptr<T[]> array(new (std::nothrow) T[static_cast<std::size_t>(count)]);
  if (array) preferHugePages(array.get(), static_cast<std::size_t>(count) * sizeof(T));
#ifdef GRIDFILE_FUZZ_MAX_BYTES
  if (array) std::memset(static_cast<void*>(array.get()), 0xFF, static_cast<std::size_t>(count) * sizeof(T));
#endif
  return array;
}

}  // namespace gridfile
