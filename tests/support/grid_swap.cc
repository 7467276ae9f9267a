#include "tests/support/grid_swap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace test_support {

RunResult runSwapping(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                      const std::string& path, const GridSwap& swap) {
  // Beside the grid, on the same file system, so that a rename moves it.
  const std::string with = path + ".next";
  if (swap.with.empty()) {
    if (mkfifo(with.c_str(), 0600) != 0) throw std::runtime_error("no FIFO " + with);
  } else {
    std::ofstream(with, std::ios::binary) << swap.with;
  }
  const timespec past[2] = {{946684800, 0}, {946684800, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), past, 0) != 0) throw std::runtime_error("no time set on " + path);
  // The sanitizer build's runtime would refuse a library loaded before it.
  std::string sanitizer = "verify_asan_link_order=0";
  if (const char* const options = std::getenv("ASAN_OPTIONS")) sanitizer += std::string(":") + options;
  RunResult result = runProgram(program, args, cwd, "",
                                {{"LD_PRELOAD", GRID_SWAP_PRELOAD},
                                 {"GRID_SWAP_PATH", path},
                                 {"GRID_SWAP_WITH", with},
                                 {"GRID_SWAP_MODE", swap.mode == GridSwap::Mode::kRename ? "rename" : "write"},
                                 {"ASAN_OPTIONS", sanitizer}});
  std::remove(with.c_str());
  return result;
}

void expectReadAsOpenedOrRefused(const std::function<RunResult(const GridSwap&)>& run, const std::string& grid,
                                 const std::string& other, const RunResult& expected, const std::string& refused) {
  using Mode = GridSwap::Mode;
  struct Case {
    const char* name;
    Mode mode;
    std::string with;
    std::string out;
    int exitCode;
  };
  const Case cases[] = {
      {"another grid renamed onto its path", Mode::kRename, other, expected.out, expected.exitCode},
      {"a FIFO renamed onto its path", Mode::kRename, "", expected.out, expected.exitCode},
      {"another grid written into it", Mode::kWrite, other, refused, 1},
      {"cut to half", Mode::kWrite, grid.substr(0, grid.size() / 2), refused, 1},
  };
  for (const Case& test : cases) {
    const RunResult result = run(GridSwap{test.mode, test.with});
    EXPECT_EQ(result.out, test.out) << test.name;
    EXPECT_EQ(result.exitCode, test.exitCode) << test.name << ": " << result.err;
  }
}

}  // namespace test_support
