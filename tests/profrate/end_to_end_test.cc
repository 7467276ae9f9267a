// Runs the real profrate binary on test folders written here and compares
// its standard output byte for byte, and its exit code.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace {

const std::string kConc = "xx-001z.dmna";
const std::string kDev = "xx-001s.dmna";
const std::string kExp = "D1-4-TR.TXT";

// Stands for the test folder in arguments and expected output.
const std::string kDir = "{dir}";

// The test grid is just large enough for both profile columns, i = 44
// (x = 50) and i = 61 (x = 100), both at j = 21 (y = 0).
constexpr int kNx = 61;
constexpr int kNy = 21;
constexpr int kNz = 3;

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...) {
  char text[256];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

// The two profile columns hold values that tell profile and layer apart;
// every other cell holds a background value, so a wrong cell shows.
double profileCc(int profile, int k) { return profile == 0 ? k + 0.25 : 10.0 * k + 0.5; }
double profileDd(int profile, int k) { return (profile == 0 ? 2.0 * k : 3.0 * k) / 100.0; }

int profileAt(int i, int j) {
  if (j != 21) return -1;
  return i == 44 ? 0 : i == 61 ? 1 : -1;
}

std::string concentration(int i, int j, int k) {
  const int profile = profileAt(i, j);
  return profile < 0 ? "7" : format("%.2f", profileCc(profile, k));
}

// Percent: the program shows them divided by 100.
std::string deviation(int i, int j, int k) {
  const int profile = profileAt(i, j);
  return profile < 0 ? "99" : format("%d", profile == 0 ? 2 * k : 3 * k);
}

using CellText = std::string (*)(int i, int j, int k);

// A grid file in the three-dimensional layout: blocks k = 1.., rows from
// j = ny down to 1.
struct Grid {
  CellText cell = concentration;
  int nx = kNx;
  int ny = kNy;
  int nz = kNz;
  int layers = -1;          // layers written; -1: all nz
  std::string counts;       // the counts line; empty: "hghb nx ny nz"
  std::string afterRow;     // written after each row's values
  std::string betweenRows;  // lines between the rows
  std::string eol = "\n";
};

std::string gridText(const Grid& grid) {
  std::string text = "xmin  -81.5" + grid.eol + "ymin  -61.5" + grid.eol + "delta 3.0" + grid.eol +
                     "sequ  \"k+,j-,i+\"" + grid.eol + "lowb  1 1 1" + grid.eol;
  text += grid.counts.empty() ? format("hghb  %d %d %d", grid.nx, grid.ny, grid.nz) : grid.counts;
  text += grid.eol + "*" + grid.eol;
  const int layers = grid.layers < 0 ? grid.nz : grid.layers;
  for (int k = 1; k <= layers; ++k) {
    for (int j = grid.ny; j >= 1; --j) {
      for (int i = 1; i <= grid.nx; ++i) {
        if (i > 1) text += ' ';
        text += grid.cell(i, j, k);
      }
      text += grid.afterRow + grid.eol + grid.betweenRows;
    }
  }
  return text;
}

Grid deviationGrid(Grid grid) {
  grid.cell = deviation;
  return grid;
}

// Five records, one of each kind: two on the profile x = 50 (one with a
// capital exponent letter), one on x = 100 at a layer's lower bound, one at
// the top of the grid (never shown) and one in the profile's cell but off
// its position (never shown). The file ends before the 45 slots are full.
const std::string kMeasured =
    "Messreihe 1-4\n"
    "  Nr      x     y     z      c\n"
    "S = 3 1 50.0 0.0 1.0 0.00125\n"
    "2 50.0 0.0 4.5 2.5E-3\n"
    "3 100.0 0.0 2.0 0.004\n"
    "4 100.0 0.0 6.0 0.009\n"
    "5 50.0 1.0 3.0 0.007\n";

// A measured point expected in the report: profile 0 (x = 50) or 1
// (x = 100), layer k, the point's z and its c as shown (the file's times 1000).
struct Shown {
  int profile;
  int k;
  double z;
  double c;
};

const std::vector<Shown> kMeasuredShown = {{0, 3, 4.5, 2.5}, {0, 1, 1.0, 1.25}, {1, 2, 2.0, 4.0}};

using Value = std::function<double(int profile, int k)>;

std::string table(int profile, const std::vector<Shown>& shown, int nz, const Value& cc, const Value& dd) {
  std::string text = format(" X = %1.0lf m:\n", profile == 0 ? 50.0 : 100.0);
  text += " Z1(m)  Z2(m)     Ze(m)    Dev Cm/Cs  Cme/Cs\n";
  for (int k = nz; k >= 1; --k) {
    const double z1 = 2.0 * (k - 1);
    const double z2 = 2.0 * k;
    const Shown* point = nullptr;
    for (const Shown& s : shown) {
      if (s.profile == profile && s.k == k) point = &s;
    }
    if (point != nullptr) {
      text += format("   %3.0lf    %3.0lf      %4.1f   %4.2lf %5.2lf   %5.2lf\n", z1, z2, point->z,
                     dd(profile, k), cc(profile, k), point->c);
    } else {
      text += format("   %3.0lf    %3.0lf      %4s   %4.2lf %5.2lf   %5s\n", z1, z2, "----", dd(profile, k),
                     cc(profile, k), "----");
    }
  }
  return text;
}

const std::string kBanner = "Test " + kDir + ":\n";

std::string report(const std::vector<Shown>& shown, int nz = kNz, const Value& cc = profileCc,
                   const Value& dd = profileDd) {
  return kBanner + table(0, shown, nz, cc, dd) + table(1, shown, nz, cc, dd) + "\n";
}

std::string cannotRead(const std::string& name) {
  return kBanner + "*** Datei \"" + kDir + "/" + name + "\" kann nicht gelesen werden!\n";
}
std::string noDataPart(const std::string& name) {
  return kBanner + "*** Datenteil in Datei \"" + kDir + "/" + name + "\" nicht gefunden!\n";
}
std::string badStructure(const std::string& name) {
  return kBanner + "*** Ung\xfc" "ltige Dateistruktur in \"" + kDir + "/" + name + "\"!";
}
const std::string kNotReadOut = kBanner + "*** Datei \"" + kDir + "/" + kExp + "\" kann nicht ausgelesen werden!\n";

struct Case {
  std::string name;
  // Changes to the default folder: a file's new content, or nullopt to leave it out.
  std::map<std::string, std::optional<std::string>> files;
  std::string out;  // the whole standard output
  int code;
  std::vector<std::string> args = {kDir};
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

std::string replaceDir(std::string text, const std::string& dir) {
  for (std::size_t at = text.find(kDir); at != std::string::npos; at = text.find(kDir, at + dir.size())) {
    text.replace(at, kDir.size(), dir);
  }
  return text;
}

// The faults that either grid file reports in the same way, for `name`.
void addGridFaults(std::vector<Case>& cases, const std::string& name, const Grid& grid) {
  const std::string tag = name == kConc ? "Concentration" : "Deviation";
  const std::string header = "xmin -81.5\nhghb 61 21 3\n";
  auto with = [&](auto change) {
    Grid changed = grid;
    change(changed);
    return gridText(changed);
  };
  cases.push_back({tag + "EmptyFile", {{name, ""}}, noDataPart(name), 2});
  cases.push_back({tag + "NoSeparatorLine", {{name, header + "1 2 3\n"}}, noDataPart(name), 2});
  cases.push_back({tag + "NoCountsLine", {{name, "xmin -81.5\nlowb 1 1 1\n*\n1 2 3\n"}}, badStructure(name), 10});
  cases.push_back({tag + "CountsKeyInCapitals", {{name, with([](Grid& g) { g.counts = "HGHB 61 21 3"; })}},
                   badStructure(name), 10});
  cases.push_back({tag + "TwoCounts", {{name, with([](Grid& g) { g.counts = "hghb 61 21"; })}},
                   badStructure(name), 10});
  cases.push_back({tag + "CountNotAnInteger", {{name, with([](Grid& g) { g.counts = "hghb 61 21 x3"; })}},
                   badStructure(name), 10});
  cases.push_back({tag + "CountZero", {{name, with([](Grid& g) { g.counts = "hghb 61 0 3"; })}},
                   badStructure(name), 10});
  cases.push_back({tag + "CountNegative", {{name, with([](Grid& g) { g.counts = "hghb 61 21 -3"; })}},
                   badStructure(name), 10});
  cases.push_back({tag + "NoRows", {{name, header + "*\n\n \n"}},
                   kBanner + "*** EOF f\xfc" "r j=21, k=1 gefunden!\n", 3});
  cases.push_back({tag + "EndsAfterFirstLayer", {{name, with([](Grid& g) { g.layers = 1; })}},
                   kBanner + "*** EOF f\xfc" "r j=21, k=2 gefunden!\n", 3});
  cases.push_back({tag + "RowOneValueShort",
                   {{name, with([](Grid& g) {
                      g.cell = [](int i, int j, int k) { return i == 61 && j == 21 && k == 1 ? std::string() : std::string("1"); };
                    })}},
                   kBanner + "Datenelement (61,21,1) nicht gefunden!\n", 5});
  cases.push_back({tag + "EmptyRowMidBlockIsSkippedSoLastRowIsMissing",
                   {{name, with([](Grid& g) {
                      g.cell = [](int, int j, int k) { return j == 7 && k == 2 ? std::string(" ") : std::string("1"); };
                    })}},
                   kBanner + "*** EOF f\xfc" "r j=1, k=3 gefunden!\n", 3});
  cases.push_back({tag + "ValueNotANumber",
                   {{name, with([](Grid& g) {
                      g.cell = [](int i, int j, int k) { return i == 5 && j == 20 && k == 2 ? std::string("abc") : std::string("1"); };
                    })}},
                   kBanner + "Datenelement (5,20,2) nicht lesbar!\n", 4});
  // A NUL is a character of its token: in place of the blank before a
  // value it joins two values into one token, so the row lacks its last;
  // in place of a value's first digit it begins a token that is no number.
  // The values around it are written as " %10.3e" writes them.
  cases.push_back({tag + "NulJoinsTwoValues",
                   {{name, with([](Grid& g) {
                      g.cell = [](int i, int j, int k) {
                        if (j != 20 || k != 2 || i < 30 || i > 31) return std::string("1");
                        return i == 31 ? std::string() : std::string("-3.000e+01\0-3.100e+01", 21);
                      };
                    })}},
                   kBanner + "Datenelement (61,20,2) nicht gefunden!\n", 5});
  cases.push_back({tag + "NulInPlaceOfTheFirstDigit",
                   {{name, with([](Grid& g) {
                      g.cell = [](int i, int j, int k) {
                        return i == 5 && j == 20 && k == 2 ? std::string(" \0.000e+00", 10) : std::string("1");
                      };
                    })}},
                   kBanner + "Datenelement (5,20,2) nicht lesbar!\n", 4});
  cases.push_back({tag + "ValueNotANumberNan",
                   {{name, with([](Grid& g) {
                      g.cell = [](int i, int j, int k) { return i == 1 && j == 1 && k == 3 ? std::string("nan") : std::string("1"); };
                    })}},
                   kBanner + "Datenelement (1,1,3) nicht lesbar!\n", 4});
}

std::vector<Case> allCases() {
  const Grid conc;
  const Grid dev = deviationGrid(conc);
  std::vector<Case> cases;

  cases.push_back({"CompleteRun",
                   {},
                   "Test {dir}:\n"
                   " X = 50 m:\n"
                   " Z1(m)  Z2(m)     Ze(m)    Dev Cm/Cs  Cme/Cs\n"
                   "     4      6       4.5   0.06  3.25    2.50\n"
                   "     2      4      ----   0.04  2.25    ----\n"
                   "     0      2       1.0   0.02  1.25    1.25\n"
                   " X = 100 m:\n"
                   " Z1(m)  Z2(m)     Ze(m)    Dev Cm/Cs  Cme/Cs\n"
                   "     4      6      ----   0.09 30.50    ----\n"
                   "     2      4       2.0   0.06 20.50    4.00\n"
                   "     0      2      ----   0.03 10.50    ----\n"
                   "\n",
                   0});
  cases.push_back({"Usage", {}, "Aufruf: profrate <Ordner>\n", 0, {}});
  cases.push_back({"SecondArgumentIgnored", {}, report(kMeasuredShown), 0, {kDir, "weiter"}});

  // Files are opened in a fixed order; the first missing one is named.
  cases.push_back({"NoFileAtAll", {{kConc, std::nullopt}, {kDev, std::nullopt}, {kExp, std::nullopt}},
                   cannotRead(kConc), 1});
  cases.push_back({"NoDeviationNorMeasuredFile", {{kDev, std::nullopt}, {kExp, std::nullopt}}, cannotRead(kDev), 1});
  cases.push_back({"NoMeasuredFile", {{kExp, std::nullopt}}, cannotRead(kExp), 1});
  cases.push_back({"ConcentrationIsADirectory", {{kConc, std::nullopt}, {kConc + "/inner", "x"}}, cannotRead(kConc), 1});
  cases.push_back({"MeasuredIsADirectory", {{kExp, std::nullopt}, {kExp + "/inner", "x"}}, cannotRead(kExp), 1});

  addGridFaults(cases, kConc, conc);
  addGridFaults(cases, kDev, dev);

  // Counts: the concentration file may declare up to 100 per axis; the
  // deviation file must repeat the concentration file's counts.
  struct Counts {
    const char* axis;
    const char* line;
  };
  for (const Counts& counts : {Counts{"X", "hghb 101 21 3"}, Counts{"Y", "hghb 61 101 3"}, Counts{"Z", "hghb 61 21 101"}}) {
    Grid big = conc;
    big.counts = counts.line;
    cases.push_back({std::string("ConcentrationCountAbove100In") + counts.axis, {{kConc, gridText(big)}},
                     badStructure(kConc), 10});
  }
  for (const Counts& counts : {Counts{"X", "hghb 60 21 3"}, Counts{"Y", "hghb 61 22 3"}, Counts{"Z", "hghb 61 21 2"}}) {
    Grid other = dev;
    other.counts = counts.line;
    cases.push_back({std::string("DeviationCountDiffersIn") + counts.axis, {{kDev, gridText(other)}},
                     badStructure(kDev), 10});
  }
  {
    Grid big = conc;
    big.nx = big.ny = big.nz = 100;
    big.cell = [](int i, int j, int k) { return profileAt(i, j) < 0 ? std::string("0") : concentration(i, j, k); };
    Grid bigDev = deviationGrid(big);
    bigDev.cell = [](int i, int j, int k) { return profileAt(i, j) < 0 ? std::string("0") : deviation(i, j, k); };
    cases.push_back({"CountsOf100Pass", {{kConc, gridText(big)}, {kDev, gridText(bigDev)}},
                     report({{0, 3, 4.5, 2.5}, {0, 1, 1.0, 1.25}, {1, 2, 2.0, 4.0}, {1, 4, 6.0, 9.0}}, 100), 0});
  }
  {
    Grid twice = conc;
    twice.counts = "hghb 50 50 50\nhghb 61 21 3";
    cases.push_back({"LastCountsLineCounts", {{kConc, gridText(twice)}}, report(kMeasuredShown), 0});
    twice.counts = "hghb 101 21 3\nhghb 61 21 3";
    cases.push_back({"EachCountsLineIsCheckedAtOnce", {{kConc, gridText(twice)}}, badStructure(kConc), 10});
  }
  {
    // 17.5 / 100 shows as 0.17, 17.5 * 0.01 would show as 0.18.
    Grid five = conc;
    five.cell = [](int i, int j, int) { return std::string(profileAt(i, j) == 1 ? "17.5" : "5"); };
    cases.push_back({"DeviationIsShownAsFraction", {{kConc, gridText(five)}, {kDev, gridText(five)}},
                     report(kMeasuredShown, kNz, [](int profile, int) { return profile == 1 ? 17.5 : 5.0; },
                            [](int profile, int) { return profile == 1 ? 17.5 / 100.0 : 0.05; }),
                     0});
  }
  {
    Grid trailing = conc;
    trailing.cell = [](int i, int j, int k) {
      if (i == 44 && j == 21 && k == 1) return std::string("1,5");
      if (i == 61 && j == 21 && k == 1) return std::string("12abc");
      return concentration(i, j, k);
    };
    Value cc = [](int profile, int k) { return k == 1 ? (profile == 0 ? 1.0 : 12.0) : profileCc(profile, k); };
    cases.push_back({"TokenReadsItsLeadingNumber", {{kConc, gridText(trailing)}}, report(kMeasuredShown, kNz, cc), 0});
  }

  // Layout of the data part: what is passed over and what is ignored.
  {
    Grid spaced = conc;
    spaced.betweenRows = "\n \t \n";
    Grid surplus = conc;
    surplus.afterRow = " 1 2 abc";
    Grid crlf = conc;
    crlf.eol = "\r\n";
    Grid crlfDev = deviationGrid(crlf);
    std::string crlfMeasured;
    for (char c : kMeasured) crlfMeasured += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Grid longRow = conc;
    for (int n = 0; n < 2500; ++n) longRow.afterRow += " 9";
    cases.push_back({"BlankLinesBetweenRowsArePassedOver", {{kConc, gridText(spaced)}}, report(kMeasuredShown), 0});
    cases.push_back({"SurplusTokensAreIgnored", {{kDev, gridText(deviationGrid(surplus))}}, report(kMeasuredShown), 0});
    cases.push_back({"CrLfLineEnds", {{kConc, gridText(crlf)}, {kDev, gridText(crlfDev)}, {kExp, crlfMeasured}},
                     report(kMeasuredShown), 0});
    cases.push_back({"RowsLongerThan4000CharactersAreOneRow", {{kConc, gridText(longRow)}}, report(kMeasuredShown), 0});
    cases.push_back({"NothingAfterTheLastRowIsRead", {{kConc, gridText(conc) + "hghb 1 1 1\n*\nabc\n"}},
                     report(kMeasuredShown), 0});
  }

  // A profile outside the grid: the tables before it stand in full.
  {
    Grid narrow = conc;
    narrow.nx = 60;
    cases.push_back({"SecondProfileOutsideTheGrid", {{kConc, gridText(narrow)}, {kDev, gridText(deviationGrid(narrow))}},
                     kBanner + table(0, kMeasuredShown, kNz, profileCc, profileDd) + "*** Falsches Dateiformat!", 1});
    Grid low = conc;
    low.ny = 20;
    cases.push_back({"BothProfilesOutsideTheGrid", {{kConc, gridText(low)}, {kDev, gridText(deviationGrid(low))}},
                     kBanner + "*** Falsches Dateiformat!", 1});
  }

  // The measured data file.
  cases.push_back({"MatchingTolerance",
                   {{kExp,
                     "S = 3 1 50 0.001 1.0 0.001\n"
                     "2 50 0.0009 1.5 0.002\n"
                     "3 50 -0.0009 3.0 0.003\n"
                     "4 50 0.0011 5.0 0.004\n"
                     "5 100.0009 0 5 0.005\n"
                     "6 100 -0.001 1 0.006\n"}},
                   report({{0, 1, 1.5, 2.0}, {0, 2, 3.0, 3.0}, {1, 3, 5.0, 5.0}}),
                   0});
  cases.push_back({"LayerBounds",
                   {{kExp,
                     "S = 3 1 50 0 2.0 0.001\n"
                     "2 50 0 -0.5 0.002\n"
                     "3 50 0 0.0 0.003\n"
                     "4 100 0 6.0 0.004\n"
                     "5 100 0 5.99 0.005\n"}},
                   report({{0, 2, 2.0, 1.0}, {0, 1, 0.0, 3.0}, {1, 3, 5.99, 5.0}}),
                   0});
  cases.push_back({"FirstMatchInFileOrder",
                   {{kExp, "S = 3 1 50 0 1.5 0.001\n2 50 0 0.5 0.002\n3 100 0 3 0.003\n4 100 0 2 0.004\n"}},
                   report({{0, 1, 1.5, 1.0}, {1, 2, 3.0, 3.0}}),
                   0});
  // The second start line refills slots 0 and 1; slot 2 keeps its record.
  cases.push_back({"SecondStartLineBeginsAgain",
                   {{kExp,
                     "S = 3 1 50 0 1.0 0.001\n"
                     "2 50 0 3.0 0.002\n"
                     "3 100 0 1.0 0.003\n"
                     "S = 3 1 100 0 3.0 0.004\n"
                     "2 50 0 5.0 0.005\n"}},
                   report({{0, 3, 5.0, 5.0}, {1, 1, 1.0, 3.0}, {1, 2, 3.0, 4.0}}),
                   0});
  {
    // Reading stops at the 45th record: the broken line and the point after it are never read.
    std::string full = "Versuch\nS = 3 1 0 0 1 0.001\n";
    for (int n = 2; n <= 44; ++n) full += format("%d 10 0 1 0.001\n", n);
    full += "45 100 0 1 0.0045\nkaputt\n47 50 0 1 0.009\n";
    cases.push_back({"ReadingStopsAfter45Records", {{kExp, full}}, report({{1, 1, 1.0, 4.5}}), 0});
  }
  cases.push_back({"OneRecordWithoutLineFeed", {{kExp, "S = 3 1 50 0 1 0.001"}}, report({{0, 1, 1.0, 1.0}}), 0});
  cases.push_back({"CapitalExponents", {{kExp, "S = 3 1 5.0E1 0 1 1.5E-3\n2 1.0E+2 0E0 3 2E-3\n"}},
                   report({{0, 1, 1.0, 1.5}, {1, 2, 3.0, 2.0}}), 0});
  {
    // Only a line that begins with exactly "S = 3" starts the records: a
    // start text past the 4000th character of a free-text line is text.
    const std::string longText = std::string(4500, 'x') + "S = 3 1 50 0 3 0.009\n";
    cases.push_back({"LongFreeTextLineIsOneLine", {{kExp, longText + kMeasured}}, report(kMeasuredShown), 0});
  }
  cases.push_back({"EmptyMeasuredFile", {{kExp, ""}}, kNotReadOut, 1});
  cases.push_back({"NoStartLine", {{kExp, "Nr x y z c\n1 50 0 1 0.001\n"}}, kNotReadOut, 1});
  cases.push_back({"StartLineNotExact", {{kExp, "S=3 1 50 0 1 0.001\ns = 3 1 50 0 1 0.001\n S = 3 1 50 0 1 0.001\n"}},
                   kNotReadOut, 1});
  cases.push_back({"EmptyStartLine", {{kExp, "S = 3\n1 50 0 1 0.001\n"}}, kNotReadOut, 1});
  cases.push_back({"EmptyLineBetweenRecords", {{kExp, "S = 3 1 50 0 1 0.001\n\n2 50 0 3 0.001\n"}}, kNotReadOut, 1});
  cases.push_back({"RecordWithFourValues", {{kExp, "S = 3 1 50 0 1 0.001\n2 50 0 3\n"}}, kNotReadOut, 1});
  cases.push_back({"RecordValueNotANumber", {{kExp, "S = 3 1 50 0 1 0.001\n2 50 0 3 x\n"}}, kNotReadOut, 1});
  cases.push_back({"RecordNumberOutOfRange", {{kExp, "S = 3 99999999999 50 0 1 0.001\n"}}, kNotReadOut, 1});
  return cases;
}

class ProfrateRun : public testing::TestWithParam<Case> {};

TEST_P(ProfrateRun, PrintsExactlyTheExpectedOutput) {
  const Case& c = GetParam();
  std::map<std::string, std::optional<std::string>> files = {
      {kConc, gridText(Grid{})}, {kDev, gridText(deviationGrid(Grid{}))}, {kExp, kMeasured}};
  for (const auto& [name, content] : c.files) files[name] = content;

  test_support::TestFolder folder;
  for (const auto& [name, content] : files) {
    if (content) folder.write(name, *content);
  }
  const std::string dir = folder.path().string();
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(replaceDir(arg, dir));

  const test_support::RunResult run = test_support::runProgram(PROFRATE_BIN, args);
  EXPECT_EQ(run.out, replaceDir(c.out, dir));
  EXPECT_EQ(run.exitCode, c.code);
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfrateRun, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A folder path far longer than 255 characters is used whole.
TEST(ProfrateFolder, LongFolderPathIsUsedWhole) {
  test_support::TestFolder folder;
  const std::string sub = std::string(200, 'a') + "/" + std::string(200, 'b');
  folder.write(sub + "/" + kConc, gridText(Grid{}));
  folder.write(sub + "/" + kDev, gridText(deviationGrid(Grid{})));
  folder.write(sub + "/" + kExp, kMeasured);
  const std::string dir = folder.path().string() + "/" + sub;
  const test_support::RunResult run = test_support::runProgram(PROFRATE_BIN, {dir});
  EXPECT_EQ(run.out, replaceDir(report(kMeasuredShown), dir));
  EXPECT_EQ(run.exitCode, 0);
}

// When standard output cannot be written, a run that would succeed says so
// on standard error and ends with 1; a failed run keeps its own code.
TEST(ProfrateOutput, UnwritableOutput) {
  test_support::TestFolder folder;
  folder.write(kConc, gridText(Grid{}));
  folder.write(kDev, gridText(deviationGrid(Grid{})));
  folder.write(kExp, kMeasured);
  const std::string dir = folder.path().string();
  test_support::RunResult run = test_support::runProgram(PROFRATE_BIN, {dir}, ".", "/dev/full");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "*** Fehler beim Schreiben der Ausgabe!\n");

  folder.write(kDev, "hghb 1 1 1\n*\n1\n");
  run = test_support::runProgram(PROFRATE_BIN, {dir}, ".", "/dev/full");
  EXPECT_EQ(run.exitCode, 10);
  EXPECT_EQ(run.err, "");
}

// The example test folder gives the report that its generator computed.
TEST(ProfrateExample, MatchesExpectedReport) {
  const std::string examples = PROFRATE_EXAMPLES;
  std::FILE* file = std::fopen((examples + "/profrate/expected.txt").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::string expected;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) expected.append(buffer, got);
  std::fclose(file);
  const test_support::RunResult run = test_support::runProgram(PROFRATE_BIN, {"profrate"}, examples);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
