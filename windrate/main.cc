// windrate: hit rates of a wind field against a reference data set.

#include <new>
#include <string>
#include <vector>

#include "gridfile/command_line.h"
#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/output.h"
#include "gridfile/print.h"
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
  const std::string& folder = arguments[0];
  if (report.json) {
    report.document["folder"] = gridfile::textFromName(folder);
    report.document["wind_field"] = gridfile::textFromName(arguments[1]);
    report.document["reference_data"] = gridfile::textFromName(arguments[2]);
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
  const int listing = arguments.size() > 3 && arguments[3].starts_with("-l") ? 1 : 0;
  Evaluation evaluation;
  result = evaluate(field, reference, evaluation);
  if (result < 0) {
    throw gridfile::failure(exit_code::kStepFailed, "*** Fehler bei der Auswertung (%d)!\n", result);
  }
  if (report.json) {
    appendEvaluation(reference, evaluation, report.document);
  } else {
    printEvaluation(field, reference, evaluation, listing);
  }
}

}  // namespace

int main(int argc, char** argv) {
  gridfile::startOutput();
  const gridfile::CommandLine line = gridfile::parseCommandLine(argc, argv);
  gridfile::answerWithoutRun(
      line, {"windrate",
             gridfile::failure(exit_code::kOk, "Aufruf: windrate <Ordner> <Windfelddatei> <VDI-Datensatz> [-l]\n"),
             "  -l          als viertes Argument: Liste aller verglichenen Punkte\n", 3});
  gridfile::Report report = gridfile::startReport("windrate", line.json);
  try {
    run(line.positional, report);
  } catch (const gridfile::Failure& failure) {
    gridfile::finish(report, failure);
  } catch (const std::bad_alloc&) {
    gridfile::finish(report, gridfile::noMemory());
  }
  gridfile::finish(report);
}
