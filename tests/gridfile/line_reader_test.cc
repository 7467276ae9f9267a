#include "gridfile/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gridfile/failure.h"
#include "tests/support/test_folder.h"

namespace gridfile {
namespace {

std::vector<std::string> readAll(const std::string& content) {
  test_support::TestFolder folder;
  LineReader reader(folder.write("f.txt", content).string());
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) {
    lines.emplace_back(line);
    // The row loops read whole words behind a line's end; the sanitizer
    // build tells when those bytes are not there.
    volatile char behind = 0;
    for (std::size_t n = 0; n < kScanPadding; ++n) behind = line.data()[line.size() + n];
    static_cast<void>(behind);
  }
  return lines;
}

TEST(LineReaderTest, SplitsAtLineFeeds) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(readAll(""), Lines{});
  EXPECT_EQ(readAll("\n"), Lines{""});
  EXPECT_EQ(readAll("a\nb\n"), (Lines{"a", "b"}));
  EXPECT_EQ(readAll("a\nb"), (Lines{"a", "b"})) << "a last line without a line feed is a line";
  EXPECT_EQ(readAll("a\r\n\r\nb\r\n"), (Lines{"a\r", "\r", "b\r"}));
  EXPECT_EQ(readAll("\n\n\n"), (Lines{"", "", ""}));
}

TEST(LineReaderTest, ReadsLinesLongerThanItsBlockWhole) {
  // Lines around and far beyond the block size, so that lines cross block
  // boundaries and the buffer has to grow.
  const std::string longLine(3'500'000, 'x');
  const std::string other(1 << 20, 'y');
  const std::string content = "head\n" + longLine + "\n" + other + "\n" + std::string(1048575, 'z') + "\nend";
  const std::vector<std::string> lines = readAll(content);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "head");
  EXPECT_EQ(lines[1], longLine);
  EXPECT_EQ(lines[2], other);
  EXPECT_EQ(lines[3].size(), 1048575u);
  EXPECT_EQ(lines[4], "end");
}

TEST(LineReaderTest, ManyShortLinesAcrossBlocks) {
  std::string content;
  for (int n = 0; n < 300000; ++n) content += std::to_string(n) + "\n";
  const std::vector<std::string> lines = readAll(content);
  ASSERT_EQ(lines.size(), 300000u);
  for (int n = 0; n < 300000; n += 997) EXPECT_EQ(lines[static_cast<std::size_t>(n)], std::to_string(n));
}

TEST(LineReaderTest, LinesOfEveryShortLength) {
  // The line feed of a short line is searched sixteen bytes at a time, of a
  // longer one by memchr: every length on both sides of the vectors' edges.
  std::vector<std::string> expected;
  std::string content;
  for (int length = 0; length < 150; ++length) {
    expected.emplace_back(static_cast<std::size_t>(length), static_cast<char>('a' + length % 26));
    content += expected.back() + "\n";
  }
  EXPECT_EQ(readAll(content), expected);
  expected.emplace_back(70, 'q');
  EXPECT_EQ(readAll(content + expected.back()), expected) << "a last line of 70 characters without a line feed";
}

TEST(LineReaderTest, SeeksBackToALineWithinAndBeyondItsBlock) {
  // Lines of 100 bytes over four blocks: the offset of each line, and the
  // same lines again after going back to one in the block at hand and to
  // one read several blocks before.
  std::string content;
  for (int n = 0; n < 50000; ++n) {
    std::string line = std::to_string(n);
    line.resize(99, ' ');
    content += line + "\n";
  }
  test_support::TestFolder folder;
  LineReader reader(folder.write("f.txt", content).string());
  std::string_view line;
  EXPECT_EQ(reader.offset(), 0u);
  for (int n = 0; n < 45000; ++n) ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(reader.offset(), 4'500'000u);
  for (const std::uint64_t back : {std::uint64_t{4'499'900}, std::uint64_t{100}, std::uint64_t{4'999'900},
                                   std::uint64_t{5'000'000}, std::uint64_t{0}}) {
    reader.seek(back);
    EXPECT_EQ(reader.offset(), back);
    if (back == content.size()) {
      EXPECT_FALSE(reader.next(line)) << "the end of the file";
      continue;
    }
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, content.substr(back, 99)) << back;
    EXPECT_EQ(reader.offset(), back + 100);
  }
}

TEST(LineReaderTest, AMissingFileCannotBeRead) {
  test_support::TestFolder folder;
  const std::string path = (folder.path() / "missing.dmna").string();
  try {
    LineReader reader(path);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.message, "*** Datei \"" + path + "\" kann nicht gelesen werden!\n");
    EXPECT_EQ(f.code, 1);
  }
}

TEST(LineReaderTest, ADirectoryCannotBeRead) {
  test_support::TestFolder folder;
  const std::string path = folder.path().string();
  try {
    LineReader reader(path);
    std::string_view line;
    while (reader.next(line)) {
    }
    FAIL() << "a directory read as a file";
  } catch (const Failure& f) {
    EXPECT_EQ(f.message, "*** Datei \"" + path + "\" kann nicht gelesen werden!\n");
    EXPECT_EQ(f.code, 1);
  }
}

}  // namespace
}  // namespace gridfile
