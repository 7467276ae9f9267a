#pragma once

#include <cstdio>
#include <string>

// Texts of small wind-field files for the reader tests.
namespace wind_fixture {

// A header that passes every check, for a grid of lowb 0 0 0 and hghb 1 1 1.
inline std::string validHeader() {
  return "sequ \"i,j,k\"\nsize 16\nxmin -10\nymin -20\ndelta 10\nlowb 0 0 0\nhghb 1 1 1\n*\n";
}

// The element lines of an (nx+1)(ny+1)(nz+1) grid: level k at height 10k,
// values that tell the element apart.
inline std::string elements(int nx, int ny, int nz) {
  std::string text;
  char line[128];
  for (int i = 0; i <= nx; ++i) {
    for (int j = 0; j <= ny; ++j) {
      for (int k = 0; k <= nz; ++k) {
        std::snprintf(line, sizeof line, "%d %d.5 %d.25 -0.%d\n", 10 * k, i, j, k);
        text += line;
      }
    }
  }
  return text;
}

}  // namespace wind_fixture
