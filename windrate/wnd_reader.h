#pragma once

#include <string>

#include "windrate/wind_field.h"

// Reads the wind-field grid file `name` in `folder` into `field`. Returns 0;
// every fault of the file throws a gridfile::Failure with its message and
// exit code.
int readWnd(const std::string& folder, const std::string& name, WindField& field);
