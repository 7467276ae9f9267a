#pragma once

#include "gridfile/failure.h"

namespace gridfile {

// Reports go to standard output through C stdio, fully buffered and flushed
// once at the end. Call before the first line is printed.
void startOutput();

// Flushes standard output and ends the process with `code`. When the output
// could not be written completely, a run that would succeed ends with 1 and
// says so on standard error, the one message that goes there.
[[noreturn]] void finish(int code);

// Prints the failure's message after whatever was printed before, then
// ends the process with its code.
[[noreturn]] void finish(const Failure& failure);

}  // namespace gridfile
