#include "profrate/measured_data.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "gridfile/allocate.h"
#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/line_reader.h"
#include "gridfile/scan.h"

namespace {

constexpr std::string_view kStartLine = "S = 3";
constexpr double kTolerance = 0.001;
constexpr double kConcentrationScale = 1000.0;

gridfile::Failure cannotBeRead(const std::string& path) {
  return gridfile::failure(gridfile::exit_code::kCannotRead,
                           "*** Datei \"%s\" kann nicht ausgelesen werden!\n", path.c_str());
}

// One record as "%d%lf%lf%lf%lf" reads it: the point's number, which is not
// kept, then x, y, z and c. False when fewer than five values are read. The
// number reader takes "E" like "e", so a capital exponent letter reads as a
// small one.
bool scanRecord(std::string_view text, ExpRec& record) {
  int number;
  double values[4];
  if (!gridfile::readRecord(text, number, values, 4)) return false;
  record = ExpRec{values[0], values[1], values[2], kConcentrationScale * values[3]};
  return true;
}

}  // namespace

int equals(double a, double b) { return std::fabs(a - b) < kTolerance ? 1 : 0; }

void readMeasured(const std::string& folder, MeasuredData& data) {
  gridfile::LineReader reader(gridfile::joinPath(folder, kFileExp));
  data.Ee = gridfile::allocateArray<ExpRec>({static_cast<std::uint64_t>(data.Ne)});
  if (!data.Ee) throw gridfile::noMemory();
  data.Filled = 0;

  int n = -1;  // the slot of the next record; below 0 until the start line
  std::string_view line;
  while (n < data.Ne && reader.next(line)) {
    if (line.starts_with(kStartLine)) n = 0;
    if (n < 0) continue;
    // The first record stands on the start line itself, behind its five characters.
    const std::string_view text = n == 0 ? line.substr(kStartLine.size()) : line;
    ExpRec record;
    if (!scanRecord(text, record)) throw cannotBeRead(reader.path());
    data.Ee[static_cast<std::size_t>(n)] = record;
    ++n;
    if (n > data.Filled) data.Filled = n;
  }
  if (n < 0) throw cannotBeRead(reader.path());
  reader.close();
}
