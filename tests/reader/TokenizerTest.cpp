// The tokenizer, seen through records that show their tokens: "lgn" joins all
// tokens after its code with single spaces, "file=" and the text records keep
// the rest of the line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ReaderTestUtil.h"

namespace {

using vexa_test::ReadBytes;
using vexa_test::ReadText;

struct TokenCase {
  const char* caption;
  std::string line;       // UTF-8, after "lgn"
  std::u16string joined;  // LGrpName[0]: token 0 after "lgn", then " " + each token
};

std::string Str(const char* s, size_t n) { return std::string(s, n); }

std::u16string Ascii16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

const TokenCase kTokenCases[] = {
    {"one token", "A", u"A"},
    {"runs of blanks count once", "A   B\t\tC \t D", u"A B C D"},
    {"blanks after the code end it", "  \t A", u" A"},
    {"a trailing blank makes an empty last token", "A B ", u"A B "},
    {"control characters are dropped", "A\x01" "B\x1F" "C D\x7F", u"ABC D\x7F"},
    {"NUL is dropped", Str("A\0B C", 5), u"AB C"},
    {"a double quote takes the rest of the line", "A \"B  C\" =D\tE", u"A B  C\" =DE"},
    {"a double quote inside a token", "A B\"C D", u"A BC D"},
    {"a double quote alone leaves an empty token", "A \"", u"A "},
    {"an equals sign is kept and takes the rest", "A x=B  \"C\"", u"A x=B  \"C\""},
    {"equals in the first token", "A=B C", u"A=B C"},
    {"surrogate pairs stay whole", "\xF0\x9F\x98\x80 A\xF0\xA0\x80\x8B", u"\U0001F600 A\U0002000B"},
    {"half-width katakana are kept", "\xEF\xBD\xB1\xEF\xBE\x9F B", u"\uFF71\uFF9F B"},
    {"full-width and kana characters", "\xE5\x9B\xB3\xE9\x9D\xA2 \xE3\x82\xA2", u"\u56F3\u9762 \u30A2"},
    {"an ideographic space is no separator", "A\xE3\x80\x80" "B", u"A\u3000B"},
    {"invalid UTF-8 reads as U+FFFD", "A\xFF" "B", u"A\uFFFDB"},
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.caption; }

class TokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTest, JoinsTokens) {
  const TokenCase& c = GetParam();
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "lgn" + c.line + "\n"));
  EXPECT_EQ(jg.LGrpName[0], c.joined) << c.caption;
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenizerTest, ::testing::ValuesIn(kTokenCases));

TEST(Tokenizer, EmptyAndBlankLinesChangeNothing) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "\n   \n\t\t\n\"\n\x01\x02\n"));
  EXPECT_EQ(jg.EntN, 0);
  EXPECT_EQ(jg.EntSunLine.x2, 1.0);
  EXPECT_TRUE(jg.w_FlgCol);
  EXPECT_EQ(vexa_test::CheckStoreInvariants(jg), "");
}

TEST(Tokenizer, LeadingBlanksCountNotAtAll) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, " \t  lgnA\n\t1 2  3 4\n"));
  EXPECT_EQ(jg.LGrpName[0], u"A");
  EXPECT_EQ(jg.EntLineN, 1);
}

TEST(Tokenizer, FileNameKeepsBlanksAndQuotes) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "file=C:\\My Drawings\\a  \"b\".jww\n"));
  EXPECT_EQ(jg.ZumenFile, u"C:\\My Drawings\\a  \"b\".jww");
}

TEST(Tokenizer, FileNameAnywhereInTheFirstToken) {
  // The name is taken from the sixth character of the token on, wherever
  // "file=" stands in it.
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "  file=x y\nab\n"));
  EXPECT_EQ(jg.ZumenFile, u"x y");
  ASSERT_TRUE(ReadText(jg, "xxfile=abc\n"));
  EXPECT_EQ(jg.ZumenFile, u"e=abc");
}

TEST(Tokenizer, TextRecordTakesTheRestOfTheLine) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg,
                       "ch 1 2 3 4 \"  two  words = \"quoted\"\t.\n"
                       "ch 1 2 3 4 \"\n"
                       "ch 1 2 3 4 first second\n"
                       "ch 1 2 3 4 \"\xF0\x9F\x98\x80\x01\n"));
  ASSERT_EQ(jg.EntTextN, 4);
  EXPECT_EQ(jg.EntText[0].st, u"  two  words = \"quoted\".");
  EXPECT_EQ(jg.EntText[1].st, u"");
  EXPECT_EQ(jg.EntText[2].st, u"first");  // without a quote, token 5 only
  EXPECT_EQ(jg.EntText[3].st, u"\U0001F600");
}

TEST(Tokenizer, LineBreaksOfEveryKind) {
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, "0 0 1 1\r1 1 2 2\r\n2 2 3 3\n\n\r\r3 3 4 4"));
  ASSERT_EQ(jg.EntLineN, 4);
  EXPECT_EQ(jg.EntLine[3].y2, 4.0);
}

TEST(Tokenizer, TheTableHoldsFourHundredTokens) {
  // Tokens after the 400th are dropped with the rest of their line.
  std::string line = "lgn0";
  std::u16string expected = u"0";
  for (int k = 1; k < 450; ++k) {
    (line += ' ') += std::to_string(k);
    if (k < 400) (expected += u' ') += Ascii16(std::to_string(k));
  }
  line += " \"rest";
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, line + "\n"));
  EXPECT_EQ(jg.LGrpName[0], expected);
}

TEST(Tokenizer, FourHundredTokensThenABlankStillCountFourHundred) {
  // 399 values, a trailing blank: exactly 400 tokens; one value more and the
  // blank would open a 401st, which is dropped.
  std::string rgb = "hrgb";
  for (int k = 1; k <= 399; ++k) (rgb += ' ') += std::to_string(k);
  TJGdata jg;
  ASSERT_TRUE(ReadText(jg, rgb + " \n"));
  EXPECT_EQ(jg.RGB[0], 1);
  EXPECT_EQ(jg.RGB[355], 356);
}

TEST(Tokenizer, UnmarkedFilesUseTheCodePage) {
  // Without a byte order mark the bytes are decoded by the platform; plain
  // ASCII reads the same in every code page.
  TJGdata jg;
  ASSERT_TRUE(ReadBytes(jg, "lgnPlain Text\n"));
  EXPECT_EQ(jg.LGrpName[0], u"Plain Text");
  EXPECT_FALSE(jg.MojiCode);
}

}  // namespace
