#pragma once

#include <deque>
#include <string>

// One reference point: its number, position (Z above the ground), the
// reference velocities and, once evaluated, the normalised model velocities.
struct VdiRec {
  int Index = 0;
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
  double Vx = 0.0;
  double Vy = 0.0;
  double Vz = 0.0;
  double Wx = 0.0;
  double Wy = 0.0;
  double Wz = 0.0;
  bool HasWind = false;  // the wind field gave a model wind at the point
  // Set by the evaluation: whether the point lies inside the evaluation box,
  // and for such a point the outcome of each component's comparison, '1' a
  // hit, '0' a miss, '-' not compared. They fill the record's padding, so the
  // outcome costs no memory of its own.
  bool InBox = false;
  char Marks[3] = {'-', '-', '-'};
};
static_assert(sizeof(VdiRec) == 8 + 9 * sizeof(double) + 8, "the marks fill the padding");

// The reference data set with the parameters of its test.
struct Reference {
  std::string Path;     // the test folder
  std::string VdiName;  // the data set name inside it, extension included
  // The records in the order of the file. A deque, so that the reader can
  // add them in its one pass without ever moving them to a larger array:
  // its peak memory is the records themselves.
  std::deque<VdiRec> Vdi;
  double X1 = 0.0;  // evaluation box, in the frame in which the inflow runs along +x
  double X2 = 0.0;
  double Y1 = 0.0;
  double Y2 = 0.0;
  double Z1 = 0.0;
  double Z2 = 0.0;
  double RefX = 0.0;  // normalisation point
  double RefY = 0.0;
  double RefZ = 10.0;
  double RefR = 0.0;  // inflow direction in radians
  double WFac = 0.0;  // absolute tolerance W of the hit test
  double DFac = 0.0;  // relative tolerance D of the hit test
};

// Degrees to radians, as the parameter file and the report convert them.
inline constexpr double kDegree = 0.017453292;
