// The checker that finds a program's messages and looks for them on a page.
#include "tests/man/message_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using man_check::documents;

// Sorting both sides makes the comparison independent of the order in which messages are found,
// while a message found twice or missed still shows.
std::vector<std::string> sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The raw string keeps escapes such as \n and \xfc as typed, so the checker has to decode them
// itself. Left out of the expected list are the two report lines, the snprintf file name and the
// declaration of failure, which holds no literal.
TEST(MessageFormatsTest, FindsMessagesOverSeveralLinesAndLiterals) {
  const std::string source = R"src(
    std::printf("Test %s:\n", folder);
    std::printf("   %3.0lf    %3.0lf\n", z1, z2);
    std::printf("*** Fehler bei der Auswertung (%d)!\n", result);
    std::printf("Aufruf: peakrate <Ordner>\n");
    throw gridfile::failure(exit_code::kEarlyEnd,
                            "*** EOF f\xfc" "r j=%d, k=%d gefunden!\n", j, k);
    throw failure(exit_code::kMissing, "%d.tes Datenelement in (%d,%d,%d) nicht gefunden!\n", s, i, j, k);
    std::snprintf(name, sizeof name, "*** xx-%03dz.dmna", 1);
    std::fputs("*** Fehler beim Schreiben der Ausgabe!\n", stderr);
    Failure failure(int code, const char* format, ...);
    runProgram(argc, argv, {"windrate", "Aufruf: windrate <Ordner> "
                                        "[-l]\n", "", 3}, run);
  )src";
  EXPECT_EQ(sorted(man_check::ownMessages(source)),
            sorted({"*** Fehler bei der Auswertung (%d)!\n", "Aufruf: peakrate <Ordner>\n",
                    "*** EOF f\xfcr j=%d, k=%d gefunden!\n", "%d.tes Datenelement in (%d,%d,%d) nicht gefunden!\n",
                    "*** Fehler beim Schreiben der Ausgabe!\n", "Aufruf: windrate <Ordner> [-l]\n"}));
}

TEST(MessageFormatsTest, NamesTheSharedHelpersAndTheirCalls) {
  const std::string source = R"src(
Failure noDataPart(const std::string& path) {
  return failure(exit_code::kNoData, "*** Datenteil in Datei \"%s\" nicht gefunden!\n", path.c_str());
}

std::string joinPath(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}
)src";
  const auto helpers = man_check::sharedMessages(source);
  // joinPath returns a string and no failure(...), so it must not count as a helper.
  ASSERT_EQ(helpers.size(), 1u);
  // The escaped quotes around %s must neither end the literal nor keep their backslashes.
  EXPECT_EQ(helpers.at("noDataPart"), "*** Datenteil in Datei \"%s\" nicht gefunden!\n");
  EXPECT_TRUE(man_check::calls("if (!header.separator) throw gridfile::noDataPart(path);", "noDataPart"));
  EXPECT_FALSE(man_check::calls("throw myNoDataPart(path);", "noDataPart"));
}

TEST(MessageFormatsTest, LooksForTheLiteralPiecesOnOneLine) {
  const std::string format = "*** Datei \"%s\" kann nicht gelesen werden!\n";
  EXPECT_TRUE(documents("intro\n       *** Datei \"path\" kann nicht gelesen werden!\n", format));
  EXPECT_TRUE(documents("*** Datei \"path\"   kann nicht\tgelesen werden!", format));
  // A line feed is not folded into a blank here: the message has to stand on one line.
  EXPECT_FALSE(documents("*** Datei \"path\" kann nicht\ngelesen werden!", format));
  // The piece behind %s has a blank right before "gelesen", so "ausgelesen" does not match.
  EXPECT_FALSE(documents("*** Datei \"path\" kann nicht ausgelesen werden!", format));
  // Both pieces are present, but in the wrong order.
  EXPECT_FALSE(documents("kann nicht gelesen werden! *** Datei \"path\"", format));
  // A page may put letters where the format has %d; this format also begins with a conversion, so
  // no literal text precedes the first one.
  EXPECT_TRUE(documents("s.tes Datenelement in (i,j,k) nicht lesbar!", "%d.tes Datenelement in (%d,%d,%d) nicht lesbar!\n"));
  EXPECT_TRUE(documents("*** maximal 199 Vertikalintervalle erlaubt!", "*** maximal %d Vertikalintervalle erlaubt!\n"));
}

}  // namespace
