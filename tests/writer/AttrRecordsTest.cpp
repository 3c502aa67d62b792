// Attribute records of the reply and their change rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "JwwGaibu.h"
#include "WriterCases.h"

using writertest::Case;
using writertest::Lines;
using writertest::RunCases;

namespace {

// "<ＭＳ ゴシック>"
const std::u16string kDefaultFont = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";

// The first write of a kind goes out even when its value equals the starting one: colour 1 is what
// S_Init leaves as the remembered colour, yet lc1 is expected. Solid colours pack red in the low
// byte, so components 255, 128, 0 give 255 + 128 * 256 = 33023.
TEST(AttrRecords, FirstRecordOfEachKind) {
  RunCases({
      {"layer group 10", [](TJGdata& d) { d.S_LGrp(10); }, {u"lgA"}},
      {"layer 15", [](TJGdata& d) { d.S_Lay(15); }, {u"lyF"}},
      {"layer group out of range, hexadecimal",
       [](TJGdata& d) {
         // Neither number is clamped or rejected. 16 becomes the two digits 10, and -1 is printed
         // as its unsigned 32-bit pattern.
         d.S_LGrp(16);
         d.S_Lay(-1);
       },
       {u"lg10", u"lyFFFFFFFF"}},
      {"colour 12 in own numbering", [](TJGdata& d) { d.S_Col(12, 1); }, {u"lc103"}},
      {"colour 1 equal to the default", [](TJGdata& d) { d.S_Col(1, 0); }, {u"lc1"}},
      {"line type 19 in own numbering", [](TJGdata& d) { d.S_Ltp(19, 1); }, {u"lt31"}},
      {"solid colour from components", [](TJGdata& d) { d.S_SColRGB(255, 128, 0); },
       {u"lc10 33023"}},
      {"area",
       [](TJGdata& d) {
         // Only the second corner is set; the first keeps its starting 0 0, which the record
         // shows.
         d.AreaX2 = 420;
         d.AreaY2 = 297;
         d.S_Area();
       },
       {u"hn 0 0 420 297"}},
      {"free text kind", [](TJGdata& d) { d.S_Mjs(0, 2.5, 2.5, 0, 2, 0); },
       {u"cn0 2.5 2.5 0 2"}},
      {"comment", [](TJGdata& d) { d.S_Comment(u"abc"); }, {u"h#abc"}},
      {"text base code", [](TJGdata& d) { d.S_Mbs(0); }, {u"cc0"}},
      {"point colour", [](TJGdata& d) { d.S_PCol(1, 0); }, {u"pn1"}},
      {"default font", [](TJGdata& d) { d.S_Font(kDefaultFont); },
       {u"cn\"$" + kDefaultFont}},
      {"SendMem verbatim", [](TJGdata& d) { d.SendMem(u" bz  x "); }, {u" bz  x "}},
  });
}

// A setter writes when its value differs from the remembered one or when nothing of that kind has
// been written since the last reset; otherwise it is silent. The cases also pin which kinds
// disturb each other's memory.
TEST(AttrRecords, ChangeRule) {
  RunCases({
      {"same layer group twice",
       [](TJGdata& d) {
         d.S_LGrp(0);
         d.S_LGrp(0);
       },
       {u"lg0"}},
      {"a new layer group forces the layer",
       [](TJGdata& d) {
         // The second pair is silent because nothing changed. After lg1 the layer must be written
         // again although its number is still 0, and only the last call is a true repeat.
         d.S_LGrp(0);
         d.S_Lay(0);
         d.S_LGrp(0);
         d.S_Lay(0);
         d.S_LGrp(1);
         d.S_Lay(0);
         d.S_Lay(0);
       },
       {u"lg0", u"ly0", u"lg1", u"ly0"}},
      {"layer changes without its group",
       [](TJGdata& d) {
         d.S_Lay(3);
         d.S_Lay(3);
         d.S_Lay(4);
       },
       {u"ly3", u"ly4"}},
      {"line colour, solid colour, line colour",
       [](TJGdata& d) {
         // Line and solid colours share the lc record, so the solid colour replaces 5 as the
         // current colour and the return to 5 has to be written again.
         d.S_Col(5, 0);
         d.S_SCol(255);
         d.S_Col(5, 0);
       },
       {u"lc5", u"lc10 255", u"lc5"}},
      {"the same solid colour twice",
       [](TJGdata& d) {
         // The components pack to 255 + 0 * 256 + 0 * 65536 = 255, the value already written, so
         // the third call adds nothing.
         d.S_SCol(255);
         d.S_SCol(255);
         d.S_SColRGB(255, 0, 0);
       },
       {u"lc10 255"}},
      {"a solid colour sets line colour 10",
       [](TJGdata& d) {
         d.S_SCol(255);
         d.S_Col(10, 0);
       },
       {u"lc10 255"}},
      {"a line of colour 10 does not stand for a solid colour not yet written",
       [](TJGdata& d) {
         // The solid colour keeps its own first-write state: lc10 without a value leaves it
         // pending, so 0 is written although it equals the starting value. Only the repeat is
         // dropped.
         d.S_Col(10, 0);
         d.S_SCol(0);
         d.S_SCol(0);
       },
       {u"lc10", u"lc10 0"}},
      {"another solid colour",
       [](TJGdata& d) {
         d.S_SCol(255);
         d.S_SCol(256);
       },
       {u"lc10 255", u"lc10 256"}},
      {"line types",
       [](TJGdata& d) {
         d.S_Ltp(1, 0);
         d.S_Ltp(1, 0);
         d.S_Ltp(2, 0);
       },
       {u"lt1", u"lt2"}},
      {"point colour against line colour",
       [](TJGdata& d) {
         // Point and line colours are remembered apart. The pn record leaves the line colour at 3,
         // so the last call is silent.
         d.S_Col(3, 0);
         d.S_PCol(3, 0);
         d.S_PCol(3, 0);
         d.S_Col(3, 0);
       },
       {u"lc3", u"pn3"}},
      {"text base codes",
       [](TJGdata& d) {
         // Codes outside 0 to 8 become 0 before the comparison: 9 writes cc0, and -1 then resolves
         // to the same 0 and is silent.
         d.S_Mbs(4);
         d.S_Mbs(4);
         d.S_Mbs(9);
         d.S_Mbs(-1);
         d.S_Mbs(8);
       },
       {u"cc4", u"cc0", u"cc8"}},
      {"S_Init forgets what was written",
       [](TJGdata& d) {
         // S_Init clears the memory but not the buffer, so the first two records stay and the same
         // values are written a second time.
         d.S_LGrp(2);
         d.S_Col(2, 0);
         d.S_Init();
         d.S_LGrp(2);
         d.S_Col(2, 0);
       },
       {u"lg2", u"lc2", u"lg2", u"lc2"}},
  });
}

TEST(AttrRecords, SInitOverridesTheReaderState) {
  TJGdata d;
  // Cleared flags mean the remembered values count as written. Left so, the calls at the end with
  // 5 and 255 would match them and write nothing.
  d.w_FlgLGrp = d.w_FlgCol = d.w_FlgSCol = d.w_FlgFont = false;
  d.w_LGrp = 5;
  d.w_Col = 10;
  d.w_SlCol = 255;
  d.w_Font = std::u16string(u"X");
  d.w_Attr = 3;
  d.w_CrvNo = 7;
  d.SendMem(u"kept");
  d.S_Init();
  EXPECT_TRUE(d.w_FlgLGrp && d.w_FlgLay && d.w_FlgCol && d.w_FlgLtp && d.w_FlgWid &&
              d.w_FlgMjs && d.w_FlgMbs && d.w_FlgFont && d.w_FlgPCol && d.w_FlgSCol);
  EXPECT_EQ(d.w_LGrp, 0);
  EXPECT_EQ(d.w_Col, 1);
  EXPECT_EQ(d.w_SlCol, 0);
  EXPECT_EQ(d.w_Font, kDefaultFont);
  // The attribute and curve number are not part of the reset and keep what was set above.
  EXPECT_EQ(d.w_Attr, 3);
  EXPECT_EQ(d.w_CrvNo, 7);
  d.S_LGrp(5);
  d.S_SCol(255);
  EXPECT_EQ(Lines(d), (std::vector<std::u16string>{u"kept", u"lg5", u"lc10 255"}));
}

// With 1 as the second argument, colours above 9 are raised by 91, so 10 becomes 101 and 100
// becomes 191; with 2 the number passes unchanged. The sum wraps in 32 bits: 2147483647 + 91 gives
// -2147483558.
TEST(AttrRecords, OwnNumbering) {
  RunCases({
      {"colours",
       [](TJGdata& d) {
         // Both 0 and -5 resolve to the current colour 7, so they yield one record between them.
         d.CurCol = 7;
         for (int32_t a : {0, -5, 1, 9, 10, 11, 100}) d.S_Col(a, 1);
       },
       {u"lc7", u"lc1", u"lc9", u"lc101", u"lc102", u"lc191"}},
      {"colour in the host's numbering", [](TJGdata& d) { d.S_Col(12, 2); }, {u"lc12"}},
      {"colour at the end of the range",
       [](TJGdata& d) { d.S_Col(std::numeric_limits<int32_t>::max(), 1); },
       {u"lc-2147483558"}},
      {"line types",
       [](TJGdata& d) {
         // Types 10 to 18 move up by 1 and those from 19 by 12, so 18 gives 19 and 19 gives 31. 0
         // takes the current type.
         d.CurLtp = 5;
         for (int32_t a : {0, 1, 9, 10, 18, 19, 20}) d.S_Ltp(a, 1);
       },
       {u"lt5", u"lt1", u"lt9", u"lt11", u"lt19", u"lt31", u"lt32"}},
      {"line type at the end of the range",
       [](TJGdata& d) { d.S_Ltp(std::numeric_limits<int32_t>::max(), 1); },
       {u"lt-2147483637"}},
      {"point colours",
       [](TJGdata& d) {
         // Points fall back on the same current colour as lines and use the same shift of 91; with
         // 0 as the second argument, 10 stays 10.
         d.CurCol = 4;
         d.S_PCol(0, 1);
         d.S_PCol(10, 1);
         d.S_PCol(10, 0);
       },
       {u"pn4", u"pn101", u"pn10"}},
  });
}

// Values outside 0 to 16777215 become 0 rather than the nearest limit. Components are treated one
// by one: 256 and -1 each become 0, leaving 255 * 65536 = 16711680.
TEST(AttrRecords, SolidColourRange) {
  RunCases({
      {"negative", [](TJGdata& d) { d.S_SCol(-1); }, {u"lc10 0"}},
      {"too large", [](TJGdata& d) { d.S_SCol(16777216); }, {u"lc10 0"}},
      {"largest", [](TJGdata& d) { d.S_SCol(16777215); }, {u"lc10 16777215"}},
      {"components out of range", [](TJGdata& d) { d.S_SColRGB(256, -1, 255); },
       {u"lc10 16711680"}},
  });
}

TEST(AttrRecords, Width) {
  RunCases({
      {"no width read: nothing at all",
       [](TJGdata& d) {
         // While WidF is false even the first width is withheld, unlike the other kinds.
         d.S_Wid(0);
         d.S_Wid(5);
         d.S_Wid(-1);
       },
       {}},
      {"current width",
       [](TJGdata& d) {
         // -1 is replaced by the current width before the comparison, so the explicit 5 counts as
         // a repeat.
         d.WidF = true;
         d.CurWid = 5;
         d.S_Wid(-1);
         d.S_Wid(5);
       },
       {u"lw5"}},
      {"out of range",
       [](TJGdata& d) {
         // 40000 becomes 0, and so does -2, which is therefore silent. 30000 is the last accepted
         // width; 30001 falls back to 0 again.
         d.WidF = true;
         d.S_Wid(40000);
         d.S_Wid(-2);
         d.S_Wid(30000);
         d.S_Wid(30001);
       },
       {u"lw0", u"lw30000", u"lw0"}},
      {"current width out of range",
       [](TJGdata& d) {
         // The substituted current width passes through the same range check as an argument.
         d.WidF = true;
         d.CurWid = 30001;
         d.S_Wid(-1);
       },
       {u"lw0"}},
  });
}

TEST(AttrRecords, TextKind) {
  RunCases({
      {"free kind, same numbers twice",
       [](TJGdata& d) {
         d.S_Mjs(0, 2.5, 2.5, 0, 2, 0);
         d.S_Mjs(0, 2.5, 2.5, 0, 2, 0);
       },
       {u"cn0 2.5 2.5 0 2"}},
      {"free kind, each number changes it",
       [](TJGdata& d) {
         // Each call after the first changes one number, so every field must take part in the
         // comparison.
         d.S_Mjs(0, 2.5, 2.5, 0, 2, 0);
         d.S_Mjs(0, 2.5, 2.5, 0.5, 2, 0);
         d.S_Mjs(0, 3, 2.5, 0.5, 2, 0);
         d.S_Mjs(0, 3, 4, 0.5, 2, 0);
         d.S_Mjs(0, 3, 4, 0.5, 5, 0);
       },
       {u"cn0 2.5 2.5 0 2", u"cn0 2.5 2.5 0.5 2", u"cn0 3 2.5 0.5 2", u"cn0 3 4 0.5 2",
        u"cn0 3 4 0.5 5"}},
      {"kinds 1-10 ignore the other numbers",
       [](TJGdata& d) {
         d.S_Mjs(3, 9, 9, 9, 9, 0);
         d.S_Mjs(3, 1, 1, 1, 1, 0);
         d.S_Mjs(10, 1, 1, 1, 1, 0);
       },
       {u"cn3", u"cn10"}},
      {"free kind after kind 3, numbers as before",
       [](TJGdata& d) {
         // The kind is compared too: after cn3 the free kind is written again, though its numbers
         // are unchanged.
         d.S_Mjs(0, 2.5, 2.5, 0, 2, 0);
         d.S_Mjs(3, 0, 0, 0, 0, 0);
         d.S_Mjs(0, 2.5, 2.5, 0, 2, 0);
       },
       {u"cn0 2.5 2.5 0 2", u"cn3", u"cn0 2.5 2.5 0 2"}},
      {"free kind with the defaults is still written first",
       [](TJGdata& d) { d.S_Mjs(0, 2, 2, 0, 1, 0); }, {u"cn0 2 2 0 1"}},
      {"colour in own numbering", [](TJGdata& d) { d.S_Mjs(0, 1, 1, 0, 12, 1); },
       {u"cn0 1 1 0 103"}},
      {"kind out of range: the current kind",
       [](TJGdata& d) {
         // Both calls resolve to kind 4, so the second is a repeat.
         d.CurMjs = 4;
         d.S_Mjs(11, 0, 0, 0, 0, 0);
         d.S_Mjs(-1, 0, 0, 0, 0, 0);
       },
       {u"cn4"}},
      {"kind out of range: the current free size",
       [](TJGdata& d) {
         // When the current kind is itself the free one, its size, spacing and colour come from
         // the CurMjs fields, and the 9s passed in are ignored.
         d.CurMjs = 0;
         d.CurMjsW = 1.5;
         d.CurMjsH = 2.5;
         d.CurMjsD = 0.25;
         d.CurMjsC = 6;
         d.S_Mjs(-1, 9, 9, 9, 9, 0);
       },
       {u"cn0 1.5 2.5 0.25 6"}},
  });
}

TEST(AttrRecords, Font) {
  RunCases({
      {"empty and <> stand for the current font",
       [](TJGdata& d) {
         // All three calls resolve to one name before the comparison, so one record results.
         d.CurFont = std::u16string(u"MS Mincho");
         d.S_Font(u"");
         d.S_Font(u"<>");
         d.S_Font(u"MS Mincho");
       },
       {u"cn\"$MS Mincho"}},
      {"no current font either", [](TJGdata& d) { d.S_Font(u"<>"); }, {u"cn\"$"}},
      {"fonts change",
       [](TJGdata& d) {
         // Names are compared with case, so A and a are different fonts.
         d.S_Font(u"A");
         d.S_Font(u"a");
         d.S_Font(u"a");
       },
       {u"cn\"$A", u"cn\"$a"}},
      {"a line break cannot start a record",
       [](TJGdata& d) {
         // Control characters are removed before the comparison as well as before writing, which
         // makes the second name a repeat.
         d.S_Font(u"A\r\nly5");
         d.S_Font(u"Aly5");
       },
       {u"cn\"$Aly5"}},
      {"control characters only: the current font",
       [](TJGdata& d) {
         // The name is tested for emptiness after the control characters are gone, so this falls
         // back like an empty name.
         d.CurFont = std::u16string(u"B");
         d.S_Font(u"\r\n");
       },
       {u"cn\"$B"}},
  });
}

// Bits 0 to 4 select z1 to z5, but z5 displaces z4: 24 = 8 + 16 gives z5 alone, and 31 gives no
// z4.
TEST(AttrRecords, Attr) {
  RunCases({
      {"24", [](TJGdata& d) { d.S_Attr(24); }, {u"z5"}},
      {"0", [](TJGdata& d) { d.S_Attr(0); }, {}},
      {"31", [](TJGdata& d) { d.S_Attr(31); }, {u"z1", u"z2", u"z3", u"z5"}},
      {"8", [](TJGdata& d) { d.S_Attr(8); }, {u"z4"}},
      {"higher bits ignored", [](TJGdata& d) { d.S_Attr(32 + 2); }, {u"z2"}},
      {"no memory",
       [](TJGdata& d) {
         d.S_Attr(1);
         d.S_Attr(1);
       },
       {u"z1", u"z1"}},
      {"Booleans", [](TJGdata& d) { d.S_Attr(true, false, true, true, false); },
       {u"z1", u"z3", u"z4"}},
      {"Integers, non-zero is set",
       [](TJGdata& d) { d.S_Attr(int32_t{0}, int32_t{2}, int32_t{0}, int32_t{5}, int32_t{-1}); },
       {u"z2", u"z5"}},
  });
}

// Control characters are deleted, not turned into spaces, while ordinary spaces stay at both ends.
// An empty comment still produces its bare prefix.
TEST(AttrRecords, CommentDropsControlCharacters) {
  RunCases({
      {"line break", [](TJGdata& d) { d.S_Comment(u"a\r\nlc5"); }, {u"h#alc5"}},
      {"tab and spaces", [](TJGdata& d) { d.S_Comment(u" a\tb "); }, {u"h# ab "}},
      {"empty", [](TJGdata& d) { d.S_Comment(u""); }, {u"h#"}},
  });
}

// t_MemN counts the records and the size of t_Mem is the room for them. Exactly 1000 records fit
// without growth; the next one adds another thousand.
TEST(ReplyBuffer, GrowsInChunksOfAThousand) {
  TJGdata d;
  for (int i = 0; i < 1000; ++i) d.SendMem(u"x");
  EXPECT_EQ(d.t_MemN, 1000);
  EXPECT_EQ(d.t_Mem.size(), 1000u);
  d.S_Line(0, 0, 1, 1);
  EXPECT_EQ(d.t_MemN, 1001);
  EXPECT_EQ(d.t_Mem.size(), 2000u);
  EXPECT_EQ(d.t_Mem[1000], u"0 0 1 1");
  // Stopping empties the reply, so the next record is counted as the first and the room is back to
  // one chunk.
  d.StopJwwGaibu();
  d.S_Attr(1);
  EXPECT_EQ(d.t_MemN, 1);
  EXPECT_EQ(d.t_Mem.size(), 1000u);
}

}  // namespace
