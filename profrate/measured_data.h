#pragma once

#include <memory>
#include <string>

// One measured point: its position in m and the measured concentration
// scaled to the model's unit (the file's value multiplied by 1000).
struct ExpRec {
  double x;
  double y;
  double z;
  double c;
};

// The measured points of the test, in file order.
struct MeasuredData {
  int Ne = 45;                  // number of record slots
  std::unique_ptr<ExpRec[]> Ee;  // Ne slots
  // Slots 0 to Filled - 1 hold a record. A file may end before all Ne are
  // read; the slots never reached hold nothing and take no part in matching.
  int Filled = 0;
};

// The name of the measured data file inside the test folder.
inline constexpr const char* kFileExp = "D1-4-TR.TXT";

// 1 when a and b differ by less than 0.001, else 0 (also when the
// difference is not a number).
int equals(double a, double b);

// Reads the measured data file of `folder` into `data`: the records start on
// the line that begins with "S = 3", behind those five characters, and follow
// one a line until Ne are read; a further start line begins again at slot 0.
// A file that cannot be read, a record line with fewer than five values, or
// a file without a start line throws a gridfile::Failure.
void readMeasured(const std::string& folder, MeasuredData& data);
