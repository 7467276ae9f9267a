#include "gridfile/rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace gridfile {
namespace {

// A line as a LineReader hands it out, with readable bytes behind it; they
// hold digits, which the row loop must not take for part of the line.
struct PaddedLine {
  explicit PaddedLine(std::string_view text) : storage(std::string(text) + std::string(kScanPadding, '7')) {}
  std::string_view view() const { return std::string_view(storage.data(), storage.size() - kScanPadding); }
  std::string storage;
};

TEST(ReadRowTest, ReadsTheValuesOfOneRow) {
  struct Case {
    const char* line;
    int count;
    RowStatus status;
    int column;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"1 2 3", 3, RowStatus::kOk, 0, {1, 2, 3}},
      {"\t1\t 2 3 4 5\r", 3, RowStatus::kOk, 0, {1, 2, 3}},
      {"1,5 12abc -.5", 3, RowStatus::kOk, 0, {1, 12, -0.5}},
      {"1 2", 3, RowStatus::kMissing, 3, {1, 2}},
      {"1 x 3", 3, RowStatus::kNotNumber, 2, {1}},
      {"1 nan", 2, RowStatus::kNotNumber, 2, {1}},
      {"*", 1, RowStatus::kNotNumber, 1, {}},
      // The shapes of model output, and the end of the line inside a number.
      {"  1.234e-05 -9.876e+123  5.000e+00", 3, RowStatus::kOk, 0, {1.234e-05, -9.876e+123, 5.0}},
      {"   12.34 1.234e+0\t-1.234e-05\r", 3, RowStatus::kOk, 0, {12.34, 1.234, -1.234e-05}},
      {"1.234e-0", 1, RowStatus::kOk, 0, {1.234}},
      {"1.234e", 1, RowStatus::kOk, 0, {1.234}},
      {"1.2", 1, RowStatus::kOk, 0, {1.2}},
      {"        1", 1, RowStatus::kOk, 0, {1}},
      {"        ", 1, RowStatus::kMissing, 1, {}},
      {"1.234e-05,7", 2, RowStatus::kMissing, 2, {1.234e-05}},
      {"\v1", 1, RowStatus::kNotNumber, 1, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> values;
    std::vector<int> columns;
    const PaddedLine line(c.line);
    const RowResult result = readRow(line.view(), c.count, [&](int i, double v) {
      columns.push_back(i);
      values.push_back(v);
    });
    EXPECT_EQ(result.status, c.status) << c.line;
    EXPECT_EQ(result.column, c.column) << c.line;
    EXPECT_EQ(values, c.values) << c.line;
    for (std::size_t n = 0; n < columns.size(); ++n) EXPECT_EQ(columns[n], static_cast<int>(n) + 1);
  }
}

TEST(ReadRowTest, ANumberEndsWithItsToken) {
  // The numbers are scanned within the whole line: an exponent must still
  // never reach across a separator.
  std::vector<double> values;
  const PaddedLine line("1e 5 2e+\t3 4.e\r6");
  const RowResult result = readRow(line.view(), 6, [&](int, double v) { values.push_back(v); });
  EXPECT_EQ(result.status, RowStatus::kOk);
  EXPECT_EQ(values, (std::vector<double>{1, 5, 2, 3, 4, 6}));
}

TEST(NextDataLineTest, SkipsLinesWithoutTokens) {
  test_support::TestFolder folder;
  LineReader reader(folder.write("f", "\n  \t\r\n1 2\n\r\n \n3\n\n").string());
  std::string_view line;
  ASSERT_TRUE(nextDataLine(reader, line));
  EXPECT_EQ(line, "1 2");
  ASSERT_TRUE(nextDataLine(reader, line));
  EXPECT_EQ(line, "3");
  EXPECT_FALSE(nextDataLine(reader, line));
}

}  // namespace
}  // namespace gridfile
