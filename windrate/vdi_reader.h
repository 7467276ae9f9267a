#pragma once

#include <string>

#include "windrate/reference.h"

// Reads the reference data set `name` in `folder` and its parameter file
// (the name cut at its last '.', then ".TXT") into `reference`. Returns the
// result of closing the parameter file; a file that cannot be read or a lack
// of memory throws a gridfile::Failure.
int readVDI(const std::string& folder, const std::string& name, Reference& reference);
