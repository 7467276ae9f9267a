#include "gridfile/fixed_lines.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "gridfile/failure.h"
#include "gridfile/file_at.h"
#include "gridfile/mapped_memory.h"
#include "gridfile/scan.h"

namespace gridfile {

namespace {

// A part reads its lines a block at a time: a few hundred KiB, whole lines,
// so that eight parts add little to the memory of a run.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
// Longer lines are left to LineReader, so that the parts' blocks (and a
// caller's window of rows) stay small whatever a grid's width.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;

// What every part reads by: the run's file, where the lines start, their
// length, how many a block holds, and the flag a part that gives up sets
// for all.
struct Lines {
  std::FILE* file;
  std::uint64_t offset;
  std::size_t length;
  std::size_t blockLines;
  std::atomic<bool> failed = false;
};

// One part: the lines first .. first + count - 1, through its own block
// and work. All of it is made before the threads start, so that a part's
// thread allocates nothing: the C library's allocator would give each
// thread an arena of its own, address space that stays taken after the
// thread ends and that a later grid may need under an address-space limit.
struct Part {
  MappedMemory memory;  // the block
  BlockWork work;
  std::size_t first = 0;
  std::size_t count = 0;
};

Part makePart(std::size_t first, std::size_t count, std::size_t blockLines, std::size_t length,
              const PartWork& makeWork) {
  Part part;
  part.memory = mapMemory(blockLines * length + kScanPadding);
  if (!part.memory) throw std::bad_alloc();
  part.work = makeWork(first, count);
  part.first = first;
  part.count = count;
  return part;
}

// Reads one part; false on anything that is not the regular case. A part
// that another has given up for ends early.
bool readPart(Part& part, Lines& lines) {
  const std::size_t length = lines.length;
  char* const buffer = part.memory.get();
  for (std::size_t done = 0; done < part.count;) {
    if (lines.failed.load(std::memory_order_relaxed)) return false;
    const std::size_t block = std::min(lines.blockLines, part.count - done);
    const std::size_t bytes = block * length;
    if (!readAt(lines.file, lines.offset + std::uint64_t{part.first + done} * length, buffer, bytes)) return false;
    // What a scanner reads behind the last line is defined, as in LineReader.
    std::memset(buffer + bytes, 0, kScanPadding);
    if (!part.work(buffer, block, length, part.first + done)) return false;
    done += block;
  }
  return true;
}

// The parts and what they read by: the context of their threads' tasks.
struct Run {
  std::vector<Part>& parts;
  Lines& lines;
};

// Part n's task. Nothing escapes it.
void runPart(void* context, std::size_t n) noexcept {
  Run& run = *static_cast<Run*>(context);
  try {
    if (readPart(run.parts[n], run.lines)) return;
  } catch (...) {
  }
  run.lines.failed.store(true, std::memory_order_relaxed);
}

}  // namespace

std::size_t partsFor(std::uint64_t bytes, std::uint64_t minPartBytes) {
  const std::uint64_t threads =
      std::clamp<std::uint64_t>(std::thread::hardware_concurrency(), 1, PartThreads::kMost);
  return static_cast<std::size_t>(std::min(threads, bytes / std::max<std::uint64_t>(minPartBytes, 1)));
}

bool readFixedLines(LineReader& reader, std::uint64_t offset, std::size_t count, std::size_t length,
                    const PartWork& work, std::uint64_t minPartBytes, PartThreads* threads) {
  // Lines whose bytes or offsets cannot even be counted are none to read.
  if (length == 0 || length > kLongestLine || count == 0 || length > (UINT64_MAX - offset) / count) return false;
  const std::size_t parts = std::min(partsFor(std::uint64_t{count} * length, minPartBytes), count);
  if (parts < 2) return false;
  std::FILE* const file = reader.file();
  if (file == nullptr) return false;
  // Only a regular file is read at offsets: a pipe hands its bytes out once,
  // to whichever read comes first. One written to since it was opened would
  // give lines of its new bytes behind a header of the old.
  const FileState opened = reader.opened();
  if (!opened.regular) return false;
  if (stateOf(file) != opened) throw cannotRead(reader.path());
  if (opened.size < offset + std::uint64_t{count} * length) return false;
  Lines lines{file, offset, length, std::max<std::size_t>(1, kBlockBytes / length)};
  std::vector<Part> prepared;
  try {
    prepared.reserve(parts);
    for (std::size_t part = 0; part < parts; ++part) {
      const std::size_t first = count / parts * part + std::min(part, count % parts);
      const std::size_t size = count / parts + (part < count % parts ? 1 : 0);
      prepared.push_back(makePart(first, size, lines.blockLines, length, work));
    }
  } catch (...) {
    return false;
  }
  Run run{prepared, lines};
  bool ran = false;
  {
    const KeptPosition position(file);
    if (threads != nullptr) {
      ran = threads->run(parts, runPart, &run);
    } else {
      PartThreads own(false);
      ran = own.run(parts, runPart, &run);
    }
  }
  // Written to or cut while the parts read: their lines may be of either
  // file, and so may those the line loop would read again.
  if (stateOf(file) != opened) throw cannotRead(reader.path());
  return ran && !lines.failed.load(std::memory_order_relaxed);
}

}  // namespace gridfile
