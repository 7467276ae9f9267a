#include "windrate/vdi_reader.h"

#include <new>
#include <string_view>

#include "gridfile/exit_codes.h"
#include "gridfile/failure.h"
#include "gridfile/key_line.h"
#include "gridfile/line_reader.h"
#include "gridfile/scan.h"

namespace {

bool isComment(std::string_view line) { return !line.empty() && line.front() == '#'; }

// A record line is an integer and six reals; lines that do not give all
// seven are not records.
bool scanRecord(std::string_view line, VdiRec& record) {
  double values[6];
  if (!gridfile::readRecord(line, record.Index, values, 6)) return false;
  record.X = values[0];
  record.Y = values[1];
  record.Z = values[2];
  record.Vx = values[3];
  record.Vy = values[4];
  record.Vz = values[5];
  return true;
}

// The records of the data set, in one pass over its bytes: a data set that
// is a pipe, or a file that changes while it is read, gives the records read.
void readRecords(const std::string& path, std::deque<VdiRec>& records) {
  gridfile::LineReader reader(path);
  std::string_view line;
  VdiRec record;
  while (reader.next(line)) {
    if (isComment(line) || !scanRecord(line, record)) continue;
    try {
      records.push_back(record);
    } catch (const std::bad_alloc&) {
      throw gridfile::failure(gridfile::exit_code::kCannotRead,
                              "*** Speicher f\xfcr VDI-Daten kann nicht reserviert weren!\n");
    }
  }
}

// The parameter file's name: the data set name cut at its last '.'.
std::string parameterFileName(const std::string& name) {
  return name.substr(0, name.rfind('.')) + ".TXT";
}

int readParameters(const std::string& path, Reference& reference) {
  reference.X1 = reference.X2 = reference.Y1 = reference.Y2 = reference.Z1 = reference.Z2 = 0.0;
  reference.RefX = reference.RefY = 0.0;
  reference.RefZ = 10.0;
  reference.WFac = reference.DFac = 0.0;
  struct Key {
    std::string_view name;
    double* target;
  };
  const Key keys[] = {
      {"xmin", &reference.X1},   {"xmax", &reference.X2},   {"ymin", &reference.Y1},
      {"ymax", &reference.Y2},   {"zmin", &reference.Z1},   {"zmax", &reference.Z2},
      {"refx", &reference.RefX}, {"refy", &reference.RefY}, {"refz", &reference.RefZ},
      {"refr", nullptr},         {"wfac", &reference.WFac}, {"dfac", &reference.DFac},
  };
  gridfile::LineReader reader(path);
  std::string_view line;
  while (reader.next(line)) {
    if (isComment(line)) continue;
    for (const Key& key : keys) {
      if (!gridfile::hasKey(line, key.name)) continue;
      const std::string_view value = gridfile::valueOf(line, key.name);
      if (key.target != nullptr) {
        gridfile::readDouble(value, *key.target);
      } else if (double degrees; gridfile::readDouble(value, degrees)) {
        reference.RefR = degrees * kDegree;
      }
      break;
    }
  }
  return reader.close();
}

}  // namespace

int readVDI(const std::string& folder, const std::string& name, Reference& reference) {
  reference.Path = folder;
  reference.VdiName = name;
  readRecords(gridfile::joinPath(folder, name), reference.Vdi);
  return readParameters(gridfile::joinPath(folder, parameterFileName(name)), reference);
}
