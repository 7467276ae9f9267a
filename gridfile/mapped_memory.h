#pragma once

#include <cstddef>
#include <memory>
#include <new>

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace gridfile {

// Memory of its own for a part of the parallel read (its thread's stack,
// its block, its window of rows), mapped from the system instead of taken
// from the heap. Unmapped, it is given back whole: a stack the C library
// maps itself it keeps for later threads, and heap blocks freed between
// small ones that stay leave a hole, address space that the grids read next
// may need under an address-space limit. Windows has no such limit: there
// it is plain heap memory.
struct MappedDeleter {
  std::size_t bytes = 0;
  void operator()(char* memory) const {
#ifdef _WIN32
    ::operator delete[](memory);
#else
    munmap(memory, bytes);
#endif
  }
};
using MappedMemory = std::unique_ptr<char[], MappedDeleter>;

// `bytes` bytes, or null when they cannot be had.
inline MappedMemory mapMemory(std::size_t bytes) {
#ifdef _WIN32
  return MappedMemory(new (std::nothrow) char[bytes], MappedDeleter{bytes});
#else
  void* const memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return MappedMemory(nullptr, MappedDeleter{bytes});
  return MappedMemory(static_cast<char*>(memory), MappedDeleter{bytes});
#endif
}

}  // namespace gridfile
