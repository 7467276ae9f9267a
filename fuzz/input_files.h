#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fuzz {

// A fuzz input holds the files a reader opens, one after the other; each but
// the last ends at a line that is exactly this marker. The last file takes
// the rest of the input, markers included.
inline constexpr std::string_view kFileMarker = "=====\n";

// A folder of this process for the files of one input, removed at exit.
const std::string& scratchFolder();

// Writes the parts of `data` to the files `names` (paths below the scratch
// folder, sub-folders created on first use), in order. A file whose part is
// missing, because the input has fewer markers, is removed, so the reader
// meets a file that cannot be read.
void writeFiles(const std::uint8_t* data, std::size_t size, std::initializer_list<const char*> names);

// The folder joined with `name`, as the programs join their paths.
std::string scratchPath(const char* name);

// Aborts with `what` on standard error unless `condition` holds, so that the
// fuzzer reports a broken promise of a reader as a crash.
void check(bool condition, const char* what);

}  // namespace fuzz
