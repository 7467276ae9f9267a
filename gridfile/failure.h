#pragma once

#include <string>

namespace gridfile {

// What a reader throws on bad input: the complete message, as it is to
// appear on standard output, and the exit code the process ends with.
// Only a program's main prints it, so every failure path reads the same.
struct Failure {
  std::string message;
  int code;
};

// Builds a Failure from a printf format.
[[gnu::format(printf, 2, 3)]] Failure failure(int code, const char* format, ...);

// The message of a lack of memory, a constant, so that telling it takes none.
inline constexpr char kNoMemoryMessage[] = "*** Speicher kann nicht reserviert werden!\n";

// The messages that every reader shares; `path` is the joined file path.
Failure cannotRead(const std::string& path);
Failure noDataPart(const std::string& path);
Failure badStructure(const std::string& path);
Failure noMemory();

// Folder, "/", name: the one way every program finds its files.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace gridfile
