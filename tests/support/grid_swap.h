#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace test_support {

// How a grid is replaced while a program reads it (see
// grid_swap_preload.cc): another file renamed onto its path, or written
// into it in place.
struct GridSwap {
  enum class Mode { kRename, kWrite };
  Mode mode;
  std::string with;  // the other file's bytes; empty: a FIFO (renamed only)
};

// Runs `program` as runProgram does, with the preload that makes `swap` of
// the grid at `path` when the parallel read begins to read it. The grid's
// modification time is set long past first, so that a write moves it
// however coarse the file system's clock.
RunResult runSwapping(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                      const std::string& path, const GridSwap& swap);

// What a program must do with a large grid replaced as its parallel read
// begins (a model writing its next result, a sync tool replacing the
// file): `other`, of the same layout and other values, renamed onto the
// path, or a FIFO, and the run reads `grid`, the file it opened, ending as
// `expected`; `other` written into it, or `grid` cut to half, and it is
// refused with `refused`, exit code 1, never reported mixed of two files.
// `run` runs the program on `grid` with the swap it is given.
void expectReadAsOpenedOrRefused(const std::function<RunResult(const GridSwap&)>& run, const std::string& grid,
                                 const std::string& other, const RunResult& expected, const std::string& refused);

}  // namespace test_support
