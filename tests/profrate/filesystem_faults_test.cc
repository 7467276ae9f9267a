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

// The name serves twice: ExampleCopy puts its copy under it inside a fresh folder, and the
// program, started in that folder, gets it as its argument. ExampleCopy keeps only a reference to
// this object, so it has to outlive the copies.
const test_support::Example kExample{PROFRATE_EXAMPLES, "profrate", PROFRATE_BIN, {"profrate"}};

const std::string kConc = "xx-001z.dmna";
const std::string kDev = "xx-001s.dmna";
const std::string kExp = "D1-4-TR.TXT";
const std::string kBanner = "Test profrate:\n";
// 5 << 20 is 5242880 bytes, so one line of it is longer than a line buffer of ordinary size.
const std::string kMegabytes(5 << 20, 'x');
// The end of the deviation file: the last two values of row j = 1 of layer
// 21, then an empty line and a line of asterisks.
const std::string kDevEnd = "39.5 39.8\n\n***\n";
// The last measured record, the 45th.
const std::string kExpEnd = "        45     50.0   0.0005     17.0   2.6601E-02\n";

// The whole standard output of such a run: the banner comes first, then the message, and nothing
// follows.
std::string cannotRead(const std::string& name) {
  return kBanner + "*** Datei \"profrate/" + name + "\" kann nicht gelesen werden!\n";
}

// The cuts in the deviation file tell three outcomes apart. "39." still counts as a number and
// leaves the report unchanged; with nothing after 39.5 the element (81,1,21) is missing, code 5; a
// lone minus sign is there but unreadable, code 4.
TEST(ProfrateFilesystemFaults, ReportOrMessage) {
  const std::vector<Fault> faults = {
      {"deviation file is a directory",
       [](const ExampleCopy& c) {
         // The file has to go first, since a directory cannot be made under a name that is taken.
         fs::remove(c.file(kDev));
         fs::create_directory(c.file(kDev));
       },
       cannotRead(kDev), 1},
      {"measured data file is a dangling link",
       [](const ExampleCopy& c) {
         // The relative target is looked up beside the link, inside the copy.
         fs::remove(c.file(kExp));
         fs::create_symlink("gone.TXT", c.file(kExp));
       },
       cannotRead(kExp), 1},
      {"deviation file ends inside its last number",
       [](const ExampleCopy& c) { replaceEnd(c.file(kDev), kDevEnd, "39.5 39."); }, "", 0},
      {"deviation file ends before its last number",
       [](const ExampleCopy& c) { replaceEnd(c.file(kDev), kDevEnd, "39.5 "); },
       kBanner + "Datenelement (81,1,21) nicht gefunden!\n", 5},
      {"deviation file ends after the sign of its last number",
       [](const ExampleCopy& c) { replaceEnd(c.file(kDev), kDevEnd, "39.5 -"); },
       kBanner + "Datenelement (81,1,21) nicht lesbar!\n", 4},
      {"measured data ends inside its last record",
       [](const ExampleCopy& c) { replaceEnd(c.file(kExp), kExpEnd, "        45     50.0   0.00"); },
       kBanner + "*** Datei \"profrate/" + kExp + "\" kann nicht ausgelesen werden!\n", 1},
      {"concentration header line of megabytes",
       [](const ExampleCopy& c) { insertSecondLine(c.file(kConc), "name " + kMegabytes); }, "", 0},
      {"concentration row with megabytes behind its values",
       [](const ExampleCopy& c) { replaceEnd(c.file(kConc), "\n***\n", " " + kMegabytes + "\n***\n"); }, "", 0},
      {"deviation number of megabytes of digits",
       [](const ExampleCopy& c) { replaceEnd(c.file(kDev), kDevEnd, "39.5 39.8" + std::string(5 << 20, '0') + "\n"); },
       "", 0},
      {"measured free text of megabytes",
       [](const ExampleCopy& c) { insertSecondLine(c.file(kExp), kMegabytes); }, "", 0},
      {"concentration counts beyond the integers",
       [](const ExampleCopy& c) {
         // 4294967296 is 2^32, which a 32-bit int cannot hold; cut to 32 bits it would turn into
         // 0.
         test_support::replaceFirst(c.file(kConc), "hghb  81 41 21", "hghb  4294967296 4294967296 4294967296");
       },
       kBanner + "*** Ung\xfc" "ltige Dateistruktur in \"profrate/" + kConc + "\"!", 10},
  };
  test_support::expectFaults(kExample, faults);
}

TEST(ProfrateFilesystemFaults, FileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  for (const std::string& name : {kConc, kDev, kExp}) {
    SCOPED_TRACE(name);
    ExampleCopy copy(kExample);
    // Only the copy loses its permissions. It can still be deleted afterwards, because that
    // depends on the folder's permissions and not on the file's.
    fs::permissions(copy.file(name), fs::perms::none);
    const test_support::RunResult result = copy.run();
    EXPECT_EQ(result.out, cannotRead(name));
    EXPECT_EQ(result.exitCode, 1);
  }
}

// Both checks share one copy, so their order counts: the first needs an intact example, whose run
// fails only through the lost output and ends with 1. Cutting the file earlier would make that run
// end with 5.
TEST(ProfrateFilesystemFaults, OutputToAClosedPipe) {
  ExampleCopy copy(kExample);
  const std::string cwd = copy.folder.path().string();
  test_support::expectClosedPipeHandled(kExample.program, kExample.args, cwd);
  replaceEnd(copy.file(kDev), kDevEnd, "39.5 ");
  test_support::expectFailureKeepsItsCode(kExample.program, kExample.args, cwd, 5);
}

}  // namespace
