#include "windrate/evaluation.h"

int evaluate(const WindField&, Reference&, int) { return kNoWindAtReference; }
