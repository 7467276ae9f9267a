#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// Reading and editing the files of a test folder, for the tests that break a
// copy of an example folder in one place.
namespace test_support {

// The bytes of the file at `path`.
inline std::string readText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Replaces the file at `path` with `text`.
inline void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!(file << text)) throw std::runtime_error("cannot write " + path.string());
}

// Replaces the first `from` in the file with `to`; `from` must be there.
inline void replaceFirst(const std::filesystem::path& path, const std::string& from, const std::string& to) {
  std::string text = readText(path);
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error(path.string() + " lacks " + from);
  writeText(path, text.replace(at, from.size(), to));
}

// Replaces the end `ending` of the file with `replacement`, as a copy that
// stopped early or a disk that filled up leaves a file.
inline void replaceEnd(const std::filesystem::path& path, const std::string& ending, const std::string& replacement) {
  const std::string text = readText(path);
  if (!text.ends_with(ending)) throw std::runtime_error(path.string() + " does not end in " + ending);
  writeText(path, text.substr(0, text.size() - ending.size()) + replacement);
}

// Puts `line` and a line feed behind the first line of the file.
inline void insertSecondLine(const std::filesystem::path& path, const std::string& line) {
  std::string text = readText(path);
  writeText(path, text.insert(text.find('\n') + 1, line + "\n"));
}

}  // namespace test_support
