/*
 * Checks how readWnd turns the text of a wind-field file into a WindField, and how it refuses a
 * header it cannot use. Tests of good input go through a helper that returns the field; tests of
 * bad input go through one that returns the thrown Failure, so that its code and message can be
 * compared. Small grids take their element lines from the shared fixture, while the large one
 * prints its own.
 */
#include "windrate/wnd_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gridfile/failure.h"
#include "tests/support/test_folder.h"
#include "tests/windrate/wind_fixture.h"

namespace {

using test_support::TestFolder;
using wind_fixture::elements;

// The caller owns the folder, so a test can still compare its path with field.Path after the read.
WindField read(const TestFolder& folder, const std::string& content) {
  folder.write("w.dmna", content);
  WindField field;
  EXPECT_EQ(readWnd(folder.path().string(), "w.dmna", field), 0);
  return field;
}

// Returns the failure that reading the content throws. If nothing is thrown, the test is marked as
// failed and a default Failure is returned, so the caller's own checks still run.
gridfile::Failure failureOf(const std::string& content) {
  TestFolder folder;
  folder.write("w.dmna", content);
  WindField field;
  try {
    readWnd(folder.path().string(), "w.dmna", field);
  } catch (const gridfile::Failure& f) {
    return f;
  }
  ADD_FAILURE() << "no failure for:\n" << content;
  return {};
}

TEST(ReadWndTest, ReadsHeaderAndElementsRelativeToLowb) {
  TestFolder folder;
  const WindField field = read(folder,
                               "SEQU \"I+,J+,K+\"\nSize 16\nXMIN -100.5\nymin 2e1\nDelta\t5\n"
                               "lowb 1 1 1\nhghb 3 2 5\n* data\n" +
                                   elements(2, 1, 4));
  EXPECT_EQ(field.Path, folder.path().string());
  EXPECT_EQ(field.WndName, "w.dmna");
  // Each count is hghb minus lowb, here 3-1, 2-1 and 5-1, and at() counts from 0 whatever lowb is.
  EXPECT_EQ(field.Nx, 2);
  EXPECT_EQ(field.Ny, 1);
  EXPECT_EQ(field.Nz, 4);
  EXPECT_EQ(field.Xmin, -100.5);
  EXPECT_EQ(field.Ymin, 20.0);
  EXPECT_EQ(field.Dd, 5.0);
  // Element (i, j, k) holds 10k, i.5, j.25, -0.k.
  for (int i = 0; i <= 2; ++i) {
    for (int j = 0; j <= 1; ++j) {
      for (int k = 0; k <= 4; ++k) {
        const WndRec& e = field.at(i, j, k);
        EXPECT_EQ(e.Z, 10.0 * k);
        EXPECT_EQ(e.Vx, i + 0.5);
        EXPECT_EQ(e.Vy, j + 0.25);
        EXPECT_EQ(e.Vz, -k / 10.0);
      }
    }
  }
}

// A field large enough to be read in several threads, its element lines of
// one length as a model prints them, with line feeds and with carriage
// returns before them: every element where it belongs, its values exact.
TEST(ReadWndTest, EveryElementOfALargeFieldLandsInItsPlace) {
  constexpr int kNx = 100;
  constexpr int kNy = 100;
  constexpr int kNz = 62;
  for (const char* end : {"\n", "\r\n"}) {
    std::string content = "sequ \"i,j,k\"\nsize 16\nxmin 0\nymin 0\ndelta 10\nlowb 0 0 0\nhghb 100 100 62\n*\n";
    // Reserves for 101 * 101 * 63 = 642663 lines of up to 42 bytes: 40 characters and a two-byte
    // line end.
    content.reserve(content.size() + std::size_t{kNx + 1} * (kNy + 1) * (kNz + 1) * 42);
    char line[64];
    for (int i = 0; i <= kNx; ++i) {
      for (int j = 0; j <= kNy; ++j) {
        for (int k = 0; k <= kNz; ++k) {
          // Four significant digits hold each of these values exactly, for example 15.25 as
          // 1.525e+01, so the check below can compare with ==.
          std::snprintf(line, sizeof line, "%7.2f %10.3e %10.3e %10.3e%s", 10.0 * k, i * 1.0, j * 0.5, k * -0.25, end);
          content += line;
        }
      }
    }
    TestFolder folder;
    const WindField field = read(folder, content);
    for (int i = 0; i <= kNx; ++i) {
      for (int j = 0; j <= kNy; ++j) {
        for (int k = 0; k <= kNz; ++k) {
          const WndRec& e = field.at(i, j, k);
          // One fatal check per element ends the test at the first wrong one instead of reporting
          // a shifted field element by element.
          ASSERT_TRUE(e.Z == 10.0 * k && e.Vx == i && e.Vy == j * 0.5 && e.Vz == k * -0.25)
              << i << "," << j << "," << k << ": " << e.Z << " " << e.Vx << " " << e.Vy << " " << e.Vz;
        }
      }
    }
  }
}

TEST(ReadWndTest, SkipsBlankLinesAndStopsAtASecondSeparator) {
  TestFolder folder;
  const std::string body = elements(1, 1, 1);
  const std::size_t second = body.find('\n', body.find('\n') + 1) + 1;
  const WindField field = read(folder, wind_fixture::validHeader() + "\n \t\r\n" + body.substr(0, second) +
                                           "\n\n" + body.substr(second) + "*\nnot read at all\n");
  // The last of the eight elements is right only if the blank lines between them took up no place.
  EXPECT_EQ(field.at(1, 1, 1).Z, 10.0);
  EXPECT_EQ(field.at(1, 1, 1).Vz, -0.1);
}

TEST(ReadWndTest, LaterKeysWinAndPartialTriplesKeepEarlierValues) {
  TestFolder folder;
  const WindField field =
      read(folder, "sequ \"i,j,k\"\nsize 16\nxmin 1\nxmin 2\nxmin x\nymin 0\ndelta 1\n"
                   "lowb 0 0 0\nhghb 5 5 5\nhghb 1 1\nhghb 9 x\nhghb 1\n*\n" +
                       elements(1, 1, 5));
  EXPECT_EQ(field.Xmin, 2.0);
  // The upper bounds end as 1 1 5: "hghb 1 1" replaces the first two numbers, the last line sets
  // the first to 1 again, and no later line gives a readable third.
  EXPECT_EQ(field.Nx, 1);
  EXPECT_EQ(field.Ny, 1);
  EXPECT_EQ(field.Nz, 5);
}

TEST(ReadWndTest, AHeaderValueEqualToTheMarkerCountsAsMissing) {
  // The marker -1e-9 stands for a value not given, so an xmin of exactly that number is refused
  // although the line is there.
  const gridfile::Failure f = failureOf(
      "sequ \"i,j,k\"\nsize 16\nxmin -1e-9\nymin 0\ndelta 1\nlowb 0 0 0\nhghb 1 1 1\n*\n" + elements(1, 1, 1));
  EXPECT_EQ(f.code, 2);
  EXPECT_NE(f.message.find("xmin/ymin/dd"), std::string::npos) << f.message;
}

TEST(ReadWndTest, GridsTooLargeToHoldGetTheMemoryMessage) {
  const std::string memory = "*** Speicher f\xfcr Winddaten kann nicht reserviert weren!\n";
  // In the first case hghb minus lowb does not fit an int. In the next two the difference is
  // 2147483647, so adding one for the element count would overflow. In the last the bounds are
  // small, but 100001 cubed is about 1e15 elements. No element lines follow, so the size must be
  // refused before they are looked for.
  for (const char* bounds : {"lowb -2147483648 -2147483648 -2147483648\nhghb 2147483647 2147483647 2147483647\n",
                             "lowb 0 0 0\nhghb 2147483647 1 1\n", "lowb -1 0 0\nhghb 2147483646 1 1\n",
                             "lowb 0 0 0\nhghb 100000 100000 100000\n"}) {
    const gridfile::Failure f =
        failureOf(std::string("sequ \"i,j,k\"\nsize 16\nxmin 0\nymin 0\ndelta 1\n") + bounds + "*\n");
    EXPECT_EQ(f.code, 1) << bounds;
    EXPECT_EQ(f.message, memory) << bounds;
  }
}

}  // namespace
