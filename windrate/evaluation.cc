#include "windrate/evaluation.h"

#include <cmath>

#include "gridfile/print.h"

#include "windrate/interpolation.h"

namespace {

// The model value of a point at which the wind field gives none.
constexpr double kNoWind = -999.0;
// A value at or below this one is missing and never compared.
constexpr double kMissing = -99.0;
// The inflow direction that needs no rotation: 270 degrees, wind from the
// west blowing along +x. Written out so that it equals 270 * kDegree.
constexpr double kUnrotated = 4.71238884;

// Compares one component of a point and returns its mark: '-' when it is
// not compared, '1' for a hit, '0' for a miss. The relative tolerance comes
// first and only for a nonzero reference; the absolute one decides otherwise.
char judge(double reference, double model, const Reference& parameters, Score& score) {
  if (reference <= kMissing || model <= kMissing) return '-';
  const bool hit = (reference != 0 && std::fabs((model - reference) / reference) <= parameters.DFac) ||
                   std::fabs(model - reference) <= parameters.WFac;
  ++score.compared;
  if (hit) ++score.hits;
  return hit ? '1' : '0';
}

void printSummary(const WindField& field, const Reference& reference, double u0, const Score* scores) {
  gridfile::print("Ordner            : %s\n", reference.Path.c_str());
  gridfile::print("Windfelddatei     : %s\n", field.WndName.c_str());
  gridfile::print("VDI-Datensatz     : %s\n", reference.VdiName.c_str());
  gridfile::print("Parameter W       : %4.2f\n", reference.WFac);
  gridfile::print("Parameter D       : %4.2f\n", reference.DFac);
  gridfile::print("Anstroemung (Grad): %4.0f\n", reference.RefR / kDegree);
  gridfile::print("Normierung (m/s)  : %4.2f\n", u0);
  gridfile::print("x (m) vor Drehung : [%6.1f,%6.1f]\n", reference.X1, reference.X2);
  gridfile::print("y (m) vor Drehung : [%6.1f,%6.1f]\n", reference.Y1, reference.Y2);
  gridfile::print("z (m)             : [%6.1f,%6.1f]\n", reference.Z1, reference.Z2);
  const char letters[3] = {'u', 'v', 'w'};
  for (int c = 0; c < 3; ++c) {
    gridfile::print("Trefferquote %c    : %3.0f Prozent (%3d Werte)\n", letters[c], scores[c].percent(),
                scores[c].compared);
  }
  gridfile::print("\n");
}

}  // namespace

int evaluate(const WindField& field, Reference& reference, Evaluation& evaluation) {
  double ux = 0.0;
  double uy = 0.0;
  double uz = 0.0;
  if (getU(field, reference.RefX, reference.RefY, reference.RefZ, ux, uy, uz) < 0) return kNoWindAtReference;
  // The speed along the direction toward which a wind from RefR blows.
  const double u0 = -ux * std::sin(reference.RefR) - uy * std::cos(reference.RefR);
  if (u0 <= 0) return kNoPositiveSpeed;
  evaluation.u0 = u0;

  for (VdiRec& point : reference.Vdi) {
    point.HasWind = getU(field, point.X, point.Y, point.Z, ux, uy, uz) >= 0;
    if (!point.HasWind) ux = uy = uz = kNoWind;
    point.Wx = ux / u0;
    point.Wy = uy / u0;
    point.Wz = uz / u0;
  }

  // The box is given in the frame in which the inflow runs along +x.
  const double angle = reference.RefR - kUnrotated;
  const double cosA = std::cos(angle);
  const double sinA = std::sin(angle);
  for (VdiRec& point : reference.Vdi) {
    const double xr = point.X * cosA - point.Y * sinA;
    const double yr = point.X * sinA + point.Y * cosA;
    point.InBox = reference.X1 <= xr && xr <= reference.X2 && reference.Y1 <= yr && yr <= reference.Y2 &&
                  reference.Z1 <= point.Z && point.Z <= reference.Z2;
    point.Marks[0] = point.Marks[1] = point.Marks[2] = '-';
    if (point.InBox && point.HasWind) {
      point.Marks[0] = judge(point.Vx, point.Wx, reference, evaluation.scores[0]);
      point.Marks[1] = judge(point.Vy, point.Wy, reference, evaluation.scores[1]);
      point.Marks[2] = judge(point.Vz, point.Wz, reference, evaluation.scores[2]);
    }
  }
  return 0;
}

void printEvaluation(const WindField& field, const Reference& reference, const Evaluation& evaluation,
                     int listing) {
  if (listing) {
    gridfile::print(" nr index   x(m)   y(m)   z(m)  vdi/vx  vdi/vy  vdi/vz    wnd/vx  wnd/vy  wnd/vz    x y z\n");
    int row = 1;
    for (const VdiRec& point : reference.Vdi) {
      if (!point.InBox) continue;
      gridfile::print("%3d %5d %6.1lf %6.1lf %6.1lf %7.3lf %7.3lf %7.3lf   %7.3lf %7.3lf %7.3lf    %c %c %c\n", row,
                  point.Index, point.X, point.Y, point.Z, point.Vx, point.Vy, point.Vz, point.Wx, point.Wy,
                  point.Wz, point.Marks[0], point.Marks[1], point.Marks[2]);
      ++row;
    }
  }
  printSummary(field, reference, evaluation.u0, evaluation.scores);
}

int evaluate(const WindField& field, Reference& reference, int listing) {
  Evaluation evaluation;
  const int result = evaluate(field, reference, evaluation);
  if (result == 0) printEvaluation(field, reference, evaluation, listing);
  return result;
}
