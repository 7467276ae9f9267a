#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace gridfile::words {

// Eight characters at a time: the readers' row loops classify and convert
// the bytes of a whole word with a few integer operations instead of a
// branch per character. Byte n of a word is the character p[n].
static_assert(std::endian::native == std::endian::little, "words hold the first character in their lowest byte");

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = kOnes * 0x80;

inline std::uint64_t load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The high bit of every byte of `word` that is not a decimal digit.
inline std::uint64_t nonDigits(std::uint64_t word) {
  // Digits become 0..9; a byte of 10 or more reaches the high bit when 118
  // is added to its low seven bits, which never carries into the next byte.
  const std::uint64_t values = word ^ (kOnes * '0');
  return (values | ((values & ~kHighBits) + kOnes * (0x80 - 10))) & kHighBits;
}

// The high bit of every byte of `word` that is not a blank.
inline std::uint64_t nonBlanks(std::uint64_t word) {
  const std::uint64_t x = word ^ (kOnes * ' ');
  return (x | ((x & ~kHighBits) + ~kHighBits)) & kHighBits;
}

// The index of the first byte whose high bit is set in `marks`, at most 7:
// 7 also when none is (the last byte is taken as marked, which spares the
// test for zero).
inline int firstMarked(std::uint64_t marks) { return std::countr_zero(marks | std::uint64_t{1} << 63) >> 3; }

// The value of the `count` digits (1 to 8) that lead `word`: the digits
// move to the top, zeros fill in before them, and three multiplications
// combine neighbouring bytes, pairs and quadruples.
inline std::uint32_t digitsValue(std::uint64_t word, int count) {
  std::uint64_t x = (word ^ (kOnes * '0')) << (64 - 8 * count);
  x = x * 10 + (x >> 8);
  x = (((x & 0x000000FF000000FF) * (100 + (std::uint64_t{1000000} << 32))) +
       (((x >> 16) & 0x000000FF000000FF) * (1 + (std::uint64_t{10000} << 32)))) >>
      32;
  return static_cast<std::uint32_t>(x);
}

}  // namespace gridfile::words
