#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "gridfile/failure.h"

namespace gridfile {

// The programs' version, the project's, as --version and the documents show it.
inline constexpr const char* kVersion = TOOLS_VERSION;

// JSON objects keep their members in the order they are added, so that
// every document begins with "program" and "version".
using Json = nlohmann::ordered_json;

// Where a run's results go: the text report, printed as it is made, or one
// JSON document on standard output at the end of the run.
struct Report {
  bool json = false;
  Json document;  // in JSON mode: the document so far
};

// A report for `program`; in JSON mode its document holds "program" and
// "version".
Report startReport(const char* program, bool json);

// Ends the process after a complete run: writes the JSON document, if any,
// and exits with code 0 (1 when the output cannot be written).
[[noreturn]] void finish(const Report& report);

// Ends the process with `failure`: its message after the text printed so
// far, or its code and message as the "error" of the JSON document.
[[noreturn]] void finish(Report& report, const Failure& failure);

// A name from the command line as JSON text: kept when it is valid UTF-8,
// otherwise each byte taken as ISO-8859-1.
std::string textFromName(std::string_view name);

// Text in ISO-8859-1 as UTF-8. Where it holds a name that is valid UTF-8,
// as a message may, the name's sequences are kept.
std::string textFromLatin1(std::string_view text);

// `text` without a line feed at its end.
std::string_view withoutLineEnd(std::string_view text);

}  // namespace gridfile
