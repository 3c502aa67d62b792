// Building entities in memory: the attribute setters, the colour table, and
// the entity methods with their rejection and adjustment rules, in both forms.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "JwwGaibu.h"
#include "MyFunc.h"

namespace {

// Attributes for the forms that take their own. Brace order is IPNo, LGrp, Lay, Col, Ltp, Wid,
// Attr, so the colour is 6 and Attr is 2. The seven numbers all differ, so a method that swaps two
// fields while storing them fails the comparison.
const TJwwEntAttr kAt{9, 4, 5, 6, 7, 8, 2};

// Compares field by field. A field added to TJwwEntAttr has to be added here too, or a difference
// in it passes unnoticed by the tests that rely on this helper.
bool SameAttr(const TJwwEntAttr& a, const TJwwEntAttr& b) {
  return a.IPNo == b.IPNo && a.LGrp == b.LGrp && a.Lay == b.Lay && a.Col == b.Col &&
         a.Ltp == b.Ltp && a.Wid == b.Wid && a.Attr == b.Attr;
}

// Walks EntNo up to EntN rather than to its size, because the array is enlarged in blocks and the
// entries past EntN are spare. The result keeps the order of adding, so comparing it with a list
// checks kinds, count and order at once.
std::vector<int32_t> Kinds(const TJGdata& d) {
  std::vector<int32_t> r;
  for (int32_t i = 0; i < d.EntN; ++i) r.push_back(d.EntNo[i].yn);
  return r;
}

// --- Attribute setters --------------------------------------------------------

struct SetterCase {
  const char* caption;
  // Runs on a fresh object and may hold several steps, for instance setting a Cur field before the
  // setter that falls back on it.
  std::function<void(TJGdata&)> calls;
  // Reads back one field. A setter that changes two, such as w_Col and aCol, gets two rows with
  // the same call.
  std::function<int32_t(const TJGdata&)> field;
  int32_t want;
};

// Covers the conversions and limits at their edges. In mode 1 colour 12 becomes 103, whose green
// of 255 gives aCol 255 * 256 = 65280. A_SColRGB turns a part outside 0 to 255 into 0 instead of
// clipping it: 300, 128, 64 gives 128 * 256 + 64 * 65536 = 4227072. In A_Attr the bits 8 and 16
// exclude each other and 16 wins: 24 gives 16, 8 alone stays 8, and 255 gives 16 + 4 + 2 + 1 = 23.
TEST(BuilderSetters, IntegerFields) {
  const SetterCase cases[] = {
      {"A_LGrp takes any number", [](TJGdata& d) { d.A_LGrp(20); },
       [](const TJGdata& d) { return d.w_LGrp; }, 20},
      {"A_Lay takes any number", [](TJGdata& d) { d.A_Lay(-3); },
       [](const TJGdata& d) { return d.w_Lay; }, -3},
      {"A_Col 12 in mode 1 is 103", [](TJGdata& d) { d.A_Col(12, 1); },
       [](const TJGdata& d) { return d.w_Col; }, 103},
      {"A_Col 12 in mode 1: aCol", [](TJGdata& d) { d.A_Col(12, 1); },
       [](const TJGdata& d) { return d.aCol; }, 65280},
      {"A_Col 10 in mode 0", [](TJGdata& d) { d.A_Col(10, 0); },
       [](const TJGdata& d) { return d.w_Col; }, 10},
      {"A_Col 10 in mode 0: aCol", [](TJGdata& d) { d.A_Col(10, 0); },
       [](const TJGdata& d) { return d.aCol; }, 0},
      {"A_Col 0 in mode 1 is CurCol",
       [](TJGdata& d) {
         // CurCol has to be set before the call, since the setter resolves colour 0 at that moment
         // and stores the outcome, here 4, in w_Col.
         d.CurCol = 4;
         d.A_Col(0, 1);
       },
       [](const TJGdata& d) { return d.w_Col; }, 4},
      {"A_Col 12 in mode 2 is unconverted", [](TJGdata& d) { d.A_Col(12, 2); },
       [](const TJGdata& d) { return d.w_Col; }, 12},
      {"A_Ltp 19 in mode 1", [](TJGdata& d) { d.A_Ltp(19, 1); },
       [](const TJGdata& d) { return d.w_Ltp; }, 31},
      {"A_Ltp 10 in mode 1", [](TJGdata& d) { d.A_Ltp(10, 1); },
       [](const TJGdata& d) { return d.w_Ltp; }, 11},
      {"A_Ltp 19 in mode 0", [](TJGdata& d) { d.A_Ltp(19, 0); },
       [](const TJGdata& d) { return d.w_Ltp; }, 19},
      {"A_Wid -1 is CurWid",
       [](TJGdata& d) {
         // Width -1 stands for the current width, so w_Wid becomes 5. The row with -2 shows that
         // other negative widths do not have this meaning and give 0.
         d.CurWid = 5;
         d.A_Wid(-1);
       },
       [](const TJGdata& d) { return d.w_Wid; }, 5},
      {"A_Wid -1 with CurWid out of range",
       [](TJGdata& d) {
         // The value put in place of -1 goes through the same upper limit as a direct argument:
         // 40000 is above 30000, so the result is 0 and not 40000.
         d.CurWid = 40000;
         d.A_Wid(-1);
       },
       [](const TJGdata& d) { return d.w_Wid; }, 0},
      {"A_Wid 30000", [](TJGdata& d) { d.A_Wid(30000); },
       [](const TJGdata& d) { return d.w_Wid; }, 30000},
      {"A_Wid 30001", [](TJGdata& d) { d.A_Wid(30001); },
       [](const TJGdata& d) { return d.w_Wid; }, 0},
      {"A_Wid -2", [](TJGdata& d) { d.A_Wid(-2); }, [](const TJGdata& d) { return d.w_Wid; },
       0},
      {"A_Mbs 8", [](TJGdata& d) { d.A_Mbs(8); }, [](const TJGdata& d) { return d.w_Mbs; }, 8},
      {"A_Mbs 9", [](TJGdata& d) { d.A_Mbs(9); }, [](const TJGdata& d) { return d.w_Mbs; }, 0},
      {"A_Mbs -1", [](TJGdata& d) { d.A_Mbs(-1); }, [](const TJGdata& d) { return d.w_Mbs; },
       0},
      {"A_PCol 5 in mode 1", [](TJGdata& d) { d.A_PCol(5, 1); },
       [](const TJGdata& d) { return d.w_PtCol; }, 5},
      {"A_PCol 5 in mode 1: aCol", [](TJGdata& d) { d.A_PCol(5, 1); },
       [](const TJGdata& d) { return d.aCol; }, 192 + 192 * 65536},
      {"A_PCol 11 in mode 1", [](TJGdata& d) { d.A_PCol(11, 1); },
       [](const TJGdata& d) { return d.w_PtCol; }, 102},
      {"A_SCol -5", [](TJGdata& d) { d.A_SCol(-5); },
       [](const TJGdata& d) { return d.w_SlCol; }, 0},
      {"A_SCol FFFFFF", [](TJGdata& d) { d.A_SCol(0xFFFFFF); },
       [](const TJGdata& d) { return d.aSCol; }, 0xFFFFFF},
      {"A_SCol 1000000 hex", [](TJGdata& d) { d.A_SCol(0x1000000); },
       [](const TJGdata& d) { return d.w_SlCol; }, 0},
      {"A_SCol leaves the colour number", [](TJGdata& d) { d.A_SCol(255); },
       [](const TJGdata& d) { return d.w_Col; }, 1},
      {"A_SColRGB 300 128 64", [](TJGdata& d) { d.A_SColRGB(300, 128, 64); },
       [](const TJGdata& d) { return d.w_SlCol; }, 4227072},
      {"A_SColRGB 300 128 64: aSCol", [](TJGdata& d) { d.A_SColRGB(300, 128, 64); },
       [](const TJGdata& d) { return d.aSCol; }, 4227072},
      {"A_SColRGB 255 -1 256", [](TJGdata& d) { d.A_SColRGB(255, -1, 256); },
       [](const TJGdata& d) { return d.w_SlCol; }, 255},
      {"A_Attr 24", [](TJGdata& d) { d.A_Attr(24); }, [](const TJGdata& d) { return d.w_Attr; },
       16},
      {"A_Attr 8", [](TJGdata& d) { d.A_Attr(8); }, [](const TJGdata& d) { return d.w_Attr; },
       8},
      {"A_Attr 255", [](TJGdata& d) { d.A_Attr(255); },
       [](const TJGdata& d) { return d.w_Attr; }, 23},
      {"A_Attr -1", [](TJGdata& d) { d.A_Attr(-1); },
       [](const TJGdata& d) { return d.w_Attr; }, 23},
      {"A_Attr 32", [](TJGdata& d) { d.A_Attr(32); },
       [](const TJGdata& d) { return d.w_Attr; }, 0},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.caption);
    // A new object for each row keeps the rows independent, and fields that a call leaves alone
    // still hold their initial values, which is what the row expecting w_Col to be 1 after A_SCol
    // depends on.
    TJGdata d;
    c.calls(d);
    EXPECT_EQ(c.field(d), c.want);
  }
}

// Both the empty name and "<>" select CurFont. Setting "X" in between proves that the empty name
// replaces the working font instead of leaving it as it was. "< >" with a blank inside is an
// ordinary name and is kept.
TEST(BuilderSetters, FontStandsForTheCurrentOneWhenEmpty) {
  TJGdata d;
  d.CurFont = u"Cur";
  d.A_Font(u"<>");
  EXPECT_EQ(d.w_Font, u"Cur");
  d.A_Font(u"X");
  EXPECT_EQ(d.w_Font, u"X");
  d.A_Font(u"");
  EXPECT_EQ(d.w_Font, u"Cur");
  d.A_Font(u"< >");
  EXPECT_EQ(d.w_Font, u"< >");
}

TEST(BuilderSetters, TextKindOutOfRangeTakesTheHostsKind) {
  TJGdata d;
  // With the host's kind at 0, the free size, the sizes and the colour come from the CurMjs fields
  // as well. The 9s passed below are decoys that must not turn up in the working fields.
  d.CurMjs = 0;
  d.CurMjsW = 1.5;
  d.CurMjsH = 2.5;
  d.CurMjsD = 0.25;
  d.CurMjsC = 3;
  d.A_Mjs(11, 9, 9, 9, 9, 0);
  EXPECT_EQ(d.w_Mjs, 0);
  EXPECT_EQ(d.w_MjsW, 1.5);
  EXPECT_EQ(d.w_MjsH, 2.5);
  EXPECT_EQ(d.w_MjsD, 0.25);
  EXPECT_EQ(d.w_MjsC, 3);
  EXPECT_EQ(d.aCol, 192 * 256);  // colour 3

  // With a host kind other than 0 just the kind number is replaced. Sizes and colour come from the
  // arguments, and the colour is converted as in A_Col with mode 1.
  d.CurMjs = 3;
  d.A_Mjs(-1, 4, 5, 0.5, 12, 1);  // colour 12 in the callers' numbering is 103
  EXPECT_EQ(d.w_Mjs, 3);
  EXPECT_EQ(d.w_MjsW, 4);
  EXPECT_EQ(d.w_MjsH, 5);
  EXPECT_EQ(d.w_MjsD, 0.5);
  EXPECT_EQ(d.w_MjsC, 103);
  EXPECT_EQ(d.aCol, 65280);
}

TEST(BuilderSetters, ColourTable) {
  struct Row {
    int32_t col, r, g, b;
  };
  // Besides the defined numbers, the rows probe the gaps and ends of the table: 0, 10, 100, 117
  // and negative numbers give black. The two extreme integers catch index arithmetic that
  // overflows before the range is checked.
  const Row rows[] = {
      {1, 0, 192, 192},    {2, 0, 0, 0},       {3, 0, 192, 0},      {4, 192, 192, 0},
      {5, 192, 0, 192},    {6, 0, 0, 255},     {7, 0, 128, 128},    {8, 255, 0, 128},
      {9, 255, 128, 255},  {101, 0, 0, 0},     {102, 255, 0, 0},    {103, 0, 255, 0},
      {104, 0, 0, 255},    {105, 255, 255, 0}, {106, 255, 0, 255},  {107, 0, 255, 255},
      {108, 0, 0, 0},      {109, 192, 0, 128}, {110, 192, 128, 64}, {111, 255, 128, 0},
      {112, 128, 192, 128}, {113, 0, 128, 255}, {114, 128, 64, 255}, {115, 192, 192, 192},
      {116, 128, 128, 128}, {0, 0, 0, 0},       {10, 0, 0, 0},       {100, 0, 0, 0},
      {117, 0, 0, 0},      {-1, 0, 0, 0},      {INT32_MIN, 0, 0, 0}, {INT32_MAX, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.col);
    TJGdata d;
    // A value that no row expects. Without it, a row for black could pass although A_Col had left
    // aCol untouched.
    d.aCol = -1;
    d.A_Col(row.col, 0);
    // Red sits in the lowest byte, then green, then blue. Colour 8 with parts 255, 0, 128 is 255 +
    // 128 * 65536 = 8388863.
    EXPECT_EQ(d.aCol, row.r + row.g * 256 + row.b * 65536);
  }
}

// --- Entities ---------------------------------------------------------------------

TEST(BuilderEntities, LineTakesTheWorkingAttributes) {
  TJGdata d;
  // This field is assigned directly, while the other six go through their setters. The numbers
  // differ from one another, so the comparison below also proves that no two fields are exchanged
  // on the way into the element.
  d.w_IPNo = 5;
  d.A_LGrp(1);
  d.A_Lay(2);
  d.A_Col(3, 0);
  d.A_Ltp(4, 0);
  d.A_Wid(6);
  d.A_Attr(17);
  d.A_Line(1, 2, 3, 4);
  ASSERT_EQ(d.EntN, 1);
  EXPECT_EQ(d.EntNo[0].yn, ykLine);
  // EntNo lists the elements of all kinds in order of adding: yn names the kind and no is the
  // index within that kind's own array, here EntLine[0].
  EXPECT_EQ(d.EntNo[0].no, 0);
  ASSERT_EQ(d.EntLineN, 1);
  const TJwwEntLine& e = d.EntLine[0];
  EXPECT_TRUE(SameAttr(e.att, TJwwEntAttr{5, 1, 2, 3, 4, 6, 17}));
  EXPECT_EQ(e.CrvNo, 0);
  EXPECT_EQ(e.x1, 1);
  EXPECT_EQ(e.y1, 2);
  EXPECT_EQ(e.x2, 3);
  EXPECT_EQ(e.y2, 4);
  // The working attributes persist, z flags included.
  EXPECT_EQ(d.w_Attr, 17);
  EXPECT_EQ(d.w_IPNo, 5);
}

TEST(BuilderEntities, ArraysGrowInStepsOfAThousand) {
  TJGdata d;
  // The end point starts at 1 and not at 0, because a line from the origin to the origin would be
  // rejected and the count would fall one short of the full block.
  for (int i = 0; i < 1000; ++i) d.A_Line(0, 0, i + 1, 0);
  EXPECT_EQ(d.EntLine.size(), 1000u);
  EXPECT_EQ(d.EntNo.size(), 1000u);
  // The 1001st element is the first that does not fit. It enlarges both the array of lines and the
  // common list, so size() tells the room available and EntLineN the number in use.
  d.A_Line(0, 0, -1, 0);
  EXPECT_EQ(d.EntLineN, 1001);
  EXPECT_EQ(d.EntLine.size(), 2000u);
  EXPECT_EQ(d.EntNo.size(), 2000u);
  EXPECT_EQ(d.EntNo[1000].no, 1000);
}

// An attribute record taken from the store itself stays valid while the
// append enlarges that array.
TEST(BuilderEntities, AttributesFromTheGrowingArrayItself) {
  TJGdata d;
  for (int i = 0; i < 1000; ++i) d.A_Line(0, 0, i + 1, 0);
  // Index 999 is the last place of a full block, so the next append has to enlarge the array. With
  // fewer lines there would still be room and the situation under test would not arise.
  d.EntLine[999].att = kAt;
  d.A_Line(d.EntLine[999].att, 0, 0, 5, 5);
  ASSERT_EQ(d.EntLineN, 1001);
  EXPECT_TRUE(SameAttr(d.EntLine[1000].att, kAt));
}

// Each case adds through one method and names the kinds it appended.
struct EntityCase {
  const char* caption;
  std::function<void(TJGdata&)> add;
  // The kinds expected in order of adding. An empty list means that the entity is rejected, and a
  // case that adds several entities names one kind for each.
  std::vector<int32_t> kinds;
};

TEST(BuilderEntities, RejectionRules) {
  const EntityCase cases[] = {
      {"line of coinciding points", [](TJGdata& d) { d.A_Line(1, 1, 1 + 5e-11, 1 - 5e-11); }, {}},
      {"line 1e-10 long", [](TJGdata& d) { d.A_Line(0, 0, 1e-10, 0); }, {ykLine}},
      {"line along y only", [](TJGdata& d) { d.A_Line(0, 0, 0, 5); }, {ykLine}},
      {"point", [](TJGdata& d) { d.A_Ten(0, 0); }, {ykPnt}},
      {"mark", [](TJGdata& d) { d.A_Mark(0, 0, 0, 0, 99); }, {ykMark}},
      {"circle of radius 0", [](TJGdata& d) { d.A_Circle(0, 0, 0); }, {}},
      {"circle of radius -1", [](TJGdata& d) { d.A_Circle(0, 0, -1); }, {}},
      {"circle of radius 1e-10", [](TJGdata& d) { d.A_Circle(0, 0, 1e-10); }, {}},
      {"circle of radius 2e-10", [](TJGdata& d) { d.A_Circle(0, 0, 2e-10); }, {ykCirc}},
      {"arc of radius 0", [](TJGdata& d) { d.A_Arc(0, 0, 0, 0, 90, 1, 0); }, {}},
      {"arc of flatness 0", [](TJGdata& d) { d.A_Arc(0, 0, 1, 0, 90, 0, 0); }, {ykArc}},
      {"text of blanks", [](TJGdata& d) { d.A_Text(0, 0, 0, 1, 0, u"\u3000 \t"); }, {}},
      {"text of no characters", [](TJGdata& d) { d.A_Text(0, 0, 0, 1, 0, u""); }, {}},
      {"text with a zero vector", [](TJGdata& d) { d.A_Text(0, 5, 5, 1e-10, -1e-10, u"A"); }, {}},
      {"text with a vertical vector", [](TJGdata& d) { d.A_Text(0, 0, 0, 0, 1, u"A"); }, {ykText}},
      {"dimension of zero length",
       [](TJGdata& d) { d.A_Dim(2, 2, 2, 2, 0, 0, 1, 0, u"x"); }, {}},
      {"dimension with a zero text vector",
       [](TJGdata& d) { d.A_Dim(0, 0, 1, 0, 5, 5, 0, 0, u"x"); }, {}},
      {"dimension", [](TJGdata& d) { d.A_Dim(0, 0, 1, 0, 5, 5, 0, 1, u"x"); }, {ykDim}},
      {"two-point solid of one point", [](TJGdata& d) { d.A_Solid2(1, 1, 1, 1); }, {}},
      {"two-point solid", [](TJGdata& d) { d.A_Solid2(1, 1, 1, 2); }, {ykSld2}},
      {"triangle with corners 3 and 1 equal",
       [](TJGdata& d) { d.A_Solid3(0, 0, 1, 0, 0, 0); }, {}},
      {"triangle with corners 2 and 3 equal",
       [](TJGdata& d) { d.A_Solid3(0, 0, 1, 0, 1, 0); }, {}},
      {"triangle", [](TJGdata& d) { d.A_Solid3(0, 0, 1, 0, 1, 1); }, {ykSld3}},
      {"circle solid code 3", [](TJGdata& d) { d.A_SolidC(0, 0, 1, 1, 0, 0, 1, 3); }, {}},
      {"circle solid flatness 0", [](TJGdata& d) { d.A_SolidC(0, 0, 1, 0, 0, 0, 1, 100); }, {}},
      {"circle solid radius 0", [](TJGdata& d) { d.A_SolidC(0, 0, 0, 1, 0, 0, 1, 100); }, {}},
      {"circle solid codes 0 5 100 -1",
       [](TJGdata& d) {
         // All four codes are accepted by A_SolidC, whereas 3 is refused in the row above.
         // A_SolidD has a narrower set: it takes 0 and 100 but refuses 5.
         for (int32_t c : {0, 5, 100, -1}) d.A_SolidC(0, 0, 1, 1, 0, 0, 1, c);
       },
       {ykSldC, ykSldC, ykSldC, ykSldC}},
      {"second circle solid code 5", [](TJGdata& d) { d.A_SolidD(0, 0, 1, 1, 0, 0, 1, 5); }, {}},
      {"second circle solid codes 0 100",
       [](TJGdata& d) {
         d.A_SolidD(0, 0, 1, 1, 0, 0, 1, 0);
         // The flatness is negative here, and the solid is still added: a flatness is refused for
         // being zero, not for its sign.
         d.A_SolidD(0, 0, 1, -1, 0, 0, 1, 100);
       },
       {ykSldE, ykSldE}},
      {"ring with the inner radius equal",
       [](TJGdata& d) { d.A_SolidO(0, 0, 10, 1, 0, 0, 1, 10); }, {}},
      {"ring with the inner radius just inside",
       [](TJGdata& d) { d.A_SolidO(0, 0, 1, 1, 0, 0, 1, 1 - 1e-10); }, {}},
      {"ring with no inner radius", [](TJGdata& d) { d.A_SolidG(0, 0, 10, 1, 0, 0, 1, 0); }, {}},
      {"ring of flatness 0", [](TJGdata& d) { d.A_SolidG(0, 0, 10, 0, 0, 0, 1, 5); }, {}},
      {"rings", [](TJGdata& d) {
         // An inner radius of 9.99 leaves a gap of 0.01 to the outer 10, well above the tolerance.
         // The rows above with a gap of 0 or 1e-10 add nothing.
         d.A_SolidO(0, 0, 10, 1, 0, 0, 1, 9.99);
         d.A_SolidG(0, 0, 10, 1, 0, 0, 1, 9.99);
       },
       {ykSldO, ykSldG}},
  };
  for (const EntityCase& c : cases) {
    SCOPED_TRACE(c.caption);
    TJGdata d;
    c.add(d);
    EXPECT_EQ(Kinds(d), c.kinds);
  }
}

TEST(BuilderEntities, QuadrilateralSolids) {
  struct Case {
    const char* caption;
    std::array<double, 8> p;
    int32_t kind;                 // 0: nothing added
    std::array<double, 6> tri;    // the triangle's corners, for kind 10
  };
  // When two neighbouring corners coincide, one is dropped and the other three become a triangle
  // in their original order: with 2 = 3, corners 1, 2 and 4 remain. When opposite corners
  // coincide, 1 = 3 or 2 = 4, nothing is added. With 1 = 2 = 3 just two distinct points are left,
  // so that adds nothing either.
  const Case cases[] = {
      {"1 = 2", {0, 0, 0, 0, 1, 0, 1, 1}, ykSld3, {0, 0, 1, 0, 1, 1}},
      {"1 = 3", {0, 0, 1, 0, 0, 0, 0, 1}, 0, {}},
      {"1 = 4", {0, 0, 1, 0, 1, 1, 0, 0}, ykSld3, {0, 0, 1, 0, 1, 1}},
      {"2 = 3", {0, 0, 1, 0, 1, 0, 0, 1}, ykSld3, {0, 0, 1, 0, 0, 1}},
      {"2 = 4", {0, 0, 1, 0, 1, 1, 1, 0}, 0, {}},
      {"3 = 4", {0, 0, 1, 0, 1, 1, 1, 1}, ykSld3, {0, 0, 1, 0, 1, 1}},
      {"1 = 2 = 3", {0, 0, 0, 0, 0, 0, 1, 1}, 0, {}},
      {"four corners", {0, 0, 1, 0, 1, 1, 0, 1}, ykSld4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const auto& p = c.p;
    TJGdata d;
    // The solid colour is stored in the element's own Color field, apart from the Col of its
    // attributes, and has to survive the change from quadrilateral to triangle.
    d.A_SCol(77);
    d.A_Solid4(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    TJGdata e;
    e.A_Solid4(kAt, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    if (c.kind == 0) {
      EXPECT_EQ(d.EntN, 0);
      EXPECT_EQ(e.EntN, 0);
      // Nothing was added, so the checks below must be skipped: they read element 0 of the solid
      // arrays.
      continue;
    }
    EXPECT_EQ(Kinds(d), std::vector<int32_t>{c.kind});
    EXPECT_EQ(Kinds(e), std::vector<int32_t>{c.kind});
    if (c.kind == ykSld3) {
      const TJwwEntSld3& t = d.EntSld3[0];
      // The extra parentheses are needed because the macro would otherwise split its arguments at
      // the commas inside the braces.
      EXPECT_EQ((std::array<double, 6>{t.x1, t.y1, t.x2, t.y2, t.x3, t.y3}), c.tri);
      EXPECT_EQ(t.Color, 77);
      EXPECT_TRUE(SameAttr(e.EntSld3[0].att, kAt));
    } else {
      const TJwwEntSld4& q = d.EntSld4[0];
      EXPECT_EQ((std::array<double, 8>{q.x1, q.y1, q.x2, q.y2, q.x3, q.y3, q.x4, q.y4}), p);
      EXPECT_EQ(q.Color, 77);
      EXPECT_TRUE(SameAttr(e.EntSld4[0].att, kAt));
    }
  }
}

TEST(BuilderEntities, PointsAndMarksCarryThePointColour) {
  TJGdata d;
  // The line colour is set to something other than the point colour, so a point or mark that took
  // w_Col would show 3 instead of 6.
  d.A_Col(3, 0);
  d.A_PCol(6, 0);
  d.A_Ten(1, 2);
  EXPECT_EQ(d.EntPnt[0].att.Col, 6);
  EXPECT_EQ(d.EntPnt[0].px, 1);
  EXPECT_EQ(d.EntPnt[0].py, 2);

  struct Mark {
    double bai;
    int32_t cod;
    double wantBai;
    int32_t wantCod;
  };
  // A scale within 1e-10 of zero becomes 1, while -2 and 2e-10 are kept. Codes -7 and 11 are kept,
  // and their outer neighbours -8 and 12 become -3.
  const Mark marks[] = {
      {0, 12, 1, -3}, {1e-10, -8, 1, -3}, {-2, -7, -2, -7}, {2e-10, 11, 2e-10, 11}};
  for (const Mark& m : marks) d.A_Mark(1, 2, m.bai, 45, m.cod);
  ASSERT_EQ(d.EntMarkN, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TJwwEntMark& e = d.EntMark[i];
    EXPECT_EQ(e.att.Col, 6);
    EXPECT_EQ(e.bai, marks[i].wantBai);
    EXPECT_EQ(e.cod, marks[i].wantCod);
    EXPECT_EQ(e.ang, 45);
  }
}

TEST(BuilderEntities, ArcsAndCircleSolidsStoreTheirValues) {
  TJGdata d;
  d.A_SCol(123);
  // A_Arc takes the angles before the flatness: 10 and 20 are sa and ea, 1e-10 is he and 30 is ka.
  // A flatness this close to zero is stored as 1, while the -0.5 of the next arc keeps its sign.
  d.A_Arc(1, 2, 3, 10, 20, 1e-10, 30);
  d.A_Arc(1, 2, 3, 10, 20, -0.5, 30);
  EXPECT_EQ(d.EntArc[0].he, 1.0);
  EXPECT_EQ(d.EntArc[1].he, -0.5);
  EXPECT_EQ(d.EntArc[1].sa, 10);
  EXPECT_EQ(d.EntArc[1].ea, 20);
  EXPECT_EQ(d.EntArc[1].ka, 30);

  // Flatness before the angles in the circle solids' parameters.
  d.A_SolidC(1, 2, 3, 0.5, 0.1, 0.2, 0.3, -1);
  const TJwwEntSldC& c = d.EntSldC[0];
  EXPECT_EQ(c.Color, 123);
  EXPECT_EQ((std::array<double, 7>{c.cx, c.cy, c.cr, c.he, c.ka, c.sa, c.da}),
            (std::array<double, 7>{1, 2, 3, 0.5, 0.1, 0.2, 0.3}));
  EXPECT_EQ(c.fl, -1);
  // The last argument is the inner radius here, not a code as in A_SolidC. It must be smaller than
  // the outer radius, 2 against 3, for the ring to be added.
  d.A_SolidG(1, 2, 3, 0.5, 0.1, 0.2, 0.3, 2);
  const TJwwEntSldD& g = d.EntSldG[0];
  EXPECT_EQ((std::array<double, 8>{g.cx, g.cy, g.cr, g.he, g.ka, g.sa, g.da, g.ri}),
            (std::array<double, 8>{1, 2, 3, 0.5, 0.1, 0.2, 0.3, 2}));
  EXPECT_EQ(Kinds(d), (std::vector<int32_t>{ykArc, ykArc, ykSldC, ykSldG}));
}

TEST(BuilderEntities, TextsTakeTheirKindFromTheTableOrTheFreeSize) {
  TJGdata d;
  // The table entry holds width, height, spacing and colour in this order. Choosing kind 3 must
  // bring in these values, and neither the 9s passed to A_Mjs nor the working colour 2 may reach
  // the text.
  d.Mojisyu[3] = TJwwMojisyu{4, 5, 0.5, 7};
  d.A_Col(2, 0);
  d.A_Mbs(6);
  d.A_Font(u"F");
  d.A_Mjs(3, 9, 9, 9, 9, 0);
  // The number 10 is out of range and is stored as 0, as is the -1 below, while 9 is kept. The
  // blanks around the A stay in the stored string, even though a text made of blanks alone would
  // be rejected.
  d.A_Text(10, 1, 2, 3, 4, u" A ");
  // Kind 0 has no table entry behind it: the sizes and the colour 8 given here go into the texts
  // that follow.
  d.A_Mjs(0, 2.5, 3.5, 0.25, 8, 0);
  d.A_Text(-1, 1, 2, 3, 4, u"B");
  d.A_Text(9, 1, 2, 3, 4, u"C");
  ASSERT_EQ(d.EntTextN, 3);
  const TJwwEntText& k = d.EntText[0];
  EXPECT_EQ(k.no, 0);
  EXPECT_EQ(k.cn, 3);
  EXPECT_EQ(k.cc, 6);
  EXPECT_EQ((std::array<double, 3>{k.mw, k.mh, k.md}), (std::array<double, 3>{4, 5, 0.5}));
  EXPECT_EQ(k.att.Col, 7);
  EXPECT_EQ(k.fo, u"F");
  EXPECT_EQ(k.st, u" A ");
  EXPECT_EQ((std::array<double, 4>{k.x1, k.y1, k.x2, k.y2}), (std::array<double, 4>{1, 2, 3, 4}));
  const TJwwEntText& f = d.EntText[1];
  EXPECT_EQ(f.no, 0);
  EXPECT_EQ(f.cn, 0);
  EXPECT_EQ((std::array<double, 3>{f.mw, f.mh, f.md}), (std::array<double, 3>{2.5, 3.5, 0.25}));
  EXPECT_EQ(f.att.Col, 8);
  EXPECT_EQ(d.EntText[2].no, 9);
}

TEST(BuilderEntities, DimensionTextIsTheLengthWhenBlank) {
  struct Case {
    const char* caption;
    double x2, y2;
    std::u16string m;
    std::u16string want;
  };
  // The generated text is the distance between the two points, rounded to ten decimals and written
  // without trailing zeros: 0.123456789012345 rounds to 0.1234567890 and appears as 0.123456789.
  // The ideographic space counts as blank, and a text with other characters is stored with its own
  // blanks.
  const Case cases[] = {
      {"3-4-5", 3, 4, u"", u"5"},
      {"blanks", 3, 4, u" \u3000", u"5"},
      {"own text kept", 3, 4, u" 12 ", u" 12 "},
      {"rounded to 1e-10", 0.123456789012345, 0, u"", u"0.123456789"},
      // Halves are decided in extended precision: in doubles these would round up.
      {"1.5e-10", 1.5e-10, 0, u"", u"1E-10"},
      {"4.5e-10", 4.5e-10, 0, u"", u"4E-10"},
      {"1.15e-9", 1.15e-9, 0, u"", u"1.1E-9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TJGdata d;
    // The dimension starts at the origin, so its length is the root of x2 squared plus y2 squared.
    // The text vector 1, 0 is not zero, as a zero vector would cause rejection.
    d.A_Dim(0, 0, c.x2, c.y2, 1, 1, 1, 0, c.m);
    ASSERT_EQ(d.EntDimN, 1);
    EXPECT_EQ(d.EntDim[0].txt.st, c.want);
  }
}

TEST(BuilderEntities, DimensionParts) {
  TJGdata d;
  d.Mojisyu[2] = TJwwMojisyu{4, 5, 0.5, 7};
  d.A_LGrp(1);
  d.A_Col(3, 0);
  d.A_Mjs(2, 0, 0, 0, 0, 0);
  d.A_Mbs(4);
  d.A_Font(u"F");
  d.A_Attr(2);
  d.A_Dim(1, 2, 3, 4, 5, 6, 7, 8, u"m");
  ASSERT_EQ(Kinds(d), std::vector<int32_t>{ykDim});
  const TJwwEntDim& e = d.EntDim[0];
  // Group 1, colour 3 and Attr 2 were set above; the line type 1 and the zeros are the initial
  // values of a new object. The dimension and its line both carry this record.
  const TJwwEntAttr work{0, 1, 0, 3, 1, 0, 2};
  EXPECT_TRUE(SameAttr(e.att, work));
  EXPECT_TRUE(SameAttr(e.lin.att, work));
  EXPECT_EQ(e.lin.CrvNo, 0);
  EXPECT_EQ((std::array<double, 4>{e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2}),
            (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_EQ(e.txt.no, 2);
  EXPECT_EQ(e.txt.cn, 2);
  EXPECT_EQ(e.txt.cc, 4);
  // The text part takes the colour of its kind from the table, not the working colour 3 of the
  // line part, but shares the other attributes such as the group.
  EXPECT_EQ(e.txt.att.Col, 7);
  EXPECT_EQ(e.txt.att.LGrp, 1);
  EXPECT_EQ((std::array<double, 3>{e.txt.mw, e.txt.mh, e.txt.md}),
            (std::array<double, 3>{4, 5, 0.5}));
  EXPECT_EQ((std::array<double, 4>{e.txt.x1, e.txt.y1, e.txt.x2, e.txt.y2}),
            (std::array<double, 4>{5, 6, 7, 8}));
  EXPECT_EQ(e.txt.fo, u"F");
  EXPECT_EQ(e.txt.st, u"m");
}

// --- The forms with their own attributes ------------------------------------------

struct AtCase {
  const char* caption;
  std::function<void(TJGdata&)> add;             // through the at form
  std::function<TJwwEntAttr(const TJGdata&)> att;  // the new element's attributes
};

TEST(BuilderAtForms, NewElementTakesTheGivenAttributes) {
  const AtCase cases[] = {
      {"line", [](TJGdata& d) { d.A_Line(kAt, 0, 0, 1, 0); },
       [](const TJGdata& d) { return d.EntLine[0].att; }},
      {"point: the point colour too", [](TJGdata& d) { d.A_Ten(kAt, 0, 0); },
       [](const TJGdata& d) { return d.EntPnt[0].att; }},
      {"mark", [](TJGdata& d) { d.A_Mark(kAt, 0, 0, 1, 0, 1); },
       [](const TJGdata& d) { return d.EntMark[0].att; }},
      {"circle", [](TJGdata& d) { d.A_Circle(kAt, 0, 0, 1); },
       [](const TJGdata& d) { return d.EntCirc[0].att; }},
      {"arc", [](TJGdata& d) { d.A_Arc(kAt, 0, 0, 1, 0, 90, 1, 0); },
       [](const TJGdata& d) { return d.EntArc[0].att; }},
      {"text of kind 3: the colour too", [](TJGdata& d) {
         // Kind 3 is selected so that its colour competes with the one passed in. In the form with
         // its own attributes the passed colour wins, unlike in the ordinary form of A_Text.
         d.A_Mjs(3, 0, 0, 0, 0, 0);
         d.A_Text(kAt, 0, 0, 0, 1, 0, u"T");
       },
       [](const TJGdata& d) { return d.EntText[0].att; }},
      {"two-point solid", [](TJGdata& d) { d.A_Solid2(kAt, 0, 0, 1, 0); },
       [](const TJGdata& d) { return d.EntSld2[0].att; }},
      {"triangle", [](TJGdata& d) { d.A_Solid3(kAt, 0, 0, 1, 0, 0, 1); },
       [](const TJGdata& d) { return d.EntSld3[0].att; }},
      {"circle solid", [](TJGdata& d) { d.A_SolidC(kAt, 0, 0, 1, 1, 0, 0, 1, 0); },
       [](const TJGdata& d) { return d.EntSldC[0].att; }},
      {"second circle solid", [](TJGdata& d) { d.A_SolidD(kAt, 0, 0, 1, 1, 0, 0, 1, 0); },
       [](const TJGdata& d) { return d.EntSldE[0].att; }},
      {"ring 1", [](TJGdata& d) { d.A_SolidO(kAt, 0, 0, 2, 1, 0, 0, 1, 1); },
       [](const TJGdata& d) { return d.EntSldO[0].att; }},
      {"ring 2", [](TJGdata& d) { d.A_SolidG(kAt, 0, 0, 2, 1, 0, 0, 1, 1); },
       [](const TJGdata& d) { return d.EntSldG[0].att; }},
  };
  for (const AtCase& c : cases) {
    SCOPED_TRACE(c.caption);
    TJGdata d;
    // The working colour and Attr are given values other than those of kAt, 1 against 6 and 1
    // against 2, so a method that stores the working set, or overwrites it with kAt, is caught.
    d.A_Col(1, 0);
    d.A_Attr(1);
    c.add(d);
    // Stops the test if the entity was rejected, because the accessor below reads element 0 of the
    // array for its kind.
    ASSERT_EQ(d.EntN, 1);
    EXPECT_TRUE(SameAttr(c.att(d), kAt));
    // The working attributes are not touched.
    EXPECT_EQ(d.w_Col, 1);
    EXPECT_EQ(d.w_Attr, 1);
  }
}

TEST(BuilderAtForms, RejectedEntityChangesNothing) {
  const std::function<void(TJGdata&)> rejected[] = {
      [](TJGdata& d) { d.A_Line(kAt, 1, 1, 1, 1); },
      [](TJGdata& d) { d.A_Circle(kAt, 0, 0, 0); },
      [](TJGdata& d) { d.A_Arc(kAt, 0, 0, -1, 0, 90, 1, 0); },
      [](TJGdata& d) { d.A_Text(kAt, 0, 0, 0, 0, 0, u"T"); },
      [](TJGdata& d) { d.A_Dim(kAt, 0, 0, 0, 0, 0, 0, 1, 0, u"T"); },
      [](TJGdata& d) { d.A_Solid2(kAt, 0, 0, 0, 0); },
      [](TJGdata& d) { d.A_Solid3(kAt, 0, 0, 0, 0, 1, 1); },
      [](TJGdata& d) { d.A_Solid4(kAt, 0, 0, 1, 0, 0, 0, 0, 1); },
      [](TJGdata& d) { d.A_SolidC(kAt, 0, 0, 1, 1, 0, 0, 1, 1); },
      [](TJGdata& d) { d.A_SolidD(kAt, 0, 0, 1, 1, 0, 0, 1, -1); },
      [](TJGdata& d) { d.A_SolidO(kAt, 0, 0, 1, 1, 0, 0, 1, 1); },
      [](TJGdata& d) { d.A_SolidG(kAt, 0, 0, 1, 1, 0, 0, 1, 2); },
  };
  // These cases have no captions, so a failure reports the position in the list, counted from 0.
  int n = 0;
  for (const auto& add : rejected) {
    SCOPED_TRACE(n++);
    TJGdata d;
    d.A_Line(0, 0, 1, 0);  // an earlier element must keep its attributes
    // A copy, not a reference: a reference would follow a wrongly changed element and the
    // comparison below would hold regardless.
    const TJwwEntAttr before = d.EntLine[0].att;
    add(d);
    EXPECT_EQ(d.EntN, 1);
    EXPECT_TRUE(SameAttr(d.EntLine[0].att, before));
  }
}

TEST(BuilderAtForms, DimensionTextKeepsTheColourOfItsKind) {
  TJGdata d;
  d.Mojisyu[4] = TJwwMojisyu{1, 1, 0, 9};
  d.A_Mjs(4, 0, 0, 0, 0, 0);
  d.A_Dim(kAt, 0, 0, 1, 0, 0, 1, 1, 0, u"");
  // The second dimension uses the free size with colour 5. That colour must not appear: its text
  // is expected to carry the colour of kAt, 6.
  d.A_Mjs(0, 2, 2, 0, 5, 0);
  d.A_Dim(kAt, 0, 0, 1, 0, 0, 1, 1, 0, u"");
  ASSERT_EQ(d.EntDimN, 2);
  for (const TJwwEntDim& e : {d.EntDim[0], d.EntDim[1]}) {
    EXPECT_TRUE(SameAttr(e.att, kAt));
    EXPECT_TRUE(SameAttr(e.lin.att, kAt));
  }
  // The expected record for the first text is kAt with just the colour exchanged for the 9 of kind
  // 4, so the group, layer and other fields must still come from the caller.
  TJwwEntAttr kind = kAt;
  kind.Col = 9;
  EXPECT_TRUE(SameAttr(d.EntDim[0].txt.att, kind));
  EXPECT_TRUE(SameAttr(d.EntDim[1].txt.att, kAt));  // free size: the given colour
  // The empty text was replaced by the length of the line from 0, 0 to 1, 0, so this form fills in
  // the text like the ordinary one.
  EXPECT_EQ(d.EntDim[0].txt.st, u"1");
}

}  // namespace
