#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A fresh temporary folder for one test, removed again afterwards.
class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `content` to the file `name` below the folder, creating
  // sub-folders as needed, and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
