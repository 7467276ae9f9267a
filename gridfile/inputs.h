#pragma once

#include <string>

namespace gridfile {

struct Report;

// The files a run opened for reading, as its document lists them under
// "inputs": each path as it was passed to open, in the order opened, a file
// that could not be opened left out, one opened and then found faulty kept.

// Gives the document of `report` the member "inputs", empty, where it stands
// now among the members, and lists in it from here on every file the run
// opens. Nothing in text mode.
void listInputs(Report& report);

// Tells the report that lists the run's files that `path` was opened; a
// LineReader, the one place where files are opened, calls it. Nothing when
// no report lists them (text mode, tests, fuzz targets).
void noteInput(const std::string& path);

}  // namespace gridfile
