#pragma once

#include <cstdint>
#include <string_view>

#include "gridfile/words.h"

namespace gridfile {

// Blank, tab, carriage return and line feed: what separates the tokens of a
// data line. One comparison and one bit test, as it runs on every character.
inline bool isTokenSeparator(char c) {
  constexpr std::uint64_t kSeparators =
      std::uint64_t{1} << ' ' | std::uint64_t{1} << '\t' | std::uint64_t{1} << '\r' | std::uint64_t{1} << '\n';
  const auto code = static_cast<unsigned char>(c);
  return code <= ' ' && (kSeparators >> code & 1) != 0;
}

// The first character of `p`..`last` that is not a separator, or `last`.
inline const char* skipSeparators(const char* p, const char* last) {
  while (p != last && isTokenSeparator(*p)) ++p;
  return p;
}

// The end of the token at `p`: the next separator, or `last`.
inline const char* skipToken(const char* p, const char* last) {
  while (p != last && !isTokenSeparator(*p)) ++p;
  return p;
}

// skipSeparators for a text followed in memory by eight readable bytes
// whatever they hold. The blanks that pad the columns of model output are
// passed a word at a time; a tab or a carriage return, or more than seven
// blanks, continue character by character.
inline const char* skipSeparatorsPadded(const char* p, const char* last) {
  p += words::firstMarked(words::nonBlanks(words::load(p)));
  if (p >= last) return last;
  return static_cast<unsigned char>(*p) <= ' ' ? skipSeparators(p, last) : p;
}

// True when the line holds a token; a line without any carries no data.
inline bool hasToken(std::string_view line) {
  const char* const last = line.data() + line.size();
  return skipSeparators(line.data(), last) != last;
}

}  // namespace gridfile
