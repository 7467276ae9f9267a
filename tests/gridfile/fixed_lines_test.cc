#include "gridfile/fixed_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <new>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gridfile/scan.h"
#include "tests/support/test_folder.h"

namespace gridfile {
namespace {

// Thirty lines of ten bytes behind a header of five, read in three parts
// of a hundred bytes: lines 0-9, 10-19 and 20-29.
constexpr std::size_t kLines = 30;
constexpr std::size_t kLength = 10;
constexpr std::uint64_t kHeader = 5;
constexpr std::uint64_t kPartMinimum = 100;
constexpr std::size_t kParts = 3;

std::string lineText(std::size_t n) {
  std::string text = std::to_string(n);
  text.resize(kLength - 1, '.');
  return text;
}

std::string regularFile() {
  std::string content = "head\n";
  for (std::size_t n = 0; n < kLines; ++n) content += lineText(n) + "\n";
  return content;
}

// What a read handed out: the lines by index, how often each came, and
// the parts asked for.
struct Seen {
  std::mutex mutex;
  std::vector<std::string> lines = std::vector<std::string>(kLines);
  std::vector<int> times = std::vector<int>(kLines);
  std::vector<std::pair<std::size_t, std::size_t>> parts;
};

// Reads `content` in parts of kPartMinimum bytes; `take` decides on each
// line as the work.
bool readAll(const std::string& content, Seen& seen,
             const std::function<bool(std::string_view, std::size_t)>& take = {},
             std::uint64_t partMinimum = kPartMinimum) {
  test_support::TestFolder folder;
  const std::string path = folder.write("grid.dmna", content).string();
  const PartWork work = [&](std::size_t first, std::size_t count) -> BlockWork {
    {
      const std::lock_guard lock(seen.mutex);
      seen.parts.emplace_back(first, count);
    }
    return eachLineTo([&seen, &take, next = first](std::string_view line, std::size_t index) mutable {
      // The parsers read whole words behind a line's end; the sanitizer
      // build tells when those bytes are not there.
      volatile char behind = 0;
      for (std::size_t n = 0; n < kScanPadding; ++n) behind = line.data()[line.size() + n];
      static_cast<void>(behind);
      EXPECT_EQ(index, next++) << "a part's lines come in order";
      if (index < kLines) {
        const std::lock_guard lock(seen.mutex);
        seen.lines[index] = std::string(line);
        ++seen.times[index];
      }
      return !take || take(line, index);
    });
  };
  return readFixedLines(path, kHeader, kLines, kLength, work, partMinimum);
}

class FixedLinesTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::thread::hardware_concurrency() < kParts) GTEST_SKIP() << "fewer hardware threads than parts";
  }
};

TEST_F(FixedLinesTest, HandsOutEveryLineOnceWithItsIndex) {
  Seen seen;
  ASSERT_TRUE(readAll(regularFile(), seen));
  for (std::size_t n = 0; n < kLines; ++n) {
    EXPECT_EQ(seen.lines[n], lineText(n)) << n;
    EXPECT_EQ(seen.times[n], 1) << n;
  }
  std::sort(seen.parts.begin(), seen.parts.end());
  EXPECT_EQ(seen.parts, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 10}, {10, 10}, {20, 10}}));
}

TEST_F(FixedLinesTest, BytesBehindTheLinesAreNotRead) {
  Seen seen;
  EXPECT_TRUE(readAll(regularFile() + "a longer line behind the data part\nand one without a line feed", seen));
}

TEST_F(FixedLinesTest, ACarriageReturnStaysInTheLine) {
  std::string content = regularFile();
  for (std::size_t n = 0; n < kLines; ++n) content[kHeader + n * kLength + kLength - 2] = '\r';
  Seen seen;
  ASSERT_TRUE(readAll(content, seen));
  EXPECT_EQ(seen.lines[0], lineText(0).substr(0, kLength - 2) + "\r");
  EXPECT_EQ(seen.lines[29], lineText(29).substr(0, kLength - 2) + "\r");
}

// Every irregular line, in the first, a middle and the last part, makes the
// whole read give up.
TEST_F(FixedLinesTest, AnIrregularLineInAnyPartGivesUp) {
  struct Fault {
    const char* what;
    std::size_t at;      // the byte of the line where the fault goes
    std::size_t erased;  // bytes taken out there
    std::string put;     // and put in their place
  };
  const Fault faults[] = {
      {"a line a byte longer", 0, 0, "x"},
      {"a line a byte shorter", 0, 1, ""},
      {"a line feed inside a line", 3, 1, "\n"},
      {"a line without its line feed", kLength - 1, 1, " "},
  };
  for (const Fault& fault : faults) {
    for (const std::size_t line : {std::size_t{0}, std::size_t{15}, kLines - 1}) {
      Seen seen;
      const std::string content = regularFile();
      const std::size_t at = kHeader + line * kLength + fault.at;
      EXPECT_FALSE(readAll(content.substr(0, at) + fault.put + content.substr(at + fault.erased), seen))
          << fault.what << " in line " << line;
    }
  }
}

TEST_F(FixedLinesTest, AFileThatEndsEarlyGivesUp) {
  const std::string content = regularFile();
  const std::pair<const char*, std::size_t> cuts[] = {
      {"the last line without its line feed", content.size() - 1},
      {"cut in the middle of the last part", content.size() - 25},
      {"cut in the middle part", content.size() - 145},
      {"cut in the first part", kHeader + 35},
      {"no data part at all", kHeader},
  };
  for (const auto& [what, size] : cuts) {
    Seen seen;
    EXPECT_FALSE(readAll(content.substr(0, size), seen)) << what;
  }
}

TEST_F(FixedLinesTest, ALineTheWorkRefusesOrAThrowGivesUp) {
  for (const std::size_t refused : {std::size_t{0}, std::size_t{15}, kLines - 1}) {
    Seen seen;
    EXPECT_FALSE(readAll(regularFile(), seen, [&](std::string_view, std::size_t n) { return n != refused; }))
        << refused;
    Seen thrown;
    EXPECT_FALSE(readAll(regularFile(), thrown, [&](std::string_view, std::size_t n) {
      if (n == refused) throw std::runtime_error("refused");
      return true;
    })) << refused;
  }
}

TEST_F(FixedLinesTest, AWorkThatCannotBeMadeGivesUp) {
  test_support::TestFolder folder;
  const std::string path = folder.write("grid.dmna", regularFile()).string();
  const PartWork work = [](std::size_t first, std::size_t) -> BlockWork {
    if (first == 10) throw std::bad_alloc();
    return eachLineTo([](std::string_view, std::size_t) { return true; });
  };
  EXPECT_FALSE(readFixedLines(path, kHeader, kLines, kLength, work, kPartMinimum));
}

TEST_F(FixedLinesTest, FewerThanTwoPartsAreNotRead) {
  Seen seen;
  EXPECT_FALSE(readAll(regularFile(), seen, {}, kLines * kLength / 2 + 1));
  EXPECT_TRUE(seen.parts.empty()) << "no part was started";
  EXPECT_EQ(partsFor(std::uint64_t{1} << 40, kPartBytes),
            std::min<std::size_t>(8, std::max(1u, std::thread::hardware_concurrency())));
  EXPECT_EQ(partsFor(3 * kPartBytes - 1, kPartBytes), std::min<std::size_t>(2, std::thread::hardware_concurrency()));
}

// Lines longer than 1 MiB are left to LineReader, so that the parts' blocks
// stay small; a count whose bytes cannot be counted reads nothing.
TEST_F(FixedLinesTest, OverLongLinesAndUncountableBytesAreNotRead) {
  test_support::TestFolder folder;
  const std::size_t length = (std::size_t{1} << 20) + 2;
  const std::string line = std::string(length - 1, '7') + "\n";
  const std::string path = folder.write("wide.dmna", line + line + line).string();
  std::atomic<int> lines = 0;
  const PartWork work = [&](std::size_t, std::size_t) -> BlockWork {
    return eachLineTo([&](std::string_view, std::size_t) { return ++lines > 0; });
  };
  EXPECT_FALSE(readFixedLines(path, 0, 3, length, work, 1));
  EXPECT_FALSE(readFixedLines(path, 0, SIZE_MAX / 4, 10, work, 1));
  EXPECT_FALSE(readFixedLines(path, UINT64_MAX - 5, 2, 10, work, 1));
  EXPECT_EQ(lines, 0);
}

// A FIFO whose writer has gone, as a wind field piped in leaves it once
// its few lines are read: it is not opened again, which would wait for a
// writer for ever (and with one, take its bytes from the program's own
// handle). A writer that comes when somebody opens the FIFO tells.
TEST_F(FixedLinesTest, AFifoIsNotOpenedAgain) {
  test_support::TestFolder folder;
  const std::string path = (folder.path() / "grid.dmna").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::atomic<bool> done = false;
  std::atomic<bool> opened = false;
  std::thread writer([&] {
    while (!done) {
      const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        opened = true;
        close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const PartWork work = [](std::size_t, std::size_t) -> BlockWork {
    return eachLineTo([](std::string_view, std::size_t) { return true; });
  };
  EXPECT_FALSE(readFixedLines(path, 0, kLines, kLength, work, kPartMinimum));
  done = true;
  writer.join();
  EXPECT_FALSE(opened);
}

TEST_F(FixedLinesTest, AMissingFileGivesUp) {
  test_support::TestFolder folder;
  const PartWork work = [](std::size_t, std::size_t) -> BlockWork {
    return eachLineTo([](std::string_view, std::size_t) { return true; });
  };
  EXPECT_FALSE(readFixedLines((folder.path() / "missing").string(), 0, kLines, kLength, work, kPartMinimum));
}

}  // namespace
}  // namespace gridfile
