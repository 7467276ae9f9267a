#pragma once

#include <cstdint>
#include <string_view>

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

// Splits a data line into tokens at blank, tab, carriage return and line feed.
class Tokens {
 public:
  explicit Tokens(std::string_view line) : p_(line.data()), last_(line.data() + line.size()) {}

  // The next token, or false when none is left.
  bool next(std::string_view& token) {
    p_ = skipSeparators(p_, last_);
    if (p_ == last_) return false;
    const char* const start = p_;
    p_ = skipToken(p_, last_);
    token = std::string_view(start, static_cast<std::size_t>(p_ - start));
    return true;
  }

  // True when no token is left.
  bool done() {
    p_ = skipSeparators(p_, last_);
    return p_ == last_;
  }

 private:
  const char* p_;
  const char* last_;
};

}  // namespace gridfile
