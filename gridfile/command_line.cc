/*
 * Sorts the arguments into shared options and positional ones, then answers the command lines that
 * ask for no run. parseCommandLine rejects nothing, and answerWithoutRun works on its result, so a
 * caller parses first and starts its work only once the second call has returned.
 */
#include "gridfile/command_line.h"

#include <cstdio>
#include <string_view>

#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/output.h"
#include "gridfile/report.h"

namespace gridfile {

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool options = true;
  for (int n = 1; n < argc; ++n) {
    const std::string_view argument = argv[n];
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == "--json") {
      line.json = true;
    } else if (options && argument == "--help") {
      line.help = true;
    } else if (options && argument == "--version") {
      line.version = true;
    } else {
      // An unknown option such as "--foo" lands here too, as does a second "--", so judging them
      // is left to the caller.
      line.positional.emplace_back(argument);
    }
  }
  return line;
}

void answerWithoutRun(const CommandLine& line, const Program& program) {
  if (line.help) {
    std::fputs(program.usage, stdout);
    std::fputs(program.ownOptions, stdout);
    std::fputs("  --json      Bericht als JSON-Dokument (UTF-8)\n"
               "  --help      diese Hilfe\n"
               "  --version   Version des Programms\n"
               "  --          Ende der Optionen\n",
               stdout);
    // Where to read on: the man page, which the Windows zip carries as text.
    std::printf("Mehr: man %s (Windows: man\\%s.txt)\n", program.name, program.name);
    finish(exit_code::kOk);
  }
  if (line.version) {
    std::printf("%s %s\n", program.name, kVersion);
    finish(exit_code::kOk);
  }
  // Tested after help and version, which thus need no positional arguments. Surplus arguments
  // pass; only too few end the run, with the usage as plain text or as a JSON member.
  if (line.positional.size() < program.needed) {
    if (!line.json) finish(Failure{program.usage, exit_code::kOk});
    Report report = startReport(program.name, true);
    setMember(report, "usage", textFromBytes(withoutLineEnd(program.usage)));
    finish(report);
  }
}

}  // namespace gridfile
