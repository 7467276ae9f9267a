#pragma once

#include <string>
#include <vector>

#include "gridfile/command_line.h"
#include "gridfile/report.h"

namespace gridfile {

// One run of a program with the positional arguments of its command line;
// it prints or sets its results into `report` and throws a Failure on bad
// input.
using Run = void (*)(const std::vector<std::string>& arguments, Report& report);

// The whole of a program's main: the shared options, then `run`, and the
// one place where a failure or a lack of memory, wherever it arises, becomes
// its message and exit code (never an abort).
[[noreturn]] void runProgram(int argc, char** argv, const Program& program, Run run);

}  // namespace gridfile
