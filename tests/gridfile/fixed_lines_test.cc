#include "gridfile/fixed_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gridfile/failure.h"
#include "gridfile/line_reader.h"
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
  LineReader reader(folder.write("grid.dmna", content).string());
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
  return readFixedLines(reader, kHeader, kLines, kLength, work, partMinimum);
}

// A work that takes every line.
const PartWork kTakeAll = [](std::size_t, std::size_t) -> BlockWork {
  return eachLineTo([](std::string_view, std::size_t) { return true; });
};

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
  LineReader reader(folder.write("grid.dmna", regularFile()).string());
  const PartWork work = [](std::size_t first, std::size_t) -> BlockWork {
    if (first == 10) throw std::bad_alloc();
    return eachLineTo([](std::string_view, std::size_t) { return true; });
  };
  EXPECT_FALSE(readFixedLines(reader, kHeader, kLines, kLength, work, kPartMinimum));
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
  LineReader reader(folder.write("wide.dmna", line + line + line).string());
  std::atomic<int> lines = 0;
  const PartWork work = [&](std::size_t, std::size_t) -> BlockWork {
    return eachLineTo([&](std::string_view, std::size_t) { return ++lines > 0; });
  };
  EXPECT_FALSE(readFixedLines(reader, 0, 3, length, work, 1));
  EXPECT_FALSE(readFixedLines(reader, 0, SIZE_MAX / 4, 10, work, 1));
  EXPECT_FALSE(readFixedLines(reader, UINT64_MAX - 5, 2, 10, work, 1));
  EXPECT_EQ(lines, 0);
}

// A grid piped in through a FIFO: its bytes come once, to the reader that
// takes them, so the parallel read leaves it alone (and never opens the
// FIFO again, which would wait for a writer for ever).
TEST_F(FixedLinesTest, AFifoIsLeftToTheLineReader) {
  test_support::TestFolder folder;
  const std::string path = (folder.path() / "grid.dmna").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = open(path.c_str(), O_WRONLY);
    const std::string content = regularFile();
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
  });
  LineReader reader(path);
  writer.join();
  std::string_view line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_FALSE(readFixedLines(reader, kHeader, kLines, kLength, kTakeAll, kPartMinimum));
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, lineText(0)) << "the line reader goes on where it stood";
}

// The file the reader opened is the one read, whatever was renamed onto
// its path since (a model writing its next result, a sync tool replacing
// it), and the reader goes on where it stood.
TEST_F(FixedLinesTest, AFileRenamedOverTheOpenOneIsNotRead) {
  test_support::TestFolder folder;
  const std::string path = folder.write("grid.dmna", regularFile()).string();
  std::string other = regularFile();
  std::replace(other.begin() + kHeader, other.end(), '.', '-');
  const std::string next = folder.write("next.dmna", other).string();
  LineReader reader(path);
  std::string_view line;
  ASSERT_TRUE(reader.next(line));
  ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
  Seen seen;
  const PartWork work = [&](std::size_t, std::size_t) -> BlockWork {
    return eachLineTo([&](std::string_view text, std::size_t index) {
      const std::lock_guard lock(seen.mutex);
      seen.lines[index] = std::string(text);
      return true;
    });
  };
  ASSERT_TRUE(readFixedLines(reader, kHeader, kLines, kLength, work, kPartMinimum));
  for (std::size_t n = 0; n < kLines; ++n) EXPECT_EQ(seen.lines[n], lineText(n)) << n;
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, lineText(0));
}

// A file written to or cut after the reader opened it is refused with its
// read message, before the parts read or after: its lines would be of the
// new bytes, the header the reader took of the old.
TEST_F(FixedLinesTest, AFileChangedSinceItsOpenIsRefused) {
  struct Change {
    const char* what;
    std::string content;  // written over the file in place
    bool whileRead;       // by the first part's work, or before the read
  };
  std::string rewritten = regularFile();
  std::replace(rewritten.begin() + kHeader, rewritten.end(), '.', '-');
  const Change changes[] = {
      {"rewritten, of the same size", rewritten, false},
      {"rewritten while the parts read", rewritten, true},
      {"cut", regularFile().substr(0, 100), false},
      {"cut while the parts read", regularFile().substr(0, 100), true},
      {"grown", regularFile() + "more\n", false},
  };
  for (const Change& change : changes) {
    test_support::TestFolder folder;
    const std::string path = folder.write("grid.dmna", regularFile()).string();
    // A modification time long past, so that the write moves it however
    // coarse the file system's clock.
    const timespec past[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
    LineReader reader(path);
    const auto changeFile = [&] {
      const int fd = open(path.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(write(fd, change.content.data(), change.content.size()),
                static_cast<ssize_t>(change.content.size()));
      ASSERT_EQ(ftruncate(fd, static_cast<off_t>(change.content.size())), 0);
      close(fd);
    };
    if (!change.whileRead) changeFile();
    std::atomic<bool> changed = false;
    const PartWork work = [&](std::size_t first, std::size_t) -> BlockWork {
      return eachLineTo([&, first](std::string_view, std::size_t) {
        if (change.whileRead && first == 0 && !changed.exchange(true)) changeFile();
        return true;
      });
    };
    try {
      readFixedLines(reader, kHeader, kLines, kLength, work, kPartMinimum);
      ADD_FAILURE() << change.what << ": read";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.message, "*** Datei \"" + path + "\" kann nicht gelesen werden!\n") << change.what;
      EXPECT_EQ(failure.code, cannotRead(path).code) << change.what;
    }
  }
}

// The threads of a set serve one read after the other: a process that
// reads grids without end starts no more than the most parts of one.
TEST(PartThreadsTest, RunsEachTaskOnceInThreadsKeptForTheNextRun) {
  struct Seen {
    std::mutex mutex;
    std::vector<pthread_t> threads;
    std::vector<std::size_t> tasks;
  };
  const PartThreads::Task note = [](void* context, std::size_t n) noexcept {
    Seen& seen = *static_cast<Seen*>(context);
    const std::lock_guard lock(seen.mutex);
    seen.threads.push_back(pthread_self());
    seen.tasks.push_back(n);
  };
  PartThreads threads;
  std::vector<std::vector<pthread_t>> runs;
  for (const std::size_t count : {std::size_t{3}, std::size_t{3}, std::size_t{2}, PartThreads::kMost}) {
    Seen seen;
    ASSERT_TRUE(threads.run(count, note, &seen));
    std::sort(seen.tasks.begin(), seen.tasks.end());
    std::vector<std::size_t> all(count);
    for (std::size_t n = 0; n < count; ++n) all[n] = n;
    EXPECT_EQ(seen.tasks, all) << count << " tasks";
    for (const pthread_t thread : seen.threads) EXPECT_FALSE(pthread_equal(thread, pthread_self()));
    runs.push_back(seen.threads);
  }
  const auto sorted = [](std::vector<pthread_t> threads) {
    std::sort(threads.begin(), threads.end());
    return threads;
  };
  EXPECT_EQ(sorted(runs[0]), sorted(runs[1])) << "the second run took the first one's threads";
  EXPECT_EQ(std::set<pthread_t>(runs[0].begin(), runs[0].end()).size(), 3u) << "a thread of its own each";
  Seen none;
  EXPECT_FALSE(threads.run(PartThreads::kMost + 1, note, &none));
  EXPECT_TRUE(none.tasks.empty());
}

}  // namespace
}  // namespace gridfile
