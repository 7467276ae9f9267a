#include "peakrate/largest_cell.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The values taken a block at a time: eight, four vectors of two.
constexpr std::size_t kBlock = 8;

// The largest of the values and 0.
double largestOrZero(const double* values, std::size_t count) {
  std::size_t n = 0;
  double largest = 0.0;
#ifdef __SSE2__
  // Four running maxima, so that the comparisons do not wait on each other.
  __m128d m0 = _mm_setzero_pd();
  __m128d m1 = m0;
  __m128d m2 = m0;
  __m128d m3 = m0;
  for (; n + kBlock <= count; n += kBlock) {
    m0 = _mm_max_pd(m0, _mm_loadu_pd(values + n));
    m1 = _mm_max_pd(m1, _mm_loadu_pd(values + n + 2));
    m2 = _mm_max_pd(m2, _mm_loadu_pd(values + n + 4));
    m3 = _mm_max_pd(m3, _mm_loadu_pd(values + n + 6));
  }
  const __m128d m = _mm_max_pd(_mm_max_pd(m0, m1), _mm_max_pd(m2, m3));
  largest = std::max(_mm_cvtsd_f64(m), _mm_cvtsd_f64(_mm_unpackhi_pd(m, m)));
#endif
  for (; n < count; ++n) largest = std::max(largest, values[n]);
  return largest;
}

// The index of the first value equal to `wanted`, which one of them holds.
std::size_t firstEqual(const double* values, std::size_t count, double wanted) {
  std::size_t n = 0;
#ifdef __SSE2__
  const __m128d w = _mm_set1_pd(wanted);
  for (; n + kBlock <= count; n += kBlock) {
    const __m128d any = _mm_or_pd(_mm_or_pd(_mm_cmpeq_pd(_mm_loadu_pd(values + n), w),
                                            _mm_cmpeq_pd(_mm_loadu_pd(values + n + 2), w)),
                                  _mm_or_pd(_mm_cmpeq_pd(_mm_loadu_pd(values + n + 4), w),
                                            _mm_cmpeq_pd(_mm_loadu_pd(values + n + 6), w)));
    if (_mm_movemask_pd(any) != 0) break;
  }
#endif
  while (values[n] != wanted) ++n;
  return n;
}

}  // namespace

std::size_t firstLargestAboveZero(const double* values, std::size_t count) {
  const double largest = largestOrZero(values, count);
  if (!(largest > 0.0)) return count;
  return firstEqual(values, count, largest);
}
