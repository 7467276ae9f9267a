// profrate: compares a model run's concentration grid and its deviations
// with the measured data of the test along two vertical profiles.

#include <new>
#include <string>

#include "gridfile/command_line.h"
#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/output.h"
#include "gridfile/print.h"
#include "gridfile/report.h"
#include "profrate/grid_reader.h"
#include "profrate/grids.h"
#include "profrate/measured_data.h"
#include "profrate/profile_report.h"

namespace {

void run(const std::string& folder, gridfile::Report& report) {
  gridfile::Json* profiles = nullptr;
  if (report.json) {
    report.document["folder"] = gridfile::textFromName(folder);
    profiles = &(report.document["profiles"] = gridfile::Json::array());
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
  for (const Position& position : kProfiles) appendProfile(profileAt(position, grids, data), *profiles);
}

}  // namespace

int main(int argc, char** argv) {
  gridfile::startOutput();
  const gridfile::CommandLine line = gridfile::parseCommandLine(argc, argv);
  gridfile::answerWithoutRun(
      line, {"profrate", gridfile::failure(gridfile::exit_code::kOk, "Aufruf: profrate <Ordner>\n"), "", 1});
  gridfile::Report report = gridfile::startReport("profrate", line.json);
  try {
    run(line.positional[0], report);
  } catch (const gridfile::Failure& failure) {
    gridfile::finish(report, failure);
  } catch (const std::bad_alloc&) {
    gridfile::finish(report, gridfile::noMemory());
  }
  gridfile::finish(report);
}
