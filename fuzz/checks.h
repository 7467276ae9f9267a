#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "fuzz/input_files.h"
#include "gridfile/failure.h"

namespace fuzz {

// A reader's failure carries one of the exit codes it may end with, never
// success, and a message to print.
inline void checkFailure(const gridfile::Failure& failure, std::initializer_list<int> codes) {
  bool known = false;
  for (const int code : codes) known = known || failure.code == code;
  check(known, "a failure with an exit code the reader does not have");
  check(!failure.message.empty(), "a failure without a message");
}

// Every one of `count` values was stored by the reader: none still holds the
// all-ones bytes that the fuzz build's allocateArray starts an array with.
inline void checkFilled(const double* values, std::size_t count, const char* what) {
  constexpr std::uint64_t kUnfilled = ~std::uint64_t{0};
  for (std::size_t n = 0; n < count; ++n) {
    std::uint64_t bits;
    std::memcpy(&bits, &values[n], sizeof bits);
    check(bits != kUnfilled, what);
  }
}

}  // namespace fuzz
