#pragma once

#include <string>

// The largest concentration of a case and where it lies.
struct CaseMaximum {
  double x;              // centre of the maximum cell (m)
  double y;
  double concentration;  // in the unit of the concentration file
  double deviation;      // in the maximum cell, as a fraction
  int i;                 // the maximum cell, counted from 1
  int j;
};

// Evaluates one case folder: reads its concentration file and its deviation
// file in full and finds the cell with the largest concentration above 0.
// Of equal values the cell with the smallest i, then the smallest j, wins.
// Every fault throws a gridfile::Failure.
CaseMaximum getMaximum(const std::string& caseFolder);
