#include "gridfile/line_reader.h"

#include <cstring>
#include <utility>

#include <sys/stat.h>

#include "gridfile/failure.h"
#include "gridfile/file_seek.h"
#include "gridfile/inputs.h"

namespace gridfile {

namespace {
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// A buffer of `capacity` bytes and the padding behind it.
std::unique_ptr<char[]> allocateBuffer(std::size_t capacity) {
  return std::make_unique_for_overwrite<char[]>(capacity + kScanPadding);
}
}  // namespace

LineReader::LineReader(std::string path)
    : path_(std::move(path)), file_(std::fopen(path_.c_str(), "rb")), capacity_(kBlockSize) {
  if (file_ == nullptr) throw cannotRead(path_);
  // A folder opens on Linux and fails only at its first read, where Windows
  // refuses to open it: either way it is a file that could not be opened,
  // and not an input of the run.
  struct stat status;
  if (fstat(fileno(file_), &status) == 0 && S_ISDIR(status.st_mode)) {
    close();
    throw cannotRead(path_);
  }
  // The buffer is ours: stdio's own would only add a second copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  opened_ = stateOf(file_);
  try {
    noteInput(path_);
    buffer_ = allocateBuffer(capacity_);
  } catch (...) {
    close();
    throw;
  }
}

LineReader::~LineReader() { close(); }

int LineReader::close() {
  if (file_ == nullptr) return 0;
  const int result = std::fclose(file_);
  file_ = nullptr;
  return result;
}

void LineReader::seek(std::uint64_t offset) {
  if (offset >= base_ && offset - base_ <= end_) {
    begin_ = static_cast<std::size_t>(offset - base_);
    scanned_ = 0;
    return;
  }
  if (file_ == nullptr || !seekFile(file_, offset)) throw cannotRead(path_);
  base_ = offset;
  begin_ = 0;
  end_ = 0;
  scanned_ = 0;
  atEnd_ = false;
}

bool LineReader::nextAcrossBlocks(std::string_view& line) {
  for (;;) {
    char* const start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    if (scanned_ < available) {
      const void* feed = std::memchr(start + scanned_, '\n', available - scanned_);
      if (feed != nullptr) {
        const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
        line = std::string_view(start, length);
        begin_ += length + 1;
        scanned_ = 0;
        return true;
      }
      scanned_ = available;
    }
    if (atEnd_) {
      if (available == 0) return false;
      line = std::string_view(start, available);
      begin_ = end_;
      scanned_ = 0;
      return true;
    }
    if (!fill()) atEnd_ = true;
  }
}

// Moves the unread rest to the front, grows the buffer when the rest fills
// it, and reads one more block. False at the end of the file.
bool LineReader::fill() {
  if (file_ == nullptr) return false;
  const std::size_t rest = end_ - begin_;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, rest);
    base_ += begin_;
    begin_ = 0;
    end_ = rest;
  }
  if (end_ == capacity_) {
    auto larger = allocateBuffer(capacity_ * 2);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ *= 2;
  }
  const std::size_t got = std::fread(buffer_.get() + end_, 1, capacity_ - end_, file_);
  end_ += got;
  // What a scanner reads behind the last line is defined: zeros. The rest
  // of a fresh buffer stays untouched, so that a small file does not make
  // the whole block resident.
  std::memset(buffer_.get() + end_, 0, kScanPadding);
  if (got > 0) return true;
  if (std::ferror(file_)) throw cannotRead(path_);
  return false;
}

}  // namespace gridfile
