/*
 * Turns a case's maximum into a table row, adding its distance from the source, and writes the row
 * as text or JSON.
 */
#include "peakrate/case_row.h"

#include <cmath>

#include "gridfile/print.h"

namespace {

// The source position, from which the distances are measured.
constexpr double kXq = 0.0;
constexpr double kYq = 0.0;

}  // namespace

CaseRow caseRow(const char* name, double ratio, const CaseMaximum& maximum) {
  const double dx = maximum.x - kXq;
  const double dy = maximum.y - kYq;
  // A centre at (30, 40) gives sqrt(900 + 1600) = 50.
  return {name, ratio, std::sqrt(dx * dx + dy * dy), maximum};
}

void printRow(const CaseRow& row) {
  // The numbers end at columns 12, 18 and 27, under the headings main.cc prints.
  gridfile::print("%-7s%5.2f %5.2f    %5.0f\n", row.name, row.ratio, row.maximum.deviation, row.distance);
}

// Only `cases` grows here; the caller puts it into the report again after each row.
void appendRow(const CaseRow& row, gridfile::Json& cases) {
  const CaseMaximum& maximum = row.maximum;
  cases.push_back({{"name", row.name},
                   {"maximum", maximum.concentration},
                   {"ratio", row.ratio},
                   {"deviation", maximum.deviation},
                   {"distance", row.distance},
                   {"cell", {maximum.i, maximum.j}},
                   {"centre", {maximum.x, maximum.y}}});
}
