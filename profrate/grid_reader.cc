#include "profrate/grid_reader.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "gridfile/allocate.h"
#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/key_line.h"
#include "gridfile/line_reader.h"
#include "gridfile/rows.h"
#include "gridfile/scan.h"
#include "gridfile/vector_isa.h"

namespace {

namespace exit_code = gridfile::exit_code;

constexpr const char* kFileCnc = "xx-%03dz.dmna";
constexpr const char* kFileDev = "xx-%03ds.dmna";
constexpr int kFileNumber = 1;

// A count above this is a file the program does not accept; it bounds no storage.
constexpr int kMaxCount = 100;
constexpr double kPercent = 100.0;

// The counts line has three integers, each at least 1. The concentration
// file may declare up to kMaxCount per axis; the deviation file must declare
// exactly the counts of the concentration file.
bool countsAccepted(GridRole role, const int (&counts)[3], int found, const ConcentrationGrids& grids) {
  if (found < 3) return false;
  for (const int count : counts) {
    if (count < 1) return false;
  }
  if (role == GridRole::kConcentration) {
    for (const int count : counts) {
      if (count > kMaxCount) return false;
    }
    return true;
  }
  return counts[0] == grids.Nx && counts[1] == grids.Ny && counts[2] == grids.Nz;
}

std::unique_ptr<double[]> allocateCells(const ConcentrationGrids& grids) {
  auto cells = gridfile::allocateArray<double>({static_cast<std::uint64_t>(grids.Nx),
                                                static_cast<std::uint64_t>(grids.Ny),
                                                static_cast<std::uint64_t>(grids.Nz)});
  if (!cells) throw gridfile::noMemory();
  return cells;
}

// Reads the header up to the separator line. Each counts line is checked and
// allocates the file's array at once, so the last one before the separator
// sets the counts.
void readHeader(gridfile::LineReader& reader, GridRole role, ConcentrationGrids& grids,
                std::unique_ptr<double[]>& cells) {
  std::string_view line;
  while (reader.next(line)) {
    if (gridfile::isSeparator(line)) {
      // Without a counts line there is no array for the data part.
      if (!cells) throw gridfile::badStructure(reader.path());
      return;
    }
    if (!gridfile::hasKey(line, "hghb")) continue;
    int counts[3] = {0, 0, 0};
    const int found = gridfile::readInts(gridfile::valueOf(line, "hghb"), counts, 3);
    if (!countsAccepted(role, counts, found, grids)) throw gridfile::badStructure(reader.path());
    if (role == GridRole::kConcentration) {
      grids.Nx = counts[0];
      grids.Ny = counts[1];
      grids.Nz = counts[2];
    }
    cells = allocateCells(grids);
  }
  throw gridfile::noDataPart(reader.path());
}

// Reads the blocks k = 1..Nz, each with the rows j = Ny down to 1. A
// parameter of the template, the scaling of deviations is decided once, and
// the cells of a row, Ny * Nz apart, are reached by a step, not an index
// computed for each value.
template <bool kDeviation, bool kPairs>
[[gnu::always_inline]] inline void readDataOf(gridfile::LineReader& reader, const ConcentrationGrids& grids,
                                              double* cells) {
  const std::size_t step = static_cast<std::size_t>(grids.Ny) * static_cast<std::size_t>(grids.Nz);
  std::string_view line;
  for (int k = 1; k <= grids.Nz; ++k) {
    for (int j = grids.Ny; j >= 1; --j) {
      if (!gridfile::nextDataLine(reader, line)) {
        throw gridfile::failure(exit_code::kEarlyEnd, "*** EOF f\xfc" "r j=%d, k=%d gefunden!\n", j, k);
      }
      double* const first = cells + grids.cell(1, j, k);
      const auto store = [&](int i, double value) {
        first[static_cast<std::size_t>(i - 1) * step] = kDeviation ? value / kPercent : value;
      };
      gridfile::RowResult row;
      if constexpr (kPairs) {
        row = gridfile::readRowInPairs(line, grids.Nx, store);
      } else {
        row = gridfile::readRow(line, grids.Nx, store);
      }
      if (row.status == gridfile::RowStatus::kMissing) {
        throw gridfile::failure(exit_code::kMissing, "Datenelement (%d,%d,%d) nicht gefunden!\n", row.column, j, k);
      }
      if (row.status == gridfile::RowStatus::kNotNumber) {
        throw gridfile::failure(exit_code::kNotNumber, "Datenelement (%d,%d,%d) nicht lesbar!\n", row.column, j, k);
      }
    }
  }
}

// The row loop built for AVX2 and for the baseline, chosen when the
// program runs.
template <bool kDeviation>
GRIDFILE_AVX2 void readDataAvx2(gridfile::LineReader& reader, const ConcentrationGrids& grids, double* cells) {
  readDataOf<kDeviation, true>(reader, grids, cells);
}

template <bool kDeviation>
void readDataBaseline(gridfile::LineReader& reader, const ConcentrationGrids& grids, double* cells) {
  readDataOf<kDeviation, false>(reader, grids, cells);
}

template <bool kDeviation>
void readData(gridfile::LineReader& reader, const ConcentrationGrids& grids, double* cells) {
  if (gridfile::hasAvx2()) {
    readDataAvx2<kDeviation>(reader, grids, cells);
  } else {
    readDataBaseline<kDeviation>(reader, grids, cells);
  }
}

}  // namespace

std::string gridFileName(GridRole role) {
  char name[32];
  std::snprintf(name, sizeof name, role == GridRole::kConcentration ? kFileCnc : kFileDev, kFileNumber);
  return name;
}

void readGrid(const std::string& folder, GridRole role, ConcentrationGrids& grids) {
  gridfile::LineReader reader(gridfile::joinPath(folder, gridFileName(role)));
  std::unique_ptr<double[]>& cells = role == GridRole::kConcentration ? grids.Cc : grids.Dd;
  readHeader(reader, role, grids, cells);
  // Whatever follows the last row is not read.
  if (role == GridRole::kDeviation) {
    readData<true>(reader, grids, cells.get());
  } else {
    readData<false>(reader, grids, cells.get());
  }
  reader.close();
}
