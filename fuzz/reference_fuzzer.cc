// The reference data set and its parameter file on any pair of files, and
// the evaluation of every reference it accepts against a small fixed field.
// Input: the data set, a marker line, the parameter file.
#include <cstdint>
#include <cstdio>

#include "fuzz/checks.h"
#include "fuzz/input_files.h"
#include "gridfile/allocate.h"
#include "gridfile/exit_codes.h"
#include "windrate/evaluation.h"
#include "windrate/reference.h"
#include "windrate/vdi_reader.h"
#include "windrate/wind_field.h"

namespace exit_code = gridfile::exit_code;

namespace {

// 4 x 4 cells of 50 m around the origin, four layers over flat ground, a
// wind from the west that grows with height and turns a little.
WindField makeField() {
  WindField field;
  field.Nx = field.Ny = field.Nz = 4;
  field.Xmin = field.Ymin = -100.0;
  field.Dd = 50.0;
  field.Wnd = gridfile::allocateArray<WndRec>({5, 5, 5});
  const double levels[] = {0.0, 5.0, 15.0, 40.0, 100.0};
  for (int i = 0; i <= 4; ++i) {
    for (int j = 0; j <= 4; ++j) {
      for (int k = 0; k <= 4; ++k) {
        field.Wnd[static_cast<std::size_t>((i * 5 + j) * 5 + k)] = {levels[k], 1.0 + 0.5 * k, 0.1 * (j - i),
                                                                     0.01 * k};
      }
    }
  }
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reports of accepted inputs are of no interest.
  return std::freopen("/dev/null", "w", stdout) != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const WindField field = makeField();
  fuzz::writeFiles(data, size, {"vdi.dat", "vdi.TXT"});
  Reference reference;
  try {
    fuzz::check(readVDI(fuzz::scratchFolder(), "vdi.dat", reference) == 0, "the parameter file did not close");
  } catch (const gridfile::Failure& failure) {
    fuzz::checkFailure(failure, {exit_code::kCannotRead});
    return 0;
  }
  const int result = evaluate(field, reference, 1);
  fuzz::check(result == 0 || result == kNoWindAtReference || result == kNoPositiveSpeed,
              "evaluate returned an unknown result");
  return 0;
}
