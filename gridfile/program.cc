#include "gridfile/program.h"

#include <cstdlib>
#include <exception>
#include <new>

#include "gridfile/failure.h"
#include "gridfile/output.h"

namespace gridfile {

namespace {

// The report of the run, for the terminate handler.
const Report* running = nullptr;
std::terminate_handler runtimeHandler = nullptr;

// The runtime throws bad_alloc out of a reserve it allocates as the program
// is loaded; when the address space was too small even for that, it cannot
// make the exception and calls std::terminate without one. That is a lack of
// memory too, told as everywhere else; any other terminate keeps the
// runtime's handler.
[[noreturn]] void terminateWithoutException() {
  if (!std::current_exception() && running != nullptr) finishWithoutMemory(*running);
  if (runtimeHandler != nullptr) runtimeHandler();
  std::abort();
}

}  // namespace

void runProgram(int argc, char** argv, const Program& program, Run run) {
  startOutput();
  // Text mode until the command line is read: a lack of memory before that
  // is the text message (a document of the failure form needs the names).
  Report report;
  running = &report;
  runtimeHandler = std::set_terminate(terminateWithoutException);
  try {
    const CommandLine line = parseCommandLine(argc, argv);
    answerWithoutRun(line, program);
    report = startReport(program.name, line.json);
    run(line.positional, report);
  } catch (const Failure& failure) {
    finish(report, failure);
  } catch (const std::bad_alloc&) {
    finishWithoutMemory(report);
  }
  finish(report);
}

}  // namespace gridfile
