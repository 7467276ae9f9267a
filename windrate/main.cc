// windrate: hit rates of a wind field against a reference data set.

#include <string>
#include <vector>

#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/inputs.h"
#include "gridfile/print.h"
#include "gridfile/program.h"
#include "gridfile/report.h"
#include "windrate/evaluation.h"
#include "windrate/evaluation_json.h"
#include "windrate/reference.h"
#include "windrate/vdi_reader.h"
#include "windrate/wind_field.h"
#include "windrate/wnd_reader.h"

namespace exit_code = gridfile::exit_code;

namespace {

// The fixed steps of a run. A step that returns a negative result ends the
// run with exit code -1.
void run(const std::vector<std::string>& arguments, gridfile::Report& report) {
  // The first three arguments are read unchecked, so run must not be called with fewer.
  const std::string& folder = arguments[0];
  if (report.json) {
    // Set before any step runs, so the report already names its inputs if a later step throws.
    gridfile::setMember(report, "folder", gridfile::textFromBytes(folder));
    gridfile::setMember(report, "wind_field", gridfile::textFromBytes(arguments[1]));
    gridfile::setMember(report, "reference_data", gridfile::textFromBytes(arguments[2]));
    gridfile::listInputs(report);
  } else {
    gridfile::print("Test %s:\n", folder.c_str());
  }
  WindField field;
  Reference reference;
  int result = readWnd(folder, arguments[1], field);
  if (result < 0) {
    throw gridfile::failure(exit_code::kStepFailed, "*** Fehler beim Einlesen der Windfelddatei (%d)!\n", result);
  }
  result = readVDI(folder, arguments[2], reference);
  if (result < 0) {
    throw gridfile::failure(exit_code::kStepFailed, "*** Fehler beim Einlesen des VDI-Datensatzes (%d)!\n", result);
  }
  // Only the fourth argument is looked at, and only its start, so "-list" works like "-l". JSON
  // output ignores it and lists the points in the box regardless.
  const int listing = arguments.size() > 3 && arguments[3].starts_with("-l") ? 1 : 0;
  Evaluation evaluation;
  // Must come before either output, since it fills the model winds, InBox and Marks in the
  // reference that both read. A result of -1 means no wind at the normalisation point, -2 no
  // positive speed there. A Failure thrown for uneven ground or too many layers passes through run
  // unchanged.
  result = evaluate(field, reference, evaluation);
  if (result < 0) {
    throw gridfile::failure(exit_code::kStepFailed, "*** Fehler bei der Auswertung (%d)!\n", result);
  }
  if (report.json) {
    writeEvaluation(reference, evaluation, report);
  } else {
    printEvaluation(field, reference, evaluation, listing);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // There is no return statement: if runProgram returns, main ends with 0.
  gridfile::runProgram(argc, argv,
                       {"windrate", "Aufruf: windrate <Ordner> <Windfelddatei> <VDI-Datensatz> [-l]\n",
                        "  -l          als viertes Argument: Liste aller verglichenen Punkte\n", 3},
                       run);
}
