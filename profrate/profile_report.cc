/*
 * Turns the grids and the measured points into vertical profiles and writes them as text tables or
 * JSON. profileAt locates the grid column, then pairs each layer's model values with a measured
 * point where one lies in it; both writers work from that finished Profile. Its layers point into
 * the records of the MeasuredData, so that data must outlive the profile.
 */
#include "profrate/profile_report.h"

#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/print.h"

namespace {

// The smallest index of 1..count whose cell ends beyond `position`, or 0.
int cellAbove(double position, double origin, double width, int count) {
  // The comparison is strict, so a position on a cell's upper edge goes to the next cell. x = 50
  // needs 3n - 81.5 > 50 and gives n = 44, the cell from 47.5 to 50.5; x = 100 gives 61.
  for (int n = 1; n <= count; ++n) {
    if (static_cast<double>(n) * width + origin > position) return n;
  }
  return 0;
}

}  // namespace

bool locateColumn(double x, double y, int Nx, int Ny, Column& column) {
  const int i = cellAbove(x, kX0, kDx, Nx);
  const int j = cellAbove(y, kY0, kDy, Ny);
  if (i == 0 || j == 0) return false;
  column = Column{i, j};
  return true;
}

const ExpRec* findPoint(const MeasuredData& data, double x, double y, double z1, double z2) {
  for (int n = 0; n < data.Filled; ++n) {
    const ExpRec& point = data.Ee[static_cast<std::size_t>(n)];
    // Unlike x and y, z has no tolerance: a point at z = 2 belongs to the layer from 2 to 4, not
    // to the one below.
    if (equals(point.x, x) == 1 && equals(point.y, y) == 1 && z1 <= point.z && point.z < z2) return &point;
  }
  return nullptr;
}

Profile profileAt(const Position& position, const ConcentrationGrids& grids, const MeasuredData& data) {
  Column column;
  if (!locateColumn(position.x, position.y, grids.Nx, grids.Ny, column)) {
    throw gridfile::failure(gridfile::exit_code::kCannotRead, "*** Falsches Dateiformat!");
  }
  Profile profile{position, {}};
  profile.layers.reserve(static_cast<std::size_t>(grids.Nz));
  // With Nz = 21 the first layer pushed is 40 to 42 m, the last 0 to 2 m.
  for (int k = grids.Nz; k >= 1; --k) {
    const double z2 = k * kDz;
    const double z1 = z2 - kDz;
    const std::size_t cell = grids.cell(column.i, column.j, k);
    profile.layers.push_back(
        {z1, z2, grids.Dd[cell], grids.Cc[cell], findPoint(data, position.x, position.y, z1, z2)});
  }
  return profile;
}

void printProfile(const Profile& profile) {
  gridfile::print(" X = %1.0lf m:\n", profile.position.x);
  gridfile::print(" Z1(m)  Z2(m)     Ze(m)    Dev Cm/Cs  Cme/Cs\n");
  for (const Layer& layer : profile.layers) {
    if (layer.measured != nullptr) {
      gridfile::print("   %3.0lf    %3.0lf      %4.1f   %4.2lf %5.2lf   %5.2lf\n", layer.z1, layer.z2, layer.measured->z,
                  layer.deviation, layer.concentration, layer.measured->c);
    } else {
      // The dashes take the same field widths as the numbers, which keeps the columns in line.
      gridfile::print("   %3.0lf    %3.0lf      %4s   %4.2lf %5.2lf   %5s\n", layer.z1, layer.z2, "----",
                  layer.deviation, layer.concentration, "----");
    }
  }
}

void appendProfile(const Profile& profile, gridfile::Json& profiles) {
  gridfile::Json layers = gridfile::Json::array();
  for (const Layer& layer : profile.layers) {
    // Stays null without a measured point, so each layer has the same keys.
    gridfile::Json measured = nullptr;
    if (layer.measured != nullptr) measured = {{"z", layer.measured->z}, {"concentration", layer.measured->c}};
    layers.push_back({{"z1", layer.z1},
                      {"z2", layer.z2},
                      {"deviation", layer.deviation},
                      {"concentration", layer.concentration},
                      {"measured", std::move(measured)}});
  }
  profiles.push_back({{"x", profile.position.x}, {"y", profile.position.y}, {"layers", std::move(layers)}});
}

void printReport(const ConcentrationGrids& grids, const MeasuredData& data) {
  for (const Position& position : kProfiles) printProfile(profileAt(position, grids, data));
  gridfile::print("\n");
}
