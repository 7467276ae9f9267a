/*
 * Cuts one fuzz input into files on disk, so that readers which open paths can be fed from memory.
 * writeFiles splits the bytes at marker lines and puts the parts below one scratch folder, which
 * the first use creates and later inputs share. Files therefore outlast the input that wrote them,
 * and each call must overwrite or remove every name it is given.
 */
#include "fuzz/input_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz {

namespace {

struct ScratchFolder {
  std::string path;

  ScratchFolder() {
    // A folder in memory, where there is one, halves the time of a run.
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
    std::string pattern = (base / "gridfile-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

void writeFile(const std::string& path, std::string_view content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    file = std::fopen(path.c_str(), "wb");
  }
  check(file != nullptr, "cannot write a file of the input");
  check(std::fwrite(content.data(), 1, content.size(), file) == content.size(), "cannot write the input");
  check(std::fclose(file) == 0, "cannot close a file of the input");
}

// The position of the next marker line at or after `from`, or npos.
std::size_t findMarker(std::string_view input, std::size_t from) {
  for (std::size_t at = input.find(kFileMarker, from); at != std::string_view::npos;
       at = input.find(kFileMarker, at + 1)) {
    // A marker counts only at the start of a line: in "a=====\n" the match at 1 follows an 'a' and
    // stays data.
    if (at == 0 || input[at - 1] == '\n') return at;
  }
  return std::string_view::npos;
}

}  // namespace

const std::string& scratchFolder() {
  static const ScratchFolder folder;
  return folder.path;
}

std::string scratchPath(const char* name) { return scratchFolder() + "/" + name; }

void writeFiles(const std::uint8_t* data, std::size_t size, std::initializer_list<const char*> names) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t begin = 0;
  std::size_t left = names.size();
  for (const char* name : names) {
    const std::string path = scratchPath(name);
    // Only a part that took the rest of the input moves `begin` past the size. With two names,
    // "a\n=====\n" leaves `begin` at 8, equal to the size, so the second file is written empty,
    // not removed.
    if (begin > input.size()) {
      std::filesystem::remove(path);
      continue;
    }
    const std::size_t end = --left == 0 ? std::string_view::npos : findMarker(input, begin);
    if (end == std::string_view::npos) {
      writeFile(path, input.substr(begin));
      begin = input.size() + 1;
    } else {
      writeFile(path, input.substr(begin, end - begin));
      begin = end + kFileMarker.size();
    }
  }
}

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

}  // namespace fuzz
