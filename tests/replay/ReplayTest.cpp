// The replay of the whole store: records and their order for each kind, the
// forced attributes, polyline blocks, the Esc key, and stores that are not
// what the reader would build.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "JwwGaibu.h"
#include "ReplayHelpers.h"

using namespace replaytest;
using Lines_t = std::vector<std::string>;

namespace {

// One entity of nearly every kind, built through the A_ methods.
void MixedStore(TJGdata& d) {
  d.A_LGrp(2);
  d.A_Lay(3);
  d.A_Col(5, 0);
  d.A_Ltp(2, 0);
  d.A_Wid(4);
  d.A_Line(0, 0, 10, 5);
  d.A_Attr(3);
  d.A_Circle(1, 2, 3);
  d.A_Attr(0);
  d.A_PCol(4, 0);
  d.A_Ten(1.5, -2);
  AddBlock(d, 7, 8, u"B1");
  d.A_Col(10, 0);
  d.A_SCol(255);
  d.A_Solid3(0, 0, 1, 0, 0, 1);
  d.A_Col(3, 0);
  d.A_Solid4(0, 0, 1, 0, 1, 1, 0, 1);
  d.A_Mjs(0, 2.5, 2.5, 0, 2, 0);
  d.A_Text(0, 0, 0, 10, 0, u"ABC");
  d.WidF = true;
}

class BothReplays : public ::testing::TestWithParam<bool> {
 protected:
  void Replay(TJGdata& d, const Args& a) { GetParam() ? EntAllp(d, a) : EntAll(d, a); }
};

INSTANTIATE_TEST_SUITE_P(Replay, BothReplays, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "EntAllp" : "EntAll"; });

TEST_P(BothReplays, EmptyStoreWritesOnlyTheClosingLayerRecords) {
  TJGdata d;
  d.S_Init();
  Replay(d, kOwn);
  EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0"}));

  TJGdata z;
  z.Zusun = true;
  z.CurLGrp = 10;
  z.CurLay = 15;
  z.S_Init();
  Replay(z, kOwn);
  EXPECT_EQ(Lines(z), (Lines_t{"bz", "lgA", "lyF"}));
}

TEST_P(BothReplays, OwnAttributesForEveryKindAndNoBlocks) {
  TJGdata d;
  MixedStore(d);
  d.S_Init();
  Replay(d, kOwn);
  const Lines_t want = {
      "lg2", "ly3", "lc5", "lt2", "lw4", "0 0 10 5",           // line
      "z1", "z2", "ci 1 2 3",                                  // circle, z flags of its own
      "pn4", "pt 1.5 -2",                                      // point: point colour
      "lc10 255", "sl 0 0 1 0 0 1",                            // solid of colour 10: its RGB
      "lc3", "sl 0 0 1 0 1 1 0 1",                             // solid of colour 3
      "cn0 2.5 2.5 0 2", "cc0", kDefaultFontRecord, "ch 0 0 10 0 \"ABC",  // text
      "lg0", "ly0"};
  EXPECT_EQ(Lines(d), want);
}

TEST_P(BothReplays, ReplayLeavesTheStoreAsItWas) {
  TJGdata d;
  MixedStore(d);
  d.S_Init();
  Replay(d, kOwn);
  const Lines_t first = Lines(d);
  d.StopJwwGaibu();
  d.S_Init();
  Replay(d, kOwn);
  EXPECT_EQ(Lines(d), first);
  EXPECT_EQ(d.EntN, 7);
}

TEST_P(BothReplays, LayerGroupAndLayerForcedOnlyWithinRange) {
  auto store = [](TJGdata& d) {
    AddLine(d, Att(1, 1, 1, 1, 0), 0, 0, 0, 1, 0);
    AddLine(d, Att(2, 1, 1, 1, 0), 0, 0, 0, 2, 0);
  };
  struct Case {
    const char* caption;
    int32_t a1, a2;
    Lines_t want;
  };
  const Case cases[] = {
      {"own", -1, -1,
       {"lg1", "ly1", "lc1", "lt1", "0 0 1 0", "lg2", "ly1", "0 0 2 0", "lg0", "ly0"}},
      {"16 and -5 keep their own", 16, -5,
       {"lg1", "ly1", "lc1", "lt1", "0 0 1 0", "lg2", "ly1", "0 0 2 0", "lg0", "ly0"}},
      {"forced 0 and 5", 0, 5, {"lg0", "ly5", "lc1", "lt1", "0 0 1 0", "0 0 2 0", "ly0"}},
      {"forced 15 and 0", 15, 0, {"lgF", "ly0", "lc1", "lt1", "0 0 1 0", "0 0 2 0", "lg0", "ly0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TJGdata d;
    store(d);
    d.S_Init();
    Replay(d, Args{c.a1, c.a2, -1, -1, -1, -1, -1, -1});
    EXPECT_EQ(Lines(d), c.want);
  }
}

TEST_P(BothReplays, ColourTenGivesSolidsTheForcedRgb) {
  TJGdata d;
  d.A_Col(3, 0);
  d.A_Line(0, 0, 1, 0);
  d.A_Solid3(0, 0, 1, 0, 0, 1);
  d.A_Solid4(0, 0, 1, 0, 1, 1, 0, 1);
  d.A_Circle(0, 0, 1);
  d.A_Solid2(0, 0, 1, 1);
  d.S_Init();
  Replay(d, Args{-1, -1, 10, -1, -1, -1, -1, 255});
  // The solid colour record also sets colour 10, so the circle needs none.
  EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0", "lc10", "lt1", "0 0 1 0", "lc10 255",
                               "sl 0 0 1 0 0 1", "sl 0 0 1 0 1 1 0 1", "ci 0 0 1",
                               "sl 0 0 1 1"}));
}

TEST_P(BothReplays, ForcedColourLineTypeAndWidthPerKind) {
  TJGdata d;
  d.A_Col(3, 0);
  d.A_Ltp(2, 0);
  d.A_Wid(7);
  d.A_PCol(6, 0);
  d.A_Arc(0, 0, 2, 0, 90, 1, 0);
  d.A_Mark(1, 1, 2, 45, 3);
  d.A_Solid2(0, 0, 1, 1);
  d.A_SolidD(0, 0, 1, 1, 0, 0, 1, 100);
  d.A_SolidO(0, 0, 2, 1, 0, 0, 1, 1);
  d.WidF = true;
  d.S_Init();
  Replay(d, Args{-1, -1, 4, 5, 9, -1, -1, 0});
  // Width only for arcs, marks, two-point and second circle solids; line type
  // only for the arc; the point colour for the mark.
  EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0", "lc4", "lt5", "lw9", "ci 0 0 2 0 90 1 0", "pn4",
                               "pt 1 1 2 45 3", "sl 0 0 1 1", "se 0 0 1 1 0 0 1 100",
                               "so 0 0 2 1 0 0 1 1"}));
}

TEST_P(BothReplays, ForcedTextColourMakesAFreeSizeText) {
  auto store = [](TJGdata& d) {
    d.Mojisyu[3] = TJwwMojisyu{4, 5, 0.5, 7};
    d.A_Mjs(3, 0, 0, 0, 0, 0);
    d.A_Mbs(2);
    d.A_Text(0, 1, 2, 3, 0, u"T");
    d.A_Dim(0, 0, 3, 4, 1, 1, 1, 0, u"");
  };
  const std::string font = kDefaultFontRecord;
  struct Case {
    const char* caption;
    Args args;
    Lines_t want;
  };
  const Case cases[] = {
      {"own kind", kOwn,
       {"lg0", "ly0", "cn3", "cc2", font, "ch 1 2 3 0 \"T", "lc1", "lt1", "msg", "0 0 3 4",
        "cs 1 1 1 0 \"5"}},
      {"colour 5 and base code 7", Args{-1, -1, -1, -1, -1, 5, 7, -1},
       {"lg0", "ly0", "cn0 4 5 0.5 5", "cc7", font, "ch 1 2 3 0 \"T", "lc1", "lt1", "msg",
        "0 0 3 4", "cs 1 1 1 0 \"5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TJGdata d;
    store(d);
    d.S_Init();
    Replay(d, c.args);
    // The closing records repeat what the dimension left: nothing is due.
    EXPECT_EQ(Lines(d), c.want);
  }
}

// The z flags hold for the next entity record the host reads, so a dropped
// entity must not leave its flags behind for the entity after it.
TEST_P(BothReplays, DroppedEntityWritesItsModalRecordsButNoFlags) {
  TJGdata d;
  AddLine(d, Att(0, 0, 4, 1, 0, 1), 0, 1, 1, 1, 1);            // zero length, z1
  AddCircle(d, Att(0, 0, 4, 1, 0, 16), 0, 0, 0);                // radius 0, z5
  AddLine(d, Att(0, 0, 4, 1, 0, 2), 0, 0, 0, 1, 0);             // z2
  d.A_Col(5, 0);
  d.A_Attr(4);
  d.A_Dim(0, 0, 1, 0, 0, 0, 1, 0, u"x");
  d.EntDim[0].txt.x2 = 0;                                       // zero text vector
  d.A_Text(0, 0, 0, 1, 0, u"t");
  d.EntText[0].st = std::u16string(1, u' ');                     // blank
  AddLine(d, Att(0, 0, 5, 1, 0), 0, 0, 0, 2, 0);
  d.S_Init();
  Replay(d, kOwn);
  EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0", "lc4", "lt1", "z2", "0 0 1 0", "lc5", "cn1", "cc0",
                               kDefaultFontRecord, "0 0 2 0"}));
}

TEST_P(BothReplays, EntriesWithoutAWriterAreSkipped) {
  TJGdata d;
  AddLine(d, Att(0, 0, 1, 1, 0), 0, 0, 0, 1, 0);
  for (int32_t yn : {0, 8, 16, -1, INT_MAX}) {
    TJwwEntNo& e = TJGdata::AppendSlot(d.EntNo, d.EntN);
    e.yn = yn;
    e.no = 0;
  }
  // Entries whose index lies outside the used part of their array.
  for (int32_t no : {2, -1, INT_MAX, INT_MIN}) {
    TJwwEntNo& e = TJGdata::AppendSlot(d.EntNo, d.EntN);
    e.yn = ykLine;
    e.no = no;
  }
  TJwwEntNo& c = TJGdata::AppendSlot(d.EntNo, d.EntN);
  c.yn = ykCirc;
  c.no = 0;
  AddLine(d, Att(0, 0, 1, 1, 0), 0, 0, 0, 2, 0);
  d.S_Init();
  Replay(d, kOwn);
  EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0", "lc1", "lt1", "0 0 1 0", "0 0 2 0"}));

  // A count beyond the order list's length reads no further than the list.
  d.EntN = static_cast<int32_t>(d.EntNo.size()) + 5000;
  d.StopJwwGaibu();
  d.S_Init();
  Replay(d, kOwn);
  EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0", "lc1", "lt1", "0 0 1 0", "0 0 2 0"}));
}

TEST_P(BothReplays, EscHeldBeforeTheCallKeepsOnlyTheClosingRecords) {
  TJGdata d;
  d.Zusun = true;
  d.CurLGrp = 1;
  d.CurLay = 2;
  AddLine(d, Att(1, 2, 1, 1, 0), 0, 0, 0, 1, 0);
  AddLine(d, Att(1, 2, 1, 1, 0), 3, 0, 0, 2, 0);
  d.S_Init();
  d.S_Comment(u"before");
  EscDouble esc([](int) { return true; });
  Replay(d, kOwn);
  EXPECT_EQ(Lines(d), (Lines_t{"lg1", "ly2"}));
  EXPECT_EQ(esc.calls(), 1);
}

// --- Esc during a long replay ----------------------------------------------------

TEST(ReplayEsc, TestedEveryHundredEntities) {
  TJGdata d;
  for (int i = 0; i < 250; ++i) AddLine(d, Att(3, 0, 1, 1, 0), 0, 0, 0, i + 1, 0);
  d.S_Init();
  {
    EscDouble esc([](int) { return false; });
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
    EXPECT_EQ(esc.calls(), 3);  // before entities 0, 100 and 200
    EXPECT_EQ(d.t_MemN, 4 + 250 + 2);
  }
  d.StopJwwGaibu();
  d.S_Init();
  {
    EscDouble esc([](int n) { return n == 3; });
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
    EXPECT_EQ(esc.calls(), 3);
    EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0"}));
  }
}

TEST(ReplayEsc, PolylinePassTestsOncePerPolylineNumber) {
  auto store = [](TJGdata& d) {
    for (int i = 0; i < 150; ++i) AddCircle(d, Att(3, 0, 1, 1, 0), 0, 0, 1);
    AddLine(d, Att(3, 0, 1, 1, 0), 7, 0, 0, 1, 0);
    AddLine(d, Att(3, 0, 1, 1, 0), 2000000000, 0, 0, 2, 0);
    AddLine(d, Att(3, 0, 1, 1, 0), 5, 0, 0, 3, 0);
    AddLine(d, Att(3, 0, 1, 1, 0), 7, 0, 0, 4, 0);
  };
  {
    TJGdata d;
    store(d);
    d.S_Init();
    EscDouble esc([](int) { return false; });
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    // Two tests in the first pass (before entries 0 and 100), then one per
    // number that occurs: 5, 7, 2000000000.
    EXPECT_EQ(esc.calls(), 5);
    const Lines_t lines = Lines(d);
    const Lines_t tail(lines.end() - 12, lines.end());
    EXPECT_EQ(tail, (Lines_t{"pl", "0 0 3 0", "#", "pl", "0 0 1 0", "0 0 4 0", "#", "pl",
                             "0 0 2 0", "#", "lg0", "ly0"}));
  }
  {
    TJGdata d;
    store(d);
    d.S_Init();
    EscDouble esc([](int n) { return n == 4; });  // before the second block
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    EXPECT_EQ(esc.calls(), 4);
    EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0"}));
  }
}

// --- Polyline blocks --------------------------------------------------------------

TEST(ReplayPolylines, HeldBackAndGroupedByNumber) {
  TJGdata d;
  const TJwwEntAttr a = Att(0, 0, 1, 1, 0);
  AddLine(d, a, 1, 0, 0, 1, 0);
  AddCircle(d, a, 0, 0, 5);
  AddLine(d, a, 0, 0, 0, 2, 0);
  AddLine(d, a, 1, 1, 0, 1, 1);
  d.S_Init();
  d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0", "lc1", "lt1", "ci 0 0 5", "0 0 2 0", "pl",
                               "0 0 1 0", "1 0 1 1", "#"}));

  d.StopJwwGaibu();
  d.S_Init();
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0", "lc1", "lt1", "0 0 1 0", "ci 0 0 5", "0 0 2 0",
                               "1 0 1 1"}));
}

TEST(ReplayPolylines, BlocksInIncreasingNumberWithTheirOwnAttributes) {
  TJGdata d;
  AddLine(d, Att(0, 0, 5, 1, 0), 3, 0, 0, 3, 0);      // only line of number 3
  AddLine(d, Att(0, 0, 5, 1, 0, 1), 2, 0, 0, 1, 0);   // number 2, z1
  AddLine(d, Att(0, 0, 6, 1, 0), 2, 0, 0, 2, 0);      // number 2, another colour
  AddLine(d, Att(0, 0, 6, 1, 0), 2, 5, 5, 5, 5);      // number 2, zero length
  AddLine(d, Att(0, 0, 6, 1, 0), -4, 0, 0, 9, 0);     // negative: a single line
  d.S_Init();
  d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  // Number 1 occurs nowhere and writes nothing. The first line's attribute
  // records come before "pl", later ones inside the block; a zero-length line
  // keeps the block open.
  EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0", "lc6", "lt1", "0 0 9 0",
                               "lc5", "pl", "z1", "0 0 1 0", "lc6", "0 0 2 0", "#",
                               "lc5", "pl", "0 0 3 0", "#"}));
}

TEST(ReplayPolylines, HugeNumbersAreOrderedWithoutVisitingTheGaps) {
  TJGdata d;
  const TJwwEntAttr a = Att(0, 0, 1, 1, 0);
  AddLine(d, a, INT_MAX, 0, 0, 3, 0);
  AddLine(d, a, 2000000000, 0, 0, 2, 0);
  AddLine(d, a, 1, 0, 0, 1, 0);
  AddLine(d, a, INT_MAX, 0, 0, 4, 0);
  d.S_Init();
  EscDouble esc([](int) { return false; });
  d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(Lines(d), (Lines_t{"lg0", "ly0", "lc1", "lt1", "pl", "0 0 1 0", "#", "pl",
                               "0 0 2 0", "#", "pl", "0 0 3 0", "0 0 4 0", "#"}));
  EXPECT_EQ(esc.calls(), 1 + 3);
}

TEST(ReplayPolylines, ForcedAttributesApplyInsideBlocks) {
  TJGdata d;
  AddLine(d, Att(4, 4, 5, 2, 3), 1, 0, 0, 1, 0);
  AddLine(d, Att(4, 4, 6, 2, 3), 1, 0, 0, 2, 0);
  d.WidF = true;
  d.S_Init();
  d.S_EntAllp(1, 2, 7, 8, 9, -1, -1, -1);
  EXPECT_EQ(Lines(d), (Lines_t{"lg1", "ly2", "lc7", "lt8", "lw9", "pl", "0 0 1 0", "0 0 2 0",
                               "#", "lg0", "ly0"}));
}

}  // namespace
