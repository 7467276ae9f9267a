// What a file system or a broken copy leaves behind, run through the real
// program on a copy of the example test folder: files that cannot be read,
// files cut short, lines of several megabytes, output that cannot be written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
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
using test_support::readText;

const std::vector<std::string> kArgs = {"windrate", "wind.dmna", "vdi.dat", "-l"};
const test_support::Example kExample{WINDRATE_EXAMPLES, "windrate", WINDRATE_BIN, kArgs};
const std::string kBanner = "Test windrate:\n";
const std::string kMegabytes(5 << 20, 'x');

std::string cannotRead(const std::string& name) {
  return kBanner + "*** Datei \"windrate/" + name + "\" kann nicht gelesen werden!\n";
}

// Replaces the last element line, the one of node (30, 30, 15), with `tail`.
void cutLastElement(const fs::path& path, const std::string& tail) {
  test_support::replaceEnd(path, "120.0 4.8101 0.0000 0.0000\n", tail);
}

TEST(WindrateFilesystemFaults, ReportOrMessage) {
  const std::string elementNotReadable = kBanner + "3.tes Datenelement in (30,30,15) nicht lesbar!\n";
  const std::vector<Fault> faults = {
      {"data set is a directory",
       [](const ExampleCopy& c) {
         fs::remove(c.file("vdi.dat"));
         fs::create_directory(c.file("vdi.dat"));
       },
       cannotRead("vdi.dat"), 1},
      {"parameter file is a dangling link",
       [](const ExampleCopy& c) {
         fs::remove(c.file("vdi.TXT"));
         fs::create_symlink("gone.TXT", c.file("vdi.TXT"));
       },
       cannotRead("vdi.TXT"), 1},
      {"wind field ends inside its last number",
       [](const ExampleCopy& c) { cutLastElement(c.file("wind.dmna"), "120.0 4.8101 0.0000 0."); }, "", 0},
      {"wind field ends after the sign of its last number",
       [](const ExampleCopy& c) { cutLastElement(c.file("wind.dmna"), "120.0 4.8101 0.0000 -"); },
       elementNotReadable, 4},
      {"wind field ends after an exponent letter",
       [](const ExampleCopy& c) { cutLastElement(c.file("wind.dmna"), "120.0 4.8101 0.0000 0e"); }, "", 0},
      {"wind field ends inside an element line",
       [](const ExampleCopy& c) { cutLastElement(c.file("wind.dmna"), "120.0 4.81"); },
       kBanner + "2.tes Datenelement in (30,30,15) nicht gefunden!\n", 5},
      {"wind field header line of megabytes",
       [](const ExampleCopy& c) { insertSecondLine(c.file("wind.dmna"), "name " + kMegabytes); }, "", 0},
      {"wind field element line with megabytes behind its values",
       [](const ExampleCopy& c) { cutLastElement(c.file("wind.dmna"), "120.0 4.8101 0.0000 0.0000 " + kMegabytes); },
       "", 0},
      {"wind field number of megabytes of digits",
       [](const ExampleCopy& c) {
         cutLastElement(c.file("wind.dmna"), "120.0 4.8101 0." + std::string(5 << 20, '0') + " 0.0000\n");
       },
       "", 0},
      {"data set comment of megabytes",
       [](const ExampleCopy& c) { insertSecondLine(c.file("vdi.dat"), "#" + kMegabytes); }, "", 0},
      {"parameter line of megabytes behind its value",
       [](const ExampleCopy& c) { insertSecondLine(c.file("vdi.TXT"), "refz 10 " + kMegabytes); }, "", 0},
      {"wind field whose size in bytes cannot be represented",
       [](const ExampleCopy& c) {
         test_support::replaceFirst(c.file("wind.dmna"), "hghb 30 30 15", "hghb 2147483646 2147483646 2147483646");
       },
       kBanner + "*** Speicher f\xfcr Winddaten kann nicht reserviert weren!\n", 1},
  };
  test_support::expectFaults(kExample, faults);
}

TEST(WindrateFilesystemFaults, FileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  for (const std::string name : {"wind.dmna", "vdi.dat", "vdi.TXT"}) {
    SCOPED_TRACE(name);
    ExampleCopy copy(kExample);
    fs::permissions(copy.file(name), fs::perms::none);
    const test_support::RunResult result = copy.run();
    EXPECT_EQ(result.out, cannotRead(name));
    EXPECT_EQ(result.exitCode, 1);
  }
}

// A full disk: a run that would succeed ends with 1 and says so on standard
// error; a failed run keeps its own exit code.
TEST(WindrateFilesystemFaults, OutputToAFullDevice) {
  ExampleCopy copy(kExample);
  test_support::RunResult result = test_support::runProgram(WINDRATE_BIN, kArgs, copy.folder.path().string(), "/dev/full");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "*** Fehler beim Schreiben der Ausgabe!\n");

  fs::remove(copy.file("vdi.TXT"));
  result = test_support::runProgram(WINDRATE_BIN, kArgs, copy.folder.path().string(), "/dev/full");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "");
}

// The example's arguments, with --json when `json`.
std::vector<std::string> argsIn(bool json) {
  std::vector<std::string> args = kArgs;
  if (json) args.push_back("--json");
  return args;
}

// A file-size limit (ulimit -f) is a full disk: the report up to the limit,
// the one message and exit code 1, in both modes; never the signal's core.
TEST(WindrateFilesystemFaults, OutputBeyondTheFileSizeLimit) {
  constexpr rlim_t kLimit = 4096;
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "text");
    ExampleCopy copy(kExample);
    const std::vector<std::string> args = argsIn(json);
    const std::string cwd = copy.folder.path().string();
    const test_support::RunResult whole = test_support::runProgram(WINDRATE_BIN, args, cwd);
    ASSERT_GT(whole.out.size(), kLimit);
    const fs::path out = copy.folder.path() / "out";
    const fs::path err = copy.folder.path() / "err";
    const pid_t pid = test_support::startProgram(WINDRATE_BIN, args, cwd, [&] {
      const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (outFd < 0 || errFd < 0) _exit(127);
      dup2(outFd, STDOUT_FILENO);
      dup2(errFd, STDERR_FILENO);
      const rlimit limit{kLimit, kLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readText(err), "*** Fehler beim Schreiben der Ausgabe!\n");
    EXPECT_EQ(readText(out), whole.out.substr(0, kLimit));
  }
}

TEST(WindrateFilesystemFaults, OutputToAClosedPipe) {
  ExampleCopy copy(kExample);
  const std::string cwd = copy.folder.path().string();
  test_support::expectClosedPipeHandled(kExample.program, kExample.args, cwd);
  fs::remove(copy.file("wind.dmna"));
  test_support::expectFailureKeepsItsCode(kExample.program, kExample.args, cwd, 1);
}

// Writes `text` into the FIFO `path` once a reader has opened it, then goes
// away, as a process that pipes a data set in does. Gives up after
// `patience` when no reader comes.
void feedFifo(const fs::path& path, const std::string& text, std::chrono::seconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  int fd = -1;
  while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (fd < 0) return;
  fcntl(fd, F_SETFL, 0);
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  close(fd);
}

// A data set that is a FIFO, fed once: the program reads it in one pass and
// reports as on the regular file. A program that opened it a second time
// would wait for a writer that has gone; the alarm ends such a run, so the
// test fails instead of hanging. The wind field's header declares a grid
// far larger than its lines, one that a regular file of that size would
// have read in parallel parts, each opening the file again.
TEST(WindrateFilesystemFaults, InputsFromAFifo) {
  constexpr auto kPatience = std::chrono::seconds(30);
  const struct {
    const char* file;
    const char* header;  // the wind field's grid line, when changed
  } cases[] = {{"vdi.dat", nullptr}, {"wind.dmna", "hghb 300 300 40"}};
  for (const auto& c : cases) {
    for (const bool json : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (json ? " --json" : " text"));
      ExampleCopy copy(kExample);
      if (c.header != nullptr) {
        std::string wind = readText(copy.file("wind.dmna"));
        wind.replace(wind.find("hghb 30 30 15"), 13, c.header);
        test_support::writeText(copy.file("wind.dmna"), wind);
      }
      const std::vector<std::string> args = argsIn(json);
      const std::string cwd = copy.folder.path().string();
      const test_support::RunResult regular = test_support::runProgram(WINDRATE_BIN, args, cwd);
      ASSERT_EQ(regular.exitCode, c.header == nullptr ? 0 : 6) << regular.out;

      const std::string text = readText(copy.file(c.file));
      fs::remove(copy.file(c.file));
      ASSERT_EQ(mkfifo(copy.file(c.file).c_str(), 0600), 0);
      std::thread writer(feedFifo, copy.file(c.file), text, kPatience);
      const fs::path out = copy.folder.path() / "out";
      const pid_t pid = test_support::startProgram(WINDRATE_BIN, args, cwd, [&] {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) _exit(127);
        dup2(fd, STDOUT_FILENO);
        alarm(static_cast<unsigned>(kPatience.count()));
      });
      int status = 0;
      waitpid(pid, &status, 0);
      writer.join();
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " (SIGALRM: it waited for ever)";
      EXPECT_EQ(WEXITSTATUS(status), regular.exitCode);
      EXPECT_EQ(readText(out), regular.out);
    }
  }
}

}  // namespace
