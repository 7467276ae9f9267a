#pragma once

// Exit codes of the three programs. A code means the same in every program
// that uses it, so scripts can act on it without knowing which one ran.
namespace gridfile::exit_code {

inline constexpr int kOk = 0;            // success, or the usage text shown
inline constexpr int kCannotRead = 1;    // file, memory, measured line, position, evaluation
inline constexpr int kNoData = 2;        // no data part, or an unusable header
inline constexpr int kEarlyEnd = 3;      // the file ends before all rows are read
inline constexpr int kNotNumber = 4;     // a data element is not a number
inline constexpr int kMissing = 5;       // a data element is missing
inline constexpr int kLineCount = 6;     // wrong number of wind-field element lines
inline constexpr int kNoMaximum = 7;     // no concentration above zero in a case
inline constexpr int kBadStructure = 10; // a declared grid size that is not accepted
inline constexpr int kStepFailed = -1;   // a step of windrate returned a negative result

}  // namespace gridfile::exit_code
