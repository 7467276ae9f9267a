#include "windrate/evaluation_json.h"

namespace {

using gridfile::Json;

Json score(const Score& score) {
  return {{"compared", score.compared}, {"hits", score.hits}, {"hit_rate", score.percent()}};
}

Json hit(char mark) {
  if (mark == '-') return nullptr;
  return mark == '1';
}

Json point(int nr, const VdiRec& point, const BoxPoint& inBox) {
  Json model = point.HasWind ? Json{point.Wx, point.Wy, point.Wz} : Json{nullptr, nullptr, nullptr};
  return {{"nr", nr},
          {"index", point.Index},
          {"x", point.X},
          {"y", point.Y},
          {"z", point.Z},
          {"reference", {point.Vx, point.Vy, point.Vz}},
          {"model", std::move(model)},
          {"hit", {hit(inBox.marks[0]), hit(inBox.marks[1]), hit(inBox.marks[2])}}};
}

}  // namespace

void appendEvaluation(const Reference& reference, const Evaluation& evaluation, Json& document) {
  document["parameters"] = {
      {"W", reference.WFac},
      {"D", reference.DFac},
      {"inflow_direction", reference.RefR / kDegree},
      {"box", {{"x", {reference.X1, reference.X2}}, {"y", {reference.Y1, reference.Y2}}, {"z", {reference.Z1, reference.Z2}}}},
      {"normalisation_point", {reference.RefX, reference.RefY, reference.RefZ}}};
  document["normalisation_speed"] = evaluation.u0;
  document["components"] = {
      {"u", score(evaluation.scores[0])}, {"v", score(evaluation.scores[1])}, {"w", score(evaluation.scores[2])}};
  Json& points = document["points"] = Json::array();
  // The running number of the listing, without gaps.
  int nr = 1;
  for (const BoxPoint& inBox : evaluation.points) points.push_back(point(nr++, reference.Vdi[inBox.vdi], inBox));
}
