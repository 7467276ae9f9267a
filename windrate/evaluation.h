#pragma once

#include "windrate/reference.h"
#include "windrate/wind_field.h"

// Results of evaluate when no report can be made.
inline constexpr int kNoWindAtReference = -1;
inline constexpr int kNoPositiveSpeed = -2;

// Normalises the model wind at every reference point, counts the hits of
// each component inside the evaluation box and prints the report, with the
// listing of compared points when `listing` is nonzero. Returns 0 after a
// complete report, or a negative result before printing anything.
int evaluate(const WindField& field, Reference& reference, int listing);
