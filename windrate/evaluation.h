#pragma once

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

// What the report shows besides the points: the normalisation speed and the
// scores of u, v and w.
struct Evaluation {
  double u0 = 0.0;
  Score scores[3];
};

// Normalises the model wind at every reference point (filling Wx, Wy, Wz),
// marks the points inside the evaluation box (InBox, Marks) and counts
// their comparisons into `evaluation`.
// Returns 0, or a negative result when no report can be made.
int evaluate(const WindField& field, Reference& reference, Evaluation& evaluation);

// The text report of an evaluation: the listing of the points inside the
// box when `listing` is nonzero, then the summary and the hit rates.
void printEvaluation(const WindField& field, const Reference& reference, const Evaluation& evaluation,
                     int listing);

// Evaluates and prints the text report. Returns 0 after a complete report,
// or a negative result before printing anything.
int evaluate(const WindField& field, Reference& reference, int listing);
