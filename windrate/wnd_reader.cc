#include "windrate/wnd_reader.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "gridfile/allocate.h"
#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/fixed_lines.h"
#include "gridfile/key_line.h"
#include "gridfile/line_reader.h"
#include "gridfile/scan.h"
#include "gridfile/values.h"
#include "gridfile/vector_isa.h"

using gridfile::Failure;
using gridfile::failure;
namespace exit_code = gridfile::exit_code;

namespace {

// A header value equal to this marker counts as not given.
constexpr double kUnset = -1e-9;

// What the header gives, before it is checked.
struct Header {
  bool separator = false;
  std::string sequ;
  int size = -1;
  int hghb[3] = {-1, -1, -1};
  int lowb[3] = {0, 0, 0};
  bool hghbGiven[3] = {false, false, false};
  bool lowbGiven[3] = {false, false, false};
  double xmin = kUnset;
  double ymin = kUnset;
  double delta = kUnset;
};

void readTriple(std::string_view text, int* values, bool* given) {
  const int read = gridfile::readInts(text, values, 3);
  for (int n = 0; n < read; ++n) given[n] = true;
}

Header readHeader(gridfile::LineReader& reader) {
  Header header;
  std::string folded;
  std::string_view raw;
  while (reader.next(raw)) {
    const std::string_view line = gridfile::foldLower(raw, folded);
    using gridfile::hasKey;
    using gridfile::valueOf;
    if (hasKey(line, "sequ")) {
      // The value starts behind the key and exactly one separator character.
      header.sequ.assign(line.size() > 5 ? line.substr(5) : std::string_view());
    } else if (hasKey(line, "xmin")) {
      gridfile::readDouble(valueOf(line, "xmin"), header.xmin);
    } else if (hasKey(line, "ymin")) {
      gridfile::readDouble(valueOf(line, "ymin"), header.ymin);
    } else if (hasKey(line, "delta")) {
      gridfile::readDouble(valueOf(line, "delta"), header.delta);
    } else if (hasKey(line, "size")) {
      gridfile::readInts(valueOf(line, "size"), &header.size, 1);
    } else if (hasKey(line, "hghb")) {
      readTriple(valueOf(line, "hghb"), header.hghb, header.hghbGiven);
    } else if (hasKey(line, "lowb")) {
      readTriple(valueOf(line, "lowb"), header.lowb, header.lowbGiven);
    }
    if (gridfile::isSeparator(line)) {
      header.separator = true;
      break;
    }
  }
  return header;
}

// Checks the header in the fixed order of its messages and sets the grid
// description of `field`; the array is reserved last.
void checkHeader(const Header& header, const std::string& path, WindField& field) {
  if (!header.separator) throw gridfile::noDataPart(path);
  if (header.sequ.find("\"i,j,k\"") == std::string::npos &&
      header.sequ.find("\"i+,j+,k+\"") == std::string::npos) {
    throw failure(exit_code::kNoData, "*** sequ \"i,j,k\" erforderlich in Datei \"%s\"!\n", path.c_str());
  }
  std::int64_t intervals[3];
  bool dimensioned = header.size == 16;
  for (int axis = 0; axis < 3; ++axis) {
    intervals[axis] = std::int64_t{header.hghb[axis]} - header.lowb[axis];
    if (!header.hghbGiven[axis] || !header.lowbGiven[axis] || intervals[axis] <= 0) dimensioned = false;
  }
  if (!dimensioned) {
    throw failure(exit_code::kNoData, "*** ung\xfcltige Dimensionierung oder size!=16 in Datei \"%s\"!\n",
                  path.c_str());
  }
  if (header.xmin == kUnset || header.ymin == kUnset || header.delta == kUnset) {
    throw failure(exit_code::kNoData, "*** ung\xfcltiges Gitter xmin/ymin/dd in Datei \"%s\"!\n", path.c_str());
  }
  const Failure noMemory =
      failure(exit_code::kCannotRead, "*** Speicher f\xfcr Winddaten kann nicht reserviert weren!\n");
  // Every index must fit an int.
  for (const std::int64_t n : intervals) {
    if (n >= std::numeric_limits<int>::max()) throw noMemory;
  }
  field.Wnd = gridfile::allocateArray<WndRec>({static_cast<std::uint64_t>(intervals[0]) + 1,
                                               static_cast<std::uint64_t>(intervals[1]) + 1,
                                               static_cast<std::uint64_t>(intervals[2]) + 1});
  if (!field.Wnd) throw noMemory;
  field.Nx = static_cast<int>(intervals[0]);
  field.Ny = static_cast<int>(intervals[1]);
  field.Nz = static_cast<int>(intervals[2]);
  field.Xmin = header.xmin;
  field.Ymin = header.ymin;
  field.Dd = header.delta;
}

Failure wrongLineCount() {
  return failure(exit_code::kLineCount, "Fehler in der Anzahl der Datenzeilen!\n");
}

// How reading the three velocities of an element line ended: kOk, or the
// status of the s-th (1 to 3) that is missing or not readable.
struct VelocitiesResult {
  gridfile::RowStatus status;
  int s;
};

// The three velocities behind the height at `p`, each read straight into
// its member of `element`.
template <bool kPairs>
[[gnu::always_inline]] inline VelocitiesResult readVelocities(const char* p, const char* last, WndRec& element) {
  using gridfile::RowStatus;
  bool pair = false;
#ifdef GRIDFILE_FIELD_PAIRS
  // All three velocities from one vector where they end the line as three
  // fields of " %10.3e"; else Vx and Vy from one where they are two. Only
  // the AVX2 build has them.
  if constexpr (kPairs) {
    if (gridfile::detail::tripleFields(p, last, element.Vx, element.Vy, element.Vz)) return {RowStatus::kOk, 0};
    pair = gridfile::detail::scientificPair(p, last, element.Vx, element.Vy);
    if (pair) p += 2 * gridfile::detail::kFieldLength;
  }
#endif
  if (!pair) {
    const RowStatus x = gridfile::nextValue(p, last, element.Vx);
    if (x != RowStatus::kOk) [[unlikely]] return {x, 1};
    const RowStatus y = gridfile::nextValue(p, last, element.Vy);
    if (y != RowStatus::kOk) [[unlikely]] return {y, 2};
  }
  const RowStatus z = gridfile::nextValue(p, last, element.Vz);
  if (z != RowStatus::kOk) [[unlikely]] return {z, 3};
  return {RowStatus::kOk, 0};
}

// One element line of the parallel read into `element`: true when it is
// an element whose four values are all read, as the line loop below takes
// it; anything else is left to that loop and its messages.
template <bool kPairs>
[[gnu::always_inline]] inline bool readElementLine(std::string_view line, WndRec& element) {
  if (gridfile::isSeparator(line)) return false;
  const char* const last = line.data() + line.size();
  const char* p = line.data();
  if (gridfile::nextPointValue(p, last, element.Z) != gridfile::RowStatus::kOk) return false;
  return readVelocities<kPairs>(p, last, element).status == gridfile::RowStatus::kOk;
}

// A block of element lines of the parallel read, element n from line n;
// the loop of gridfile::eachLine written out, so that no function without
// the AVX2 build's target stands between it and the three velocities'
// vector, which could then not be inlined into it.
template <bool kPairs>
[[gnu::always_inline]] inline bool readElementBlock(WndRec* elements, const char* block, std::size_t count,
                                                    std::size_t length, std::size_t index) {
  for (std::size_t n = 0; n < count; ++n) {
    const char* const line = block + n * length;
    if (!gridfile::isWholeLine(line, length) ||
        !readElementLine<kPairs>(std::string_view(line, length - 1), elements[index + n])) {
      return false;
    }
  }
  return true;
}

GRIDFILE_AVX2 bool readElementBlockAvx2(WndRec* elements, const char* block, std::size_t count, std::size_t length,
                                        std::size_t index) {
  return readElementBlock<true>(elements, block, count, length, index);
}

bool readElementBlockBaseline(WndRec* elements, const char* block, std::size_t count, std::size_t length,
                              std::size_t index) {
  return readElementBlock<false>(elements, block, count, length, index);
}

// The element lines of a large field in several threads, element n from
// line n, when all of them have the length of the first, line feed
// included. True when all were read that way: the reader then stands
// behind the last. Else it stands at the first element line again, for
// the line loop to read them all and tell what is wrong.
template <bool kPairs>
bool readElementsInParallel(gridfile::LineReader& reader, WindField& field) {
  const std::uint64_t start = reader.offset();
  const std::size_t length = gridfile::nextLineLength(reader);
  const std::size_t count = static_cast<std::size_t>(field.Nx + 1) * static_cast<std::size_t>(field.Ny + 1) *
                            static_cast<std::size_t>(field.Nz + 1);
  const auto readBlock = kPairs ? &readElementBlockAvx2 : &readElementBlockBaseline;
  WndRec* const elements = field.Wnd.get();
  const gridfile::PartWork work = [readBlock, elements](std::size_t, std::size_t) -> gridfile::BlockWork {
    return [readBlock, elements](const char* block, std::size_t lines, std::size_t size, std::size_t index) {
      return readBlock(elements, block, lines, size, index);
    };
  };
  const bool read = gridfile::readFixedLines(reader, start, count, length, work);
  reader.seek(read ? start + count * length : start);
  return read;
}

// The element lines, i outermost and k fastest, up to the end of the file or
// a line beginning with '*'. The values are taken by the row loops'
// nextValue, which reads a line from the LineReader a vector at a time. A
// large field's elements may have been read in parallel: the loop then
// goes on behind them with the counters of the last element, and what
// follows in the file is checked by the same rules.
template <bool kPairs>
[[gnu::always_inline]] inline void readElementsOf(gridfile::LineReader& reader, WindField& field) {
  int i = 0;
  int j = 0;
  int k = -1;
  WndRec* element = field.Wnd.get();
  if (readElementsInParallel<kPairs>(reader, field)) {
    i = field.Nx;
    j = field.Ny;
    k = field.Nz;
    element = nullptr;  // no line may be stored behind the last element
  }
  std::string_view line;
  while (reader.next(line) && !gridfile::isSeparator(line)) {
    const char* const last = line.data() + line.size();
    const char* p = line.data();
    // The first value tells a line without any token, which is skipped; it
    // is stored once the line is known to be an element, and its fault
    // reported only after the count's.
    double first;
    const gridfile::RowStatus firstStatus = gridfile::nextPointValue(p, last, first);
    if (firstStatus == gridfile::RowStatus::kMissing) continue;
    if (++k > field.Nz) {
      k = 0;
      if (++j > field.Ny) {
        j = 0;
        ++i;
      }
    }
    if (i > field.Nx) throw wrongLineCount();
    if (firstStatus == gridfile::RowStatus::kNotNumber) {
      throw failure(exit_code::kNotNumber, "%d.tes Datenelement in (%d,%d,%d) nicht lesbar!\n", 0, i, j, k);
    }
    element->Z = first;
    const VelocitiesResult velocities = readVelocities<kPairs>(p, last, *element);
    if (velocities.status == gridfile::RowStatus::kMissing) [[unlikely]] {
      throw failure(exit_code::kMissing, "%d.tes Datenelement in (%d,%d,%d) nicht gefunden!\n", velocities.s, i, j,
                    k);
    }
    if (velocities.status == gridfile::RowStatus::kNotNumber) [[unlikely]] {
      throw failure(exit_code::kNotNumber, "%d.tes Datenelement in (%d,%d,%d) nicht lesbar!\n", velocities.s, i, j,
                    k);
    }
    ++element;
  }
  if (i != field.Nx || j != field.Ny || k != field.Nz) throw wrongLineCount();
}

// The element loop built for AVX2 and for the baseline, chosen when the
// program runs.
GRIDFILE_AVX2 void readElementsAvx2(gridfile::LineReader& reader, WindField& field) {
  readElementsOf<true>(reader, field);
}

void readElementsBaseline(gridfile::LineReader& reader, WindField& field) { readElementsOf<false>(reader, field); }

void readElements(gridfile::LineReader& reader, WindField& field) {
  if (gridfile::hasAvx2()) {
    readElementsAvx2(reader, field);
  } else {
    readElementsBaseline(reader, field);
  }
}

}  // namespace

int readWnd(const std::string& folder, const std::string& name, WindField& field) {
  field.Path = folder;
  field.WndName = name;
  const std::string path = gridfile::joinPath(folder, name);
  gridfile::LineReader reader(path);
  checkHeader(readHeader(reader), path, field);
  readElements(reader, field);
  return 0;
}
