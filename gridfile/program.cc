#include "gridfile/program.h"

#include <new>

#include "gridfile/failure.h"
#include "gridfile/output.h"

namespace gridfile {

void runProgram(int argc, char** argv, const Program& program, Run run) {
  startOutput();
  // Text mode until the command line is read: a lack of memory before that
  // is the text message.
  Report report;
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
