// Header and attribute records: the drawing's header values, layer tables, the
// working attributes with their first-seen Cur fields, indicated points.
#include <gtest/gtest.h>

#include <string>

#include "ReaderTestUtil.h"

namespace {

using vexa_test::DataPath;
using vexa_test::ReadText;

// Header records fill the store's tables and make no entity. The Cur fields keep the first record
// of a kind, the w_ fields the latest, so one file can leave CurCol at 2 and w_Col at 10.
TEST(Header, EveryHeaderAndAttributeRecordOfAFile) {
  TJGdata jg;
  ASSERT_TRUE(jg.OpenTempFile(DataPath("header.txt").u16string()));
  EXPECT_TRUE(jg.MojiCode);
  EXPECT_EQ(jg.ZumenFile, u"C:\\JWW\\sample drawing.jww");
  EXPECT_EQ(jg.Jikukaku, 0.5);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(jg.LGrpScale[k], k + 1.0) << k;
  EXPECT_EQ(jg.ZumenXsize, 420.0);
  EXPECT_EQ(jg.ZumenYsize, 297.0);
  // Text kinds count from 1, so the loop starts there and index 10 is valid.
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(jg.Mojisyu[k].mw, k) << k;
    EXPECT_EQ(jg.Mojisyu[k].mh, k + 0.5) << k;
    EXPECT_EQ(jg.Mojisyu[k].mc, k) << k;
  }
  EXPECT_EQ(jg.Mojisyu[1].md, 0.0);
  EXPECT_EQ(jg.Mojisyu[2].md, 0.1);
  EXPECT_EQ(jg.Mojisyu[10].md, 0.9);
  EXPECT_TRUE(jg.Zusun);
  EXPECT_EQ(jg.AreaX1, -10.0);
  EXPECT_EQ(jg.AreaY1, -20.0);
  EXPECT_EQ(jg.AreaX2, 410.0);
  EXPECT_EQ(jg.AreaY2, 287.0);
  const int32_t rgb[9] = {0, 255, 65280, 16711680, 1, 2, 3, 255, 0};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(jg.RGB[k], rgb[k]) << k;

  EXPECT_EQ(jg.LGrpStat[0], 2);
  EXPECT_EQ(jg.LGrpName[0], u"\u57FA\u672C \u56F3");
  EXPECT_EQ(jg.LGrpStat[10], 1);
  EXPECT_EQ(jg.LGrpName[10], u"Group A");
  // Layers lie in one flat table, sixteen to a group: layer 15 of group 10 is at 10 * 16 + 15 =
  // 175.
  EXPECT_EQ(jg.LayStat[10 * 16 + 0], 2);
  EXPECT_EQ(jg.LayName[10 * 16 + 0], u"\u58C1");
  EXPECT_EQ(jg.LayStat[10 * 16 + 15], 1);
  EXPECT_EQ(jg.LayName[10 * 16 + 15], u"Layer F");
  EXPECT_EQ(jg.LayStat[0], 0);

  EXPECT_EQ(jg.CurLGrp, 0);
  EXPECT_EQ(jg.CurLay, 0);
  EXPECT_EQ(jg.CurCol, 2);
  EXPECT_EQ(jg.CurLtp, 3);
  EXPECT_EQ(jg.CurWid, 5);
  EXPECT_TRUE(jg.WidF);
  EXPECT_EQ(jg.CurFont, u"<\uFF2D\uFF33 \u660E\u671D>");
  // Kind 0 is the free size, so the width, height, spacing and colour below come from the record
  // itself and not from Mojisyu.
  EXPECT_EQ(jg.CurMjs, 0);
  EXPECT_EQ(jg.CurMjsW, 2.5);
  EXPECT_EQ(jg.CurMjsH, 2.5);
  EXPECT_EQ(jg.CurMjsD, 0.5);
  EXPECT_EQ(jg.CurMjsC, 3);

  EXPECT_EQ(jg.w_LGrp, 0);
  EXPECT_EQ(jg.w_Lay, 3);
  EXPECT_EQ(jg.w_Col, 10);
  EXPECT_EQ(jg.w_SlCol, 33023);
  EXPECT_EQ(jg.w_Ltp, 3);
  EXPECT_EQ(jg.w_Wid, 5);
  EXPECT_EQ(jg.w_Font, jg.CurFont);
  EXPECT_EQ(jg.w_Mjs, 0);
  EXPECT_EQ(jg.w_MjsC, 3);
  EXPECT_EQ(jg.w_Mbs, 1);
  EXPECT_EQ(jg.w_PtCol, 4);
  // These flags start true and drop when the first record of their kind is read, which is what
  // keeps later records out of the Cur fields.
  EXPECT_FALSE(jg.w_FlgLGrp || jg.w_FlgLay || jg.w_FlgCol || jg.w_FlgLtp || jg.w_FlgWid ||
               jg.w_FlgMjs);
  // Reading never touches the flags that only the writer uses.
  EXPECT_TRUE(jg.w_FlgMbs && jg.w_FlgFont && jg.w_FlgPCol && jg.w_FlgSCol);

  EXPECT_EQ(jg.IPointN, 2);
  // Points are stored under their own number, so the first one is at index 1.
  EXPECT_TRUE(jg.IPoints[1].flg);
  EXPECT_EQ(jg.IPoints[1].x, 100.0);
  EXPECT_EQ(jg.IPoints[1].y, 200.0);
  EXPECT_EQ(jg.IPoints[1].sta, 0);
  EXPECT_EQ(jg.IPoints[2].sta, 2);
  EXPECT_EQ(jg.IPoints[2].y, 400.0);
  EXPECT_EQ(jg.EntN, 0);
}

// A table record with too few values is dropped whole, so the defaults stay. None of these lines
// has exactly four tokens, or it would be stored as a line entity and EntN would not be 0.
TEST(Header, CountTestsOfTheTables) {
  TJGdata jg;
  // Fifteen scales, nine text widths, seven colour values: not records.
  ASSERT_TRUE(ReadText(jg,
                       "hs 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"
                       "hcw 9 9 9 9 9 9 9 9 9\n"
                       "hrgb 5 5 5 5 5 5 5\n"
                       "hzs 7\n"
                       "hk\n"
                       "hn 1 2 3 4 5 6\n"));
  EXPECT_EQ(jg.LGrpScale[0], 1.0);
  EXPECT_EQ(jg.Mojisyu[1].mw, 3.0);
  EXPECT_EQ(jg.RGB[0], 0);
  EXPECT_EQ(jg.ZumenXsize, 1189.0);
  EXPECT_EQ(jg.AreaX2, 3.0);  // extra tokens are ignored
  EXPECT_EQ(jg.EntN, 0);
}

// The line carries 390 values, 34 more than are kept. Value k goes to index k - 1, so 356 ends up
// in RGB[355] and the rest must not disturb it.
TEST(Header, ColourTableKeepsItsFirst356Values) {
  std::string line = "hrgb";
  for (int k = 1; k <= 390; ++k) (line += ' ') += std::to_string(k);
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, line + "\n"));
  EXPECT_EQ(jg.RGB[0], 1);
  EXPECT_EQ(jg.RGB[355], 356);
}

// A token has to be a number as a whole: "1,5" gives 0, not 1, and 1e400, too large for a double,
// gives 0 and not infinity. A bare "0x" is 0 as well.
TEST(Header, NumbersThatAreNotNumbersReadAsZero) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "hzs 1e400 abc\nhk 1,5\nhn -0 0x $FFFFFFFF 1e5\n"));
  EXPECT_EQ(jg.ZumenXsize, 0.0);
  EXPECT_EQ(jg.ZumenYsize, 0.0);
  EXPECT_EQ(jg.Jikukaku, 0.0);
  EXPECT_EQ(jg.AreaY1, 0.0);
  EXPECT_EQ(jg.AreaY2, 1e5);
  ASSERT_TRUE(ReadText(jg, "lc$FFFFFFFF\nlt0x\n"));
  // "$" starts a hexadecimal number; eight F digits fill all 32 bits, which is -1 in a signed
  // field.
  EXPECT_EQ(jg.w_Col, -1);
  EXPECT_EQ(jg.w_Ltp, 0);
}

struct LayerCase {
  std::string line;
  int32_t layerGroup;
};

// One hexadecimal digit in either case follows the code, and what comes after it is ignored, so
// "lgb7" gives 11. A missing or wrong digit selects 0; starting w_LGrp at 5 shows that it is reset
// and not left alone.
TEST(Header, LayerGroupDigit) {
  const LayerCase cases[] = {{"lg0", 0}, {"lg9", 9}, {"lga", 10}, {"lgF", 15},
                             {"lgg", 0}, {"lg", 0},  {"lg-", 0},  {"lgb7", 11},
                             {"lg\xEF\xBC\x91", 0}};  // a full-width digit is no digit
  for (const LayerCase& c : cases) {
    TJGdata jg;
    jg.w_LGrp = 5;
    // The same ending is read again as a layer, "lgF" also as "lyF", since both codes share the
    // digit rule.
    ASSERT_TRUE(ReadText(jg, c.line + "\n" + "ly" + c.line.substr(2) + "\n"));
    EXPECT_EQ(jg.w_LGrp, c.layerGroup) << c.line;
    EXPECT_EQ(jg.CurLGrp, c.layerGroup) << c.line;
    EXPECT_EQ(jg.w_Lay, c.layerGroup) << c.line;
  }
}

// States and names go to the layer chosen last: after "lg3" and "ly2" that is index 3 * 16 + 2 =
// 50. Runs of blanks in a name shrink to one, also at its ends, and a bare "lgn" gives an empty
// name.
TEST(Header, LayerStatesAndNamesGoToTheCurrentGroup) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg,
                       "lg3 7\nly2 9\nlyn  two   words \nlgn\nlg4\nly5\n"
                       "lyn\xE5\xA3\x81\n"));
  EXPECT_EQ(jg.LGrpStat[3], 7);
  EXPECT_EQ(jg.LayStat[3 * 16 + 2], 9);
  EXPECT_EQ(jg.LayName[3 * 16 + 2], u" two words ");
  EXPECT_EQ(jg.LGrpName[3], u"");
  EXPECT_EQ(jg.LGrpStat[4], 0);
  EXPECT_EQ(jg.LayName[4 * 16 + 5], u"\u58C1");
  EXPECT_EQ(jg.CurLGrp, 3);
  EXPECT_EQ(jg.CurLay, 2);
}

TEST(Header, LayerTablesAreSafeFromOutOfRangeWorkingLayers) {
  // A client may set the working layer to anything before reading; the
  // layer tables are then left alone rather than indexed out of range.
  TJGdata jg;
  jg.w_LGrp = 99;
  jg.w_Lay = -4;
  // "ly1 5" mends the working layer but not the group, so its state would go to 99 * 16 + 1 = 1585
  // and is dropped.
  ASSERT_TRUE(ReadText(jg, "lgnX\nlynY\nly1 5\n"));
  EXPECT_EQ(jg.w_Lay, 1);
  for (const auto& s : jg.LGrpName) EXPECT_EQ(s, u"");
  for (const auto& s : jg.LayName) EXPECT_EQ(s, u"");
  for (int32_t v : jg.LayStat) EXPECT_EQ(v, 0);
}

// The second row repeats the six codes with other values. They reach the w_ fields, while the Cur
// fields stay with the first row.
TEST(Header, OnlyTheFirstRecordOfEachKindSetsTheCurFields) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg,
                       "lg1\nly2\nlc3\nlt4\nlw5\ncn6\n"
                       "lg7\nly8\nlc9\nlt10\nlw11\ncn0 1 2 3 4\n"));
  EXPECT_EQ(jg.CurLGrp, 1);
  EXPECT_EQ(jg.CurLay, 2);
  EXPECT_EQ(jg.CurCol, 3);
  EXPECT_EQ(jg.CurLtp, 4);
  EXPECT_EQ(jg.CurWid, 5);
  EXPECT_EQ(jg.CurMjs, 6);
  EXPECT_EQ(jg.CurMjsW, 2.0);  // the free size of a later "cn0" is not current
  EXPECT_EQ(jg.w_LGrp, 7);
  EXPECT_EQ(jg.w_Lay, 8);
  EXPECT_EQ(jg.w_Col, 9);
  EXPECT_EQ(jg.w_Ltp, 10);
  EXPECT_EQ(jg.w_Wid, 11);
  EXPECT_EQ(jg.w_Mjs, 0);
  EXPECT_EQ(jg.w_MjsW, 1.0);
  EXPECT_EQ(jg.w_MjsH, 2.0);
  EXPECT_EQ(jg.w_MjsD, 3.0);
  EXPECT_EQ(jg.w_MjsC, 4);
}

// The second value counts with colour 10 alone. A bare "lc10" keeps the 255 set before, and the 77
// after "lc5" is ignored.
TEST(Header, SolidColourComesWithColourTen) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "lc10 255\nlc10\nlc5 77\n"));
  EXPECT_EQ(jg.CurCol, 10);
  EXPECT_EQ(jg.w_Col, 5);
  EXPECT_EQ(jg.w_SlCol, 255);
}

// An incomplete "cn0" still selects kind 0 but leaves the size as it was.
TEST(Header, FreeTextSizeNeedsFourValues) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "cn0 5 6 7\n"));
  EXPECT_EQ(jg.CurMjs, 0);
  EXPECT_EQ(jg.CurMjsW, 2.0);
  EXPECT_EQ(jg.w_Mjs, 0);
  EXPECT_EQ(jg.w_MjsW, 2.0);
  // The store carries over from the first read, where "cn0" already counted as the first text
  // kind. So even a complete size no longer reaches CurMjsW.
  ASSERT_TRUE(ReadText(jg, "cn0 5 6 7 8\ncn3\ncn0 1\n"));
  EXPECT_EQ(jg.w_Mjs, 0);
  EXPECT_EQ(jg.w_MjsW, 5.0);  // the last complete free size stays
  EXPECT_EQ(jg.w_MjsC, 8);
  EXPECT_EQ(jg.CurMjsW, 2.0);
}

// An empty font does not use up the first-font rule, so CurFont waits for the second record. The
// form with a quote keeps the blank in the name.
TEST(Header, FontsAndTheFirstNonEmptyFont) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "cn$\ncn\"$\xEF\xBC\xAD\xEF\xBC\xB3 Gothic\ncn$Second\n"));
  EXPECT_EQ(jg.CurFont, u"\uFF2D\uFF33 Gothic");
  EXPECT_EQ(jg.w_Font, u"Second");
  EXPECT_TRUE(jg.w_FlgMjs);  // a font is not a text kind
}

// One digit from 0 to 8 is taken: "cc12" gives 1, while "cc9", a letter or nothing gives 0. The
// starting value 3 makes the reset visible.
TEST(Header, TextBaseCode) {
  const std::pair<std::string, int32_t> cases[] = {
      {"cc0", 0}, {"cc5", 5}, {"cc8", 8}, {"cc9", 0}, {"cc", 0}, {"cc12", 1}, {"ccx", 0}};
  for (const auto& [line, value] : cases) {
    TJGdata jg;
    jg.w_Mbs = 3;
    ASSERT_TRUE(ReadText(jg, line + "\n"));
    EXPECT_EQ(jg.w_Mbs, value) << line;
  }
}

// "z" with n from 1 to 5 sets the bit 2^(n-1). Bits are joined by OR, so a repeated "z1" still
// counts 1 and the first circle gets 1 + 4 + 16 = 21. The entity then clears them. "z6" and "z12"
// set nothing.
TEST(Header, AttributeBitsGatherForTheNextEntityOnly) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "z1\nz1\nz3\nz5\nci 0 0 1\nci 0 0 2\nz2\nz4\n0 0 1 1\nz6\nz12\n"));
  ASSERT_EQ(jg.EntCircN, 2);
  EXPECT_EQ(jg.EntCirc[0].att.Attr, 1 + 4 + 16);
  EXPECT_EQ(jg.EntCirc[1].att.Attr, 0);
  EXPECT_EQ(jg.EntLine[0].att.Attr, 2 + 8);
  EXPECT_EQ(jg.w_Attr, 0);
}

// Numbers 1 to 99 are taken, and "hp5 1" fails for want of a second coordinate. An ending sets
// sta: "-" 1, "ln" 2, "ci" 3, "ch" 4. IPointN counts records, not slots, so the repeated point 1
// overwrites its place yet is counted twice.
TEST(Header, IndicatedPoints) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg,
                       "hp1 1 2\nhp99 3 4\nhp0 5 6\nhp100 7 8\nhp-1 9 9\nhp5 1\n"
                       "hp7- 1 1\nhp8ln 2 2\nhp9ci 3 3\nhp10ch 4 4\nhp12-ch 5 5\n"
                       "hp1 10 20\nhpx 1 1\nhp$B 6 6\n"));
  EXPECT_EQ(jg.IPointN, 8);  // 1, 99, 7, 8, 9, 10, 1 again, $B
  EXPECT_EQ(jg.IPoints[1].x, 10.0);
  EXPECT_EQ(jg.IPoints[1].y, 20.0);
  EXPECT_EQ(jg.IPoints[99].x, 3.0);
  EXPECT_FALSE(jg.IPoints[0].flg);
  EXPECT_FALSE(jg.IPoints[5].flg);
  EXPECT_EQ(jg.IPoints[7].sta, 1);
  EXPECT_EQ(jg.IPoints[8].sta, 2);
  EXPECT_EQ(jg.IPoints[9].sta, 3);
  EXPECT_EQ(jg.IPoints[10].sta, 4);
  EXPECT_FALSE(jg.IPoints[12].flg);  // the later mark leaves "12-", no number
  EXPECT_EQ(jg.IPoints[11].x, 6.0);
}

// The next entity takes the number and resets it to 0. Unlike the "z" bits, numbers do not gather:
// "hhp3ch" replaces "hhp7ln". Endings are accepted without effect on the number, and a bare "hhp"
// means 0.
TEST(Header, IndicatedPointNumberOfTheNextEntity) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg,
                       "hhp5\nci 0 0 1\nci 0 0 1\nhhp12ci\npt 1 1\nhhp7ln\nhhp3ch\n"
                       "0 0 1 1\nhhp\nsl 0 0 1 1\n"));
  ASSERT_EQ(jg.EntCircN, 2);
  EXPECT_EQ(jg.EntCirc[0].att.IPNo, 5);
  EXPECT_EQ(jg.EntCirc[1].att.IPNo, 0);
  EXPECT_EQ(jg.EntPnt[0].att.IPNo, 12);
  EXPECT_EQ(jg.EntLine[0].att.IPNo, 3);
  EXPECT_EQ(jg.EntSld2[0].att.IPNo, 0);
  EXPECT_EQ(jg.w_IPNo, 0);
}

}  // namespace
