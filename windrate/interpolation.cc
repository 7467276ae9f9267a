#include "windrate/interpolation.h"

#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"

namespace {

// The cell that holds a horizontal coordinate: `position` is the coordinate
// in mesh widths from the grid origin. The cell number is the position plus
// one, truncated; it is tested as a real first, so that a position that is
// not finite, or far outside, is refused where the truncated number would be
// and is never converted to an int. Returns false outside cells 1..count.
bool findCell(double position, int count, int& cell, double& fraction) {
  const double number = position + 1;
  if (!(number >= 1.0 && number < static_cast<double>(count) + 1.0)) return false;
  cell = static_cast<int>(number);
  fraction = position - (cell - 1);
  return true;
}

}  // namespace

int getU(const WindField& field, double x, double y, double z, double& vx, double& vy, double& vz) {
  int i = 0;
  int j = 0;
  double fx = 0.0;
  double fy = 0.0;
  if (!findCell((x - field.Xmin) / field.Dd, field.Nx, i, fx)) return kOutsideX;
  if (!findCell((y - field.Ymin) / field.Dd, field.Ny, j, fy)) return kOutsideY;
  const int nz = field.Nz;
  if (nz > kMaxLayers) {
    throw gridfile::failure(gridfile::exit_code::kCannotRead, "*** maximal %d Vertikalintervalle erlaubt!\n",
                            kMaxLayers);
  }

  // Every level of the column must be flat. The heights of the levels and
  // the layer values are needed only up to the level above the point's
  // layer, which the interpolation below looks at last.
  for (int k = 0; k <= nz; ++k) {
    const double z00 = field.at(i - 1, j - 1, k).Z;
    if (field.at(i, j - 1, k).Z != z00 || field.at(i - 1, j, k).Z != z00 || field.at(i, j, k).Z != z00) {
      throw gridfile::failure(gridfile::exit_code::kCannotRead,
                              "*** Auswertung nur f\xfcr ebenes Gel\xe4nde implementiert!\n");
    }
  }
  double levels[kMaxLayers + 1];
  double values[kMaxLayers + 1];
  const auto level = [&](int k) {
    const double z00 = field.at(i - 1, j - 1, k).Z;
    const double z10 = field.at(i, j - 1, k).Z;
    const double z01 = field.at(i - 1, j, k).Z;
    const double z11 = field.at(i, j, k).Z;
    return z00 + (z10 - z00) * fx + (z01 - z00) * fy + fx * fy * (z00 + z11 - z10 - z01);
  };
  levels[0] = level(0);
  int layer = 1;
  for (; layer <= nz; ++layer) {
    levels[layer] = level(layer);
    if (levels[layer] - levels[0] >= z) break;
  }
  if (layer > nz) return kAboveTop;
  const int top = layer < nz ? layer + 1 : nz;
  if (top > layer) levels[top] = level(top);

  // The x component lies on the cell's west and east faces, the y component
  // on its south and north faces, the z component on the layer's levels.
  for (int k = 1; k <= top; ++k) {
    const double a = field.at(i - 1, j, k).Vx;
    const double b = field.at(i, j, k).Vx;
    values[k] = a + (b - a) * fx;
  }
  const double ux = InterpolateVv(values, levels, z, nz);
  for (int k = 1; k <= top; ++k) {
    const double a = field.at(i, j - 1, k).Vy;
    const double b = field.at(i, j, k).Vy;
    values[k] = a + (b - a) * fy;
  }
  const double uy = InterpolateVv(values, levels, z, nz);
  const double fz = (z - (levels[layer - 1] - levels[0])) / (levels[layer] - levels[layer - 1]);
  const double a = field.at(i, j, layer - 1).Vz;
  const double b = field.at(i, j, layer).Vz;
  vx = ux;
  vy = uy;
  vz = a + (b - a) * fz;
  return 0;
}

double InterpolateVv(const double* values, const double* levels, double z, int n) {
  if (n < 1) return 0.0;
  int k = 1;
  while (k <= n && !(levels[k] - levels[0] >= z)) ++k;
  if (k > n) return 0.0;

  const double* u = values;
  const double* h = levels;
  const double d = h[k] - h[k - 1];
  const double mid = (h[k - 1] + h[k]) * 0.5 - h[0];
  const double t = (z - h[k - 1] + h[0]) / d;
  // Below the lowest mid-height the line runs through the layer's own point
  // mirrored below the ground, so the value is 0 at the ground.
  double midBelow = -mid;
  double valueBelow = -u[1];
  if (k > 1) {
    midBelow = (h[k - 2] + h[k - 1]) * 0.5 - h[0];
    valueBelow = u[k - 1];
  }
  const double p = valueBelow + (u[k] - valueBelow) * (z - midBelow) / (mid - midBelow);
  if (k == n) return p;
  const double midAbove = (h[k] + h[k + 1]) * 0.5 - h[0];
  const double q = u[k] + (u[k + 1] - u[k]) * (z - mid) / (midAbove - mid);
  return (1 - t) * p + t * q;
}
