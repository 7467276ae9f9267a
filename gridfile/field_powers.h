#pragma once

#include <cstdint>

namespace gridfile::detail {

// The powers of ten that the field " %10.3e" gives with its two exponent
// digits, 10^-102 .. 10^96 (the exponent less the three decimal places),
// each as the sum of three doubles high + middle + low, to about 104 bits:
// high holds the first 39 bits of the nearest double, middle its other 14,
// low the rest. A mantissa of at most four digits (14 bits) times high or
// middle is exact in a double, so that mantissa * 10^power is computed in
// a few exact products and two sums, in the vector, with an error far
// below the double's rounding (fieldProducts, values.h).
inline constexpr int kFieldPowerSmallest = -102;
inline constexpr int kFieldPowerLargest = 96;
inline constexpr int kFieldPowerCount = kFieldPowerLargest - kFieldPowerSmallest + 1;

struct FieldPowers {
  alignas(32) double high[kFieldPowerCount];
  alignas(32) double middle[kFieldPowerCount];
  alignas(32) double low[kFieldPowerCount];
};

// Built from the 128-bit table of powers of five that the correctly rounded
// conversion uses, once when the program starts.
FieldPowers makeFieldPowers();
inline const FieldPowers kFieldPowers = makeFieldPowers();

}  // namespace gridfile::detail
