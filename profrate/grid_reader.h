#pragma once

#include <string>

#include "profrate/grids.h"

// The two grid files of a run: the concentrations, and the deviation of
// each of them in percent, on the same grid.
enum class GridRole { kConcentration, kDeviation };

// The name of the file that holds the grid, inside the test folder.
std::string gridFileName(GridRole role);

// Reads the grid file of `role` in `folder` into `grids`. The concentration
// file sets the counts and fills Cc; the deviation file must declare the same
// counts and fills Dd with its values divided by 100. Every fault of the file
// throws a gridfile::Failure with its message and exit code.
void readGrid(const std::string& folder, GridRole role, ConcentrationGrids& grids);
