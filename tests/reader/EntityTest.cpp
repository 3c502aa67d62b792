// Entity records: the fields each stores, the attributes it takes from the
// working state, curve groups, dimensions and the reduction of solids with
// coinciding corners.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "ReaderTestUtil.h"

namespace {

using vexa_test::CheckStoreInvariants;
using vexa_test::ReadText;

// Ten records of different kinds go into a fresh store, so each typed array holds its entity at
// index 0. The attribute records come first because an entity copies the working state at the
// moment it is read.
TEST(Entity, FieldsOfEveryKind) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg,
                       "lg2\nly3\nlc4\nlt5\nlw6\npn7\nlc10 65535\n"
                       "1.5 -2.5 3e2 0.125\n"
                       "ci 1 2 3\n"
                       "ci 1 2 3 10 20 0.5 30 99\n"
                       "pt 4 5\n"
                       "pt 4 5 2 45 3\n"
                       "BL 8 9 block  name\n"
                       "sc 1 2 3 0.5 0.1 0.2 -0.3 100\n"
                       "se 4 5 6 1 0 0 6.28 0\n"
                       "so 1 2 3 0.5 0.1 0.2 -0.3 1.5\n"
                       "sg 4 5 6 1 0 0 6.28 2.5\n"));
  ASSERT_EQ(CheckStoreInvariants(jg), "");
  ASSERT_EQ(jg.EntN, 10);

  // "lc10 65535" replaces "lc4" before any entity is read, so the line gets colour 10. CrvNo is 0
  // because no "pl" has opened a curve group.
  const TJwwEntLine& l = jg.EntLine[0];
  EXPECT_EQ(l.att.LGrp, 2);
  EXPECT_EQ(l.att.Lay, 3);
  EXPECT_EQ(l.att.Col, 10);
  EXPECT_EQ(l.att.Ltp, 5);
  EXPECT_EQ(l.att.Wid, 6);
  EXPECT_EQ(l.CrvNo, 0);
  EXPECT_EQ(l.x1, 1.5);
  EXPECT_EQ(l.y1, -2.5);
  EXPECT_EQ(l.x2, 300.0);
  EXPECT_EQ(l.y2, 0.125);

  EXPECT_EQ(jg.EntCirc[0].cx, 1.0);
  EXPECT_EQ(jg.EntCirc[0].cy, 2.0);
  EXPECT_EQ(jg.EntCirc[0].cr, 3.0);
  // The four values after the radius go to sa, ea, he and ka in that order. The eighth number, 99,
  // is surplus and is ignored.
  const TJwwEntArc& a = jg.EntArc[0];
  EXPECT_EQ(a.cr, 3.0);
  EXPECT_EQ(a.sa, 10.0);
  EXPECT_EQ(a.ea, 20.0);
  EXPECT_EQ(a.he, 0.5);
  EXPECT_EQ(a.ka, 30.0);

  // Points and marks take the point colour, not the line colour.
  EXPECT_EQ(jg.EntPnt[0].att.Col, 7);
  EXPECT_EQ(jg.EntPnt[0].att.Ltp, 5);
  EXPECT_EQ(jg.EntPnt[0].px, 4.0);
  EXPECT_EQ(jg.EntPnt[0].py, 5.0);
  // Five numbers after "pt" make a mark where two make a point; the last three go to bai, ang and
  // cod.
  const TJwwEntMark& m = jg.EntMark[0];
  EXPECT_EQ(m.att.Col, 7);
  EXPECT_EQ(m.bai, 2.0);
  EXPECT_EQ(m.ang, 45.0);
  EXPECT_EQ(m.cod, 3);

  EXPECT_EQ(jg.EntBlk[0].px, 8.0);
  EXPECT_EQ(jg.EntBlk[0].py, 9.0);
  // The name is a single token, so it ends at the first blank and "name" is dropped.
  EXPECT_EQ(jg.EntBlk[0].nam, u"block");

  const TJwwEntSldC& c = jg.EntSldC[0];
  EXPECT_EQ(c.att.Col, 10);
  EXPECT_EQ(c.Color, 65535);
  EXPECT_EQ(c.cx, 1.0);
  EXPECT_EQ(c.he, 0.5);
  // Round solids order their values differently from arcs: he and ka come before sa and da.
  // Reading 0.5 0.1 0.2 -0.3 with the arc's layout would put 0.5 into sa.
  EXPECT_EQ(c.ka, 0.1);
  EXPECT_EQ(c.sa, 0.2);
  EXPECT_EQ(c.da, -0.3);
  EXPECT_EQ(c.fl, 100);
  EXPECT_EQ(jg.EntSldE[0].cr, 6.0);
  EXPECT_EQ(jg.EntSldE[0].fl, 0);
  // The last value of a round solid depends on the code: "sc" and "se" put it into fl, "so" and
  // "sg" into ri, which keeps the fraction of 1.5.
  EXPECT_EQ(jg.EntSldO[0].ri, 1.5);
  EXPECT_EQ(jg.EntSldO[0].da, -0.3);
  EXPECT_EQ(jg.EntSldG[0].ri, 2.5);
  EXPECT_EQ(jg.EntSldG[0].Color, 65535);
}

// The four tables give ten values each, one per text kind, so kind 3 takes the third of each:
// width 3, height 13, md 0.5 and colour 6. The colour comes from the kind, which is why "lc5" does
// not show in the first text.
TEST(Entity, TextsTakeTheirKindsSizeAndColour) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg,
                       "hcw 1 2 3 4 5 6 7 8 9 10\nhch 11 12 13 14 15 16 17 18 19 20\n"
                       "hcd 0 0 0.5 0 0 0 0 0 0 0\nhcc 1 2 6 4 5 6 7 8 9 10\n"
                       "lc5\ncc4\ncn3\ncn$Font A\n"
                       "cv 1 2 3 4 \"kind three\n"
                       "cn0 2.5 3.5 0.25 9\n"
                       "c2 5 6 7 8 \"free size\n"
                       "cn0 1 1\n"
                       "ch 0 0 1 0 \"still free\n"
                       "cn11\n"
                       "cz 0 0 1 0 \"eleven\n"));
  ASSERT_EQ(jg.EntTextN, 4);
  const TJwwEntText& t = jg.EntText[0];
  // The number stands for the text code: in these tests "ch" gives 0, "cv" 1, "cs" 2, "cz" 8 and
  // "c2" 9.
  EXPECT_EQ(t.no, 1);
  EXPECT_EQ(t.cc, 4);
  EXPECT_EQ(t.cn, 3);
  EXPECT_EQ(t.mw, 3.0);
  EXPECT_EQ(t.mh, 13.0);
  EXPECT_EQ(t.md, 0.5);
  EXPECT_EQ(t.att.Col, 6);
  EXPECT_EQ(t.x1, 1.0);
  EXPECT_EQ(t.y1, 2.0);
  EXPECT_EQ(t.x2, 3.0);
  EXPECT_EQ(t.y2, 4.0);
  EXPECT_EQ(t.fo, u"Font");  // a font name without a quote ends at the blank
  EXPECT_EQ(t.st, u"kind three");

  const TJwwEntText& f = jg.EntText[1];
  EXPECT_EQ(f.no, 9);
  EXPECT_EQ(f.cn, 0);
  EXPECT_EQ(f.mw, 2.5);
  EXPECT_EQ(f.mh, 3.5);
  EXPECT_EQ(f.md, 0.25);
  EXPECT_EQ(f.att.Col, 9);
  // "cn0 1 1" lacks the four values of a free size, so this text keeps the last complete one, 2.5
  // by 3.5.
  EXPECT_EQ(jg.EntText[2].no, 0);
  EXPECT_EQ(jg.EntText[2].mw, 2.5);
  // A kind outside 1-10 is a free size too.
  EXPECT_EQ(jg.EntText[3].no, 8);
  EXPECT_EQ(jg.EntText[3].cn, 11);
  EXPECT_EQ(jg.EntText[3].mh, 3.5);
}

// "pl" raises the group counter and opens a group; plain lines take its number until another
// record closes it, then go back to 0. Here "lc2" closes group 1 after two lines, "ci" closes
// group 2 after one, and "#" closes group 3 before any line joins.
TEST(Entity, CurveGroupsNumberTheirLines) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg,
                       "0 0 1 1\npl\n0 0 1 1\n1 1 2 2\nlc2\n2 2 3 3\n"
                       "pl\n0 0 1 1\nci 0 0 1\n0 0 1 1\npl\n#\n0 0 1 1\n"));
  ASSERT_EQ(jg.EntLineN, 7);
  const int32_t crv[7] = {0, 1, 1, 0, 2, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(jg.EntLine[i].CrvNo, crv[i]) << i;
  // The counter follows the "pl" records, not the groups in use: the empty third group still used
  // up number 3.
  EXPECT_EQ(jg.w_CrvNo, 3);
}

// Each case opens group 1 and reads one more record. Changing a drawing attribute or adding an
// entity other than a plain line closes the group; names, "z", "hp" and "hhp" records leave it
// open. "ci 0 0 1 1" has five tokens, which fits neither circle nor arc, so it is skipped like
// "unknown" and closes nothing.
TEST(Entity, WhichRecordsCloseACurveGroup) {
  const std::pair<std::string, bool> cases[] = {
      {"lg1", true},    {"ly1", true},          {"lc2", true},    {"lt2", true},
      {"lw2", true},    {"cn$F", true},         {"cn2", true},    {"cc2", true},
      {"pn2", true},    {"msg", true},          {"#", true},      {"ci 0 0 1", true},
      {"pt 0 0", true}, {"sl 0 0 1 1", true},   {"BL 0 0 b", true}, {"ch 0 0 1 0 \"t", true},
      {"lgnA", false},  {"lynA", false},        {"z1", false},    {"hp1 0 0", false},
      {"hhp1", false},  {"hk 1", false},        {"bz", false},    {"file=x", false},
      {"0 0 9 9", false}, {"unknown", false},   {"ci 0 0 1 1", false}};
  for (const auto& [record, closes] : cases) {
    TJGdata jg;
    ASSERT_TRUE(ReadText(jg, "pl\n" + record + "\n"));
    EXPECT_EQ(jg.w_CrvFl, !closes) << record;
    EXPECT_EQ(jg.w_CrvNo, 1) << record;
  }
}

// After "msg" a plain line is held instead of stored, and a second one replaces it, so (1,2)-(3,4)
// wins over (0,0)-(5,5). "lc7" and "cn2" may stand between line and text without ending the
// pending dimension. "cs" then joins held line and text into one entity, leaving the line and text
// arrays empty.
TEST(Entity, DimensionFromMessageLineAndText) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg,
                       "lc3\nlt2\nz2\nhhp4\nmsg\n0 0 5 5\n1 2 3 4\nlc7\ncn2\n"
                       "cs 1.5 2.5 1 0 \"1000\n"));
  ASSERT_EQ(CheckStoreInvariants(jg), "");
  ASSERT_EQ(jg.EntN, 1);
  EXPECT_EQ(jg.EntNo[0].yn, ykDim);
  EXPECT_EQ(jg.EntLineN, 0);
  EXPECT_EQ(jg.EntTextN, 0);
  const TJwwEntDim& d = jg.EntDim[0];
  // The dimension line: the last line after "msg", with the attributes of its
  // own time (the first line used up the "z2" and "hhp4").
  EXPECT_EQ(d.lin.x1, 1.0);
  EXPECT_EQ(d.lin.y2, 4.0);
  EXPECT_EQ(d.lin.att.Col, 3);
  EXPECT_EQ(d.lin.att.Ltp, 2);
  EXPECT_EQ(d.lin.att.Attr, 0);
  EXPECT_EQ(d.lin.CrvNo, 0);
  // The dimension takes the working state at the time of "cs" and so sees "lc7", while its line
  // copied colour 3 when it was read.
  EXPECT_EQ(d.att.Col, 7);
  EXPECT_EQ(d.txt.att.Ltp, 2);
  EXPECT_EQ(d.txt.att.Col, 2);  // the colour of text kind 2
  EXPECT_EQ(d.txt.no, 2);
  EXPECT_EQ(d.txt.cn, 2);
  EXPECT_EQ(d.txt.x1, 1.5);
  EXPECT_EQ(d.txt.st, u"1000");
  EXPECT_FALSE(jg.w_DimFl);
  // The held line stays after the dimension is made.
  EXPECT_EQ(jg.EntSunLine.x2, 3.0);
}

// "z2" sets the bit of value 2 and "hhp4" the point number 4. Both serve one record, so the held
// line consumes them and the dimension and its text get 0.
TEST(Entity, FirstDimensionLineUsesUpTheEntityAttributes) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "z2\nhhp4\nmsg\n0 0 5 5\ncs 0 0 1 0 \"5\n"));
  ASSERT_EQ(jg.EntDimN, 1);
  EXPECT_EQ(jg.EntDim[0].lin.att.Attr, 2);
  EXPECT_EQ(jg.EntDim[0].lin.att.IPNo, 4);
  EXPECT_EQ(jg.EntDim[0].att.Attr, 0);
  EXPECT_EQ(jg.EntDim[0].txt.att.IPNo, 0);
}

// Once the dimension is closed, "cs" is stored as an ordinary text with number 2. The line read
// after "msg" does not come back as an entity; it remains in EntSunLine alone.
TEST(Entity, ClosedDimensionLeavesAPlainText) {
  const std::string closers[] = {"#", "pl", "ci 0 0 1"};
  for (const std::string& closer : closers) {
    TJGdata jg;
    ASSERT_TRUE(ReadText(jg, "msg\n1 2 3 4\n" + closer + "\ncs 0 0 1 0 \"t\n"));
    EXPECT_EQ(jg.EntDimN, 0) << closer;
    ASSERT_EQ(jg.EntTextN, 1) << closer;
    EXPECT_EQ(jg.EntText[0].no, 2) << closer;
    EXPECT_EQ(jg.EntLineN, 0) << closer;
    EXPECT_EQ(jg.EntSunLine.x1, 1.0) << closer;
  }
  // Only "cs" completes a dimension; another text closes it.
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "msg\n1 2 3 4\nch 0 0 1 0 \"t\ncs 0 0 1 0 \"u\n"));
  EXPECT_EQ(jg.EntDimN, 0);
  EXPECT_EQ(jg.EntTextN, 2);
}

// Nothing checks that a line was read since "msg": whatever EntSunLine holds goes into the
// dimension, here its initial values with colour 1.
TEST(Entity, DimensionWithoutItsLineUsesTheHeldLine) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "msg\ncs 0 0 1 0 \"t\n"));
  ASSERT_EQ(jg.EntDimN, 1);
  EXPECT_EQ(jg.EntDim[0].lin.x2, 1.0);  // the default held line (0,0)-(1,0)
  EXPECT_EQ(jg.EntDim[0].lin.att.Col, 1);
}

// Solids: corners equal within 1e-12 per coordinate reduce the solid.
struct SolidCase {
  const char* caption;
  // Corners are x, y pairs, so 4, 6 or 8 values mean two, three or four corners.
  std::vector<double> in;   // the "sl" values
  int32_t yn;               // kind of the solid made
  std::vector<double> out;  // its corners
};

// A reduced solid keeps the earlier of two equal corners and the order of the rest: with P3=P1,
// four corners become P1, P2, P4. The three-corner form compares neighbours only, so P1=P3 stays a
// triangle, and two corners are not reduced at all. A gap of 1e-12 still counts as equal, one of
// 1e-11 does not.
const SolidCase kSolidCases[] = {
    {"two points", {0, 0, 1, 1}, ykSld2, {0, 0, 1, 1}},
    {"two equal points stay", {2, 2, 2, 2}, ykSld2, {2, 2, 2, 2}},
    {"three: P1=P2", {0, 0, 0, 0, 1, 1}, ykSld2, {0, 0, 1, 1}},
    {"three: P2=P3", {0, 0, 1, 1, 1, 1}, ykSld2, {0, 0, 1, 1}},
    {"three: P1=P3 stays a triangle", {0, 0, 1, 0, 0, 0}, ykSld3, {0, 0, 1, 0, 0, 0}},
    {"three distinct", {0, 0, 1, 0, 1, 1}, ykSld3, {0, 0, 1, 0, 1, 1}},
    {"four equal", {3, 3, 3, 3, 3, 3, 3, 3}, ykSld2, {3, 3, 3, 3}},
    {"four: P1=P2=P3", {0, 0, 0, 0, 0, 0, 1, 1}, ykSld2, {0, 0, 1, 1}},
    {"four: P2=P3=P4", {0, 0, 1, 1, 1, 1, 1, 1}, ykSld2, {0, 0, 1, 1}},
    {"four: P1=P2, P3=P4", {0, 0, 0, 0, 1, 1, 1, 1}, ykSld2, {0, 0, 1, 1}},
    {"four: P4=P1", {0, 0, 1, 0, 1, 1, 0, 0}, ykSld3, {0, 0, 1, 0, 1, 1}},
    {"four: P4=P2", {0, 0, 1, 0, 1, 1, 1, 0}, ykSld3, {0, 0, 1, 0, 1, 1}},
    {"four: P4=P3", {0, 0, 1, 0, 1, 1, 1, 1}, ykSld3, {0, 0, 1, 0, 1, 1}},
    {"four: P3=P1", {0, 0, 1, 0, 0, 0, 0, 1}, ykSld3, {0, 0, 1, 0, 0, 1}},
    {"four: P3=P2", {0, 0, 1, 0, 1, 0, 0, 1}, ykSld3, {0, 0, 1, 0, 0, 1}},
    {"four: P2=P1", {0, 0, 0, 0, 1, 0, 1, 1}, ykSld3, {0, 0, 1, 0, 1, 1}},
    {"four distinct", {0, 0, 1, 0, 1, 1, 0, 1}, ykSld4, {0, 0, 1, 0, 1, 1, 0, 1}},
    {"within 1e-12", {0, 0, 1e-12, 0, 1, 1}, ykSld2, {0, 0, 1, 1}},
    {"within 1e-12 in y", {0, 0, 0, -1e-12, 1, 1}, ykSld2, {0, 0, 1, 1}},
    {"1e-11 apart", {0, 0, 1e-11, 0, 1, 1}, ykSld3, {0, 0, 1e-11, 0, 1, 1}},
    {"x equal, y apart", {0, 0, 0, 1, 1, 1}, ykSld3, {0, 0, 0, 1, 1, 1}},
};

// GoogleTest finds this overload by its argument's namespace and shows the caption for a failing
// row instead of the raw bytes of the struct.
void PrintTo(const SolidCase& c, std::ostream* os) { *os << c.caption; }

class SolidTest : public ::testing::TestWithParam<SolidCase> {};

// Builds the record from the values, for example {0, 0, 1, 1} gives "sl 0 0 1 1".
std::string SolidLine(const std::vector<double>& v) {
  std::string s = "sl";
  char buf[40];
  for (double d : v) {
    // Seventeen significant digits bring a double back unchanged. A fixed six decimals would turn
    // 1e-12 and 1e-11 both into 0 and void the tolerance rows.
    std::snprintf(buf, sizeof buf, " %.17g", d);
    s += buf;
  }
  return s;
}

// "lc10 123" and "z1" are set beforehand to show that colour and attribute bits survive the change
// of kind, whichever of the three solid arrays the result lands in.
TEST_P(SolidTest, CoincidingCornersReduceTheSolid) {
  const SolidCase& c = GetParam();
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "lc10 123\nz1\n" + SolidLine(c.in) + "\n"));
  ASSERT_EQ(jg.EntN, 1) << c.caption;
  // This must be an ASSERT: the branches below read element 0 of the array for the expected kind,
  // which is empty if another kind was made.
  ASSERT_EQ(jg.EntNo[0].yn, c.yn) << c.caption;
  std::vector<double> got;
  int32_t color = 0, attr = 0;
  if (c.yn == ykSld2) {
    const TJwwEntSld2& s = jg.EntSld2[0];
    got = {s.x1, s.y1, s.x2, s.y2};
    color = s.Color, attr = s.att.Attr;
  } else if (c.yn == ykSld3) {
    const TJwwEntSld3& s = jg.EntSld3[0];
    got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
    color = s.Color, attr = s.att.Attr;
  } else {
    const TJwwEntSld4& s = jg.EntSld4[0];
    got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
    color = s.Color, attr = s.att.Attr;
  }
  // The comparison is exact, in length and in value. The tolerance decides which corners merge but
  // rounds nothing, so a kept 1e-11 must come back as 1e-11.
  EXPECT_EQ(got, c.out) << c.caption;
  EXPECT_EQ(color, 123) << c.caption;
  EXPECT_EQ(attr, 1) << c.caption;
}

// Each row becomes a test of its own with a slash in its name, which TempPath replaces so that the
// name can serve as a file name.
INSTANTIATE_TEST_SUITE_P(Table, SolidTest, ::testing::ValuesIn(kSolidCases));

// Degenerate shapes are kept: a zero or negative radius and a line of no length each make an
// entity. "BL x y" has three tokens, too few for a block and for a line, so the count stays at 4.
TEST(Entity, GeometryIsStoredAsRead) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "ci 1 1 0\nci 0 0 -5\n2 2 2 2\nsc 0 0 0 0 0 0 0 7\nBL x y\n"));
  ASSERT_EQ(jg.EntN, 4);
  EXPECT_EQ(jg.EntCirc[1].cr, -5.0);
  EXPECT_EQ(jg.EntSldC[0].fl, 7);
  EXPECT_EQ(jg.EntLine[0].x1, 2.0);
}

}  // namespace
