// windrate: hit rates of a wind field against a reference data set.

#include <cstdio>
#include <cstring>
#include <new>

#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/output.h"
#include "windrate/evaluation.h"
#include "windrate/reference.h"
#include "windrate/vdi_reader.h"
#include "windrate/wind_field.h"
#include "windrate/wnd_reader.h"

namespace exit_code = gridfile::exit_code;

namespace {

// The fixed steps of a run; ends the process.
[[noreturn]] void run(int argc, char** argv) {
  if (argc < 4) {
    std::printf("Aufruf: windrate <Ordner> <Windfelddatei> <VDI-Datensatz> [-l]\n");
    gridfile::finish(exit_code::kOk);
  }
  std::printf("Test %s:\n", argv[1]);
  WindField field;
  Reference reference;
  int result = readWnd(argv[1], argv[2], field);
  if (result < 0) {
    std::printf("*** Fehler beim Einlesen der Windfelddatei (%d)!\n", result);
    gridfile::finish(exit_code::kStepFailed);
  }
  result = readVDI(argv[1], argv[3], reference);
  if (result < 0) {
    std::printf("*** Fehler beim Einlesen des VDI-Datensatzes (%d)!\n", result);
    gridfile::finish(exit_code::kStepFailed);
  }
  const int listing = argc > 4 && std::strncmp(argv[4], "-l", 2) == 0 ? 1 : 0;
  result = evaluate(field, reference, listing);
  if (result < 0) {
    std::printf("*** Fehler bei der Auswertung (%d)!\n", result);
    gridfile::finish(exit_code::kStepFailed);
  }
  gridfile::finish(exit_code::kOk);
}

}  // namespace

int main(int argc, char** argv) {
  gridfile::startOutput();
  try {
    run(argc, argv);
  } catch (const gridfile::Failure& failure) {
    gridfile::finish(failure);
  } catch (const std::bad_alloc&) {
    gridfile::finish(gridfile::noMemory());
  }
}
