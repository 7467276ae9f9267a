#pragma once

#include <vector>

#include "gridfile/report.h"
#include "profrate/grids.h"
#include "profrate/measured_data.h"

// The geometry of the test, fixed whatever the grid headers say: cell i in x
// covers X0 + (i - 1) Dx <= x < X0 + i Dx, likewise j in y, and layer k
// covers (k - 1) Dz <= z < k Dz.
inline constexpr double kX0 = -81.5;
inline constexpr double kY0 = -61.5;
inline constexpr double kDx = 3.0;
inline constexpr double kDy = 3.0;
inline constexpr double kDz = 2.0;

// A profile position.
struct Position {
  double x;
  double y;
};

// The two profiles of the test, in report order.
inline constexpr Position kProfiles[] = {{50.0, 0.0}, {100.0, 0.0}};

// The grid column (i, j) that holds a profile position.
struct Column {
  int i;
  int j;
};

// One layer of a profile: its bounds, the model's deviation (a fraction)
// and concentration in the profile's cell, and the first measured point at
// the profile position within the layer, or nullptr.
struct Layer {
  double z1;
  double z2;
  double deviation;
  double concentration;
  const ExpRec* measured;
};

// A profile: its position and its layers from the top layer down.
struct Profile {
  Position position;
  std::vector<Layer> layers;
};

// Finds, for the position (x, y), the smallest i of 1..Nx with
// i Dx + X0 > x and the smallest j of 1..Ny with j Dy + Y0 > y; a position
// left of or below the grid falls into cell 1. False when there is no such
// i or no such j.
bool locateColumn(double x, double y, int Nx, int Ny, Column& column);

// The first measured record in file order at (x, y) with z1 <= z < z2, or
// nullptr.
const ExpRec* findPoint(const MeasuredData& data, double x, double y, double z1, double z2);

// The profile at `position`. A position outside the grid throws a
// gridfile::Failure.
Profile profileAt(const Position& position, const ConcentrationGrids& grids, const MeasuredData& data);

// The profile's table of the text report.
void printProfile(const Profile& profile);

// The profile as an element of the JSON document's "profiles".
void appendProfile(const Profile& profile, gridfile::Json& profiles);

// Prints the two profile tables and the closing empty line. A profile
// position outside the grid throws a gridfile::Failure once the tables
// before it are printed.
void printReport(const ConcentrationGrids& grids, const MeasuredData& data);
