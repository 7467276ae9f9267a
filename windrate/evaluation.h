#pragma once

#include <cstddef>
#include <vector>

#include "windrate/reference.h"
#include "windrate/wind_field.h"

// Results of evaluate when no report can be made.
inline constexpr int kNoWindAtReference = -1;
inline constexpr int kNoPositiveSpeed = -2;

// Hits and compared values of one velocity component.
struct Score {
  int compared = 0;
  int hits = 0;

  // The hit rate in percent, 0 when nothing was compared.
  double percent() const { return compared == 0 ? 0.0 : static_cast<double>(hits) / compared * 100.0; }
};

// A reference point inside the evaluation box and the outcome of each
// component's comparison: '1' a hit, '0' a miss, '-' not compared.
struct BoxPoint {
  std::size_t vdi;  // the point's position in Reference::Vdi
  char marks[3];
};

// What the report shows: the normalisation speed, the scores of u, v and w,
// and the points inside the box in the order of the data set.
struct Evaluation {
  double u0 = 0.0;
  Score scores[3];
  std::vector<BoxPoint> points;
};

// Normalises the model wind at every reference point (filling Wx, Wy, Wz)
// and compares the points inside the evaluation box into `evaluation`.
// Returns 0, or a negative result when no report can be made.
int evaluate(const WindField& field, Reference& reference, Evaluation& evaluation);

// The text report of an evaluation: the listing of the points inside the
// box when `listing` is nonzero, then the summary and the hit rates.
void printEvaluation(const WindField& field, const Reference& reference, const Evaluation& evaluation,
                     int listing);

// Evaluates and prints the text report. Returns 0 after a complete report,
// or a negative result before printing anything.
int evaluate(const WindField& field, Reference& reference, int listing);
