// Complete runs of windrate through the real program: the report byte for
// byte and the exit code.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::runProgram;
using test_support::TestFolder;

// A flat wind field of nx x ny cells of 10 m from (xmin, ymin), levels 0, 10,
// 20; wind(i, k) gives the line's "Vx Vy Vz" for face or node i and level k.
std::string windField(int nx, int ny, double xmin, double ymin,
                      const std::function<std::string(int, int)>& wind) {
  char line[160];
  std::snprintf(line, sizeof line,
                "sequ \"i,j,k\"\nsize 16\nxmin %g\nymin %g\ndelta 10\nlowb 0 0 0\nhghb %d %d 2\n*\n", xmin, ymin,
                nx, ny);
  std::string text = line;
  // Faces and nodes number one more than the cells, and k runs fastest, as the sequ entry says: a
  // field of 2 x 1 cells has 3 * 2 * 3 = 18 element lines. Each line starts with its height 10 *
  // k, which is the same in all columns and so makes the terrain flat.
  for (int i = 0; i <= nx; ++i) {
    for (int j = 0; j <= ny; ++j) {
      for (int k = 0; k <= 2; ++k) text += std::to_string(10 * k) + " " + wind(i, k) + "\n";
    }
  }
  return text;
}

const char kHeader[] =
    " nr index   x(m)   y(m)   z(m)  vdi/vx  vdi/vy  vdi/vz    wnd/vx  wnd/vy  wnd/vz    x y z\n";

// Two cells along x, x wind 2, 2.5 and 3 on the three faces, y wind 0.5,
// vertical wind 0.2 on level 1 and 0.4 on level 2. The normalisation point
// on the west face at 15 m gives 2 m/s.
void writeStraightFlow(const TestFolder& folder) {
  const char* faces[] = {"2", "2.5", "3"};
  const char* vertical[] = {"0", "0.2", "0.4"};
  folder.write("case/w.dmna", windField(2, 1, 0, 0, [&](int i, int k) {
                 return std::string(faces[i]) + " 0.5 " + vertical[k];
               }));
  // Points 1 to 3 lie in the field. Point 4 at x = 25 lies in the box, which reaches to 30, but
  // beyond the field, which ends at 20. Points 5 and 6 lie outside the box, one in x and one in z.
  // The -99 marks a missing vertical value.
  folder.write("case/v.dat",
               "# index x y z vx vy vz\n"
               "1  5 5 15  1.0 0.25 0.15\n"
               "2 10 5 15  0.9 0.1  -99\n"
               "3 15 5 10  1.3 0    0\n"
               "4 25 5 15  1   0    0\n"
               "5 40 5 15  1   0    0\n"
               "6  5 5 25  1   0    0\n");
  // refr 270 is wind from the west, along +x, so the box keeps its orientation here.
  folder.write("case/v.TXT",
               "xmin 0\nxmax 30\nymin 0\nymax 10\nzmin 0\nzmax 20\n"
               "refx 0\nrefy 5\nrefz 15\nrefr 270\nwfac 0.05\ndfac 0.25\n");
}

// Point 4 has no model value and counts nowhere. Of the other three, two hit in u (67 percent) and
// one in v (33 percent). The missing vertical value of point 2 leaves two values for w, with one
// hit (50 percent).
const std::string kStraightSummary =
    "Ordner            : case\n"
    "Windfelddatei     : w.dmna\n"
    "VDI-Datensatz     : v.dat\n"
    "Parameter W       : 0.05\n"
    "Parameter D       : 0.25\n"
    "Anstroemung (Grad):  270\n"
    "Normierung (m/s)  : 2.00\n"
    "x (m) vor Drehung : [   0.0,  30.0]\n"
    "y (m) vor Drehung : [   0.0,  10.0]\n"
    "z (m)             : [   0.0,  20.0]\n"
    "Trefferquote u    :  67 Prozent (  3 Werte)\n"
    "Trefferquote v    :  33 Prozent (  3 Werte)\n"
    "Trefferquote w    :  50 Prozent (  2 Werte)\n"
    "\n";

// Model values are interpolated and divided by the 2 m/s of the normalisation point. Point 1 at x
// = 5 lies midway between faces with 2 and 2.5, so 2.25 / 2 = 1.125; its vertical wind at 15 m is
// 0.3, giving 0.150. Point 3 differs by 0.075 in x, more than W = 0.05, but by only 6 percent of
// 1.3, so D = 0.25 makes it a hit. Point 4 shows -499.5, which is -999 / 2.
TEST(WindrateRunTest, CompleteRunWithTheListing) {
  TestFolder folder;
  writeStraightFlow(folder);
  const auto run = runProgram(WINDRATE_BIN, {"case", "w.dmna", "v.dat", "-l"}, folder.path().string());
  EXPECT_EQ(run.out,
            "Test case:\n" + std::string(kHeader) +
                "  1     1    5.0    5.0   15.0   1.000   0.250   0.150     1.125   0.250   0.150    1 1 1\n"
                "  2     2   10.0    5.0   15.0   0.900   0.100 -99.000     1.250   0.250   0.150    0 0 -\n"
                "  3     3   15.0    5.0   10.0   1.300   0.000   0.000     1.375   0.250   0.100    1 0 0\n"
                "  4     4   25.0    5.0   15.0   1.000   0.000   0.000   -499.500 -499.500 -499.500    - - -\n" +
                kStraightSummary);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
}

TEST(WindrateRunTest, CompleteRunWithoutTheListing) {
  TestFolder folder;
  writeStraightFlow(folder);
  const auto run = runProgram(WINDRATE_BIN, {"case", "w.dmna", "v.dat"}, folder.path().string());
  EXPECT_EQ(run.out, "Test case:\n" + kStraightSummary);
  EXPECT_EQ(run.exitCode, 0);
}

TEST(WindrateRunTest, BoxIsTurnedWithTheInflow) {
  // Wind from the south: the box's x runs along +y, its y along -x.
  TestFolder folder;
  folder.write("case/w.dmna", windField(4, 4, -20, -20, [](int, int) { return std::string("0 2 0"); }));
  // In the turned box, point 1 is at (10, 0) and point 3 at (5, 10), both inside. Point 2 comes to
  // (10, -10), below ymin = -5, and point 4 to (-10, 0), below xmin. An unturned box would take
  // points 1 and 2 instead, so the listing shows which one was used.
  folder.write("case/v.dat",
               "1   0  10 15  0 1 0\n"
               "2  10  10 15  0 1 0\n"
               "3 -10   5 15  0 1 0\n"
               "4   0 -10 15  0 1 0\n");
  folder.write("case/v.TXT",
               "xmin 0\nxmax 15\nymin -5\nymax 15\nzmin 0\nzmax 20\n"
               "refx 0\nrefy 0\nrefz 15\nrefr 180\nwfac 0.05\ndfac 0.25\n");
  const auto run = runProgram(WINDRATE_BIN, {"case", "w.dmna", "v.dat", "-l"}, folder.path().string());
  // The second column is the point's own index and the first counts the listed points, hence 2
  // beside 3. The summary prints the box as it was before the turn.
  EXPECT_EQ(run.out,
            "Test case:\n" + std::string(kHeader) +
                "  1     1    0.0   10.0   15.0   0.000   1.000   0.000     0.000   1.000   0.000    1 1 1\n"
                "  2     3  -10.0    5.0   15.0   0.000   1.000   0.000     0.000   1.000   0.000    1 1 1\n"
                "Ordner            : case\n"
                "Windfelddatei     : w.dmna\n"
                "VDI-Datensatz     : v.dat\n"
                "Parameter W       : 0.05\n"
                "Parameter D       : 0.25\n"
                "Anstroemung (Grad):  180\n"
                "Normierung (m/s)  : 2.00\n"
                "x (m) vor Drehung : [   0.0,  15.0]\n"
                "y (m) vor Drehung : [  -5.0,  15.0]\n"
                "z (m)             : [   0.0,  20.0]\n"
                "Trefferquote u    : 100 Prozent (  2 Werte)\n"
                "Trefferquote v    : 100 Prozent (  2 Werte)\n"
                "Trefferquote w    : 100 Prozent (  2 Werte)\n"
                "\n");
  EXPECT_EQ(run.exitCode, 0);
}

// Only the argument right after the three names counts, and only its first two characters, in
// lower case. In {"x", "-l"} the switch comes one place too late; behind a valid switch, further
// arguments change nothing.
TEST(WindrateRunTest, AFourthArgumentBeginningWithMinusLSwitchesTheListingOn) {
  TestFolder folder;
  writeStraightFlow(folder);
  struct Case {
    std::vector<std::string> extra;
    bool listing;
  };
  const Case cases[] = {
      {{"-l"}, true},   {{"-lang"}, true}, {{"-L"}, false},      {{"l"}, false},
      {{"-x"}, false},  {{"-"}, false},    {{"x", "-l"}, false}, {{"-l", "more", "args"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"case", "w.dmna", "v.dat"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto run = runProgram(WINDRATE_BIN, args, folder.path().string());
    // Cuts the output before the summary, whose first word is "Ordner", so the header is looked
    // for in the listing's place only.
    const std::string listed = run.out.substr(0, run.out.find("Ordner"));
    EXPECT_EQ(listed.find(kHeader) != std::string::npos, c.listing) << c.extra.front();
    EXPECT_TRUE(run.out.ends_with(kStraightSummary)) << c.extra.front();
    EXPECT_EQ(run.exitCode, 0);
  }
}

// Runs that end inside the evaluation: the banner, then one message.
TEST(WindrateRunTest, FailedEvaluationsPrintTheirMessageAfterTheBanner) {
  // Exit codes alone do not tell these failures apart: -1 and -2 both reach the caller as 255, so
  // the number in the message has to.
  struct Case {
    const char* name;
    std::string wind;
    std::string params;
    std::string message;
    int exitCode;
  };
  const auto uniform = [](const char* v) {
    // Captures just the pointer, which is enough because the callers pass string literals, and
    // those last for the whole program.
    return [v](int, int) { return std::string(v); };
  };
  std::string tooManyLayers = "sequ \"i,j,k\"\nsize 16\nxmin 0\nymin 0\ndelta 10\nlowb 0 0 0\nhghb 1 1 200\n*\n";
  // One cell has 2 x 2 = 4 node columns, each with 201 levels for 200 intervals, one more than
  // allowed. n % 201 starts the heights again at 0 for each column.
  for (int n = 0; n < 4 * 201; ++n) tooManyLayers += std::to_string(n % 201) + " 1 0 0\n";
  std::string uneven = windField(2, 1, 0, 0, uniform("2 0 0"));
  // Element (2, 0, 1), the 14th element line, lies a little higher than its
  // neighbours at level 1.
  std::size_t at = uneven.find("*\n") + 2;
  // Each i covers 2 * 3 = 6 lines, so 2 * 6 + 1 = 13 lines come before element (2, 0, 1). Each
  // step moves to the start of the next line.
  for (int n = 0; n < 13; ++n) at = uneven.find('\n', at) + 1;
  // Replaces the two characters of the height "10"; a rise of a millionth of a metre must already
  // count as uneven.
  uneven.replace(at, 2, "10.000001");
  // refx is left for each case to append. A case may also repeat an entry: the refz 20.5 added
  // behind this refz 15 is the one that counts, and it lies above the field's top at 20.
  const std::string params = "xmin 0\nxmax 30\nymin 0\nymax 10\nzmin 0\nzmax 20\nrefy 5\nrefz 15\nrefr 270\n";
  const Case cases[] = {
      {"NormalisationPointOutside", windField(2, 1, 0, 0, uniform("2 0 0")), params + "refx -5\n",
       "*** Fehler bei der Auswertung (-1)!\n", 255},
      {"NormalisationPointAboveTheTop", windField(2, 1, 0, 0, uniform("2 0 0")), params + "refx 5\nrefz 20.5\n",
       "*** Fehler bei der Auswertung (-1)!\n", 255},
      {"WindAgainstTheInflow", windField(2, 1, 0, 0, uniform("-2 0 0")), params + "refx 5\n",
       "*** Fehler bei der Auswertung (-2)!\n", 255},
      {"NoWindAtAll", windField(2, 1, 0, 0, uniform("0 0 0")), params + "refx 5\n",
       "*** Fehler bei der Auswertung (-2)!\n", 255},
      {"TooManyLayers", tooManyLayers, params + "refx 5\n", "*** maximal 199 Vertikalintervalle erlaubt!\n", 1},
      {"UnevenTerrain", uneven, params + "refx 15\n",
       "*** Auswertung nur f\xfcr ebenes Gel\xe4nde implementiert!\n", 1},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so no file of an earlier one can be read by mistake.
    TestFolder folder;
    folder.write("case/w.dmna", c.wind);
    folder.write("case/v.dat", "1 5 5 15 1 0 0\n");
    folder.write("case/v.TXT", c.params);
    const auto run = runProgram(WINDRATE_BIN, {"case", "w.dmna", "v.dat", "-l"}, folder.path().string());
    EXPECT_EQ(run.out, "Test case:\n" + c.message) << c.name;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
  }
}

TEST(WindrateRunTest, ExampleFolderGivesItsExpectedReport) {
  // Binary mode keeps line ends and non-ASCII bytes as they are, which the byte-for-byte
  // comparison needs.
  std::ifstream expected(std::string(WINDRATE_EXAMPLES) + "/windrate/expected.txt", std::ios::binary);
  ASSERT_TRUE(expected) << "examples/windrate/expected.txt is missing";
  const std::string report{std::istreambuf_iterator<char>(expected), std::istreambuf_iterator<char>()};
  // Runs in the examples folder itself, not on a copy, so that the argument "windrate" names the
  // example.
  const auto run = runProgram(WINDRATE_BIN, {"windrate", "wind.dmna", "vdi.dat", "-l"}, WINDRATE_EXAMPLES);
  EXPECT_EQ(run.out, report);
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
