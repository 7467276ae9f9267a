#pragma once

// The row loops are built for the x86-64 baseline, SSE2, and a second time
// for processors with AVX2, chosen when the program runs: the same
// instructions, but in their three-operand forms, which spare the copies
// of the vector constants that SSE2's two-operand forms need.
#if defined(__x86_64__) && defined(__GNUC__)
#define GRIDFILE_AVX2 [[gnu::target("avx2")]]
#else
#define GRIDFILE_AVX2
#endif

// The AVX2 build also reads two fields " %10.3e" from one 32-byte vector.
// Not on Windows: there GCC keeps the stack aligned to 16 bytes only, and a
// 32-byte vector spilled to it would fault.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define GRIDFILE_FIELD_PAIRS 1
#endif

namespace gridfile {

// True when the AVX2 build of the row loops may run here.
inline bool hasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

}  // namespace gridfile
