#include "gridfile/output.h"

#include <cstdio>
#include <cstdlib>

#include "gridfile/exit_codes.h"

namespace gridfile {

void startOutput() {
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

void finish(int code) {
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written && code == exit_code::kOk) {
    std::fputs("*** Fehler beim Schreiben der Ausgabe!\n", stderr);
    code = exit_code::kCannotRead;
  }
  std::exit(code);
}

void finish(const Failure& failure) {
  std::fwrite(failure.message.data(), 1, failure.message.size(), stdout);
  finish(failure.code);
}

}  // namespace gridfile
