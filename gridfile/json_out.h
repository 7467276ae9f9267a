#pragma once

#include <cstddef>
#include <string_view>

namespace gridfile {

// Writes JSON text to standard output through a buffer of its own, one
// value at a time, formatted as nlohmann-json's dump() formats it, and takes
// no memory from the heap: a document whose values are all computed is
// written to its end, however many of them there are, or the output itself
// fails.
class JsonOut {
 public:
  JsonOut() = default;
  ~JsonOut() { flush(); }
  JsonOut(const JsonOut&) = delete;
  JsonOut& operator=(const JsonOut&) = delete;

  // Text as it stands: punctuation, member names, rendered values.
  JsonOut& raw(std::string_view text);
  // A real at full precision; null when it is not finite.
  JsonOut& number(double value);
  JsonOut& number(long long value);
  JsonOut& boolean(bool value) { return raw(value ? "true" : "false"); }
  JsonOut& null() { return raw("null"); }

  // Hands the buffered text to standard output.
  void flush();

 private:
  // Enough for any one number, so that a number never needs a flush midway.
  static constexpr std::size_t kNumberRoom = 64;

  char buffer_[1 << 14];
  std::size_t used_ = 0;
};

}  // namespace gridfile
