#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct RunResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
  int exitCode;     // as the shell sees it: -1 becomes 255
};

// Runs `program` with `args` (no shell involved) in the working directory
// `cwd`, and waits for it. Standard output may be redirected to `stdoutPath`
// instead of being captured (for output that cannot be written).
// Starts `program` with `args` (no shell involved) in the working directory
// `cwd` and returns its process id; `prepare` runs in the child first, to set
// up its standard streams.
pid_t startProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                   const std::function<void()>& prepare);

// `environment` holds variables set for the program alone, name and value.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd = ".", const std::string& stdoutPath = "",
                     const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace test_support
