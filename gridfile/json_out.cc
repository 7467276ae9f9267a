#include "gridfile/json_out.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

namespace gridfile {

JsonOut& JsonOut::raw(std::string_view text) {
  if (text.size() > sizeof buffer_ - used_) {
    flush();
    if (text.size() > sizeof buffer_) {
      std::fwrite(text.data(), 1, text.size(), stdout);
      return *this;
    }
  }
  std::memcpy(buffer_ + used_, text.data(), text.size());
  used_ += text.size();
  return *this;
}

JsonOut& JsonOut::number(double value) {
  if (!std::isfinite(value)) return null();
  if (sizeof buffer_ - used_ < kNumberRoom) flush();
  // The conversion dump() itself uses for a double (shortest digits that
  // read back as the same value, ".0" behind an integral one), called
  // directly so that no string is made for it.
  char* const end = nlohmann::detail::to_chars(buffer_ + used_, buffer_ + used_ + kNumberRoom, value);
  used_ = static_cast<std::size_t>(end - buffer_);
  return *this;
}

JsonOut& JsonOut::number(long long value) {
  if (sizeof buffer_ - used_ < kNumberRoom) flush();
  const std::to_chars_result result = std::to_chars(buffer_ + used_, buffer_ + used_ + kNumberRoom, value);
  used_ = static_cast<std::size_t>(result.ptr - buffer_);
  return *this;
}

void JsonOut::flush() {
  std::fwrite(buffer_, 1, used_, stdout);
  used_ = 0;
}

}  // namespace gridfile
