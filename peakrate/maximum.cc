#include "peakrate/maximum.h"

#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "peakrate/case_grid.h"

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

  double maximum = 0.0;
  int maxI = 0;
  int maxJ = 0;
  for (int i = 1; i <= cc.nx; ++i) {
    for (int j = 1; j <= cc.ny; ++j) {
      if (cc.at(i, j) > maximum) {
        maximum = cc.at(i, j);
        maxI = i;
        maxJ = j;
      }
    }
  }
  if (maxI == 0) {
    throw gridfile::failure(gridfile::exit_code::kNoMaximum, "*** Kein Maximum in Datei \"%s\" gefunden!\n",
                            cncPath.c_str());
  }
  return {(maxI - 0.5) * cnc.delta + cnc.xmin, (maxJ - 0.5) * cnc.delta + cnc.ymin, maximum,
          dd.at(maxI, maxJ), maxI, maxJ};
}
