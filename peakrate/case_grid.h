#pragma once

#include <cstddef>
#include <memory>
#include <string>

// One two-dimensional grid of a case: nx * ny values, cell (i, j) counted
// from 1, the ny values of one i next to each other.
struct CaseGrid {
  int nx = 0;
  int ny = 0;
  std::unique_ptr<double[]> cells;

  double& at(int i, int j) { return cells[index(i, j)]; }
  double at(int i, int j) const { return cells[index(i, j)]; }

 private:
  std::size_t index(int i, int j) const {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(ny) +
           static_cast<std::size_t>(j - 1);
  }
};

// A concentration grid and the header values that place it: the lower
// edges of cell (1, 1) and the mesh width, the same along x and y.
struct ConcentrationGrid {
  CaseGrid grid;
  double xmin = 0.0;
  double ymin = 0.0;
  double delta = 0.0;
};

// Reads the concentration file at `path`. Its header keys are accepted in
// any case; the grid size comes from its "hghb" line.
ConcentrationGrid readConcentration(const std::string& path);

// Reads the deviation file at `path`, which must declare the size nx, ny
// of its concentration grid in every lower-case "hghb" line. The values
// are percentages and are stored as fractions.
CaseGrid readDeviation(const std::string& path, int nx, int ny);
