/*
 * Checks the bytes JsonOut puts on standard output against the Json library's dump. A helper
 * points the standard output descriptor at a temporary file while a callback writes, then returns
 * the file's content, which both tests compare with text built in memory.
 */
#include "gridfile/json_out.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "gridfile/report.h"

namespace gridfile {
namespace {

// What `write` sends to standard output through a JsonOut.
std::string written(const std::function<void(JsonOut&)>& write) {
  // Text still buffered in stdout would otherwise land in the temporary file.
  std::fflush(stdout);
  std::FILE* file = std::tmpfile();
  const int saved = dup(STDOUT_FILENO);
  dup2(fileno(file), STDOUT_FILENO);
  {
    // The inner block destroys out before standard output is restored, so anything written as late
    // as its destructor is still captured.
    JsonOut out;
    write(out);
  }
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string text;
  // The duplicated descriptor shares its offset with file, and the output has moved it forward.
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

TEST(JsonOutTest, WritesNumbersAsTheLibraryDumpsThem) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double reals[] = {0.0,   -0.0,   1.0,   2.0,    0.1,    1e15,     1e16,   123456789012345678.0,
                          1e-4,  1e-5,   -123.456, 1.0 / 3.0, 5e-324, 2.2250738585072014e-308,
                          1.7976931348623157e308, -1.7976931348623157e308, std::nan(""), kInf, -kInf};
  for (const double value : reals) {
    EXPECT_EQ(written([&](JsonOut& out) { out.number(value); }), Json(value).dump()) << value;
  }
  for (const long long value : {0LL, -1LL, 42LL, std::numeric_limits<long long>::min(),
                                std::numeric_limits<long long>::max()}) {
    EXPECT_EQ(written([&](JsonOut& out) { out.number(value); }), Json(value).dump()) << value;
  }
}

TEST(JsonOutTest, KeepsTheOrderAcrossItsBufferAndBeyondIt) {
  // Values that fill the buffer many times over, and a text longer than it.
  const std::string longText(100000, 'x');
  std::string want;
  const std::string text = written([&](JsonOut& out) {
    // Round 0 gives ,0.5truenull and round 1 gives ,1.5falsenull.
    for (int n = 0; n < 5000; ++n) {
      out.raw(",").number(n + 0.5).boolean(n % 2 == 0).null();
      want.append(",").append(Json(n + 0.5).dump()).append(n % 2 == 0 ? "true" : "false").append("null");
      // The long text comes with values before and after it, so overtaking buffered output would
      // break the comparison.
      if (n == 2500) {
        out.raw(longText);
        want += longText;
      }
    }
  });
  EXPECT_EQ(text, want);
}

}  // namespace
}  // namespace gridfile
