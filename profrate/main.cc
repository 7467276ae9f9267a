// profrate: compares a model run's concentration grid and its deviations
// with the measured data of the test along two vertical profiles.

#include <string>
#include <vector>

#include "gridfile/inputs.h"
#include "gridfile/print.h"
#include "gridfile/program.h"
#include "gridfile/report.h"
#include "profrate/grid_reader.h"
#include "profrate/grids.h"
#include "profrate/measured_data.h"
#include "profrate/profile_report.h"

namespace {

void run(const std::vector<std::string>& arguments, gridfile::Report& report) {
  const std::string& folder = arguments[0];
  gridfile::Json profiles = gridfile::Json::array();
  if (report.json) {
    gridfile::setMember(report, "folder", gridfile::textFromBytes(folder));
    gridfile::listInputs(report);
    gridfile::setMember(report, "profiles", profiles);
  } else {
    // The banner opens the output of failed runs too.
    gridfile::print("Test %s:\n", folder.c_str());
  }
  ConcentrationGrids grids;
  readGrid(folder, GridRole::kConcentration, grids);
  readGrid(folder, GridRole::kDeviation, grids);
  MeasuredData data;
  readMeasured(folder, data);
  if (!report.json) {
    printReport(grids, data);
    return;
  }
  // Each profile goes into the document when it is complete, so a fault in
  // the second leaves the first in the failure document.
  for (const Position& position : kProfiles) {
    appendProfile(profileAt(position, grids, data), profiles);
    gridfile::setMember(report, "profiles", profiles);
  }
}

}  // namespace

int main(int argc, char** argv) {
  gridfile::runProgram(argc, argv, {"profrate", "Aufruf: profrate <Ordner>\n", "", 1}, run);
}
