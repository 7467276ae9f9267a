#pragma once

#include "windrate/wind_field.h"

// Results of getU for a point outside the wind field.
inline constexpr int kOutsideX = -12;
inline constexpr int kOutsideY = -13;
inline constexpr int kAboveTop = -14;

// The most layers getU can handle.
inline constexpr int kMaxLayers = 199;

// The model wind at (x, y, z), z above the ground of the cell's column.
// Returns 0 with vx, vy, vz set, or kOutsideX, kOutsideY, kAboveTop with
// nothing set. A field of more than kMaxLayers layers, or a cell whose corner
// heights differ at any level, throws a gridfile::Failure (exit code 1).
int getU(const WindField& field, double x, double y, double z, double& vx, double& vy, double& vz);

// The value at height z (above levels[0]) of a column whose layer values are
// values[1..n] and whose level heights are levels[0..n], by straight lines
// through the layer mid-heights; 0.0 when n < 1 or z lies above the top.
double InterpolateVv(const double* values, const double* levels, double z, int n);
