// peakrate: the concentration maximum of the three building cases, each
// relative to that of the case without a building.

#include <new>
#include <string>

#include "gridfile/command_line.h"
#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/output.h"
#include "gridfile/print.h"
#include "gridfile/report.h"
#include "peakrate/case_row.h"
#include "peakrate/maximum.h"

namespace {

// Each case's row goes to the report as soon as the case is evaluated, so a
// fault in a later case leaves the rows before it in the report.
void run(const std::string& folder, gridfile::Report& report) {
  gridfile::Json* cases = nullptr;
  if (report.json) {
    report.document["folder"] = gridfile::textFromName(folder);
    cases = &(report.document["cases"] = gridfile::Json::array());
  } else {
    gridfile::print("Test %s:\n", folder.c_str());
    gridfile::print("Fall  Cm/Cm0   Dev  Dist(m)\n");
  }
  const auto add = [&](const CaseRow& row) {
    if (cases != nullptr) {
      appendRow(row, *cases);
    } else {
      printRow(row);
    }
  };
  // "ohne", the case without a building, is the reference of the others.
  const CaseMaximum ohne = getMaximum(gridfile::joinPath(folder, "ohne"));
  add(caseRow("ohne", 1.0, ohne));
  for (const char* name : {"lee", "luv"}) {
    const CaseMaximum other = getMaximum(gridfile::joinPath(folder, name));
    add(caseRow(name, other.concentration / ohne.concentration, other));
  }
  if (!report.json) gridfile::print("\n");
}

}  // namespace

int main(int argc, char** argv) {
  gridfile::startOutput();
  const gridfile::CommandLine line = gridfile::parseCommandLine(argc, argv);
  gridfile::answerWithoutRun(
      line, {"peakrate", gridfile::failure(gridfile::exit_code::kOk, "Aufruf: peakrate <Ordner>\n"), "", 1});
  gridfile::Report report = gridfile::startReport("peakrate", line.json);
  try {
    run(line.positional[0], report);
  } catch (const gridfile::Failure& failure) {
    gridfile::finish(report, failure);
  } catch (const std::bad_alloc&) {
    gridfile::finish(report, gridfile::noMemory());
  }
  gridfile::finish(report);
}
