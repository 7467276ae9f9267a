#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/output.h"
#include "peakrate/maximum.h"

namespace {

// The source position, from which the distances are measured.
constexpr double kXq = 0.0;
constexpr double kYq = 0.0;

// One row of the case table. Printed as soon as the case is evaluated, so
// a fault in a later case leaves the rows before it on the output.
void printRow(const char* name, double ratio, const CaseMaximum& maximum) {
  const double dx = maximum.x - kXq;
  const double dy = maximum.y - kYq;
  std::printf("%-7s%5.2f %5.2f    %5.0f\n", name, ratio, maximum.deviation, std::sqrt(dx * dx + dy * dy));
}

}  // namespace

int main(int argc, char** argv) {
  gridfile::startOutput();
  if (argc < 2) {
    std::printf("Aufruf: peakrate <Ordner>\n");
    gridfile::finish(gridfile::exit_code::kOk);
  }
  const char* const folder = argv[1];
  try {
    std::printf("Test %s:\n", folder);
    std::printf("Fall  Cm/Cm0   Dev  Dist(m)\n");
    // "ohne", the case without a building, is the reference of the others.
    const CaseMaximum ohne = getMaximum(gridfile::joinPath(folder, "ohne"));
    printRow("ohne", 1.0, ohne);
    for (const char* name : {"lee", "luv"}) {
      const CaseMaximum other = getMaximum(gridfile::joinPath(folder, name));
      printRow(name, other.concentration / ohne.concentration, other);
    }
    std::printf("\n");
  } catch (const gridfile::Failure& failure) {
    gridfile::finish(failure);
  } catch (const std::bad_alloc&) {
    gridfile::finish(gridfile::noMemory());
  }
  gridfile::finish(gridfile::exit_code::kOk);
}
