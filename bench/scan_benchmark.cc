// Micro-benchmark of the number scanner over the number shapes of the
// generated files, next to the library conversions it stands in for:
// from_chars (the exact general path) and strtod (what sscanf "%lf" costs
// at least). Each shape is a table of 4096 numbers made from a fixed seed.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "gridfile/rows.h"
#include "gridfile/scan.h"

namespace {

// The numbers of one shape, each one NUL-terminated so that strtod may run on it.
struct Texts {
  std::string buffer;
  std::vector<std::size_t> starts;
  std::vector<std::size_t> lengths;
};

double uniform(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1p-53; }

// A value of a model field: mostly of order one, with an occasional small
// one, either sign.
double fieldValue(std::mt19937_64& random) {
  const double magnitude = std::exp(-6.0 * uniform(random) * uniform(random)) * 10.0 * uniform(random);
  return random() % 4 == 0 ? -magnitude : magnitude;
}

Texts makeTexts(const char* format, bool zeros) {
  std::mt19937_64 random(42);
  Texts texts;
  char text[64];
  for (int n = 0; n < 4096; ++n) {
    const double value = zeros ? 0.0 : fieldValue(random);
    const int length = std::snprintf(text, sizeof text, format, value);
    // Fixed-width formats pad on the left; the token starts at its first character.
    int first = 0;
    while (text[first] == ' ') ++first;
    texts.starts.push_back(texts.buffer.size());
    texts.lengths.push_back(static_cast<std::size_t>(length - first));
    texts.buffer.append(text + first, static_cast<std::size_t>(length - first));
    texts.buffer.push_back('\0');
  }
  // What scanPadded may read behind the last text.
  texts.buffer.append(gridfile::kScanPadding, '\0');
  return texts;
}

// The shapes: the wind field's height and velocities, a scalar grid's
// values and its zeros, the reference data's values, long mantissas that
// leave the fast path.
const Texts& shape(int index) {
  static const Texts shapes[] = {
      makeTexts("%7.2f", false),  makeTexts("%10.3e", false), makeTexts("%10.3e", true),
      makeTexts("%7.3f", false),  makeTexts("%.17g", false),
  };
  return shapes[index];
}

const char* const kShapeNames[] = {"f7.2", "e10.3", "zero_e10.3", "f7.3", "g17"};

template <typename Convert>
void run(benchmark::State& state, Convert convert) {
  const Texts& texts = shape(static_cast<int>(state.range(0)));
  state.SetLabel(kShapeNames[state.range(0)]);
  const char* const base = texts.buffer.data();
  const std::size_t count = texts.starts.size();
  std::size_t n = 0;
  for (auto _ : state) {
    const char* first = base + texts.starts[n];
    double value = convert(first, first + texts.lengths[n]);
    benchmark::DoNotOptimize(value);
    if (++n == count) n = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_scanNumber(benchmark::State& state) {
  run(state, [](const char* first, const char* last) {
    double value = 0;
    gridfile::scanNumber(first, last, value);
    return value;
  });
}

void BM_scanPadded(benchmark::State& state) {
  run(state, [](const char* first, const char* last) {
    double value = 0;
    gridfile::scanPadded(first, last, value);
    return value;
  });
}

void BM_fromChars(benchmark::State& state) {
  run(state, [](const char* first, const char* last) {
    double value = 0;
    std::from_chars(first, last, value);
    return value;
  });
}

void BM_strtod(benchmark::State& state) {
  run(state, [](const char* first, const char*) { return std::strtod(first, nullptr); });
}

// A whole row of a peakrate grid: 4000 values of " %10.3e", tokens and numbers.
void BM_readRow(benchmark::State& state) {
  std::mt19937_64 random(7);
  std::string row;
  char text[32];
  constexpr int kValues = 4000;
  for (int n = 0; n < kValues; ++n) {
    std::snprintf(text, sizeof text, " %10.3e", std::abs(fieldValue(random)) * 1e-4);
    row += text;
  }
  const std::size_t length = row.size();
  row.append(gridfile::kScanPadding, ' ');  // as a LineReader leaves behind a line
  const std::string_view line(row.data(), length);
  std::vector<double> cells(kValues);
  for (auto _ : state) {
    gridfile::readRow(line, kValues, [&](int i, double value) { cells[static_cast<std::size_t>(i - 1)] = value; });
    benchmark::DoNotOptimize(cells.data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(length));
}

BENCHMARK(BM_scanNumber)->DenseRange(0, 4);
BENCHMARK(BM_scanPadded)->DenseRange(0, 4);
BENCHMARK(BM_fromChars)->DenseRange(0, 4);
BENCHMARK(BM_strtod)->DenseRange(0, 4);
BENCHMARK(BM_readRow);

}  // namespace

BENCHMARK_MAIN();
