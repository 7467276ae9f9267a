/*
 * Gives a test its own uniquely named directory below the system's temporary path, fills it with
 * files on request and deletes it with everything inside on destruction.
 */
#include "tests/support/test_folder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace test_support {

TestFolder::TestFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "gridtest-XXXXXX").string();
  // mkdtemp overwrites the six X in place, so it needs a writable, null-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

TestFolder::~TestFolder() {
  // With an error code, a failed removal is not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TestFolder::write(const std::string& name, const std::string& content) const {
  const std::filesystem::path file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary);
  stream << content;
  if (!stream) throw std::runtime_error("cannot write " + file.string());
  return file;
}

}  // namespace test_support
