/*
 * Collects the message formats written in C++ source text and tells whether a rendered page shows
 * them. The source is searched as text, not parsed: openings finds a call by name, secondArgument
 * steps to its format, and readLiterals decodes and joins the string literals there. ownMessages
 * and sharedMessages build their results from these steps. documents then cuts a format at its
 * conversions and looks for the remaining pieces, in order, within one line of the page. Positions
 * are indexes into the same view throughout, and the functions keep no state between calls.
 */
#include "tests/man/message_formats.h"

#include <cctype>
#include <cstring>

namespace man_check {

namespace {

// The cast matters for bytes above 127: where char is signed they are negative, which the cctype
// functions do not accept.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Expects a character that isHex accepts; 'F' becomes 'f' and gives 15.
unsigned hexValue(char c) {
  const int lower = std::tolower(static_cast<unsigned char>(c));
  return static_cast<unsigned>(lower <= '9' ? lower - '0' : lower - 'a' + 10);
}

std::size_t skipSpace(std::string_view text, std::size_t pos) {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  // Equals text.size() when only white space is left, so callers compare before they index.
  return pos;
}

// One literal from the '"' at `pos`; `pos` ends behind its closing quote.
void appendLiteral(std::string_view source, std::size_t& pos, std::string& out) {
  for (++pos; pos < source.size() && source[pos] != '"'; ++pos) {
    if (source[pos] != '\\') {
      out += source[pos];
      continue;
    }
    const char escaped = source[++pos];
    if (escaped == 'x') {
      // As in C, a hex escape takes every hex digit that follows.
      unsigned value = 0;
      // Looks one character ahead so that pos rests on the last digit and the loop's own ++pos
      // moves on correctly. "\xe4" gives 14 * 16 + 4 = 228, stored as a single byte.
      while (pos + 1 < source.size() && isHex(source[pos + 1])) {
        value = value * 16 + hexValue(source[++pos]);
      }
      out += static_cast<char>(value);
    } else if (escaped == 'n') {
      out += '\n';
    } else if (escaped == 't') {
      out += '\t';
    } else if (escaped == 'r') {
      out += '\r';
    } else {
      out += escaped;  // \" \\ \'
    }
  }
  ++pos;
}

// Where the argument behind the first top-level comma of the call whose
// '(' is at `open` begins, or npos.
std::size_t secondArgument(std::string_view source, std::size_t open) {
  int depth = 0;
  for (std::size_t pos = open; pos < source.size(); ++pos) {
    const char c = source[pos];
    // Literals are skipped whole, so that a comma or parenthesis inside a text does not count.
    if (c == '"') {
      std::string ignored;
      appendLiteral(source, pos, ignored);
      // appendLiteral ends behind the closing quote; without this step back the loop's ++pos would
      // jump over the next character, which may be the comma being looked for.
      --pos;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // The call closed without a second argument.
      if (--depth == 0) return std::string_view::npos;
    } else if (c == ',' && depth == 1) {
      // Commas of nested calls are passed over: in failure(f(a, b), "x") the first comma is at
      // depth 2, the second at depth 1.
      return skipSpace(source, pos + 1);
    }
  }
  return std::string_view::npos;
}

// Positions just behind each `name(` in `source` that is a call or a
// definition of exactly that name.
std::vector<std::size_t> openings(std::string_view source, const std::string& name) {
  std::vector<std::size_t> found;
  for (std::size_t pos = source.find(name + "("); pos != std::string_view::npos;
       pos = source.find(name + "(", pos + 1)) {
    // Keeps a search for printf from matching inside fprintf or my_printf.
    const bool partOfWord = pos > 0 && (std::isalnum(static_cast<unsigned char>(source[pos - 1])) != 0 ||
                                        source[pos - 1] == '_');
    // The stored position is that of the '(' itself, as secondArgument requires; a caller that
    // wants the first argument adds 1.
    if (!partOfWord) found.push_back(pos + name.size());
  }
  return found;
}

// Turns each run of white space into one space and drops it at the start, but keeps one at the
// end: "  a \n b " becomes "a b ".
std::string collapseSpace(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  return out;
}

// The text of a printf format between its conversions.
std::vector<std::string> literalPieces(std::string_view format) {
  // There is one piece more than there are conversions, possibly empty: "%d of %s" gives "", " of
  // " and "".
  std::vector<std::string> pieces(1);
  for (std::size_t pos = 0; pos < format.size(); ++pos) {
    if (format[pos] != '%') {
      pieces.back() += format[pos];
      continue;
    }
    if (pos + 1 < format.size() && format[pos + 1] == '%') {
      pieces.back() += format[++pos];
      continue;
    }
    // Passes flags, width, precision and length, so "%-5.2lf" lands on the f, which the loop then
    // steps over.
    pos = format.find_first_not_of("-+ #0123456789.hlLzjt", pos + 1);  // now at the conversion letter
    if (pos == std::string_view::npos) break;
    pieces.emplace_back();
  }
  return pieces;
}

}  // namespace

// Joins adjacent literals as the language does. pos must be at a '"', otherwise the result is
// empty; it ends directly behind the last literal, not behind the white space that follows.
std::string readLiterals(std::string_view source, std::size_t& pos) {
  std::string out;
  while (pos < source.size() && source[pos] == '"') {
    appendLiteral(source, pos, out);
    const std::size_t next = skipSpace(source, pos);
    if (next < source.size() && source[next] == '"') pos = next;
  }
  return out;
}

std::vector<std::string> ownMessages(std::string_view source) {
  std::vector<std::string> messages;
  for (const std::size_t open : openings(source, "failure")) {
    std::size_t pos = secondArgument(source, open);
    // A format that is not written as a literal at the call is passed over.
    if (pos != std::string_view::npos && source[pos] == '"') messages.push_back(readLiterals(source, pos));
  }
  for (const char* printer : {"printf", "fputs"}) {
    for (const std::size_t open : openings(source, printer)) {
      std::size_t pos = skipSpace(source, open + 1);
      if (pos >= source.size() || source[pos] != '"') continue;
      std::string text = readLiterals(source, pos);
      // Only output that starts with "*** " counts as a message; other printed text is ignored.
      if (text.starts_with("*** ")) messages.push_back(std::move(text));
    }
  }
  // A usage line is data of the shared command line, wherever it stands.
  for (std::size_t pos = source.find("\"Aufruf: "); pos != std::string_view::npos;
       pos = source.find("\"Aufruf: ", pos)) {
    // readLiterals moves pos behind the usage text, so the next search makes progress and does not
    // find the same line again.
    messages.push_back(readLiterals(source, pos));
  }
  return messages;
}

// Maps each helper's name to its format. A helper is recognised only in the form Failure name(...)
// { return failure(x, "..."), with the return as the first statement of the body.
std::map<std::string, std::string> sharedMessages(std::string_view source) {
  std::map<std::string, std::string> helpers;
  for (std::size_t at = source.find("Failure "); at != std::string_view::npos; at = source.find("Failure ", at + 1)) {
    std::size_t pos = skipSpace(source, at + std::strlen("Failure "));
    const std::size_t nameStart = pos;
    while (pos < source.size() && (std::isalnum(static_cast<unsigned char>(source[pos])) != 0 || source[pos] == '_')) {
      ++pos;
    }
    const std::string name(source.substr(nameStart, pos - nameStart));
    pos = skipSpace(source, pos);
    if (name.empty() || pos >= source.size() || source[pos] != '(') continue;
    // The first ')' is taken as the end of the parameter list.
    pos = source.find(')', pos);
    if (pos == std::string_view::npos) break;
    pos = skipSpace(source, pos + 1);
    if (pos >= source.size() || source[pos] != '{') continue;  // a declaration
    pos = skipSpace(source, pos + 1);
    constexpr std::string_view kReturn = "return failure(";
    if (source.substr(pos, kReturn.size()) != kReturn) continue;
    // The last character of kReturn is the '(' from which secondArgument has to start counting.
    std::size_t format = secondArgument(source, pos + kReturn.size() - 1);
    if (format != std::string_view::npos && source[format] == '"') helpers[name] = readLiterals(source, format);
  }
  return helpers;
}

// A definition counts too, so a helper's own source would make this true for its name; messagesOf
// leaves that file out of the callers.
bool calls(std::string_view source, const std::string& name) { return !openings(source, name).empty(); }

bool documents(std::string_view page, const std::string& format) {
  std::string text = format;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::vector<std::string> pieces;
  // Pieces and page lines are collapsed alike, so the spacing of the rendered page does not affect
  // the match.
  for (const std::string& piece : literalPieces(text)) pieces.push_back(collapseSpace(piece));
  std::size_t start = 0;
  while (start < page.size()) {
    std::size_t end = page.find('\n', start);
    if (end == std::string_view::npos) end = page.size();
    const std::string line = collapseSpace(page.substr(start, end - start));
    std::size_t at = 0;
    bool shown = true;
    for (const std::string& piece : pieces) {
      // Searching on from the end of the previous piece keeps the order and prevents overlaps,
      // while whatever stands between pieces may be any text. "*** %s: line %d" matches "*** X:
      // line N": "*** " ends at 4, ": line " is found at 5 and ends at 12, and the empty last
      // piece matches there.
      at = line.find(piece, at);
      if (at == std::string::npos) {
        shown = false;
        break;
      }
      at += piece.size();
    }
    if (shown) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace man_check
