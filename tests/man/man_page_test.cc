// Each program's man page renders without a warning and shows every message
// that the program's sources can print.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/man/message_formats.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<fs::path> sourcesIn(const std::string& folder) {
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / folder)) {
    const fs::path& path = entry.path();
    if (path.extension() == ".cc" || path.extension() == ".h") sources.push_back(path);
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

// Every message format of `program`: those its own folder and the shared
// reading code print themselves, and each shared message helper of
// gridfile/failure.cc that one of them calls.
std::vector<std::string> messagesOf(const std::string& program) {
  const fs::path helperSource = fs::path(SOURCE_DIR) / "gridfile" / "failure.cc";
  const fs::path helperHeader = fs::path(SOURCE_DIR) / "gridfile" / "failure.h";
  std::vector<std::string> messages;
  std::vector<std::string> callers;
  for (const std::string& folder : {program, std::string("gridfile")}) {
    for (const fs::path& path : sourcesIn(folder)) {
      if (path == helperSource || path == helperHeader) continue;
      callers.push_back(readFile(path));
      for (std::string& message : man_check::ownMessages(callers.back())) messages.push_back(std::move(message));
    }
  }
  for (const auto& [helper, message] : man_check::sharedMessages(readFile(helperSource))) {
    const bool called = std::any_of(callers.begin(), callers.end(),
                                    [&](const std::string& source) { return man_check::calls(source, helper); });
    if (called) messages.push_back(message);
  }
  return messages;
}

std::string pagePath(const std::string& program) {
  return (fs::path(SOURCE_DIR) / "man" / (program + ".1")).string();
}

class ManPageTest : public testing::TestWithParam<std::string> {};

TEST_P(ManPageTest, RendersWithoutWarnings) {
  const auto result = test_support::runProgram(GROFF, {"-man", "-ww", "-Tlatin1", pagePath(GetParam())});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out, "");
}

TEST_P(ManPageTest, ShowsEveryMessageOfTheProgram) {
  const std::string& program = GetParam();
  const std::vector<std::string> messages = messagesOf(program);
  const bool usageFound = std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
    return message.starts_with("Aufruf: " + program + " ");
  });
  ASSERT_TRUE(usageFound) << "the sources of " << program << " no longer show their messages to this test";

  // Wide lines, so that no message is broken across two; Latin-1, the
  // programs' own encoding; plain text without bold or underline.
  const auto rendered = test_support::runProgram(GROFF, {"-man", "-Tlatin1", "-P-cbou", "-rLL=400n", pagePath(program)});
  ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
  for (const std::string& message : messages) {
    EXPECT_TRUE(man_check::documents(rendered.out, message)) << "man/" << program << ".1 does not show: " << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ManPageTest, testing::Values("windrate", "profrate", "peakrate"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
