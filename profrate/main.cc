// profrate: compares a model run's concentration grid and its deviations
// with the measured data of the test along two vertical profiles.

#include <cstdio>
#include <new>
#include <string>

#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/output.h"
#include "profrate/grid_reader.h"
#include "profrate/grids.h"
#include "profrate/measured_data.h"
#include "profrate/profile_report.h"

int main(int argc, char** argv) {
  gridfile::startOutput();
  if (argc < 2) {
    std::printf("Aufruf: profrate <Ordner>\n");
    gridfile::finish(gridfile::exit_code::kOk);
  }
  const std::string folder = argv[1];
  // The banner opens the output of failed runs too.
  std::printf("Test %s:\n", folder.c_str());
  try {
    ConcentrationGrids grids;
    readGrid(folder, GridRole::kConcentration, grids);
    readGrid(folder, GridRole::kDeviation, grids);
    MeasuredData data;
    readMeasured(folder, data);
    printReport(grids, data);
  } catch (const gridfile::Failure& failure) {
    gridfile::finish(failure);
  } catch (const std::bad_alloc&) {
    gridfile::finish(gridfile::noMemory());
  }
  gridfile::finish(gridfile::exit_code::kOk);
}
