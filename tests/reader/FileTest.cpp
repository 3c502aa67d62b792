// Loading the exchange file: missing files, byte order marks, code pages, and
// reading into a store that already holds entities.
#include <gtest/gtest.h>

#include <filesystem>

#include "ReaderTestUtil.h"
#include "TextFile.h"

namespace {

using vexa_test::CheckStoreInvariants;
using vexa_test::DataPath;
using vexa_test::ReadBytes;
using vexa_test::ReadText;

TEST(File, MissingFileLeavesTheStoreAsItWas) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "ci 0 0 1\nlc5\n"));
  EXPECT_TRUE(jg.MojiCode);
  EXPECT_FALSE(jg.OpenTempFile(vexa_test::TempPath("missing").u16string()));
  EXPECT_FALSE(jg.OpenTempFile(u""));
  EXPECT_FALSE(jg.OpenTempFile(std::filesystem::temp_directory_path().u16string()));
  EXPECT_FALSE(jg.MojiCode);
  EXPECT_EQ(jg.EntN, 1);
  EXPECT_EQ(jg.w_Col, 5);
}

TEST(File, ReadingAppendsToTheStore) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "pl\n0 0 1 1\nci 0 0 1\n"));
  ASSERT_TRUE(ReadBytes(jg, "pl\n0 0 1 1\nlc3\n"));
  EXPECT_FALSE(jg.MojiCode);  // the last file read had no mark
  ASSERT_EQ(jg.EntN, 3);
  EXPECT_EQ(jg.EntNo[2].yn, ykLine);
  EXPECT_EQ(jg.EntNo[2].no, 1);
  EXPECT_EQ(jg.EntLine[1].CrvNo, 2);  // group numbers go on over the files
  EXPECT_EQ(jg.CurCol, 3);
  EXPECT_EQ(CheckStoreInvariants(jg), "");
}

TEST(File, EmptyFileIsReadAndChangesNothing) {
  TJGdata jg;
  EXPECT_TRUE(ReadBytes(jg, ""));
  EXPECT_FALSE(jg.MojiCode);
  EXPECT_TRUE(ReadBytes(jg, vexa_test::kBom));
  EXPECT_TRUE(jg.MojiCode);
  EXPECT_EQ(jg.EntN, 0);
}

TEST(File, Utf16FilesAreDecodedButNotMarkedUtf8) {
  // "ci 0 0 1" and a text in UTF-16 LE after its mark.
  const std::u16string text = u"ci 0 0 1\r\nch 0 0 1 0 \"\u8868\U0001F600\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  TJGdata jg;
  ASSERT_TRUE(ReadBytes(jg, bytes));
  EXPECT_FALSE(jg.MojiCode);
  EXPECT_EQ(jg.EntCircN, 1);
  ASSERT_EQ(jg.EntTextN, 1);
  EXPECT_EQ(jg.EntText[0].st, u"\u8868\U0001F600");
}

// Restores the process's code page when a test that changed it ends.
class CodePageTest : public ::testing::Test {
 protected:
  void TearDown() override { vexa::SetAnsiCodePage(""); }
};

TEST_F(CodePageTest, JapaneseFileWithoutMarkInCp932) {
  vexa::SetAnsiCodePage("cp932");
  TJGdata jg;
  ASSERT_TRUE(jg.OpenTempFile(DataPath("cp932.txt").u16string()));
  EXPECT_FALSE(jg.MojiCode);
  EXPECT_EQ(jg.ZumenFile, u"C:\\\u56F3\u9762\\\u8868\u793A \u30BD\u30D5\u30C8.jww");
  EXPECT_EQ(jg.LGrpName[0], u"\u57FA\u672C\u56F3");
  EXPECT_EQ(jg.LayName[1], u"\u58C1 \uFF76\uFF8D\uFF9E");
  EXPECT_EQ(jg.CurFont, u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
  ASSERT_EQ(jg.EntTextN, 1);
  EXPECT_EQ(jg.EntText[0].st, u"\u8868\u793A\u30C6\u30AD\u30B9\u30C8 \uFF71\uFF72\uFF73 \u4E88\u5B9A");
  EXPECT_EQ(jg.EntText[0].fo, jg.CurFont);
  EXPECT_EQ(jg.EntSld3N, 1);
  EXPECT_EQ(jg.EntSld4N, 1);
  EXPECT_EQ(jg.EntCircN, 1);
  EXPECT_EQ(CheckStoreInvariants(jg), "");
}

}  // namespace
