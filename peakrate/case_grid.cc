#include "peakrate/case_grid.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "gridfile/allocate.h"
#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/fixed_lines.h"
#include "gridfile/key_line.h"
#include "gridfile/line_reader.h"
#include "gridfile/mapped_memory.h"
#include "gridfile/rows.h"
#include "gridfile/scan.h"
#include "gridfile/vector_isa.h"

namespace {

namespace exit_code = gridfile::exit_code;

// An array of exactly nx * ny doubles (both at least 1). A size whose bytes
// cannot even be counted gets the same message as an array that cannot be had.
CaseGrid allocateGrid(int nx, int ny) {
  CaseGrid grid;
  grid.cells = gridfile::allocateArray<double>({static_cast<std::uint64_t>(nx), static_cast<std::uint64_t>(ny)});
  if (!grid.cells) throw gridfile::noMemory();
  grid.nx = nx;
  grid.ny = ny;
  return grid;
}

// The values i = 1..nx of one row, each as store(i, value); deviations are
// percentages and are stored as fractions.
template <bool kPercent, bool kPairs, typename Store>
[[gnu::always_inline]] inline gridfile::RowResult readScaledRow(std::string_view line, int nx, Store&& store) {
  const auto scaled = [&](int i, double value) { store(i, kPercent ? value / 100.0 : value); };
  if constexpr (kPairs) {
    return gridfile::readRowInPairs(line, nx, scaled);
  } else {
    return gridfile::readRow(line, nx, scaled);
  }
}

// Reads row j of the data part, the values i = 1..nx, each as
// store(i, value).
template <bool kPercent, bool kPairs, typename Store>
[[gnu::always_inline]] inline void readGridRow(gridfile::LineReader& reader, int j, int nx, Store&& store) {
  std::string_view line;
  if (!gridfile::nextDataLine(reader, line)) {
    throw gridfile::failure(exit_code::kEarlyEnd, "*** EOF f\xfcr j=%d gefunden!\n", j);
  }
  const gridfile::RowResult result = readScaledRow<kPercent, kPairs>(line, nx, store);
  if (result.status == gridfile::RowStatus::kMissing) {
    throw gridfile::failure(exit_code::kMissing, "Datenelement (%d,%d) nicht gefunden!\n", result.column, j);
  }
  if (result.status == gridfile::RowStatus::kNotNumber) {
    throw gridfile::failure(exit_code::kNotNumber, "Datenelement (%d,%d) nicht lesbar!\n", result.column, j);
  }
}

// Rows read before they are written into the grid together. The ny values
// of one i lie next to each other, so a single row scatters its nx values
// ny * 8 bytes apart, one page each on a wide grid; a few rows at a time
// fill neighbouring cells instead. The window stays below this many bytes;
// a grid too wide for two of its rows in it is written row by row.
constexpr std::size_t kWindowBytes = std::size_t{1} << 19;
constexpr std::size_t kWindowRows = 16;
// A part of the parallel read has a window of its own, half as large: its
// rows still fill a cache line of each i at a time, and eight parts add
// little to the memory of a run.
constexpr std::size_t kPartWindowRows = 8;

// Writes the `rows` rows of the window into the grid: row r holds j = top -
// r, so the rows fill the cells j = top - rows + 1 .. top of each i, lowest
// j from the last row; `cells` is the cell of i = 1 and the lowest j.
inline void fillCells(const double* window, std::size_t nx, std::size_t ny, double* cells, std::size_t rows) {
  for (std::size_t i = 0; i < nx; ++i, cells += ny) {
    for (std::size_t r = 0; r < rows; ++r) cells[rows - 1 - r] = window[r * nx + i];
  }
}

// The same for a full window, whose count of rows is known when compiled:
// the inner loop unrolls to a load and a store a value.
template <std::size_t kRows>
void fillCells(const double* window, std::size_t nx, std::size_t ny, double* cells) {
  for (std::size_t i = 0; i < nx; ++i, cells += ny) {
    for (std::size_t r = 0; r < kRows; ++r) cells[kRows - 1 - r] = window[r * nx + i];
  }
}

// One row of the parallel read into `row`, the values i = 1..nx at row[0]..:
// true when all are read, as readGridRow takes them; anything else is left
// to readGridRow and its messages.
template <bool kPercent, bool kPairs>
[[gnu::always_inline]] inline bool readRowInto(std::string_view line, int nx, double* row) {
  const auto store = [row](int i, double value) { row[i - 1] = value; };
  return readScaledRow<kPercent, kPairs>(line, nx, store).status == gridfile::RowStatus::kOk;
}

using ReadRowInto = bool (*)(std::string_view line, int nx, double* row);

template <bool kPercent>
GRIDFILE_AVX2 bool readRowIntoAvx2(std::string_view line, int nx, double* row) {
  return readRowInto<kPercent, true>(line, nx, row);
}

template <bool kPercent>
bool readRowIntoBaseline(std::string_view line, int nx, double* row) {
  return readRowInto<kPercent, false>(line, nx, row);
}

// The rows of a large grid in several threads, row n (j = ny - n) from
// line n, when all ny lines have the length of the first, line feed
// included; each part gathers its rows in a window of its own. True when
// all were read that way. Else the reader stands at the first row again,
// for the row loop to read them and tell what is wrong.
bool readRowsInParallel(gridfile::LineReader& reader, CaseGrid& grid, std::size_t windowRows, ReadRowInto readRow) {
  const std::uint64_t start = reader.offset();
  const std::size_t length = gridfile::nextLineLength(reader);
  const auto nx = static_cast<std::size_t>(grid.nx);
  const auto ny = static_cast<std::size_t>(grid.ny);
  double* const cells = grid.cells.get();
  const gridfile::PartWork work = [=](std::size_t first, std::size_t count) -> gridfile::BlockWork {
    gridfile::MappedMemory mapped = gridfile::mapMemory(windowRows * nx * sizeof(double));
    if (!mapped) throw std::bad_alloc();
    const gridfile::MappedDeleter unmap = mapped.get_deleter();
    const std::shared_ptr<double[]> window(reinterpret_cast<double*>(mapped.release()),
                                           [unmap](double* memory) { unmap(reinterpret_cast<char*>(memory)); });
    const std::size_t end = first + count;
    // `top` is the line of the window's first row.
    return [=, top = first](const char* block, std::size_t lines, std::size_t size, std::size_t index) mutable {
      return gridfile::eachLine(block, lines, size, index, [&](std::string_view text, std::size_t n) {
        const std::size_t r = n - top;
        if (!readRow(text, static_cast<int>(nx), window.get() + r * nx)) return false;
        const std::size_t rows = r + 1;
        if (rows == windowRows || n + 1 == end) {
          // Row r holds j = ny - (top + r); the cells count j from 1.
          double* const lowest = cells + (ny - top - rows);
          if (rows == kPartWindowRows) {
            fillCells<kPartWindowRows>(window.get(), nx, ny, lowest);
          } else {
            fillCells(window.get(), nx, ny, lowest, rows);
          }
          top = n + 1;
        }
        return true;
      });
    };
  };
  const bool read = gridfile::readFixedLines(reader, start, ny, length, work);
  if (!read) reader.seek(start);
  return read;
}

// The data part: rows j = ny down to 1, each holding the values i = 1..nx.
// A parameter of the template, the scaling is decided once, not per value.
template <bool kPercent, bool kPairs>
[[gnu::always_inline]] inline void readRowsOf(gridfile::LineReader& reader, CaseGrid& grid) {
  const auto nx = static_cast<std::size_t>(grid.nx);
  const auto ny = static_cast<std::size_t>(grid.ny);
  const std::size_t windowRows = std::min(kWindowBytes / sizeof(double) / nx, kWindowRows);
  const ReadRowInto readRow = kPairs ? &readRowIntoAvx2<kPercent> : &readRowIntoBaseline<kPercent>;
  if (readRowsInParallel(reader, grid, std::clamp<std::size_t>(windowRows, 1, kPartWindowRows), readRow)) return;
  if (windowRows < 2) {
    for (int j = grid.ny; j >= 1; --j) {
      readGridRow<kPercent, kPairs>(reader, j, grid.nx, [&](int i, double value) { grid.at(i, j) = value; });
    }
    return;
  }
  const std::unique_ptr<double[]> window = gridfile::allocateArray<double>({windowRows, nx});
  if (!window) throw gridfile::noMemory();
  for (int top = grid.ny; top >= 1; top -= static_cast<int>(windowRows)) {
    const int rows = std::min(static_cast<int>(windowRows), top);
    for (int r = 0; r < rows; ++r) {
      double* const row = window.get() + static_cast<std::size_t>(r) * nx;
      readGridRow<kPercent, kPairs>(reader, top - r, grid.nx, [&](int i, double value) { row[i - 1] = value; });
    }
    double* const cells = grid.cells.get() + static_cast<std::size_t>(top - rows);
    if (rows == static_cast<int>(kWindowRows)) {
      fillCells<kWindowRows>(window.get(), nx, ny, cells);
    } else {
      fillCells(window.get(), nx, ny, cells, static_cast<std::size_t>(rows));
    }
  }
}

// The row loop built twice: for the processors with AVX2, whose
// three-operand forms spare the copies of the vector constants, and for
// the baseline.
template <bool kPercent>
GRIDFILE_AVX2 void readRowsAvx2(gridfile::LineReader& reader, CaseGrid& grid) {
  readRowsOf<kPercent, true>(reader, grid);
}

template <bool kPercent>
void readRowsBaseline(gridfile::LineReader& reader, CaseGrid& grid) {
  readRowsOf<kPercent, false>(reader, grid);
}

template <bool kPercent>
void readRows(gridfile::LineReader& reader, CaseGrid& grid) {
  if (gridfile::hasAvx2()) {
    readRowsAvx2<kPercent>(reader, grid);
  } else {
    readRowsBaseline<kPercent>(reader, grid);
  }
}

// The two integers of a "hghb" value; false unless both can be read.
bool readSize(std::string_view value, int (&size)[2]) { return gridfile::readInts(value, size, 2) == 2; }

}  // namespace

ConcentrationGrid readConcentration(const std::string& path) {
  gridfile::LineReader reader(path);
  ConcentrationGrid result;
  bool hasXmin = false;
  bool hasYmin = false;
  bool hasDelta = false;
  std::string folded;
  std::string_view line;
  for (;;) {
    if (!reader.next(line)) throw gridfile::noDataPart(path);
    if (gridfile::isSeparator(line)) break;
    const std::string_view key = gridfile::foldLower(line, folded);
    if (gridfile::hasKey(key, "xmin")) {
      hasXmin |= gridfile::readDouble(gridfile::valueOf(key, "xmin"), result.xmin);
    } else if (gridfile::hasKey(key, "ymin")) {
      hasYmin |= gridfile::readDouble(gridfile::valueOf(key, "ymin"), result.ymin);
    } else if (gridfile::hasKey(key, "delta")) {
      hasDelta |= gridfile::readDouble(gridfile::valueOf(key, "delta"), result.delta);
    } else if (gridfile::hasKey(key, "hghb")) {
      int size[2];
      if (!readSize(gridfile::valueOf(key, "hghb"), size) || size[0] < 1 || size[1] < 1) {
        throw gridfile::badStructure(path);
      }
      result.grid = CaseGrid();  // the old array goes before the new one is asked for
      result.grid = allocateGrid(size[0], size[1]);
    }
  }
  if (!result.grid.cells) throw gridfile::badStructure(path);
  if (!hasXmin || !hasYmin || !hasDelta) {
    throw gridfile::failure(exit_code::kNoData, "*** ung\xfcltiges Gitter xmin/ymin/dd in Datei \"%s\"!\n",
                            path.c_str());
  }
  readRows<false>(reader, result.grid);
  return result;
}

CaseGrid readDeviation(const std::string& path, int nx, int ny) {
  gridfile::LineReader reader(path);
  CaseGrid grid;
  std::string_view line;
  for (;;) {
    if (!reader.next(line)) throw gridfile::noDataPart(path);
    if (gridfile::isSeparator(line)) break;
    // Only the lower-case key counts here; every such line must agree.
    if (!gridfile::hasKey(line, "hghb")) continue;
    int size[2];
    if (!readSize(gridfile::valueOf(line, "hghb"), size) || size[0] != nx || size[1] != ny) {
      throw gridfile::badStructure(path);
    }
    if (!grid.cells) grid = allocateGrid(nx, ny);
  }
  if (!grid.cells) throw gridfile::badStructure(path);
  readRows<true>(reader, grid);
  return grid;
}
