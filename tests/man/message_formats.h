#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Finds in a program's sources every message it can print, as the printf
// format that prints it, so that a man page can be checked against them.
namespace man_check {

// The adjacent C string literals that start at `pos` (a '"'), decoded and
// joined; `pos` ends behind the last one.
std::string readLiterals(std::string_view source, std::size_t& pos);

// The formats a source prints itself: that of every failure(code, "...")
// call, every literal printed with printf or fputs that begins with "*** "
// (the other printf formats are report lines), and every literal that
// begins with "Aufruf: ", a usage line wherever it stands.
std::vector<std::string> ownMessages(std::string_view source);

// The shared message helpers of a source that defines them as
// `Failure name(...) { return failure(code, "..."); }`: name to format.
std::map<std::string, std::string> sharedMessages(std::string_view source);

// Whether `source` calls the function `name`.
bool calls(std::string_view source, const std::string& name);

// Whether some line of the rendered `page` shows `format`: its literal
// pieces between the conversions in order, white space runs taken as one
// blank, the final line feed left out.
bool documents(std::string_view page, const std::string& format);

}  // namespace man_check
