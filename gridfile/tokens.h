#pragma once

#include <string_view>

namespace gridfile {

// Splits a data line into tokens at blank, tab, carriage return and line feed.
class Tokens {
 public:
  explicit Tokens(std::string_view line) : p_(line.data()), last_(line.data() + line.size()) {}

  // The next token, or false when none is left.
  bool next(std::string_view& token) {
    while (p_ != last_ && isSeparator(*p_)) ++p_;
    if (p_ == last_) return false;
    const char* const start = p_;
    while (p_ != last_ && !isSeparator(*p_)) ++p_;
    token = std::string_view(start, static_cast<std::size_t>(p_ - start));
    return true;
  }

  // True when no token is left.
  bool done() {
    while (p_ != last_ && isSeparator(*p_)) ++p_;
    return p_ == last_;
  }

 private:
  static bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  const char* p_;
  const char* last_;
};

}  // namespace gridfile
