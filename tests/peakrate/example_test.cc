// The example test folder gives the committed report.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_program.h"

namespace {

TEST(PeakrateExampleTest, ReportMatchesTheExpectedOne) {
  std::ifstream file(std::string(PEAKRATE_EXAMPLES) + "/peakrate/expected.txt", std::ios::binary);
  ASSERT_TRUE(file) << "expected.txt missing";
  std::ostringstream expected;
  expected << file.rdbuf();
  // The examples folder is the working directory, so the relative argument "peakrate" finds the
  // test folder and the report's title shows just that name, whatever the place of the checkout.
  const test_support::RunResult result = test_support::runProgram(PEAKRATE_BIN, {"peakrate"}, PEAKRATE_EXAMPLES);
  EXPECT_EQ(result.out, expected.str());
  EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
