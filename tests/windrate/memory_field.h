#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "windrate/wind_field.h"

// Wind fields built in memory for the interpolation and evaluation tests.
namespace memory_field {

// A flat field of nx x ny cells of width dd from (xmin, ymin), level k of
// every column at levels[k]; all wind components 0.
inline WindField flat(int nx, int ny, const std::vector<double>& levels, double xmin = 0.0, double ymin = 0.0,
                      double dd = 10.0) {
  WindField field;
  field.Path = "T";
  field.WndName = "w.dmna";
  field.Nx = nx;
  field.Ny = ny;
  field.Nz = static_cast<int>(levels.size()) - 1;
  field.Xmin = xmin;
  field.Ymin = ymin;
  field.Dd = dd;
  const std::size_t count = static_cast<std::size_t>(nx + 1) * static_cast<std::size_t>(ny + 1) * levels.size();
  field.Wnd = std::make_unique<WndRec[]>(count);
  for (std::size_t n = 0; n < count; ++n) field.Wnd[n] = WndRec{levels[n % levels.size()], 0.0, 0.0, 0.0};
  return field;
}

// Element (i, j, k), for changing it.
inline WndRec& element(WindField& field, int i, int j, int k) { return const_cast<WndRec&>(field.at(i, j, k)); }

// Calls set(i, j, k, element) for every element.
template <typename Set>
void forEach(WindField& field, Set set) {
  for (int i = 0; i <= field.Nx; ++i) {
    for (int j = 0; j <= field.Ny; ++j) {
      for (int k = 0; k <= field.Nz; ++k) set(i, j, k, element(field, i, j, k));
    }
  }
}

}  // namespace memory_field
