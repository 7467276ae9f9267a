#pragma once

#include <cstddef>

// The index of the first of `count` values that holds the largest of them,
// when that is above zero; `count` when no value is. The values are finite,
// as the readers give them, so the largest is found in any order, a vector
// at a time, and its first place looked for after.
std::size_t firstLargestAboveZero(const double* values, std::size_t count);
