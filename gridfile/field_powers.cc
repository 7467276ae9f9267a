#include "gridfile/field_powers.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include <fast_float/fast_float.h>

namespace gridfile::detail {

FieldPowers makeFieldPowers() {
  FieldPowers powers{};
  for (int n = 0; n < kFieldPowerCount; ++n) {
    const int power = kFieldPowerSmallest + n;
    // The first 128 bits of 5^power, the top one set: the significand of
    // 10^power, whose binary exponent is `exponent`.
    const std::size_t at = 2 * static_cast<std::size_t>(power - fast_float::powers::smallest_power_of_five);
    const std::uint64_t upper = fast_float::powers::power_of_five_128[at];
    const std::uint64_t lower = fast_float::powers::power_of_five_128[at + 1];
    const int exponent = fast_float::detail::power(power) - 63;
    // Its first 53 bits, rounded to nearest, and what they leave: the 75
    // bits below, less 2^75 where the rounding went up (exact, as the rest
    // is then at least 2^74); converted with an error of at most 2^22 of
    // those units, 2^-105 of the power.
    std::uint64_t significand = upper >> 11;
    const std::uint64_t rest = upper & 0x7FF;
    const bool up = (rest & 0x400) != 0 && ((rest & 0x3FF) != 0 || lower != 0 || (significand & 1) != 0);
    double remainder = static_cast<double>(rest) * 0x1p64 + static_cast<double>(lower);
    if (up) {
      ++significand;
      remainder -= 0x1p75;
    }
    const double nearest = std::ldexp(static_cast<double>(significand), exponent - 52);
    const double high = std::bit_cast<double>(std::bit_cast<std::uint64_t>(nearest) & ~std::uint64_t{0x3FFF});
    powers.high[n] = high;
    powers.middle[n] = nearest - high;
    powers.low[n] = std::ldexp(remainder, exponent - 127);
  }
  return powers;
}

}  // namespace gridfile::detail
