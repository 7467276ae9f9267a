// The wind-field reader on any file, and the interpolation at a few points
// of every field it accepts.
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/input_files.h"
#include "gridfile/exit_codes.h"
#include "windrate/interpolation.h"
#include "windrate/wind_field.h"
#include "windrate/wnd_reader.h"

namespace exit_code = gridfile::exit_code;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeFiles(data, size, {"wind.dmna"});
  WindField field;
  try {
    readWnd(fuzz::scratchFolder(), "wind.dmna", field);
  } catch (const gridfile::Failure& failure) {
    fuzz::checkFailure(failure, {exit_code::kCannotRead, exit_code::kNoData, exit_code::kNotNumber,
                                 exit_code::kMissing, exit_code::kLineCount});
    return 0;
  }
  fuzz::check(field.Wnd != nullptr && field.Nx >= 1 && field.Ny >= 1 && field.Nz >= 1,
              "a wind field read without its elements");
  const auto elements = static_cast<std::size_t>(field.Nx + 1) * static_cast<std::size_t>(field.Ny + 1) *
                        static_cast<std::size_t>(field.Nz + 1);
  static_assert(sizeof(WndRec) == 4 * sizeof(double));
  fuzz::checkFilled(&field.Wnd[0].Z, 4 * elements, "a wind field read with an element left unfilled");
  // Points inside, on the edges of and outside the field, at the ground,
  // inside the lowest layer, higher up and above the top.
  const double top = field.at(0, 0, field.Nz).Z - field.at(0, 0, 0).Z;
  for (const double u : {-0.5, 0.0, 0.37, 1.0, 1.5}) {
    for (const double z : {0.0, 1.0, 10.0, 0.3 * top, 0.7 * top, 1e6}) {
      const double x = field.Xmin + u * field.Nx * field.Dd;
      const double y = field.Ymin + (1.0 - u) * field.Ny * field.Dd;
      double vx;
      double vy;
      double vz;
      try {
        const int result = getU(field, x, y, z, vx, vy, vz);
        fuzz::check(result == 0 || result == kOutsideX || result == kOutsideY || result == kAboveTop,
                    "getU returned an unknown result");
      } catch (const gridfile::Failure& failure) {
        fuzz::checkFailure(failure, {exit_code::kCannotRead});
      }
    }
  }
  return 0;
}
