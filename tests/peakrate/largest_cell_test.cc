#include "peakrate/largest_cell.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <random>
#include <vector>

namespace {

// The rule as the loop over the cells states it: the first value above all
// before it, starting from 0.
std::size_t firstLargestByRule(const std::vector<double>& values) {
  double largest = 0.0;
  std::size_t found = values.size();
  for (std::size_t n = 0; n < values.size(); ++n) {
    if (values[n] > largest) {
      largest = values[n];
      found = n;
    }
  }
  return found;
}

TEST(FirstLargestAboveZeroTest, Cases) {
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();
  constexpr double kHuge = std::numeric_limits<double>::max();
  const struct {
    std::vector<double> values;
    std::size_t expected;
  } cases[] = {
      {{}, 0},
      {{0.0}, 1},
      {{-0.0, 0.0, -1.0, -kHuge}, 4},
      {{kTiny}, 0},
      {{-1, 0, 0, 0, 0, 0, 0, 0, 0, kTiny}, 9},
      // Equal maxima: the first, inside a block, across blocks, in the tail.
      {{1, 3, 2, 3}, 1},
      {{0, 0, 0, 0, 0, 0, 0, 5, 5, 0, 0}, 7},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7}, 16},
      {{kHuge, 1, 1, 1, 1, 1, 1, 1, 1, kHuge}, 0},
      // Values of either sign around the one above zero.
      {{-3, -2, 2.5e-300, -1e300, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstLargestAboveZero(c.values.data(), c.values.size()), c.expected);
    EXPECT_EQ(firstLargestByRule(c.values), c.expected);
  }
}

// Every length up to a few blocks and every place of the largest, among
// values drawn from few distinct ones so that ties are common.
TEST(FirstLargestAboveZeroTest, EveryLengthAndPlaceAgainstTheRule) {
  std::mt19937_64 random(23);
  const double pool[] = {-2.0, -0.0, 0.0, 1e-300, 0.5, 0.5, 1.0};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
  for (std::size_t length = 0; length <= 40; ++length) {
    for (int round = 0; round < 50; ++round) {
      std::vector<double> values(length);
      for (double& v : values) v = pool[pick(random)];
      ASSERT_EQ(firstLargestAboveZero(values.data(), values.size()), firstLargestByRule(values)) << length;
    }
  }
}

}  // namespace
