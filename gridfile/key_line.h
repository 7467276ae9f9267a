#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gridfile {

// A header line carries its key in the first column; the value is read from
// the first character behind the key.
inline bool hasKey(std::string_view line, std::string_view key) { return line.starts_with(key); }

inline std::string_view valueOf(std::string_view line, std::string_view key) {
  return line.substr(key.size());
}

// The separator line: the first line whose first character is '*' ends the
// header (and, in the vector layout, the data part).
inline bool isSeparator(std::string_view line) { return !line.empty() && line.front() == '*'; }

// Folds A to Z to lower case into `folded`, for the readers that accept keys
// in any case. Only ASCII letters change, so ISO-8859-1 bytes stay as they are.
inline std::string_view foldLower(std::string_view line, std::string& folded) {
  folded.assign(line);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace gridfile
