/*
 * Turns the errors a reader meets into Failure values, whose text is formatted in full here so
 * that whoever catches one only has to print it and exit with its code.
 */
#include "gridfile/failure.h"

#include <cstdarg>
#include <cstdio>

#include "gridfile/exit_codes.h"

namespace gridfile {

Failure failure(int code, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // The measuring pass uses up `args`, so the writing pass needs a copy taken before it.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A negative length, a formatting error, gives an empty message.
  std::string message(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  // The extra byte is the string's own terminator, which vsnprintf overwrites with the same zero.
  std::vsnprintf(message.data(), message.size() + 1, format, again);
  va_end(again);
  return Failure{std::move(message), code};
}

Failure cannotRead(const std::string& path) {
  return failure(exit_code::kCannotRead, "*** Datei \"%s\" kann nicht gelesen werden!\n", path.c_str());
}

Failure noDataPart(const std::string& path) {
  return failure(exit_code::kNoData, "*** Datenteil in Datei \"%s\" nicht gefunden!\n", path.c_str());
}

Failure badStructure(const std::string& path) {
  return failure(exit_code::kBadStructure, "*** Ung\xfcltige Dateistruktur in \"%s\"!", path.c_str());
}

Failure noMemory() {
  return Failure{kNoMemoryMessage, exit_code::kCannotRead};
}

// An empty folder still gets its slash: "" and "a" give "/a".
std::string joinPath(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder).append("/").append(name);
  return path;
}

}  // namespace gridfile
