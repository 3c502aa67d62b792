// Text slicing with 0-based positions, the tokenizer's character classes and
// the RGB composition.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "MyFunc.h"
#include "TestText.h"

using mytest::Show;

namespace {

TEST(MyLength, CountsCodeUnits) {
  EXPECT_EQ(MyLength(u""), 0);
  EXPECT_EQ(MyLength(u"abc"), 3);
  EXPECT_EQ(MyLength(u"\u56F3\U0001F600"), 3);  // a surrogate pair counts twice
}

TEST(MyCharAt, OneCodeUnit) {
  EXPECT_EQ(MyCharAt(u"abc", 0), u"a");
  EXPECT_EQ(MyCharAt(u"abc", 2), u"c");
  // U+1F600 is stored as D83D DE00, so index 1 yields half a character; positions count code
  // units, not characters.
  EXPECT_EQ(MyCharAt(u"\U0001F600", 1), u"\xDE00");
  // Outside the text: the empty text rather than a read past the end.
  EXPECT_EQ(MyCharAt(u"abc", 3), u"");
  EXPECT_EQ(MyCharAt(u"abc", -1), u"");
  EXPECT_EQ(MyCharAt(u"", 0), u"");
}

TEST(MyPos, FirstOccurrence) {
  struct Case {
    std::u16string sub, s;
    int32_t pos;
  };
  // An empty search text is never found, not even in an empty text, whereas std::u16string::find
  // would return 0. Matching is by code unit, so the second half of a surrogate pair is found at
  // 2.
  const Case cases[] = {
      {u"b", u"abc", 1},    {u"x", u"abc", -1},   {u"", u"abc", -1},     {u"a", u"", -1},
      {u"", u"", -1},       {u"abc", u"abc", 0},  {u"abcd", u"abc", -1}, {u"c", u"abcabc", 2},
      {u"ca", u"abcabc", 2}, {u"\xDE00", u"a\U0001F600", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MyPos(c.sub, c.s), c.pos) << Show(c.sub) << " in " << Show(c.s);
  }
}

TEST(MyCopyFrom, TailFromPosition) {
  EXPECT_EQ(MyCopyFrom(u"abcdef", 0), u"abcdef");
  EXPECT_EQ(MyCopyFrom(u"abcdef", 2), u"cdef");
  EXPECT_EQ(MyCopyFrom(u"abcdef", 5), u"f");
  EXPECT_EQ(MyCopyFrom(u"abcdef", 6), u"");
  EXPECT_EQ(MyCopyFrom(u"abcdef", INT32_MAX), u"");
  // A negative start is treated as 0.
  EXPECT_EQ(MyCopyFrom(u"abcdef", -1), u"abcdef");
  EXPECT_EQ(MyCopyFrom(u"abcdef", INT32_MIN), u"abcdef");
  EXPECT_EQ(MyCopyFrom(u"", 0), u"");
}

TEST(MyCopy, PartOfText) {
  struct Case {
    int32_t i, n;
    std::u16string result;
  };
  // Moving a negative start to 0 does not shorten the count: (-1, 2) gives "ab", not "a". With (1,
  // INT32_MAX) the sum of start and count exceeds 32 bits, yet the result must be the tail.
  const Case cases[] = {
      {2, 3, u"cde"},        {4, 10, u"ef"},        {-1, 2, u"ab"},         {0, 6, u"abcdef"},
      {0, 0, u""},           {0, -1, u""},          {6, 1, u""},            {INT32_MAX, 5, u""},
      {-5, INT32_MAX, u"abcdef"}, {1, INT32_MAX, u"bcdef"}, {INT32_MIN, 1, u"a"}, {5, 1, u"f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MyCopy(u"abcdef", c.i, c.n), c.result) << c.i << ", " << c.n;
  }
  EXPECT_EQ(MyCopy(u"", 0, 5), u"");
}

TEST(MyRemoveSpaces, DropsBlanksAndControlCharacters) {
  EXPECT_EQ(MyRemoveSpaces(u"a b\u3000c\td"), u"abcd");
  EXPECT_EQ(MyRemoveSpaces(u"\r\n\x01x\x1F y"), u"xy");
  // The length 3 keeps the NUL inside the text, so its removal is really tested.
  EXPECT_EQ(MyRemoveSpaces(std::u16string(u"a\0b", 3)), u"ab");
  // DEL, no-break space and other characters stay, in order.
  EXPECT_EQ(MyRemoveSpaces(u"\x7F\xA0\u3042\u3001!"), u"\x7F\xA0\u3042\u3001!");
  EXPECT_EQ(MyRemoveSpaces(u" \u3000 "), u"");
  EXPECT_EQ(MyRemoveSpaces(u""), u"");
}

TEST(MyIsHankaku, PrintableAsciiAndHalfWidthKana) {
  // Longer texts fit an ordered comparison of the whole text with the ends of the two ranges: "Ab"
  // sorts between the blank and "~", while "~a" in the second list sorts after "~" and fails. The
  // result therefore does not describe each character.
  const std::u16string yes[] = {u"A",      u" ",      u"~",      u"0",     u"\uFF71" /* ｱ */,
                                u"\uFF61", u"\uFF9F", u"Ab",     u"\uFF71\uFF72"};
  for (const auto& s : yes) EXPECT_TRUE(MyIsHankaku(s)) << Show(s);
  const std::u16string no[] = {u"",       u"\u3042" /* あ */, u"\uFF21" /* Ａ */, u"\x7F",
                               u"\x1F",   u"\t",     u"\uFF60", u"\uFFA0", u"\xA0",
                               u"~a",     u"\uFF9Fa", u"\xD83D"};
  for (const auto& s : no) EXPECT_FALSE(MyIsHankaku(s)) << Show(s);
}

TEST(MySurrogateKind, FirstCodeUnit) {
  EXPECT_EQ(MySurrogateKind(u"\U0001F600"), 1);
  EXPECT_EQ(MySurrogateKind(u"\xD800"), 1);
  EXPECT_EQ(MySurrogateKind(u"\xDBFF"), 1);
  EXPECT_EQ(MySurrogateKind(u"\xDC00"), 2);
  // The literal is split because a hexadecimal escape takes all hex digits that follow, and the
  // "a" would become part of it.
  EXPECT_EQ(MySurrogateKind(u"\xDFFF" u"a"), 2);
  EXPECT_EQ(MySurrogateKind(u"\xD7FF"), 0);
  EXPECT_EQ(MySurrogateKind(u"\xE000"), 0);
  EXPECT_EQ(MySurrogateKind(u"a\xD800"), 0);
  EXPECT_EQ(MySurrogateKind(u""), 0);
}

TEST(MyRGB, ComposesWithoutMasking) {
  // Red has weight 1, green 256 and blue 65536. Components above 255 spill into the next one, so
  // green 256 equals blue 1.
  EXPECT_EQ(MyRGB(255, 0, 0), 255);
  EXPECT_EQ(MyRGB(0, 255, 0), 65280);
  EXPECT_EQ(MyRGB(0, 0, 255), 16711680);
  EXPECT_EQ(MyRGB(255, 255, 255), 16777215);
  EXPECT_EQ(MyRGB(256, 0, 0), 256);
  EXPECT_EQ(MyRGB(0, 256, 0), 65536);
  EXPECT_EQ(MyRGB(-1, 0, 0), -1);
  EXPECT_EQ(MyRGB(0, 0, 32768), INT32_MIN);  // wraps around like the 32-bit sum
  // 2147483647 + 256 is 2^31 + 255, which wraps to INT32_MIN + 255.
  EXPECT_EQ(MyRGB(INT32_MAX, 1, 0), INT32_MIN + 255);
}

}  // namespace
