// The store: defaults of a new store, growth of the arrays in steps of 1000,
// the order list, attribute copies, dropping the reply buffer, the reply's
// record offsets past their low bits, and a reply of many records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../reader/StoreInvariants.h"
#include "JwwGaibu.h"

namespace {

// Reads exchange-file text through a temporary file.
void Read(TJGdata& jg, const std::string& text) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("vexa_store_" + std::string(info->name()) + ".txt");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  ASSERT_TRUE(jg.OpenTempFile(path.u16string()));
  std::filesystem::remove(path);
}

TEST(Store, NewStoreDefaults) {
  TJGdata jg;
  EXPECT_FALSE(jg.MojiCode);
  EXPECT_EQ(jg.Jikukaku, 0.0);
  EXPECT_EQ(jg.ZumenFile, u"");
  for (double s : jg.LGrpScale) EXPECT_EQ(s, 1.0);
  EXPECT_EQ(jg.ZumenXsize, 1189.0);
  EXPECT_EQ(jg.ZumenYsize, 841.0);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(jg.Mojisyu[k].mw, 3.0);
    EXPECT_EQ(jg.Mojisyu[k].mh, 3.0);
    EXPECT_EQ(jg.Mojisyu[k].md, 0.0);
    EXPECT_EQ(jg.Mojisyu[k].mc, 2);
  }
  for (int32_t v : jg.RGB) EXPECT_EQ(v, 0);
  EXPECT_FALSE(jg.Zusun);
  EXPECT_EQ(jg.CurCol, 1);
  EXPECT_EQ(jg.CurLtp, 1);
  EXPECT_EQ(jg.CurWid, 0);
  EXPECT_EQ(jg.CurMjs, 1);
  EXPECT_EQ(jg.CurMjsW, 2.0);
  EXPECT_EQ(jg.CurMjsC, 1);
  EXPECT_EQ(jg.CurFont, u"");
  ASSERT_EQ(jg.IPoints.size(), 100u);
  for (const TJwwIndPoint& p : jg.IPoints) EXPECT_FALSE(p.flg);
  EXPECT_EQ(jg.LGrpStat, std::vector<int32_t>(16, 0));
  EXPECT_EQ(jg.LGrpName, std::vector<std::u16string>(16));
  EXPECT_EQ(jg.LayStat, std::vector<int32_t>(256, 0));
  EXPECT_EQ(jg.LayName, std::vector<std::u16string>(256));

  EXPECT_TRUE(jg.w_FlgLGrp && jg.w_FlgLay && jg.w_FlgCol && jg.w_FlgLtp && jg.w_FlgWid &&
              jg.w_FlgMjs && jg.w_FlgMbs && jg.w_FlgFont && jg.w_FlgPCol && jg.w_FlgSCol);
  EXPECT_EQ(jg.w_Col, 1);
  EXPECT_EQ(jg.w_Ltp, 1);
  EXPECT_EQ(jg.w_Mjs, 1);
  EXPECT_EQ(jg.w_MjsW, 2.0);
  EXPECT_EQ(jg.w_MjsC, 1);
  EXPECT_EQ(jg.w_Font, u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>");
  EXPECT_EQ(jg.w_Font.size(), 9u);
  EXPECT_EQ(jg.w_PtCol, 1);
  EXPECT_EQ(jg.w_SlCol, 0);

  EXPECT_EQ(jg.EntSunLine.att.Col, 1);
  EXPECT_EQ(jg.EntSunLine.att.Ltp, 1);
  EXPECT_EQ(jg.EntSunLine.x1, 0.0);
  EXPECT_EQ(jg.EntSunLine.x2, 1.0);
  EXPECT_EQ(jg.EntSunLine.y2, 0.0);

  EXPECT_EQ(jg.EntN, 0);
  EXPECT_TRUE(jg.EntNo.empty());
  EXPECT_TRUE(jg.EntLine.empty());
  EXPECT_TRUE(jg.EntSldG.empty());
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_EQ(jg.t_PLineN, 0);
  EXPECT_EQ(vexa_test::CheckStoreInvariants(jg), "");
}

TEST(Store, ArraysGrowInStepsOfAThousand) {
  std::vector<TJwwEntCircle> arr;
  int32_t n = 0;
  TJGdata::AppendSlot(arr, n).cr = 1.0;
  EXPECT_EQ(n, 1);
  EXPECT_EQ(arr.size(), 1000u);
  while (n < 1000) TJGdata::AppendSlot(arr, n).cr = 1.0;
  EXPECT_EQ(arr.size(), 1000u);
  TJwwEntCircle& e = TJGdata::AppendSlot(arr, n);
  EXPECT_EQ(n, 1001);
  EXPECT_EQ(arr.size(), 2000u);
  EXPECT_EQ(&e, &arr[1000]);
  EXPECT_EQ(arr[999].cr, 1.0);  // growing keeps the contents
  EXPECT_EQ(arr[1001].cr, 0.0);  // and adds zeroed elements
}

TEST(Store, OrderListGrowsOverAllKinds) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "ci 0 0 1\n0 0 1 1\n";
  TJGdata jg;
  Read(jg, text);
  EXPECT_EQ(jg.EntN, 1000);
  EXPECT_EQ(jg.EntNo.size(), 1000u);
  EXPECT_EQ(jg.EntCirc.size(), 1000u);
  Read(jg, "sl 0 0 1 1\n");
  EXPECT_EQ(jg.EntN, 1001);
  EXPECT_EQ(jg.EntNo.size(), 2000u);
  EXPECT_EQ(jg.EntSld2.size(), 1000u);
  EXPECT_EQ(jg.EntNo[1000].yn, ykSld2);
  EXPECT_EQ(vexa_test::CheckStoreInvariants(jg), "");
}

TEST(Store, OrderListRecordsKindAndIndex) {
  TJGdata jg;
  Read(jg, "ci 0 0 1\n0 0 1 1\nci 0 0 2\n");
  ASSERT_EQ(jg.EntN, 3);
  EXPECT_EQ(jg.EntNo[0].yn, 2);
  EXPECT_EQ(jg.EntNo[0].no, 0);
  EXPECT_EQ(jg.EntNo[1].yn, 1);
  EXPECT_EQ(jg.EntNo[1].no, 0);
  EXPECT_EQ(jg.EntNo[2].yn, 2);
  EXPECT_EQ(jg.EntNo[2].no, 1);
}

TEST(Store, CopyEntAttrCopiesAllSevenFields) {
  const TJwwEntAttr from{7, 3, 4, 5, 6, 8, 31};
  TJwwEntAttr to;
  TJGdata::CopyEntAttr(to, from);
  EXPECT_EQ(to.IPNo, 7);
  EXPECT_EQ(to.LGrp, 3);
  EXPECT_EQ(to.Lay, 4);
  EXPECT_EQ(to.Col, 5);
  EXPECT_EQ(to.Ltp, 6);
  EXPECT_EQ(to.Wid, 8);
  EXPECT_EQ(to.Attr, 31);
}

TEST(Store, StopJwwGaibuDropsOnlyTheReply) {
  TJGdata jg;
  Read(jg, "ci 0 0 1\n");
  jg.SendMem(u"lg0");
  jg.SendMem(u"ly0");
  ASSERT_EQ(jg.t_MemN, 2);
  jg.StopJwwGaibu();
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_TRUE(jg.t_Mem.empty());
  EXPECT_EQ(jg.EntCircN, 1);
  EXPECT_EQ(jg.EntN, 1);
  jg.SendMem(u"lg1");
  EXPECT_EQ(jg.t_MemN, 1);
  EXPECT_EQ(jg.t_Mem.size(), 1000u);
}

TEST(Store, DataInitRestoresTheDefaults) {
  TJGdata jg;
  Read(jg, "bz\nlc5\nlg3\nci 0 0 1\nhp1 2 3\n");
  jg.DataInit();
  EXPECT_FALSE(jg.Zusun);
  EXPECT_EQ(jg.w_Col, 1);
  EXPECT_TRUE(jg.w_FlgCol);
  EXPECT_EQ(jg.CurLGrp, 0);
  EXPECT_EQ(jg.EntN, 0);
  EXPECT_EQ(jg.EntCircN, 0);
  EXPECT_TRUE(jg.EntCirc.empty());
  EXPECT_EQ(jg.IPointN, 0);
  EXPECT_FALSE(jg.IPoints[1].flg);
  EXPECT_EQ(vexa_test::CheckStoreInvariants(jg), "");
}

// The reply keeps its offsets in 32 bits and counts the wraps beyond; with
// 8-bit low parts the same code wraps every 256 bytes, including jumps over
// several wraps at once, and taking records back across a wrap.
TEST(Store, ReplyOffsetsCountTheirWraps) {
  TJwwOffsets<uint8_t> starts;
  std::vector<size_t> plain;
  const size_t steps[] = {0, 1, 40, 255, 256, 0, 3, 700, 2, 256, 1, 0, 1000};
  size_t at = 0;
  for (int round = 0; round < 3; ++round) {
    for (size_t step : steps) {
      at += step;
      starts.push_back(at);
      plain.push_back(at);
    }
    // Take back the second half and go on from where it now ends.
    const size_t keep = plain.size() / 2 + round;
    starts.resize(keep);
    plain.resize(keep);
    at = plain.back();
    ASSERT_EQ(starts.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(starts[i], plain[i]) << "offset " << i;
  }
  starts.clear();
  EXPECT_TRUE(starts.empty());
  starts.push_back(3);
  EXPECT_EQ(starts[0], 3u);
}

// A reply of many records (an arena and offsets of megabytes, grown in large
// steps, reserved in between) gives back every record as written, also after
// records are taken back and others written in their place, and with records
// left out (which read as empty).
TEST(Store, AReplyOfManyRecordsReadsBack) {
  TJwwReply reply;
  std::vector<std::string> expected;
  auto record = [](size_t i, int round) {
    return std::string(i % 21, static_cast<char>('a' + (i + round) % 26));
  };
  auto append = [&](size_t n, int round) {
    for (size_t k = 0; k < n; ++k) {
      const size_t i = expected.size();
      if (i % 100'003 == 7) {  // two records left out
        expected.resize(i + 2);
        continue;
      }
      expected.push_back(record(i, round));
      reply.AppendBytes(i, expected.back());
    }
  };
  append(300'000, 0);
  reply.Reserve(200'000, 1 << 20);
  append(500'000, 0);
  reply.Truncate(250'000);
  expected.resize(250'000);
  append(600'000, 1);
  ASSERT_EQ(reply.Count(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(reply.Bytes(i), expected[i]) << "record " << i;
  EXPECT_EQ(reply.Bytes(expected.size()), "");
  reply.clear();
  EXPECT_TRUE(reply.empty());
  reply.AppendBytes(0, "x");
  EXPECT_EQ(reply.Bytes(0), "x");
}

}  // namespace
