// What a file system or a broken copy leaves behind, run through the real
// program on a copy of the example test folder: files that cannot be read,
// files cut short, lines of several megabytes, a pipe nobody reads.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/closed_pipe.h"
#include "tests/support/example_copy.h"
#include "tests/support/file_text.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using test_support::ExampleCopy;
using test_support::Fault;
using test_support::insertSecondLine;
using test_support::replaceEnd;

const test_support::Example kExample{PEAKRATE_EXAMPLES, "peakrate", PEAKRATE_BIN, {"peakrate"}};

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
  test_support::expectFaults(kExample, faults);
}

TEST(PeakrateFilesystemFaults, FileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  for (const std::string& name : {"ohne/" + kCnc, "luv/" + kDev}) {
    SCOPED_TRACE(name);
    ExampleCopy copy(kExample);
    fs::permissions(copy.file(name), fs::perms::none);
    const test_support::RunResult result = copy.run();
    EXPECT_EQ(result.out.substr(result.out.find("*** ")),
              "*** Datei \"peakrate/" + name + "\" kann nicht gelesen werden!\n");
    EXPECT_EQ(result.exitCode, 1);
  }
}

TEST(PeakrateFilesystemFaults, OutputToAClosedPipe) {
  ExampleCopy copy(kExample);
  const std::string cwd = copy.folder.path().string();
  test_support::expectClosedPipeHandled(kExample.program, kExample.args, cwd);
  replaceEnd(copy.file("luv/" + kDev), kLuvDevEnd, "14.9 ");
  test_support::expectFailureKeepsItsCode(kExample.program, kExample.args, cwd, 5);
}

}  // namespace
