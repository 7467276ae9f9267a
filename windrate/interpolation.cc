#include "windrate/interpolation.h"

int getU(const WindField&, double, double, double, double&, double&, double&) { return kOutsideX; }

double InterpolateVv(const double*, const double*, double, int) { return 0.0; }
