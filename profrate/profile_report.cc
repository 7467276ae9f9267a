#include "profrate/profile_report.h"

#include <cstdio>

#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"

namespace {

struct Position {
  double x;
  double y;
};

constexpr Position kProfiles[] = {{50.0, 0.0}, {100.0, 0.0}};

// The smallest index of 1..count whose cell ends beyond `position`, or 0.
int cellAbove(double position, double origin, double width, int count) {
  for (int n = 1; n <= count; ++n) {
    if (static_cast<double>(n) * width + origin > position) return n;
  }
  return 0;
}

void printProfile(const Position& profile, const ConcentrationGrids& grids, const MeasuredData& data) {
  Column column;
  if (!locateColumn(profile.x, profile.y, grids.Nx, grids.Ny, column)) {
    throw gridfile::failure(gridfile::exit_code::kCannotRead, "*** Falsches Dateiformat!");
  }
  std::printf(" X = %1.0lf m:\n", profile.x);
  std::printf(" Z1(m)  Z2(m)     Ze(m)    Dev Cm/Cs  Cme/Cs\n");
  for (int k = grids.Nz; k >= 1; --k) {
    const double z2 = k * kDz;
    const double z1 = z2 - kDz;
    const std::size_t cell = grids.cell(column.i, column.j, k);
    const ExpRec* const point = findPoint(data, profile.x, profile.y, z1, z2);
    if (point != nullptr) {
      std::printf("   %3.0lf    %3.0lf      %4.1f   %4.2lf %5.2lf   %5.2lf\n", z1, z2, point->z, grids.Dd[cell],
                  grids.Cc[cell], point->c);
    } else {
      std::printf("   %3.0lf    %3.0lf      %4s   %4.2lf %5.2lf   %5s\n", z1, z2, "----", grids.Dd[cell],
                  grids.Cc[cell], "----");
    }
  }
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
    if (equals(point.x, x) == 1 && equals(point.y, y) == 1 && z1 <= point.z && point.z < z2) return &point;
  }
  return nullptr;
}

void printReport(const ConcentrationGrids& grids, const MeasuredData& data) {
  for (const Position& profile : kProfiles) printProfile(profile, grids, data);
  std::printf("\n");
}
