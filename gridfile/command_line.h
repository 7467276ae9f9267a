#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gridfile {

// A program's command line: the options every program shares, wherever
// they stand, and the other arguments in their order. "--" ends the
// options; every argument behind it is positional.
struct CommandLine {
  std::vector<std::string> positional;
  bool json = false;     // --json: the report as one JSON document
  bool help = false;     // --help
  bool version = false;  // --version
};

CommandLine parseCommandLine(int argc, char** argv);

// What identifies a program to the shared options.
struct Program {
  const char* name;
  const char* usage;       // the usage line, ending the run with exit code 0
  const char* ownOptions;  // help lines of the program's own options, or ""
  std::size_t needed;      // positional arguments a run needs
};

// Answers --help, --version and a command line with too few positional
// arguments, each of which ends the process; returns when a run is asked for.
void answerWithoutRun(const CommandLine& line, const Program& program);

}  // namespace gridfile
