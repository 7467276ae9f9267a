#include "gridfile/output.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "gridfile/exit_codes.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace gridfile {

void startOutput() {
#ifdef _WIN32
  // Reports and the message on standard error are byte for byte the same on
  // every platform: no CR before LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
#ifdef SIGXFSZ
  // A file-size limit (ulimit -f) is a full disk to a report: the write
  // fails and is told as such, instead of the signal ending the program
  // with a core dump.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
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
