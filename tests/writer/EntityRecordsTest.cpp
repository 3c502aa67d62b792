// Entity records of the reply: exact text and the degeneracy rules.
#include <gtest/gtest.h>

#include "JwwGaibu.h"
#include "WriterCases.h"

using writertest::RunCases;

namespace {

// A line is left out only when both coordinate differences are smaller than 1e-10. One larger
// difference is enough to keep it, and a difference of exactly 1e-10 already counts as larger, so
// 0.99e-10 in both directions gives nothing while 1e-10 in y alone gives a record.
TEST(EntityRecords, Lines) {
  RunCases({
      {"line", [](TJGdata& d) { d.S_Line(0, 0, 10, 5); }, {u"0 0 10 5"}},
      {"one point", [](TJGdata& d) { d.S_Line(1, 1, 1, 1); }, {}},
      {"one coordinate differs", [](TJGdata& d) { d.S_Line(0, 0, 0, 5); }, {u"0 0 0 5"}},
      {"within the tolerance", [](TJGdata& d) { d.S_Line(0, 0, 0.99e-10, -0.99e-10); }, {}},
      {"at the tolerance", [](TJGdata& d) { d.S_Line(0, 0, 0, 1e-10); },
       {u"0 0 0 1E-10"}},
      {"negative and fractional", [](TJGdata& d) { d.S_Line(-1.5, 0.25, 3, -7); },
       {u"-1.5 0.25 3 -7"}},
      {"markers",
       [](TJGdata& d) {
         // The marker calls write their records unconditionally, even with nothing between them.
         // S_PLine puts the same pair around its segments.
         d.S_PLineStart();
         d.S_PLineEnd();
       },
       {u"pl", u"#"}},
  });
}

TEST(EntityRecords, Polylines) {
  // The number of buffered segments decides between a bare line and a "pl" ... "#" group, and it
  // is taken before zero-length segments are dropped. The segments then follow the same rule as
  // single lines.
  RunCases({
      {"nothing buffered", [](TJGdata& d) { d.S_PLine(); }, {}},
      {"one segment: a plain line",
       [](TJGdata& d) {
         d.S_PLineSet(0, 0, 1, 0);
         d.S_PLine();
       },
       {u"0 0 1 0"}},
      {"one zero-length segment",
       [](TJGdata& d) {
         // A single buffered segment takes the plain line path, so a zero-length one leaves no
         // markers behind either.
         d.S_PLineSet(1, 1, 1, 1);
         d.S_PLine();
       },
       {}},
      {"three segments, the middle one of zero length",
       [](TJGdata& d) {
         // Three segments are buffered, so the markers are written. The middle one is then
         // dropped, which leaves two lines between them.
         d.S_PLineSet(0, 0, 1, 0);
         d.S_PLineSet(1, 0, 1, 0);
         d.S_PLineSet(1, 0, 1, 1);
         d.S_PLine();
       },
       {u"pl", u"0 0 1 0", u"1 0 1 1", u"#"}},
      {"every segment dropped: the markers stay",
       [](TJGdata& d) {
         // Two buffered segments choose the marker form although neither survives, so the reply
         // holds an empty group.
         d.S_PLineSet(0, 0, 0, 0);
         d.S_PLineSet(1, 1, 1, 1);
         d.S_PLine();
       },
       {u"pl", u"#"}},
      {"written twice, then extended",
       [](TJGdata& d) {
         // Writing does not empty the buffer: the second S_PLine repeats the segment, and the
         // third writes it again with the added one, now between markers. A caller that starts a
         // new polyline must call S_PLineReset first.
         d.S_PLineSet(0, 0, 1, 0);
         d.S_PLine();
         d.S_PLine();
         d.S_PLineSet(1, 0, 2, 0);
         d.S_PLine();
       },
       {u"0 0 1 0", u"0 0 1 0", u"pl", u"0 0 1 0", u"1 0 2 0", u"#"}},
      {"reset",
       [](TJGdata& d) {
         // The reset discards both unwritten segments. The one added afterwards is then alone in
         // the buffer and comes out as a plain line.
         d.S_PLineSet(0, 0, 1, 0);
         d.S_PLineSet(1, 0, 2, 0);
         d.S_PLineReset();
         d.S_PLine();
         d.S_PLineSet(5, 5, 6, 6);
         d.S_PLine();
       },
       {u"5 5 6 6"}},
  });
}

// The segment array is exactly as long as its count after each S_PLineSet, with no spare slots at
// the end.
TEST(EntityRecords, PolylineBufferGrowsByOne) {
  TJGdata d;
  for (int i = 1; i <= 3; ++i) {
    d.S_PLineSet(i, 0, i + 1, 0);
    EXPECT_EQ(d.t_PLineN, i);
    EXPECT_EQ(d.t_PLine.size(), static_cast<size_t>(i));
  }
  // Index 2 is the third segment, which ran from x = 3 to x = 4.
  EXPECT_EQ(d.t_PLine[2].x1, 3);
  EXPECT_EQ(d.t_PLine[2].x2, 4);
  d.S_PLine();
  EXPECT_EQ(d.t_PLineN, 3);
  d.S_PLineReset();
  EXPECT_EQ(d.t_PLineN, 0);
  EXPECT_TRUE(d.t_PLine.empty());
  // Three lines and two markers make five records. The reset clears the segments only, so what was
  // already written to the reply stays.
  EXPECT_EQ(d.t_MemN, 5);
}

TEST(EntityRecords, PointsAndMarks) {
  RunCases({
      {"point", [](TJGdata& d) { d.S_Ten(1.5, -2); }, {u"pt 1.5 -2"}},
      {"point without a check", [](TJGdata& d) { d.S_Ten(0, 0); }, {u"pt 0 0"}},
      {"mark", [](TJGdata& d) { d.S_Mark(1, 2, 0.5, 45, 3); }, {u"pt 1 2 0.5 45 3"}},
      {"mark codes",
       [](TJGdata& d) {
         // Codes from -7 to 11 pass unchanged. 12 and -8 lie just outside that range and are
         // written as -3 instead of being dropped.
         for (int32_t c : {12, -8, -7, 11}) d.S_Mark(0, 0, 1, 0, c);
       },
       {u"pt 0 0 1 0 -3", u"pt 0 0 1 0 -3", u"pt 0 0 1 0 -7", u"pt 0 0 1 0 11"}},
      {"zero factors",
       [](TJGdata& d) {
         // A factor within 1e-10 of zero is replaced by 1, the limit included, so -1e-10 gives 1.
         // A factor of -2e-10 is beyond it and keeps its value and sign.
         d.S_Mark(0, 0, 0, 0, 1);
         d.S_Mark(0, 0, -1e-10, 0, 1);
         d.S_Mark(0, 0, -2e-10, 0, 1);
       },
       {u"pt 0 0 1 0 1", u"pt 0 0 1 0 1", u"pt 0 0 -2E-10 0 1"}},
  });
}

// A radius must be greater than 1e-10, so zero, negative and limit values write nothing. Arc
// angles are not brought into a range: 450, -30 and 370 come out as given.
TEST(EntityRecords, CirclesAndArcs) {
  RunCases({
      {"circle", [](TJGdata& d) { d.S_Circle(0, 0, 5); }, {u"ci 0 0 5"}},
      {"radius 0, -1, at the tolerance",
       [](TJGdata& d) {
         d.S_Circle(0, 0, 0);
         d.S_Circle(0, 0, -1);
         d.S_Circle(0, 0, 1e-10);
       },
       {}},
      {"arc", [](TJGdata& d) { d.S_Arc(0, 0, 10, 0, 90, 1, 0); },
       {u"ci 0 0 10 0 90 1 0"}},
      {"angles unchanged, elliptic and mirrored",
       [](TJGdata& d) { d.S_Arc(1, 2, 3, 450, -30, -0.5, 370); },
       {u"ci 1 2 3 450 -30 -0.5 370"}},
      {"degenerate arcs",
       [](TJGdata& d) {
         // The first two calls fail on the sixth argument, which is compared by magnitude: -1e-10
         // is too small, though -0.5 above is accepted. The last two fail on the radius.
         d.S_Arc(0, 0, 10, 0, 90, 0, 0);
         d.S_Arc(0, 0, 10, 0, 90, -1e-10, 0);
         d.S_Arc(0, 0, 0, 0, 90, 1, 0);
         d.S_Arc(0, 0, -10, 0, 90, 1, 0);
       },
       {}},
  });
}

TEST(EntityRecords, Texts) {
  RunCases({
      {"text", [](TJGdata& d) { d.S_Text(0, 0, 0, 10, 0, u"ABC"); },
       {u"ch 0 0 10 0 \"ABC"}},
      {"keywords",
       [](TJGdata& d) {
         // Numbers 1 to 9 each have their own keyword, from "cv" for 1 to "c2" for 9. The others
         // tried here, -1, 0, 10 and 12, fall back to "ch".
         for (int32_t no = -1; no <= 10; ++no) d.S_Text(no, 0, 0, 1, 0, u"x");
         d.S_Text(12, 0, 0, 1, 0, u"x");
       },
       {u"ch 0 0 1 0 \"x", u"ch 0 0 1 0 \"x", u"cv 0 0 1 0 \"x", u"cs 0 0 1 0 \"x",
        u"cr 0 0 1 0 \"x", u"co 0 0 1 0 \"x", u"cp 0 0 1 0 \"x", u"ct 0 0 1 0 \"x",
        u"ck 0 0 1 0 \"x", u"cz 0 0 1 0 \"x", u"c2 0 0 1 0 \"x", u"ch 0 0 1 0 \"x",
        u"ch 0 0 1 0 \"x"}},
      {"blank texts",
       [](TJGdata& d) {
         // Ideographic spaces and tabs count as blank just like ordinary spaces, and a blank text
         // writes no record at all.
         d.S_Text(0, 0, 0, 1, 0, u"");
         d.S_Text(0, 0, 0, 1, 0, u"   ");
         d.S_Text(0, 0, 0, 1, 0, u"\u3000 \u3000");
         d.S_Text(0, 0, 0, 1, 0, u"\t\t");
       },
       {}},
      {"spaces kept, quotes and equals signs too",
       [](TJGdata& d) { d.S_Text(1, 2, 3, 0, 1, u"  a \"b\" = c  "); },
       {u"cv 2 3 0 1 \"  a \"b\" = c  "}},
      {"zero vector",
       [](TJGdata& d) {
         // The text vector is dropped when both components are within 1e-10 of zero, the limit
         // included. This is stricter than the rule for lines, where a difference of exactly 1e-10
         // is kept.
         d.S_Text(0, 0, 0, 0, 0, u"A");
         d.S_Text(0, 0, 0, 1e-10, -1e-10, u"A");
       },
       {}},
      {"vector just beyond the tolerance", [](TJGdata& d) { d.S_Text(0, 0, 0, 0, 2e-10, u"A"); },
       {u"ch 0 0 0 2E-10 \"A"}},
      {"a line break cannot start a record",
       [](TJGdata& d) { d.S_Text(0, 0, 0, 1, 0, u"A\r\nlc5\n0 0 1 1\x1f"); },
       {u"ch 0 0 1 0 \"Alc50 0 1 1"}},
      {"non-ASCII text", [](TJGdata& d) { d.S_Text(0, 0, 0, 1, 0, u"\u65E5\u672C \U0001F600"); },
       {u"ch 0 0 1 0 \"\u65E5\u672C \U0001F600"}},
  });
}

// A dimension is three records in a fixed order: "msg", the line and a "cs" text. It is written
// whole or not at all, so a zero-length line or a zero text vector suppresses all three. A blank
// text is replaced by the line's length, as in 3 and 4 giving 5, rounded to ten decimals: the root
// of 0.05 becomes 0.2236067977.
TEST(EntityRecords, Dimensions) {
  RunCases({
      {"blank text: the length",
       [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 1, 0, u" "); },
       {u"msg", u"0 0 3 4", u"cs 1 1 1 0 \"5"}},
      {"empty text", [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 1, 0, u""); },
       {u"msg", u"0 0 3 4", u"cs 1 1 1 0 \"5"}},
      {"length rounded to 1e-10",
       [](TJGdata& d) { d.S_Dim(0, 0, 0.1, 0.2, 0, 0, 1, 0, u""); },
       {u"msg", u"0 0 0.1 0.2", u"cs 0 0 1 0 \"0.2236067977"}},
      {"own text with spaces",
       [](TJGdata& d) { d.S_Dim(0, 0, 10, 0, 5, 1, 1, 0, u" 1,000 mm"); },
       {u"msg", u"0 0 10 0", u"cs 5 1 1 0 \" 1,000 mm"}},
      {"a line break cannot start a record",
       [](TJGdata& d) { d.S_Dim(0, 0, 10, 0, 5, 1, 1, 0, u"10\r\n#"); },
       {u"msg", u"0 0 10 0", u"cs 5 1 1 0 \"10#"}},
      {"zero-length line",
       [](TJGdata& d) { d.S_Dim(1, 1, 1, 1 + 0.5e-10, 0, 0, 1, 0, u"A"); }, {}},
      {"zero text vector", [](TJGdata& d) { d.S_Dim(0, 0, 10, 0, 0, 0, 0, 1e-10, u"A"); },
       {}},
      {"long line",
       [](TJGdata& d) { d.S_Dim(0, 0, 1e150, 0, 0, 0, 1, 0, u""); },
       {u"msg", u"0 0 1E150 0", u"cs 0 0 1 0 \"1E150"}},
  });
}

TEST(EntityRecords, PolygonSolids) {
  // When two neighbouring corners of a quadrilateral coincide, one of them is dropped and a
  // triangle remains; corners 1 and 4 count as neighbours. When opposite corners coincide, nothing
  // is written.
  RunCases({
      {"two points", [](TJGdata& d) { d.S_Solid2(0, 0, 1, 1); }, {u"sl 0 0 1 1"}},
      {"two points in one place", [](TJGdata& d) { d.S_Solid2(1, 1, 1 + 0.5e-10, 1); }, {}},
      {"triangle", [](TJGdata& d) { d.S_Solid3(0, 0, 1, 0, 1, 1); }, {u"sl 0 0 1 0 1 1"}},
      {"triangles with two corners in one place",
       [](TJGdata& d) {
         // The three calls cover the pairs 1-2, 2-3 and 1-3. A triangle with such a pair is not
         // reduced to a two-point solid but dropped.
         d.S_Solid3(0, 0, 0, 0, 1, 1);
         d.S_Solid3(0, 0, 1, 1, 1, 1);
         d.S_Solid3(0, 0, 1, 1, 0, 0);
       },
       {}},
      {"quadrilateral", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 0, 1); },
       {u"sl 0 0 1 0 1 1 0 1"}},
      {"corner 1 = corner 2: triangle 1 3 4",
       [](TJGdata& d) { d.S_Solid4(0, 0, 0, 0, 1, 0, 1, 1); }, {u"sl 0 0 1 0 1 1"}},
      {"corner 1 = corner 3: nothing", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 0, 0, 0, 1); },
       {}},
      {"corner 1 = corner 4: triangle 1 2 3",
       [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 0, 0); }, {u"sl 0 0 1 0 1 1"}},
      {"corner 2 = corner 3: triangle 1 2 4",
       [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 0, 0, 1); }, {u"sl 0 0 1 0 0 1"}},
      {"corner 2 = corner 4: nothing", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 0); },
       {}},
      {"corner 3 = corner 4: triangle 1 2 3",
       [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 1); }, {u"sl 0 0 1 0 1 1"}},
      {"three corners in one place",
       [](TJGdata& d) {
         // With three equal corners an opposite pair always coincides as well, so no triangle may
         // come out.
         d.S_Solid4(0, 0, 0, 0, 0, 0, 1, 1);
         d.S_Solid4(0, 0, 1, 1, 1, 1, 1, 1);
         d.S_Solid4(2, 2, 0, 0, 0, 0, 0, 0);
       },
       {}},
      {"all in one place", [](TJGdata& d) { d.S_Solid4(0, 0, 0, 0, 0, 0, 0, 0); }, {}},
  });
}

TEST(EntityRecords, CircularSolids) {
  RunCases({
      {"circle solid codes",
       [](TJGdata& d) {
         // Only 100, 5, 0 and -1 are accepted, so eight calls give four records. Any of the other
         // codes tried here drops the solid.
         for (int32_t c : {100, 5, 0, -1, 1, 2, 99, -2}) d.S_SolidC(1, 2, 3, 1, 0, 0.5, -1.5, c);
       },
       {u"sc 1 2 3 1 0 0.5 -1.5 100", u"sc 1 2 3 1 0 0.5 -1.5 5", u"sc 1 2 3 1 0 0.5 -1.5 0",
        u"sc 1 2 3 1 0 0.5 -1.5 -1"}},
      {"second circle solid codes",
       [](TJGdata& d) {
         // This writer accepts fewer codes than S_SolidC: 5 and -1 give nothing here.
         for (int32_t c : {100, 5, 0, -1}) d.S_SolidD(1, 2, 3, 0.5, 0.25, 0, 6.25, c);
       },
       {u"se 1 2 3 0.5 0.25 0 6.25 100", u"se 1 2 3 0.5 0.25 0 6.25 0"}},
      {"degenerate circle solids",
       [](TJGdata& d) {
         // The radius must exceed 1e-10, and the fourth argument must do so in magnitude. A valid
         // code does not save a degenerate solid.
         d.S_SolidC(0, 0, 1e-10, 1, 0, 0, 1, 100);
         d.S_SolidC(0, 0, 1, 1e-10, 0, 0, 1, 100);
         d.S_SolidC(0, 0, 1, -1e-10, 0, 0, 1, 100);
         d.S_SolidD(0, 0, 0, 1, 0, 0, 1, 100);
         d.S_SolidD(0, 0, 1, 0, 0, 0, 1, 0);
       },
       {}},
      {"rings", [](TJGdata& d) {
         d.S_SolidO(0, 0, 10, 1, 0, 0, 3, 9.99);
         d.S_SolidG(0, 0, 10, -1, 0.5, 1, -3, 2);
       },
       {u"so 0 0 10 1 0 0 3 9.99", u"sg 0 0 10 -1 0.5 1 -3 2"}},
      {"degenerate rings",
       [](TJGdata& d) {
         // Both ring writers have the same signature, so one list of bad rings runs through each.
         // The inner radius, the last argument, must exceed 1e-10 and stay below the outer one by
         // more than the tolerance: 10, 10 - 1e-10 and 11 all fail against an outer radius of 10.
         for (auto ring : {&TJGdata::S_SolidO, &TJGdata::S_SolidG}) {
           (d.*ring)(0, 0, 10, 1, 0, 0, 3, 10);
           (d.*ring)(0, 0, 10, 1, 0, 0, 3, 10 - 1e-10);
           (d.*ring)(0, 0, 10, 1, 0, 0, 3, 11);
           (d.*ring)(0, 0, 10, 1, 0, 0, 3, 1e-10);
           (d.*ring)(0, 0, 10, 1, 0, 0, 3, -1);
           (d.*ring)(0, 0, 10, 0, 0, 0, 3, 5);
           (d.*ring)(0, 0, 1e-10, 1, 0, 0, 3, 5);
         }
       },
       {}},
  });
}

}  // namespace
