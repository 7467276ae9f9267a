#pragma once

#include "gridfile/report.h"
#include "windrate/evaluation.h"
#include "windrate/reference.h"

// Adds the evaluation to the JSON document: "parameters",
// "normalisation_speed", "components" and "points".
void appendEvaluation(const Reference& reference, const Evaluation& evaluation, gridfile::Json& document);
