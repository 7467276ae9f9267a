#include "gridfile/report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>

#include "gridfile/exit_codes.h"
#include "gridfile/output.h"

namespace gridfile {

namespace {

// The length of the valid UTF-8 sequence of two to four bytes that starts
// at `pos`, or 0 when none does (an ASCII byte included). Overlong forms,
// surrogates and code points beyond U+10FFFF are not valid.
std::size_t multiByteSequence(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned lead = byte(pos);
  std::size_t length = 0;
  unsigned low = 0x80;   // bounds of the second byte
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > text.size() || byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (std::size_t n = 2; n < length; ++n) {
    if (byte(pos + n) < 0x80 || byte(pos + n) > 0xBF) return 0;
  }
  return length;
}

void write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The "error" member and the end of a failure document; `message` is the
// rendered JSON string.
[[noreturn]] void writeFailure(const Report& report, int code, std::string_view message) {
  // The status a shell sees: windrate's -1 is 255.
  const int status = code & 0xFF;
  write(report.text);
  std::fprintf(stdout, ",\"error\":{\"exit_code\":%d,\"message\":", status);
  write(message);
  write("}}\n");
  finish(code);
}

// A failure's message as the "message" of a document: a JSON string of the
// text without its line feed and without a leading "*** ".
std::string renderedMessage(const Failure& failure) {
  std::string_view message = withoutLineEnd(failure.message);
  if (message.starts_with("*** ")) message.remove_prefix(4);
  return Json(textFromBytes(message)).dump();
}

// The memory message as a document's "message", made when the program is
// compiled: ending the process for a lack of memory takes none, even when
// memory runs out before main (a string built as the program starts would
// end it there with an abort). The text is plain ASCII without quotes or
// backslashes, so quoting it is its JSON string, as renderedMessage makes it.
constexpr std::string_view kNoMemoryText = withoutLineEnd(kNoMemoryMessage).substr(4);
static_assert(withoutLineEnd(kNoMemoryMessage).starts_with("*** "));
static_assert(std::ranges::all_of(kNoMemoryText, [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; }));
constexpr auto kNoMemoryJson = [] {
  std::array<char, kNoMemoryText.size() + 2> json{};
  json.front() = '"';
  std::ranges::copy(kNoMemoryText, json.begin() + 1);
  json.back() = '"';
  return json;
}();

}  // namespace

Report startReport(const char* program, bool json) {
  Report report;
  report.json = json;
  if (json) {
    setMember(report, "program", program);
    setMember(report, "version", kVersion);
  }
  return report;
}

void setMember(Report& report, const char* key, Json value) {
  report.members[key] = std::move(value);
  std::string text = report.members.dump();
  text.pop_back();
  report.text = std::move(text);
}

void openDocument(Report& report) {
  write(report.text);
  report.opened = true;
}

void finish(const Report& report) {
  if (report.json) {
    if (!report.opened) write(report.text);
    write("}\n");
  }
  finish(exit_code::kOk);
}

void finish(const Report& report, const Failure& failure) {
  if (!report.json) finish(failure);
  std::string rendered;
  try {
    rendered = renderedMessage(failure);
  } catch (const std::bad_alloc&) {
    finishWithoutMemory(report);
  }
  writeFailure(report, failure.code, rendered);
}

void finishWithoutMemory(const Report& report) {
  if (report.json) writeFailure(report, exit_code::kCannotRead, {kNoMemoryJson.data(), kNoMemoryJson.size()});
  write(kNoMemoryMessage);
  finish(exit_code::kCannotRead);
}

std::string textFromBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    const std::size_t length = byte < 0x80 ? 1 : multiByteSequence(bytes, pos);
    if (length > 0) {
      out.append(bytes.substr(pos, length));
      pos += length - 1;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

}  // namespace gridfile
