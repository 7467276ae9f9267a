#include "gridfile/fixed_lines.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "gridfile/file_seek.h"
#include "gridfile/scan.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gridfile {

namespace {

// A part reads its lines a block at a time: a few hundred KiB, whole lines,
// so that eight parts add little to the memory of a run.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kMostParts = 8;
// Longer lines are left to LineReader, so that the parts' blocks (and a
// caller's window of rows) stay small whatever a grid's width.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The line feeds in `bytes`; with the last byte of every line a line feed,
// as many as lines means that no line holds another.
std::size_t lineFeeds(const char* bytes, std::size_t size) {
  std::size_t feeds = 0;
  std::size_t n = 0;
#ifdef __SSE2__
  const __m128i feed = _mm_set1_epi8('\n');
  for (; n + 16 <= size; n += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n));
    feeds += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, feed)))));
  }
#endif
  return feeds + static_cast<std::size_t>(std::count(bytes + n, bytes + size, '\n'));
}

// One part: the lines first .. first + count - 1. False on anything that
// is not the regular case; `stop` set by another part ends it early.
bool readPart(const std::string& path, std::uint64_t offset, std::size_t first, std::size_t count,
              std::size_t length, const PartWork& makeWork, const std::atomic<bool>& stop) {
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  // The block buffer is ours: stdio's own would only add a second copy.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  if (!seekFile(file.get(), offset + std::uint64_t{first} * length)) return false;
  const LineWork work = makeWork(first, count);
  const std::size_t blockLines = std::max<std::size_t>(1, kBlockBytes / length);
  const auto buffer = std::make_unique_for_overwrite<char[]>(blockLines * length + kScanPadding);
  for (std::size_t done = 0; done < count;) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const std::size_t lines = std::min(blockLines, count - done);
    const std::size_t bytes = lines * length;
    if (std::fread(buffer.get(), 1, bytes, file.get()) != bytes) return false;
    // What a scanner reads behind the last line is defined, as in LineReader.
    std::memset(buffer.get() + bytes, 0, kScanPadding);
    for (std::size_t n = 0; n < lines; ++n) {
      if (buffer[n * length + length - 1] != '\n') return false;
    }
    if (lineFeeds(buffer.get(), bytes) != lines) return false;
    for (std::size_t n = 0; n < lines; ++n) {
      if (!work(std::string_view(buffer.get() + n * length, length - 1), first + done + n)) return false;
    }
    done += lines;
  }
  return true;
}

}  // namespace

std::size_t partsFor(std::uint64_t bytes, std::uint64_t minPartBytes) {
  const std::uint64_t threads = std::clamp<std::uint64_t>(std::thread::hardware_concurrency(), 1, kMostParts);
  return static_cast<std::size_t>(std::min(threads, bytes / std::max<std::uint64_t>(minPartBytes, 1)));
}

bool readFixedLines(const std::string& path, std::uint64_t offset, std::size_t count, std::size_t length,
                    const PartWork& work, std::uint64_t minPartBytes) {
  // Lines whose bytes or offsets cannot even be counted are none to read.
  if (length == 0 || length > kLongestLine || count == 0 || length > (UINT64_MAX - offset) / count) return false;
  const std::size_t parts = std::min(partsFor(std::uint64_t{count} * length, minPartBytes), count);
  if (parts < 2) return false;
  std::atomic<bool> failed = false;
  const auto runPart = [&](std::size_t part) noexcept {
    const std::size_t first = count / parts * part + std::min(part, count % parts);
    const std::size_t lines = count / parts + (part < count % parts ? 1 : 0);
    try {
      if (readPart(path, offset, first, lines, length, work, failed)) return;
    } catch (...) {
    }
    failed.store(true, std::memory_order_relaxed);
  };
  std::vector<std::thread> threads;
  try {
    threads.reserve(parts);
    for (std::size_t part = 0; part < parts; ++part) threads.emplace_back(runPart, part);
  } catch (...) {
    // A thread that could not be started (no memory for its stack, say):
    // the ones running stop soon.
    failed.store(true, std::memory_order_relaxed);
  }
  for (std::thread& thread : threads) thread.join();
  return !failed.load(std::memory_order_relaxed);
}

}  // namespace gridfile
