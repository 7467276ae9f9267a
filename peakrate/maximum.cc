#include "peakrate/maximum.h"

#include <cstddef>

#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "peakrate/case_grid.h"
#include "peakrate/largest_cell.h"

namespace {

constexpr const char* kFileCnc = "xx-j00z.dmna";
constexpr const char* kFileDev = "xx-j00s.dmna";

}  // namespace

CaseMaximum getMaximum(const std::string& caseFolder) {
  const std::string cncPath = gridfile::joinPath(caseFolder, kFileCnc);
  const ConcentrationGrid cnc = readConcentration(cncPath);
  const CaseGrid& cc = cnc.grid;
  // Read in full although one value is used: a bad deviation file ends the run.
  const CaseGrid dd = readDeviation(gridfile::joinPath(caseFolder, kFileDev), cc.nx, cc.ny);

  // The first cell in the order i, then j holds the maximum: the cells'
  // own order in memory.
  const std::size_t cells = static_cast<std::size_t>(cc.nx) * static_cast<std::size_t>(cc.ny);
  const std::size_t first = firstLargestAboveZero(cc.cells.get(), cells);
  if (first == cells) {
    throw gridfile::failure(gridfile::exit_code::kNoMaximum, "*** Kein Maximum in Datei \"%s\" gefunden!\n",
                            cncPath.c_str());
  }
  const int maxI = static_cast<int>(first / static_cast<std::size_t>(cc.ny)) + 1;
  const int maxJ = static_cast<int>(first % static_cast<std::size_t>(cc.ny)) + 1;
  const double maximum = cc.at(maxI, maxJ);
  return {(maxI - 0.5) * cnc.delta + cnc.xmin, (maxJ - 0.5) * cnc.delta + cnc.ymin, maximum,
          dd.at(maxI, maxJ), maxI, maxJ};
}
