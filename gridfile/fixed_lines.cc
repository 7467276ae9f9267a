#include "gridfile/fixed_lines.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

#include "gridfile/file_seek.h"
#include "gridfile/mapped_memory.h"
#include "gridfile/scan.h"

namespace gridfile {

namespace {

// A part reads its lines a block at a time: a few hundred KiB, whole lines,
// so that eight parts add little to the memory of a run.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kMostParts = 8;
// A part's thread needs little stack: the scanners' frames and, for a
// number beyond their fast paths, the full conversion's. A multiple of the
// page size, it lies at the start of the part's memory, its block behind.
constexpr std::size_t kStackBytes = std::size_t{256} << 10;
#ifdef _WIN32
constexpr std::size_t kStackInMemory = 0;  // the system maps a thread's stack
#else
constexpr std::size_t kStackInMemory = kStackBytes;
#endif
// Longer lines are left to LineReader, so that the parts' blocks (and a
// caller's window of rows) stay small whatever a grid's width.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// What every part reads by: where the lines start, their length, how many
// a block holds, and the flag a part that gives up sets for all.
struct Lines {
  std::uint64_t offset;
  std::size_t length;
  std::size_t blockLines;
  std::atomic<bool> failed = false;
};

// One part: the lines first .. first + count - 1, from its own handle on
// the file, through its own block and work. All of it is made before the
// threads start, so that a part's thread allocates nothing: the C
// library's allocator would give each thread an arena of its own, address
// space that stays taken after the thread ends and that a later grid may
// need under an address-space limit.
struct Part {
  File file;
  MappedMemory memory;  // the thread's stack (not on Windows), then the block
  char* buffer = nullptr;
  BlockWork work;
  std::size_t first = 0;
  std::size_t count = 0;
  Lines* lines = nullptr;
  pthread_t thread{};
};

Part makePart(const std::string& path, std::size_t first, std::size_t count, std::size_t blockLines,
              std::size_t length, const PartWork& makeWork) {
  Part part;
  part.file.reset(std::fopen(path.c_str(), "rb"));
  if (!part.file) return part;
  // The block buffer is ours: stdio's own would only add a second copy.
  std::setvbuf(part.file.get(), nullptr, _IONBF, 0);
  part.memory = mapMemory(kStackInMemory + blockLines * length + kScanPadding);
  if (!part.memory) throw std::bad_alloc();
  part.buffer = part.memory.get() + kStackInMemory;
  part.work = makeWork(first, count);
  part.first = first;
  part.count = count;
  return part;
}

// Reads one part; false on anything that is not the regular case. A part
// that another has given up for ends early.
bool readPart(Part& part) {
  const Lines& lines = *part.lines;
  const std::size_t length = lines.length;
  std::FILE* const file = part.file.get();
  char* const buffer = part.buffer;
  if (!seekFile(file, lines.offset + std::uint64_t{part.first} * length)) return false;
  for (std::size_t done = 0; done < part.count;) {
    if (lines.failed.load(std::memory_order_relaxed)) return false;
    const std::size_t block = std::min(lines.blockLines, part.count - done);
    const std::size_t bytes = block * length;
    if (std::fread(buffer, 1, bytes, file) != bytes) return false;
    // What a scanner reads behind the last line is defined, as in LineReader.
    std::memset(buffer + bytes, 0, kScanPadding);
    if (!part.work(buffer, block, length, part.first + done)) return false;
    done += block;
  }
  return true;
}

// A part's thread. Nothing escapes it.
void* runPart(void* argument) noexcept {
  Part& part = *static_cast<Part*>(argument);
  try {
    if (readPart(part)) return nullptr;
  } catch (...) {
  }
  part.lines->failed.store(true, std::memory_order_relaxed);
  return nullptr;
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
  // Only a regular file that holds all the lines is opened again: a pipe
  // would hand its bytes to whichever handle reads first, and an open of a
  // FIFO whose writer has gone would wait for ever.
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
  if (error || bytes < offset + std::uint64_t{count} * length) return false;
  Lines lines{offset, length, std::max<std::size_t>(1, kBlockBytes / length)};
  std::vector<Part> prepared;
  try {
    prepared.reserve(parts);
    for (std::size_t part = 0; part < parts; ++part) {
      const std::size_t first = count / parts * part + std::min(part, count % parts);
      const std::size_t size = count / parts + (part < count % parts ? 1 : 0);
      prepared.push_back(makePart(path, first, size, lines.blockLines, length, work));
      if (!prepared.back().file) return false;
      prepared.back().lines = &lines;
    }
  } catch (...) {
    return false;
  }
  // Threads of a small stack of their own, in the part's memory: the
  // default of several MiB each is address space that the C library keeps
  // for later threads.
  const auto start = [](Part& part) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
#ifdef _WIN32
    bool ready = pthread_attr_setstacksize(&attributes, kStackBytes) == 0;
#else
    bool ready = pthread_attr_setstack(&attributes, part.memory.get(), kStackBytes) == 0;
#endif
    ready = ready && pthread_create(&part.thread, &attributes, runPart, &part) == 0;
    pthread_attr_destroy(&attributes);
    return ready;
  };
  std::size_t started = 0;
  while (started < parts && start(prepared[started])) ++started;
  // A thread that could not be started (no address space for its stack,
  // say): the ones running stop soon.
  if (started < parts) lines.failed.store(true, std::memory_order_relaxed);
  for (std::size_t part = 0; part < started; ++part) pthread_join(prepared[part].thread, nullptr);
  return !lines.failed.load(std::memory_order_relaxed);
}

}  // namespace gridfile
