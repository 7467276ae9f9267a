// The concentration grid, the deviation grid and the measured data of
// profrate on any three files, and the profile report of every set it
// accepts. Input: the three files, each but the last ending at a marker line.
#include <cstdint>
#include <cstdio>

#include "fuzz/checks.h"
#include "fuzz/input_files.h"
#include "gridfile/exit_codes.h"
#include "profrate/grid_reader.h"
#include "profrate/grids.h"
#include "profrate/measured_data.h"
#include "profrate/profile_report.h"

namespace exit_code = gridfile::exit_code;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reports of accepted inputs are of no interest.
  return std::freopen("/dev/null", "w", stdout) != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeFiles(data, size, {"xx-001z.dmna", "xx-001s.dmna", kFileExp});
  const std::string& folder = fuzz::scratchFolder();
  ConcentrationGrids grids;
  MeasuredData measured;
  try {
    readGrid(folder, GridRole::kConcentration, grids);
    readGrid(folder, GridRole::kDeviation, grids);
  } catch (const gridfile::Failure& failure) {
    fuzz::checkFailure(failure, {exit_code::kCannotRead, exit_code::kNoData, exit_code::kEarlyEnd,
                                 exit_code::kNotNumber, exit_code::kMissing, exit_code::kBadStructure});
    return 0;
  }
  fuzz::check(grids.Cc != nullptr && grids.Dd != nullptr, "grids read without their arrays");
  fuzz::check(grids.Nx >= 1 && grids.Nx <= 100 && grids.Ny >= 1 && grids.Ny <= 100 && grids.Nz >= 1 &&
                  grids.Nz <= 100,
              "grids read with counts that are not accepted");
  const auto cells = static_cast<std::size_t>(grids.Nx) * static_cast<std::size_t>(grids.Ny) *
                     static_cast<std::size_t>(grids.Nz);
  fuzz::checkFilled(grids.Cc.get(), cells, "a concentration left unfilled");
  fuzz::checkFilled(grids.Dd.get(), cells, "a deviation left unfilled");
  try {
    readMeasured(folder, measured);
    fuzz::check(measured.Filled >= 0 && measured.Filled <= measured.Ne, "more measured records than slots");
    static_assert(sizeof(ExpRec) == 4 * sizeof(double));
    fuzz::checkFilled(&measured.Ee[0].x, 4 * static_cast<std::size_t>(measured.Filled),
                      "a measured record counted but not stored");
    printReport(grids, measured);
  } catch (const gridfile::Failure& failure) {
    fuzz::checkFailure(failure, {exit_code::kCannotRead});
  }
  return 0;
}
