#include "gridfile/report.h"

#include <cstdio>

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

void appendLatin1(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  }
}

// Every byte of `text` as the ISO-8859-1 letter it stands for.
std::string latin1Bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) appendLatin1(out, static_cast<unsigned char>(c));
  return out;
}

[[noreturn]] void writeAndFinish(const Json& document, int code) {
  std::string text = document.dump();
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  finish(code);
}

}  // namespace

Report startReport(const char* program, bool json) {
  Report report{json, Json::object()};
  if (json) {
    report.document["program"] = program;
    report.document["version"] = kVersion;
  }
  return report;
}

void finish(const Report& report) {
  if (report.json) writeAndFinish(report.document, exit_code::kOk);
  finish(exit_code::kOk);
}

void finish(Report& report, const Failure& failure) {
  if (!report.json) finish(failure);
  std::string_view message = withoutLineEnd(failure.message);
  if (message.starts_with("*** ")) message.remove_prefix(4);
  // The status a shell sees: windrate's -1 is 255.
  report.document["error"] = {{"exit_code", failure.code & 0xFF}, {"message", textFromLatin1(message)}};
  writeAndFinish(report.document, failure.code);
}

std::string textFromName(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size(); ++pos) {
    if (static_cast<unsigned char>(name[pos]) < 0x80) continue;
    const std::size_t length = multiByteSequence(name, pos);
    if (length == 0) return latin1Bytes(name);
    pos += length - 1;
  }
  return std::string(name);
}

std::string textFromLatin1(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const std::size_t length = multiByteSequence(text, pos);
    if (length > 0) {
      out.append(text.substr(pos, length));
      pos += length - 1;
    } else {
      appendLatin1(out, static_cast<unsigned char>(text[pos]));
    }
  }
  return out;
}

std::string_view withoutLineEnd(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  return text;
}

}  // namespace gridfile
