#include "peakrate/case_grid.h"

#include <cstdint>
#include <string_view>

#include "gridfile/allocate.h"
#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/key_line.h"
#include "gridfile/line_reader.h"
#include "gridfile/rows.h"
#include "gridfile/scan.h"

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

// The data part: rows j = ny down to 1, each holding the values i = 1..nx.
// Every value is divided by `divisor` before it is stored.
void readRows(gridfile::LineReader& reader, CaseGrid& grid, double divisor) {
  std::string_view line;
  for (int j = grid.ny; j >= 1; --j) {
    if (!gridfile::nextDataLine(reader, line)) {
      throw gridfile::failure(exit_code::kEarlyEnd, "*** EOF f\xfcr j=%d gefunden!\n", j);
    }
    const gridfile::RowResult row =
        gridfile::readRow(line, grid.nx, [&](int i, double value) { grid.at(i, j) = value / divisor; });
    if (row.status == gridfile::RowStatus::kMissing) {
      throw gridfile::failure(exit_code::kMissing, "Datenelement (%d,%d) nicht gefunden!\n", row.column, j);
    }
    if (row.status == gridfile::RowStatus::kNotNumber) {
      throw gridfile::failure(exit_code::kNotNumber, "Datenelement (%d,%d) nicht lesbar!\n", row.column, j);
    }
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
  readRows(reader, result.grid, 1.0);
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
  readRows(reader, grid, 100.0);
  return grid;
}
