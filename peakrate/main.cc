// peakrate: the concentration maximum of the three building cases, each
// relative to that of the case without a building.

#include <string>
#include <vector>

#include "gridfile/failure.h"
#include "gridfile/inputs.h"
#include "gridfile/print.h"
#include "gridfile/program.h"
#include "gridfile/report.h"
#include "peakrate/case_row.h"
#include "peakrate/maximum.h"

namespace {

// Each case's row goes to the report as soon as the case is evaluated, so a
// fault in a later case leaves the rows before it in the report.
void run(const std::vector<std::string>& arguments, gridfile::Report& report) {
  const std::string& folder = arguments[0];
  gridfile::Json cases = gridfile::Json::array();
  if (report.json) {
    gridfile::setMember(report, "folder", gridfile::textFromBytes(folder));
    gridfile::listInputs(report);
    gridfile::setMember(report, "cases", cases);
  } else {
    gridfile::print("Test %s:\n", folder.c_str());
    gridfile::print("Fall  Cm/Cm0   Dev  Dist(m)\n");
  }
  const auto add = [&](const CaseRow& row) {
    if (report.json) {
      appendRow(row, cases);
      gridfile::setMember(report, "cases", cases);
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
  gridfile::runProgram(argc, argv, {"peakrate", "Aufruf: peakrate <Ordner>\n", "", 1}, run);
}
