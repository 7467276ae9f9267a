#include "gridfile/report.h"

#include <gtest/gtest.h>

#include <string>

#include "gridfile/command_line.h"

namespace gridfile {
namespace {

TEST(TextFromBytesTest, KeepsEveryUtf8SequenceAndTakesEveryOtherByteAsLatin1) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"T1/run", "T1/run"},
      {"", ""},
      {"T\xc3\xbc", "T\xc3\xbc"},                        // ü in UTF-8
      {"T\xfc", "T\xc3\xbc"},                            // ü in ISO-8859-1
      {"\xe2\x82\xac x", "\xe2\x82\xac x"},              // three bytes
      {"\xf0\x9f\x8c\xac", "\xf0\x9f\x8c\xac"},          // four bytes
      {"\xc3\xbc\xfc", "\xc3\xbc\xc3\xbc"},              // valid and not: each on its own
      {"odd/\xc3\xa9\xff", "odd/\xc3\xa9\xc3\xbf"},      // the same
      {"\xc3", "\xc3\x83"},                              // cut sequence
      {"\xe2\x82x", "\xc3\xa2\xc2\x82x"},                // cut before an ASCII byte
      {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                  // overlong
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},      // surrogate
      {"\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},  // beyond U+10FFFF
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"Ung\xfcltige Dateistruktur", "Ung\xc3\xbcltige Dateistruktur"},  // the programs' own letters
      {"Gel\xe4nde", "Gel\xc3\xa4nde"},
  };
  for (const Case& c : cases) EXPECT_EQ(textFromBytes(c.bytes), c.text) << c.bytes;
  // The documents are then valid UTF-8: the library writes them without complaint.
  EXPECT_NO_THROW(Json(textFromBytes("\xff\xfe\x80\xc3\xe4\xf0\x9f")).dump());
}

TEST(TextFromBytesTest, ANameReadsTheSameAloneAndInsideAMessage) {
  // Every byte a message or path puts beside a name is ASCII, so the
  // conversion of the whole holds the conversion of the name.
  for (const std::string name : {"odd/\xc3\xa9\xff", "\xc3\xbc\xfc", "\xe4\xf6", "\xf0\x9f\x8c", "a\xc3"}) {
    const std::string message = "*** Datei \"" + name + "/w.dmna\" kann nicht gelesen werden!\n";
    std::string shown = "\"";
    shown.append(textFromBytes(name)).append("/w.dmna\"");
    EXPECT_NE(textFromBytes(message).find(shown), std::string::npos) << name;
  }
}

TEST(CommandLineTest, TakesTheSharedOptionsAnywhereAndLeavesTheRestInOrder) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> positional;
    bool json;
    bool help;
    bool version;
  };
  const Case cases[] = {
      {{"T", "w.dmna", "v.dat"}, {"T", "w.dmna", "v.dat"}, false, false, false},
      {{"--json", "T", "w.dmna", "v.dat", "-l"}, {"T", "w.dmna", "v.dat", "-l"}, true, false, false},
      {{"T", "--json", "w.dmna", "-lx", "v.dat"}, {"T", "w.dmna", "-lx", "v.dat"}, true, false, false},
      {{"T", "--version", "--help"}, {"T"}, false, true, true},
      {{"--", "--json", "--help"}, {"--json", "--help"}, false, false, false},
      {{"--json", "--", "--", "T"}, {"--", "T"}, true, false, false},
      {{"-json", "--JSON", "--json=1", "./--json"}, {"-json", "--JSON", "--json=1", "./--json"}, false, false, false},
      {{}, {}, false, false, false},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("program")};
    for (const std::string& argument : c.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const CommandLine line = parseCommandLine(static_cast<int>(argv.size() - 1), argv.data());
    const std::string shown = testing::PrintToString(c.arguments);
    EXPECT_EQ(line.positional, c.positional) << shown;
    EXPECT_EQ(line.json, c.json) << shown;
    EXPECT_EQ(line.help, c.help) << shown;
    EXPECT_EQ(line.version, c.version) << shown;
  }
}

}  // namespace
}  // namespace gridfile
