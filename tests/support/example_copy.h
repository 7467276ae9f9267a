#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

// For the tests that break a copy of an example test folder in one place and
// run the real program on it.
namespace test_support {

// An example folder and how its program is run on it.
struct Example {
  std::string examples;           // the examples folder of the source tree
  std::string name;               // the example folder inside it, also the folder argument
  std::string program;            // the binary
  std::vector<std::string> args;  // the command line, folder argument included

  std::string expectedReport() const {
    return readText(std::filesystem::path(examples) / name / "expected.txt");
  }
};

// A copy of the example folder, under its own name inside a fresh folder.
struct ExampleCopy {
  explicit ExampleCopy(const Example& source) : example(source) {
    std::filesystem::copy(std::filesystem::path(example.examples) / example.name, dir,
                          std::filesystem::copy_options::recursive);
  }

  std::filesystem::path file(const std::string& name) const { return dir / name; }
  RunResult run() const { return runProgram(example.program, example.args, folder.path().string()); }

  const Example& example;
  TestFolder folder;
  std::filesystem::path dir = folder.path() / example.name;
};

// One way to break the copy, and what the program then prints.
struct Fault {
  const char* name;
  std::function<void(const ExampleCopy&)> change;
  std::string out;  // empty: the example's own report
  int exitCode;
};

// Runs the program on a fresh copy broken by each fault: the exact standard
// output, the exit code, and nothing on standard error.
inline void expectFaults(const Example& example, const std::vector<Fault>& faults) {
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    ExampleCopy copy(example);
    fault.change(copy);
    const RunResult result = copy.run();
    EXPECT_EQ(result.out, fault.out.empty() ? example.expectedReport() : fault.out);
    EXPECT_EQ(result.exitCode, fault.exitCode);
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace test_support
