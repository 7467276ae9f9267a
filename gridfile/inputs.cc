#include "gridfile/inputs.h"

#include "gridfile/report.h"

namespace gridfile {

namespace {
Report* listing = nullptr;
}  // namespace

void listInputs(Report& report) {
  if (!report.json) return;
  setMember(report, "inputs", Json::array());
  listing = &report;
}

void noteInput(const std::string& path) {
  if (listing == nullptr) return;
  // Rendered at once, as every member is, so that a failure from here on
  // ends with a document that names the file.
  Json inputs = listing->members["inputs"];
  inputs.push_back(textFromBytes(path));
  setMember(*listing, "inputs", std::move(inputs));
}

}  // namespace gridfile
