#pragma once

#include "gridfile/report.h"
#include "windrate/evaluation.h"
#include "windrate/reference.h"

// Writes the evaluation as the rest of the JSON document: "parameters",
// "normalisation_speed", "components" and "points", the points streamed one
// by one. Opens the document; finish(report) closes it.
void writeEvaluation(const Reference& reference, const Evaluation& evaluation, gridfile::Report& report);
