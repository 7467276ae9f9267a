#pragma once

#include <cstddef>
#include <memory>
#include <string>

// One element of the wind field: the height of the grid point and the three
// wind components, in the order of the element lines.
struct WndRec {
  double Z;
  double Vx;
  double Vy;
  double Vz;
};

// The wind field as the wind-field reader leaves it for the interpolation.
struct WindField {
  std::string Path;     // the test folder
  std::string WndName;  // the wind-field file name inside it
  int Nx = -1;          // mesh intervals along x, y and z (hghb - lowb)
  int Ny = -1;
  int Nz = -1;
  double Xmin = 0.0;    // x and y of node (0, 0)
  double Ymin = 0.0;
  double Dd = 0.0;      // mesh width, the same along x and y
  // (Nx+1)(Ny+1)(Nz+1) elements; element (i, j, k) at (i*(Ny+1) + j)*(Nz+1) + k.
  std::unique_ptr<WndRec[]> Wnd;

  const WndRec& at(int i, int j, int k) const {
    const auto index = (static_cast<std::size_t>(i) * static_cast<std::size_t>(Ny + 1) +
                        static_cast<std::size_t>(j)) *
                           static_cast<std::size_t>(Nz + 1) +
                       static_cast<std::size_t>(k);
    return Wnd[index];
  }
};
