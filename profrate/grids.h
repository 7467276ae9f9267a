#pragma once

#include <cstddef>
#include <memory>

// The model's concentration grid and the grid of its deviations, as the grid
// reader leaves them for the report. Both grids have the counts of the
// concentration file.
struct ConcentrationGrids {
  int Nx = 81;  // cell counts along x, y and z
  int Ny = 41;
  int Nz = 21;
  std::unique_ptr<double[]> Cc;  // concentration of each cell, as read
  std::unique_ptr<double[]> Dd;  // deviation of each cell, as a fraction

  // The position of cell (i, j, k), each counted from 1, in both arrays:
  // k varies fastest, i slowest.
  std::size_t cell(int i, int j, int k) const {
    return (static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(Ny) +
            static_cast<std::size_t>(j - 1)) *
               static_cast<std::size_t>(Nz) +
           static_cast<std::size_t>(k - 1);
  }
};
