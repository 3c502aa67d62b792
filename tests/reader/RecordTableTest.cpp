// The record table: which rule takes a line, by code and token count, in the
// table's order. A line whose count test fails falls through to the later
// rules, to the line rule (exactly four tokens) or to nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ReaderTestUtil.h"

namespace {

using vexa_test::CheckStoreInvariants;
using vexa_test::ReadText;

struct RuleCase {
  std::string line;
  int32_t yn;  // kind of the one entity the line adds, 0 for none
};

const RuleCase kRuleCases[] = {
    // 33-34: circles and arcs; five to seven tokens fit neither.
    {"ci 1 2 3", ykCirc},
    {"ci 1 2 3 4", 0},
    {"ci 1 2 3 4 5", 0},
    {"ci 1 2 3 4 5 6", 0},
    {"ci 1 2 3 4 5 6 7", ykArc},
    {"ci 1 2 3 4 5 6 7 8 9", ykArc},
    {"ci 1 2 3 ", 0},  // a trailing blank counts a fifth token
    {"ci 1 2", 0},
    // 35: the ten text codes need six tokens; with four they make a line.
    {"ch 1 2 3 4 \"t", ykText},
    {"cv 1 2 3 4 t", ykText},
    {"cs 1 2 3 4 \"t", ykText},
    {"cr 1 2 3 4 \"t", ykText},
    {"co 1 2 3 4 \"t", ykText},
    {"cp 1 2 3 4 \"t", ykText},
    {"ct 1 2 3 4 \"t", ykText},
    {"ck 1 2 3 4 \"t", ykText},
    {"cz 1 2 3 4 \"t", ykText},
    {"c2 1 2 3 4 \"t", ykText},
    {"ch 1 2 3 4", 0},
    {"ch 1 2 3", ykLine},
    {"c3 1 2 3 4 \"t", 0},
    // 36-37: point, mark.
    {"pt 1 2", ykPnt},
    {"pt 1 2 3", ykLine},
    {"pt 1 2 3 4", 0},
    {"pt 1 2 3 4 5", ykMark},
    {"pt 1 2 3 4 5 6", ykMark},
    {"pt 1", 0},
    // 38: block reference; "bl" in small letters is another code.
    {"BL 1 2 name", ykBlk},
    {"BL 1 2", 0},
    {"bl 1 2 name", ykLine},
    // 39-41: polygon solids by their count of numbers.
    {"sl 0 0", 0},
    {"sl 0 0 1", ykLine},
    {"sl 0 0 1 1", ykSld2},
    {"sl 0 0 1 1 2", 0},
    {"sl 0 0 1 0 1 1", ykSld3},
    {"sl 0 0 1 0 1 1 0", 0},
    {"sl 0 0 1 0 1 1 0 1", ykSld4},
    {"sl 0 0 1 0 1 1 0 1 9", ykSld4},
    // 42-45: round solids need nine tokens.
    {"sc 1 2 3 1 0 0 6.28 100", ykSldC},
    {"se 1 2 3 1 0 0 6.28 100", ykSldE},
    {"so 1 2 3 1 0 0 6.28 1", ykSldO},
    {"sg 1 2 3 1 0 0 6.28 1", ykSldG},
    {"sc 1 2 3 1 0 0 6.28", 0},
    {"se 1 2 3 1", 0},
    {"so 1 2 3", ykLine},
    {"sg 1", 0},
    // 46: anything else with exactly four tokens is a line.
    {"1 2 3 4", ykLine},
    {"1 2 3", 0},
    {"1 2 3 4 5", 0},
    {"a b c d", ykLine},
    {"Ci 1 2 3", ykLine},
    // Header codes whose count test fails fall through to the line rule.
    {"hs 1 2 3", ykLine},
    {"hn 1 2 3", ykLine},
    {"hcw 1 2 3", ykLine},
    {"hrgb 1 2 3", ykLine},
    {"hk 1 2 3", 0},   // "hk" takes any count from two
    {"hzs 1 2 3", 0},  // "hzs" takes any count from three
    {"hp1 2 3 4", 0},  // "hp" takes any count from three
    {"hp1 2 3", 0},
    // Attribute codes take every count, four included.
    {"lg1 2 3 4", 0},
    {"lc1 2 3 4", 0},
    {"z1 2 3 4", 0},
    {"pl 2 3 4", 0},
    {"# 2 3 4", 0},
    {"bz 2 3 4", 0},
    {"hhp1 2 3 4", 0},
    {"file= 2 3 4", 0},
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.line; }

class RecordTableTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RecordTableTest, TakesTheLineByCodeAndCount) {
  const RuleCase& c = GetParam();
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, c.line + "\n"));
  if (c.yn == 0) {
    EXPECT_EQ(jg.EntN, 0) << c.line;
  } else {
    ASSERT_EQ(jg.EntN, 1) << c.line;
    EXPECT_EQ(jg.EntNo[0].yn, c.yn) << c.line;
    EXPECT_EQ(jg.EntNo[0].no, 0) << c.line;
  }
  EXPECT_EQ(CheckStoreInvariants(jg), "") << c.line;
}

INSTANTIATE_TEST_SUITE_P(Rules, RecordTableTest, ::testing::ValuesIn(kRuleCases));

TEST(RecordTable, LineFromAFailedHeaderReadsTheCodeAsZero) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "hs 1 2 3\npt 5 6 7\n"));
  ASSERT_EQ(jg.EntLineN, 2);
  EXPECT_EQ(jg.EntLine[0].x1, 0.0);
  EXPECT_EQ(jg.EntLine[0].y1, 1.0);
  EXPECT_EQ(jg.EntLine[0].y2, 3.0);
  EXPECT_EQ(jg.EntLine[1].x1, 0.0);
  EXPECT_EQ(jg.EntLine[1].x2, 6.0);
  EXPECT_EQ(jg.LGrpScale[0], 1.0);  // no scale record
}

TEST(RecordTable, CodesAreCaseSensitive) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "BZ\nHK 5\nLc3\nZ1\n"));
  EXPECT_FALSE(jg.Zusun);
  EXPECT_EQ(jg.Jikukaku, 0.0);
  EXPECT_EQ(jg.w_Col, 1);
  EXPECT_EQ(jg.w_Attr, 0);
}

TEST(RecordTable, OrderOfEntitiesFollowsTheFile) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg,
                       "ci 0 0 1\n0 0 1 1\nci 0 0 2\nsl 0 0 1 1\n0 0 2 2\n"
                       "pt 1 1\nci 0 0 1 0 90 1 0\n"));
  ASSERT_EQ(jg.EntN, 7);
  const int32_t expected[7][2] = {{ykCirc, 0}, {ykLine, 0}, {ykCirc, 1}, {ykSld2, 0},
                                  {ykLine, 1}, {ykPnt, 0},  {ykArc, 0}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(jg.EntNo[i].yn, expected[i][0]) << i;
    EXPECT_EQ(jg.EntNo[i].no, expected[i][1]) << i;
  }
  EXPECT_EQ(jg.EntCirc[1].cr, 2.0);
  EXPECT_EQ(CheckStoreInvariants(jg), "");
}

}  // namespace
