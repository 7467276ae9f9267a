#include "windrate/evaluation_json.h"

#include <string>

#include "gridfile/json_out.h"

namespace {

using gridfile::Json;
using gridfile::JsonOut;

Json score(const Score& score) {
  return {{"compared", score.compared}, {"hits", score.hits}, {"hit_rate", score.percent()}};
}

void triple(JsonOut& out, double a, double b, double c) {
  out.raw("[").number(a).raw(",").number(b).raw(",").number(c).raw("]");
}

void mark(JsonOut& out, char mark) {
  if (mark == '-') {
    out.null();
  } else {
    out.boolean(mark == '1');
  }
}

// One row of the listing, member by member.
void point(JsonOut& out, int nr, const VdiRec& point) {
  out.raw("{\"nr\":").number(static_cast<long long>(nr));
  out.raw(",\"index\":").number(static_cast<long long>(point.Index));
  out.raw(",\"x\":").number(point.X).raw(",\"y\":").number(point.Y).raw(",\"z\":").number(point.Z);
  out.raw(",\"reference\":");
  triple(out, point.Vx, point.Vy, point.Vz);
  out.raw(",\"model\":");
  if (point.HasWind) {
    triple(out, point.Wx, point.Wy, point.Wz);
  } else {
    out.raw("[null,null,null]");
  }
  out.raw(",\"hit\":[");
  mark(out, point.Marks[0]);
  out.raw(",");
  mark(out, point.Marks[1]);
  out.raw(",");
  mark(out, point.Marks[2]);
  out.raw("]}");
}

}  // namespace

void writeEvaluation(const Reference& reference, const Evaluation& evaluation, gridfile::Report& report) {
  // The members before the points are few: rendered first, while a lack of
  // memory can still end the run with a failure document.
  Json members = {
      {"parameters",
       {{"W", reference.WFac},
        {"D", reference.DFac},
        {"inflow_direction", reference.RefR / kDegree},
        {"box", {{"x", {reference.X1, reference.X2}}, {"y", {reference.Y1, reference.Y2}}, {"z", {reference.Z1, reference.Z2}}}},
        {"normalisation_point", {reference.RefX, reference.RefY, reference.RefZ}}}},
      {"normalisation_speed", evaluation.u0},
      {"components",
       {{"u", score(evaluation.scores[0])}, {"v", score(evaluation.scores[1])}, {"w", score(evaluation.scores[2])}}}};
  std::string text = members.dump();
  text.front() = ',';
  text.back() = ',';

  // From here on nothing takes memory: the points are written as they are
  // read from the evaluation, never held as a document.
  gridfile::openDocument(report);
  JsonOut out;
  out.raw(text).raw("\"points\":[");
  // The running number of the listing, without gaps.
  int nr = 1;
  for (const VdiRec& inBox : reference.Vdi) {
    if (!inBox.InBox) continue;
    if (nr > 1) out.raw(",");
    point(out, nr, inBox);
    ++nr;
  }
  out.raw("]");
}
