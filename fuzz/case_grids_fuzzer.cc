// The two grid readers of peakrate and the maximum search of one case on any
// concentration and deviation file. Input: the concentration file, a marker
// line, the deviation file.
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/input_files.h"
#include "gridfile/exit_codes.h"
#include "peakrate/case_grid.h"
#include "peakrate/maximum.h"

namespace exit_code = gridfile::exit_code;

namespace {

void checkGrid(const CaseGrid& grid, const char* what) {
  fuzz::check(grid.cells != nullptr && grid.nx >= 1 && grid.ny >= 1, what);
  fuzz::checkFilled(grid.cells.get(), static_cast<std::size_t>(grid.nx) * static_cast<std::size_t>(grid.ny), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeFiles(data, size, {"case/xx-j00z.dmna", "case/xx-j00s.dmna"});
  const std::initializer_list<int> codes = {exit_code::kCannotRead, exit_code::kNoData,    exit_code::kEarlyEnd,
                                            exit_code::kNotNumber,  exit_code::kMissing,   exit_code::kNoMaximum,
                                            exit_code::kBadStructure};
  // The readers one by one, so that their grids can be looked at.
  try {
    const ConcentrationGrid cnc = readConcentration(fuzz::scratchPath("case/xx-j00z.dmna"));
    checkGrid(cnc.grid, "a concentration grid read with a cell left unfilled");
    const CaseGrid dev = readDeviation(fuzz::scratchPath("case/xx-j00s.dmna"), cnc.grid.nx, cnc.grid.ny);
    checkGrid(dev, "a deviation grid read with a cell left unfilled");
  } catch (const gridfile::Failure& failure) {
    fuzz::checkFailure(failure, codes);
  }
  try {
    const CaseMaximum maximum = getMaximum(fuzz::scratchPath("case"));
    fuzz::check(maximum.concentration > 0.0, "a maximum that is not above 0");
  } catch (const gridfile::Failure& failure) {
    fuzz::checkFailure(failure, codes);
  }
  return 0;
}
