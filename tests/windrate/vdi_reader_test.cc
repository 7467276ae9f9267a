/*
 * Checks how readVDI turns a reference data set and its parameter file into a Reference. The tests
 * hand both texts to one helper, which writes them into a test folder, reads them back and returns
 * the result. The cases cover which lines count as records, which parameter lines change a
 * default, and how the parameter file's name follows from the data set's.
 */
#include "windrate/vdi_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "gridfile/failure.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::TestFolder;

// Uses EXPECT because the ASSERT macros cannot stand in a function that returns a value; a test
// therefore goes on after a failure here.
Reference read(const std::string& data, const std::string& params, const std::string& name = "v.dat",
               const std::string& paramName = "v.TXT") {
  TestFolder folder;
  folder.write(name, data);
  folder.write(paramName, params);
  Reference reference;
  EXPECT_EQ(readVDI(folder.path().string(), name, reference), 0);
  EXPECT_EQ(reference.VdiName, name);
  return reference;
}

TEST(ReadVdiTest, TakesOnlyLinesWithAnIntegerAndSixReals) {
  const Reference r = read(
      "# 1 2 3 4 5 6 7 is a comment\n"
      "1 10 20 30 0.1 0.2 0.3\n"
      "2 1 2 3 4 5\n"                 // five reals: skipped
      "  \t3 -1 -2 -3 -4 -5 -6 99\n"  // leading blanks, surplus value ignored
      "text line\n"
      "\n"
      "1.5 2 3 4 5 6 7\n"             // the integer stops at the point
      "4 1e1 2E1 3 4 5 6\r\n"
      "5 1 2 3 4 5 nan\n"
      "6 1 2 3 4 5 99999999999\n"
      "99999999999 1 2 3 4 5 6\n",
      "");
  ASSERT_EQ(r.Vdi.size(), 5u);
  EXPECT_EQ(r.Vdi[0].Index, 1);
  EXPECT_EQ(r.Vdi[0].X, 10.0);
  EXPECT_EQ(r.Vdi[0].Vz, 0.3);
  EXPECT_EQ(r.Vdi[1].Index, 3);
  EXPECT_EQ(r.Vdi[1].Vz, -6.0);
  // From "1.5 2 3 4 5 6 7" the index takes 1 and the reals start at ".5", so Vz is 6 and the 7 is
  // surplus.
  EXPECT_EQ(r.Vdi[2].Index, 1);
  EXPECT_EQ(r.Vdi[2].X, 0.5);
  EXPECT_EQ(r.Vdi[2].Y, 2.0);
  EXPECT_EQ(r.Vdi[2].Vz, 6.0);
  EXPECT_EQ(r.Vdi[3].Index, 4);
  EXPECT_EQ(r.Vdi[3].Y, 20.0);
  // Index 5 is dropped for its nan. 99999999999 passes as a real but not as an index, which must
  // fit an int.
  EXPECT_EQ(r.Vdi[4].Index, 6);
  EXPECT_EQ(r.Vdi[4].Vz, 99999999999.0);
}

TEST(ReadVdiTest, ADataSetOfCommentsOnlyHasNoRecords) {
  EXPECT_TRUE(read("# a\n#1 2 3 4 5 6 7\n", "").Vdi.empty());
  EXPECT_TRUE(read("", "").Vdi.empty());
}

TEST(ReadVdiTest, ParametersKeepTheirDefaultsWithoutParameterLines) {
  // Keys are case-sensitive here: "XMAX 6" leaves X2 at 0. A key with no readable number behind it
  // changes nothing.
  const Reference r = read("", "# refz 99\n XMIN 5\nXMAX 6\nrefz\nrefr x\n");
  for (double v : {r.X1, r.X2, r.Y1, r.Y2, r.Z1, r.Z2, r.RefX, r.RefY, r.RefR, r.WFac, r.DFac}) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(r.RefZ, 10.0);
}

TEST(ReadVdiTest, ReadsEveryParameterAndTheLastReadableValueCounts) {
  const Reference r = read("",
                           "xmin -100\nxmax 200\nymin\t-50\nymax 50\nzmin 1\nzmax 30\n"
                           "refx 12.5\nrefy -3\nrefz 20\nrefz x\nrefr 180\nrefr 270\nrefr y\n"
                           "wfac 0.05\ndfac 0.25\ndfac1\nxmaxima 7\n");
  EXPECT_EQ(r.X1, -100.0);
  EXPECT_EQ(r.X2, 200.0);
  EXPECT_EQ(r.Y1, -50.0);
  EXPECT_EQ(r.Y2, 50.0);
  EXPECT_EQ(r.Z1, 1.0);
  EXPECT_EQ(r.Z2, 30.0);
  EXPECT_EQ(r.RefX, 12.5);
  EXPECT_EQ(r.RefY, -3.0);
  EXPECT_EQ(r.RefZ, 20.0);
  EXPECT_EQ(r.RefR, 270 * 0.017453292);
  EXPECT_DOUBLE_EQ(r.RefR, 4.71238884);
  EXPECT_EQ(r.WFac, 0.05);
  EXPECT_EQ(r.DFac, 1.0) << "the value is read right behind the key";
  EXPECT_EQ(r.X2, 200.0) << "\"xmaxima 7\" gives no number behind \"xmax\"";
}

TEST(ReadVdiTest, ParameterFileNameIsCutAtTheLastDot) {
  EXPECT_EQ(read("", "refz 1\n", "set.v1.dat", "set.v1.TXT").RefZ, 1.0);
  // Without a dot rfind gives npos, so substr keeps the whole name before ".TXT" is added.
  EXPECT_EQ(read("", "refz 2\n", "set", "set.TXT").RefZ, 2.0);
  EXPECT_EQ(read("", "refz 3\n", "set.txt", "set.TXT").RefZ, 3.0);
}

}  // namespace
