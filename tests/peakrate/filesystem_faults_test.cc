// What a file system or a broken copy leaves behind, run through the real
// program on a copy of the example test folder: files that cannot be read,
// files cut short, lines of several megabytes, a pipe nobody reads.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/closed_pipe.h"
#include "tests/support/file_text.h"
#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::insertSecondLine;
using test_support::replaceEnd;

const std::string kExamples = PEAKRATE_EXAMPLES;
const std::string kCnc = "xx-j00z.dmna";
const std::string kDev = "xx-j00s.dmna";
const std::string kMegabytes(5 << 20, 'x');
// The head and the rows of "ohne" and "lee" of the example's report.
const std::string kHeadAndTwoRows =
    "Test peakrate:\n"
    "Fall  Cm/Cm0   Dev  Dist(m)\n"
    "ohne    1.00  0.03      135\n"
    "lee     2.52  0.04       85\n";
// The end of the deviation file of "luv": the last two values of row j = 1,
// then a line of asterisks.
const std::string kLuvDevEnd = "14.9 14.6\n***\n";
const std::string kOhneCncEnd = "1.259e-06\n***\n";

// A copy of the example test folder, as "peakrate" inside a fresh folder.
struct ExampleCopy {
  test_support::TestFolder folder;
  fs::path dir = folder.path() / "peakrate";

  ExampleCopy() { fs::copy(fs::path(kExamples) / "peakrate", dir, fs::copy_options::recursive); }
  fs::path file(const std::string& name) const { return dir / name; }
  test_support::RunResult run() const {
    return test_support::runProgram(PEAKRATE_BIN, {"peakrate"}, folder.path().string());
  }
};

std::string expectedReport() { return test_support::readText(fs::path(kExamples) / "peakrate" / "expected.txt"); }

struct Fault {
  const char* name;
  std::function<void(const ExampleCopy&)> change;
  std::string out;  // empty: the example's own report
  int exitCode;
};

TEST(PeakrateFilesystemFaults, ReportOrMessage) {
  const std::vector<Fault> faults = {
      {"case folder is a file",
       [](const ExampleCopy& c) {
         fs::remove_all(c.file("lee"));
         test_support::writeText(c.file("lee"), "");
       },
       "Test peakrate:\nFall  Cm/Cm0   Dev  Dist(m)\nohne    1.00  0.03      135\n"
       "*** Datei \"peakrate/lee/" + kCnc + "\" kann nicht gelesen werden!\n",
       1},
      {"deviation file ends inside its last number",
       [](const ExampleCopy& c) { replaceEnd(c.file("luv/" + kDev), kLuvDevEnd, "14.9 14."); }, "", 0},
      {"deviation file ends before its last number",
       [](const ExampleCopy& c) { replaceEnd(c.file("luv/" + kDev), kLuvDevEnd, "14.9 "); },
       kHeadAndTwoRows + "Datenelement (60,1) nicht gefunden!\n", 5},
      {"deviation file ends after the sign of its last number",
       [](const ExampleCopy& c) { replaceEnd(c.file("luv/" + kDev), kLuvDevEnd, "14.9 -"); },
       kHeadAndTwoRows + "Datenelement (60,1) nicht lesbar!\n", 4},
      {"concentration header line of megabytes",
       [](const ExampleCopy& c) { insertSecondLine(c.file("ohne/" + kCnc), "name " + kMegabytes); }, "", 0},
      {"concentration row with megabytes behind its values",
       [](const ExampleCopy& c) {
         replaceEnd(c.file("ohne/" + kCnc), kOhneCncEnd, "1.259e-06 " + kMegabytes + "\n***\n");
       },
       "", 0},
      {"deviation number of megabytes of digits",
       [](const ExampleCopy& c) {
         replaceEnd(c.file("luv/" + kDev), kLuvDevEnd, "14.9 14.6" + std::string(5 << 20, '0') + "\n");
       },
       "", 0},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    ExampleCopy copy;
    fault.change(copy);
    const test_support::RunResult result = copy.run();
    EXPECT_EQ(result.out, fault.out.empty() ? expectedReport() : fault.out);
    EXPECT_EQ(result.exitCode, fault.exitCode);
    EXPECT_EQ(result.err, "");
  }
}

TEST(PeakrateFilesystemFaults, FileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  for (const std::string& name : {"ohne/" + kCnc, "luv/" + kDev}) {
    SCOPED_TRACE(name);
    ExampleCopy copy;
    fs::permissions(copy.file(name), fs::perms::none);
    const test_support::RunResult result = copy.run();
    EXPECT_EQ(result.out.substr(result.out.find("*** ")),
              "*** Datei \"peakrate/" + name + "\" kann nicht gelesen werden!\n");
    EXPECT_EQ(result.exitCode, 1);
  }
}

TEST(PeakrateFilesystemFaults, OutputToAClosedPipe) {
  ExampleCopy copy;
  const std::string cwd = copy.folder.path().string();
  test_support::expectClosedPipeHandled(PEAKRATE_BIN, {"peakrate"}, cwd);
  replaceEnd(copy.file("luv/" + kDev), kLuvDevEnd, "14.9 ");
  test_support::expectFailureKeepsItsCode(PEAKRATE_BIN, {"peakrate"}, cwd, 5);
}

}  // namespace
