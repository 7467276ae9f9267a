#include "gridfile/rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gridfile/field_powers.h"
#include "gridfile/vector_isa.h"
#include "tests/gridfile/token_rule.h"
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

using test_rule::nextByTokens;

struct RowRead {
  RowResult result;
  std::vector<double> values;
};

// A row of `count` values as the readers take it: by readRow, or, for a
// line of a wind field, its first value by nextPointValue and the others
// by nextValue; or by the token rule above.
RowRead readFast(std::string_view line, int count, bool pointFirst) {
  RowRead read{{RowStatus::kOk, 0}, {}};
  if (!pointFirst) {
    read.result = readRow(line, count, [&](int, double v) { read.values.push_back(v); });
    return read;
  }
  const char* p = line.data();
  const char* const last = p + line.size();
  for (int i = 1; i <= count; ++i) {
    double value;
    const RowStatus status = i == 1 ? nextPointValue(p, last, value) : nextValue(p, last, value);
    if (status != RowStatus::kOk) return {{status, i}, read.values};
    read.values.push_back(value);
  }
  return read;
}

RowRead readByTokens(std::string_view line, int count) {
  RowRead read{{RowStatus::kOk, 0}, {}};
  const char* p = line.data();
  const char* const last = p + line.size();
  for (int i = 1; i <= count; ++i) {
    double value;
    const RowStatus status = nextByTokens(p, last, value);
    if (status != RowStatus::kOk) return {{status, i}, read.values};
    read.values.push_back(value);
  }
  return read;
}

// The AVX2 build's row loop, two fields from one vector where it can.
RowRead readPairs(std::string_view line, int count) {
  RowRead read{{RowStatus::kOk, 0}, {}};
  read.result = readRowInPairs(line, count, [&](int i, double v) {
    EXPECT_EQ(i, static_cast<int>(read.values.size()) + 1);
    read.values.push_back(v);
  });
  return read;
}

// A line of a wind field as windrate's AVX2 build takes it: the height by
// nextPointValue, then the three velocities from one vector where they end
// the line, else one at a time.
RowRead readWind(std::string_view line) {
  RowRead read{{RowStatus::kOk, 0}, {}};
  const char* p = line.data();
  const char* const last = p + line.size();
  double height;
  const RowStatus first = nextPointValue(p, last, height);
  if (first != RowStatus::kOk) return {{first, 1}, {}};
  read.values.push_back(height);
#ifdef GRIDFILE_FIELD_PAIRS
  double velocities[3];
  if (detail::tripleFields(p, last, velocities[0], velocities[1], velocities[2])) {
    read.values.insert(read.values.end(), velocities, velocities + 3);
    return read;
  }
#endif
  for (int i = 2; i <= 4; ++i) {
    double value;
    const RowStatus status = nextValue(p, last, value);
    if (status != RowStatus::kOk) return {{status, i}, read.values};
    read.values.push_back(value);
  }
  return read;
}

// `fast` as the token rule reads `line`: status, column, every bit of
// every value.
void expectAsTheTokenRule(const RowRead& fast, std::string_view line, int count) {
  const RowRead slow = readByTokens(line, count);
  std::string shown(line);
  for (char& c : shown) c = c == '\0' ? '@' : c;
  EXPECT_EQ(fast.result.status, slow.result.status) << '"' << shown << '"';
  EXPECT_EQ(fast.result.column, slow.result.column) << '"' << shown << '"';
  ASSERT_EQ(fast.values.size(), slow.values.size()) << '"' << shown << '"';
  for (std::size_t n = 0; n < fast.values.size(); ++n) {
    EXPECT_EQ(std::memcmp(&fast.values[n], &slow.values[n], sizeof(double)), 0)
        << '"' << shown << "\" value " << n + 1 << " read as " << fast.values[n] << ", the token rule gives "
        << slow.values[n];
  }
}

TEST(ReadRowTest, ANulInsideARowIsReadAsByTheTokenRule) {
  // Rows of the shapes the fast paths take: " %10.3e" (powers inside and
  // beyond the exact range), a wind field's "%7.2f" and three " %10.3e",
  // "%.2f" columns, short integers and reals. A NUL replaces, or is put
  // before, every byte of the first, a middle and the last value's field,
  // and the line ends behind it; values and statuses must be the token
  // rule's, however the bytes behind the line read.
  struct Row {
    std::vector<std::string> fields;
    bool pointFirst;
  };
  const Row rows[] = {
      {{"  1.234e-05", " -1.000e-02", "  5.359e-01", " -9.999e+22", "  4.941e-324", " -2.500e+00", "  7.000e-99"},
       false},
      {{"   4.97", "  1.234e+00", " -2.500e-01", " -0.000e+00"}, true},
      {{"-999.99", " -5.359e+03", "  1.000e-23", "  9.999e+99"}, true},
      {{"   12.34", "   -5.67", "    0.00", " 1234567.8", "  -.5"}, false},
      {{"1", " -22", " 333", "\t4.5e3", " +6"}, false},
  };
  for (const Row& row : rows) {
    const int count = static_cast<int>(row.fields.size());
    std::string base;
    std::vector<std::size_t> starts;
    for (const std::string& field : row.fields) {
      starts.push_back(base.size());
      base += field;
    }
    for (const int v : {0, count / 2, count - 1}) {
      const std::size_t length = row.fields[static_cast<std::size_t>(v)].size();
      for (std::size_t offset = 0; offset <= length; ++offset) {
        const std::size_t at = starts[static_cast<std::size_t>(v)] + offset;
        std::string replaced = base;
        if (at < replaced.size()) {
          replaced[at] = '\0';
        } else {
          replaced += '\0';
        }
        std::string inserted = base;
        inserted.insert(at, 1, '\0');
        for (const std::string& line : {replaced, inserted, base.substr(0, at) + '\0'}) {
          for (const char behind : {'7', ' ', '\0'}) {
            const std::string buffer = line + std::string(kScanPadding, behind);
            const std::string_view view(buffer.data(), line.size());
            expectAsTheTokenRule(readFast(view, count, row.pointFirst), view, count);
            if (!row.pointFirst && hasAvx2()) expectAsTheTokenRule(readPairs(view, count), view, count);
            if (row.pointFirst && hasAvx2()) expectAsTheTokenRule(readWind(view), view, count);
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

TEST(ReadRowTest, RowsOfFieldsAsTheTokenRuleReadsThem) {
  // Rows of " %10.3e" as a model prints them, the values over the whole
  // range of double (three exponent digits, subnormals, zeros), both signs,
  // "e" and "E", a byte of the row now and then replaced by one that the
  // checks tell apart, the line cut anywhere, the bytes behind it of every
  // kind: readRow, and the AVX2 build's readRowInPairs, which takes two
  // fields from one vector, read them as the token rule does.
  std::mt19937_64 random(2311);
  const std::string replacements(" -+.eE09x\t\r\n\0\xff", 14);
  char field[32];
  for (int n = 0; n < 60'000; ++n) {
    const int count = 1 + static_cast<int>(random() % 9);
    std::string line;
    for (int i = 0; i < count; ++i) {
      const double mantissa = static_cast<double>(random() % 10000) / 1000.0;
      const int exponent = random() % 3 == 0 ? static_cast<int>(random() % 641) - 330
                                             : static_cast<int>(random() % 61) - 30;
      std::snprintf(field, sizeof field, random() % 8 == 0 ? " %10.3E" : " %10.3e",
                    (random() % 2 == 0 ? -1 : 1) * mantissa * std::pow(10.0, exponent));
      line += field;
    }
    if (random() % 4 == 0) line[random() % line.size()] = replacements[random() % replacements.size()];
    if (random() % 4 == 0) line.resize(random() % (line.size() + 1));
    if (random() % 8 == 0) line += replacements[random() % replacements.size()];
    const std::string buffer = line + std::string(kScanPadding, "7 \0"[random() % 3]);
    const std::string_view view(buffer.data(), line.size());
    // Now and then one value more than the row holds.
    const int asked = count + static_cast<int>(random() % 2);
    expectAsTheTokenRule(readFast(view, asked, false), view, asked);
    if (hasAvx2()) expectAsTheTokenRule(readPairs(view, asked), view, asked);
    if (HasFatalFailure()) return;
  }
}

TEST(ReadRowTest, LinesOfAWindFieldAsTheTokenRuleReadsThem) {
  // A height of "%7.2f" and three velocities of " %10.3e": first every
  // power of ten from -330 to 330 in each of the three fields in turn, then
  // powers at random, mostly on the exact path; both signs, "e" and "E", a
  // byte replaced now and then by one that the checks tell apart, the line
  // cut anywhere or one byte longer, the bytes behind it of every kind. The
  // AVX2 build reads the three velocities from one vector; every value and
  // status must be the token rule's.
  std::mt19937_64 random(2312);
  const std::string replacements(" -+.eE09x\t\r\n\0\xff", 14);
  constexpr int kExponents = 661;
  char field[32];
  for (int n = 0; n < 40'000; ++n) {
    std::snprintf(field, sizeof field, "%7.2f", static_cast<double>(static_cast<int>(random() % 2'000'000) - 100'000) / 100.0);
    std::string line = field;
    for (int i = 0; i < 3; ++i) {
      const double mantissa = static_cast<double>(random() % 10000) / 1000.0;
      const int exponent = n < 3 * kExponents && n % 3 == i ? n / 3 - 330
                           : random() % 4 == 0              ? static_cast<int>(random() % 641) - 330
                                                            : static_cast<int>(random() % 45) - 22;
      std::snprintf(field, sizeof field, random() % 8 == 0 ? " %10.3E" : " %10.3e",
                    (random() % 2 == 0 ? -1 : 1) * mantissa * std::pow(10.0, exponent));
      line += field;
    }
    if (n >= 3 * kExponents) {
      if (random() % 4 == 0) line[random() % line.size()] = replacements[random() % replacements.size()];
      if (random() % 4 == 0) line.resize(random() % (line.size() + 1));
      if (random() % 8 == 0) line += replacements[random() % replacements.size()];
    }
    const std::string buffer = line + std::string(kScanPadding, "7 \0"[random() % 3]);
    const std::string_view view(buffer.data(), line.size());
    expectAsTheTokenRule(readFast(view, 4, true), view, 4);
    if (hasAvx2()) expectAsTheTokenRule(readWind(view), view, 4);
    if (HasFatalFailure()) return;
  }
}

// The field " %10.3e" of a mantissa of four digits and an exponent of two,
// as printf writes it, with its sign.
std::string scientificField(int mantissa, int exponent, bool negative) {
  char text[32];
  std::snprintf(text, sizeof text, " %c%d.%03de%c%02d", negative ? '-' : ' ', mantissa / 1000, mantissa % 1000,
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return text;
}

TEST(ReadRowTest, EveryMantissaAtEveryPowerOfTheFieldInPairsAndThrees) {
  // Every mantissa 0.000 to 9.999 at every exponent of two digits, so that
  // every power of ten the pairs and the three velocities take from the
  // vector, beyond the exact ones too, meets every mantissa, in either
  // field of a pair and in each of the three, next to a value whose power
  // is exact or beyond: every bit as the token rule gives it.
  if (!hasAvx2()) GTEST_SKIP() << "the pairs and the three velocities are read so only with AVX2";
  std::mt19937_64 random(2313);
  const auto partner = [&] {
    const int exponent = random() % 2 == 0 ? static_cast<int>(random() % 39) - 19 : static_cast<int>(random() % 199) - 99;
    return scientificField(static_cast<int>(random() % 10000), exponent, random() % 2 == 0);
  };
  for (int exponent = -99; exponent <= 99; ++exponent) {
    std::string row;
    int count = 0;
    for (int mantissa = 0; mantissa <= 9999; ++mantissa) {
      const std::string field = scientificField(mantissa, exponent, random() % 2 == 0);
      row += mantissa % 2 == 0 ? field + partner() : partner() + field;
      count += 2;
      std::string wind = "  12.50";
      for (int i = 0; i < 3; ++i) wind += i == mantissa % 3 ? field : partner();
      const PaddedLine line(wind);
      expectAsTheTokenRule(readWind(line.view()), line.view(), 4);
      if (HasFatalFailure()) return;
    }
    const PaddedLine line(row);
    expectAsTheTokenRule(readPairs(line.view(), count), line.view(), count);
    if (HasFatalFailure()) return;
  }
}

TEST(FieldPowersTest, EachPowerIsTheNearestDoubleSplitAt39Bits) {
  for (int power = detail::kFieldPowerSmallest; power <= detail::kFieldPowerLargest; ++power) {
    const int n = power - detail::kFieldPowerSmallest;
    const double high = detail::kFieldPowers.high[n];
    const double middle = detail::kFieldPowers.middle[n];
    const double low = detail::kFieldPowers.low[n];
    const std::string text = "1e" + std::to_string(power);
    EXPECT_EQ(high + middle, std::strtod(text.c_str(), nullptr)) << text;
    std::uint64_t bits;
    std::memcpy(&bits, &high, sizeof bits);
    EXPECT_EQ(bits & 0x3FFF, 0u) << text;
    // What is left lies within half a last place of the nearest double.
    EXPECT_LE(std::abs(low), std::ldexp(high + middle, -53)) << text;
  }
}

#ifdef GRIDFILE_FIELD_PAIRS
GRIDFILE_AVX2 bool productsOf(int first, int firstPower, int second, int secondPower, int lanes, double (&values)[2]) {
  __m256d products;
  const bool certain =
      detail::fieldProducts(_mm_setr_epi32(first, second, 0, 0),
                            _mm_setr_epi32(firstPower - detail::kFieldPowerSmallest,
                                           secondPower - detail::kFieldPowerSmallest, 0, 0),
                            lanes, products);
  if (certain) _mm_storeu_pd(values, _mm256_castpd256_pd128(products));
  return certain;
}

TEST(FieldPowersTest, ProductsAreTakenOnlyWhereCertain) {
  // A product that is a power of two has finer places below it than above,
  // and a zero has no last place: neither is taken, whatever its partner;
  // a lane outside the mask does not count.
  if (!hasAvx2()) GTEST_SKIP() << "the products of the powers' parts are taken so only with AVX2";
  const struct {
    int first, firstPower, second, secondPower, lanes;
    bool certain;
    double values[2];
  } cases[] = {
      {1234, 0, 5, -30, 0x3, true, {1234, 5e-30}},
      {8192, 0, 5, -30, 0x3, false, {}},
      {8192, 0, 5, -30, 0x2, true, {8192, 5e-30}},
      {0, -40, 9999, 96, 0x3, false, {}},
      {0, -40, 9999, 96, 0x2, true, {0, 9999e96}},
      {1, -102, 9999, -102, 0x3, true, {1e-102, 9999e-102}},
  };
  for (const auto& c : cases) {
    double values[2] = {};
    ASSERT_EQ(productsOf(c.first, c.firstPower, c.second, c.secondPower, c.lanes, values), c.certain) << c.first;
    if (!c.certain) continue;
    if ((c.lanes & 1) != 0) {
      EXPECT_EQ(values[0], c.values[0]) << c.first;
    }
    EXPECT_EQ(values[1], c.values[1]) << c.second;
  }
}
#endif

TEST(ReadRowTest, TheNulRowsOfTheFaultReport) {
  // Hand-checked: the number ends at the NUL, the rest of the token is
  // passed over with it, and the next token gives the next value.
  struct Case {
    std::string line;
    int count;
    RowStatus status;
    int column;
    std::vector<double> values;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {" -1.\0"s "00e-02  2.000e+00"s, 2, RowStatus::kOk, 0, {-1, 2}},
      {"  5.359e-0\0  2.000e+00"s, 2, RowStatus::kOk, 0, {5.359, 2}},
      {"  5.359e-\0"s "1  2.000e+00"s, 2, RowStatus::kOk, 0, {5.359, 2}},
      {"  5.359e-01\0-2.000e+00  3.000e+00"s, 3, RowStatus::kMissing, 3, {0.5359, 3}},
      {"  5.359e-01 \0"s "2.000e+00"s, 2, RowStatus::kNotNumber, 2, {0.5359}},
  };
  for (const Case& c : cases) {
    std::vector<double> values;
    const PaddedLine line(c.line);
    const RowResult result = readRow(line.view(), c.count, [&](int, double v) { values.push_back(v); });
    EXPECT_EQ(result.status, c.status) << c.count;
    EXPECT_EQ(result.column, c.column) << c.count;
    EXPECT_EQ(values, c.values) << c.count;
  }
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
