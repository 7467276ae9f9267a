/*
 * Turns a printf format and its arguments into text. The va_list form of formatted() walks the
 * format once, copies plain characters and cuts out each conversion, whose letter and length
 * modifiers decide the type taken from the argument list. append() hands that piece to snprintf
 * unchanged, while an infinite or NaN double goes to appendNotFinite() with the parsed flags.
 * print() uses this path on Windows and vprintf elsewhere.
 */
#include "gridfile/print.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace gridfile {
namespace {

template <typename Value>
void append(std::string& text, const std::string& conversion, Value value) {
  // The first snprintf only measures. The second needs room for its terminating zero, which
  // pop_back() then removes: "%4d" with 7 measures 4, grows the text by 5 and leaves it 4 longer.
  const int length = std::snprintf(nullptr, 0, conversion.c_str(), value);
  if (length <= 0) return;
  const std::size_t end = text.size();
  text.resize(end + static_cast<std::size_t>(length) + 1);
  std::snprintf(text.data() + end, static_cast<std::size_t>(length) + 1, conversion.c_str(), value);
  text.pop_back();
}

// What appendNotFinite() needs of a conversion; finite values get their flags from the conversion
// text itself.
struct Flags {
  bool left = false;
  char sign = 0;  // '+', ' ' or none
  std::size_t width = 0;
};

void appendNotFinite(std::string& text, const Flags& flags, bool upper, double value) {
  std::string word;
  if (std::signbit(value)) {
    word += '-';
  } else if (flags.sign != 0) {
    word += flags.sign;
  }
  word += std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
  // "%+8.2f" with infinity: "+inf" has 4 characters, so 4 blanks go before it. A "0" flag is not
  // recorded, so the padding stays blank.
  const std::size_t pad = flags.width > word.size() ? flags.width - word.size() : 0;
  if (!flags.left) text.append(pad, ' ');
  text += word;
  if (flags.left) text.append(pad, ' ');
}

}  // namespace

std::string formatted(const char* format, std::va_list args) {
  std::string text;
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      text += *p++;
      continue;
    }
    const char* start = p++;
    Flags flags;
    for (; *p != '\0' && std::strchr("-+ #0", *p) != nullptr; ++p) {
      if (*p == '-') flags.left = true;
      if (*p == '+') flags.sign = '+';
      // A "+" wins over a blank in either order.
      if (*p == ' ' && flags.sign == 0) flags.sign = ' ';
    }
    for (; *p >= '0' && *p <= '9'; ++p) flags.width = flags.width * 10 + static_cast<std::size_t>(*p - '0');
    if (*p == '.') {
      // The precision is only stepped over here; it still reaches snprintf within the conversion.
      for (++p; *p >= '0' && *p <= '9'; ++p) {
      }
    }
    bool isLong = false;
    for (; *p == 'l' || *p == 'h' || *p == 'z'; ++p) isLong = isLong || *p != 'h';
    // A conversion cut off by the end of the format adds nothing.
    if (*p == '\0') break;
    const char letter = *p++;
    const std::string conversion(start, p);
    switch (letter) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
        if (isLong) {
          append(text, conversion, va_arg(args, long));
        } else {
          append(text, conversion, va_arg(args, int));
        }
        break;
      case 'c':
        append(text, conversion, va_arg(args, int));
        break;
      case 's':
        append(text, conversion, va_arg(args, const char*));
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': {
        const double value = va_arg(args, double);
        if (std::isfinite(value)) {
          append(text, conversion, value);
        } else {
          appendNotFinite(text, flags, letter == 'F' || letter == 'E' || letter == 'G', value);
        }
        break;
      }
      case '%':
        text += '%';
        break;
      default:
        // An unknown letter is copied as written and takes no argument.
        text += conversion;
    }
  }
  return text;
}

std::string formatted(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = formatted(format, args);
  va_end(args);
  return text;
}

void print(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
#ifdef _WIN32
  const std::string text = formatted(format, args);
  std::fwrite(text.data(), 1, text.size(), stdout);
#else
  std::vprintf(format, args);
#endif
  va_end(args);
}

}  // namespace gridfile
