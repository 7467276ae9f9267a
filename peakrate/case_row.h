#pragma once

#include "gridfile/report.h"
#include "peakrate/maximum.h"

// One row of the case table: a case's maximum relative to that of "ohne"
// and the distance of its cell's centre from the source.
struct CaseRow {
  const char* name;
  double ratio;  // Cm/Cm0
  double distance;
  CaseMaximum maximum;
};

// The row of case `name` whose maximum is `maximum`; `ratio` is 1 for "ohne".
CaseRow caseRow(const char* name, double ratio, const CaseMaximum& maximum);

// The row as a line of the text table.
void printRow(const CaseRow& row);

// The row as an element of the JSON document's "cases".
void appendRow(const CaseRow& row, gridfile::Json& cases);
