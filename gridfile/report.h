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
//
// In JSON mode the document's members so far are held as text, rendered
// when they are set, so that ending the run, in success or failure, writes
// text that is ready and takes no memory: a lack of memory while the run
// computes still ends with a valid document of the failure form.
struct Report {
  bool json = false;
  Json members;      // the members so far, in their order
  std::string text;  // `members` rendered, without the closing brace
  bool opened = false;  // `text` is written and the run streams the rest
};

// A report for `program`; in JSON mode its document holds "program" and
// "version".
Report startReport(const char* program, bool json);

// Sets the member `key` of the document to `value`, at the end the first
// time, in place after that.
void setMember(Report& report, const char* key, Json value);

// Writes the document's members so far to standard output, for a run that
// streams its remaining members after them ("," first) and can no longer
// fail: finish(report) then only closes the document.
void openDocument(Report& report);

// Ends the process after a complete run: writes the JSON document, if any,
// and exits with code 0 (1 when the output cannot be written).
[[noreturn]] void finish(const Report& report);

// Ends the process with `failure`: its message after the text printed so
// far, or its code and message as the "error" of the JSON document.
[[noreturn]] void finish(const Report& report, const Failure& failure);

// Ends the process for a lack of memory, with the shared memory message and
// its exit code, without taking any memory itself.
[[noreturn]] void finishWithoutMemory(const Report& report);

// Bytes as the JSON text of a document (UTF-8): every valid UTF-8 sequence
// is kept, every other byte is taken as the ISO-8859-1 letter it stands for.
// The one conversion of every name and message in a document. No sequence
// spans an ASCII byte, so a name reads the same alone as inside a path or a
// message, where "/" and quotes stand beside it, and the programs' own
// ISO-8859-1 letters (ä, ö, ü, ß) never form a sequence with their
// neighbours.
std::string textFromBytes(std::string_view bytes);

// `text` without a line feed at its end.
constexpr std::string_view withoutLineEnd(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  return text;
}

}  // namespace gridfile
