// Number texts: the reply's real and integer format, and the readers of the
// exchange file's numbers and the settings file's Booleans.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "MyFunc.h"
#include "TestText.h"

using mytest::Hex;
using mytest::Show;
using mytest::U;

namespace {

constexpr double kMax = std::numeric_limits<double>::max();
// For a floating type, min() is the smallest positive normal value, 2^-1022, and not the most
// negative number, which is -kMax.
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kMinSub = std::numeric_limits<double>::denorm_min();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The literal becomes the nearest double before the formatter sees it, so the text belongs to that
// double and not to the digits in the source: 0.1 + 0.2 holds 0.30000000000000004 and still prints
// as 0.3.
struct FloatCase {
  double v;
  const char* text;
};

// --- MyFloatToStr -------------------------------------------------------------

TEST(MyFloatToStr, GeneralFormatWithFifteenDigits) {
  // Digits after the 15th are rounded away and trailing zeros dropped. 123456789012345.6 is stored
  // as 123456789012345.59375, whose 16th digit 5 rounds the text up to 123456789012346. An
  // exponent is written without a plus sign or padding, as in 1E100.
  const FloatCase cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.5, "-1.5"},
      {100.0, "100"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {-2.0 / 3.0, "-0.666666666666667"},
      {0.1 + 0.2, "0.3"},
      {12345678901234.5, "12345678901234.5"},
      {123456789012345.6, "123456789012346"},
      {123456789012345.0, "123456789012345"},
      {123456789012345678.0, "1.23456789012346E17"},
      {1e100, "1E100"},
      {-1e100, "-1E100"},
      {1e-100, "1E-100"},
      {1.5e-300, "1.5E-300"},
      {1e308, "1E308"},
  };
  // Show turns the UTF-16 result into a std::string, so the comparison with the const char* is by
  // content. Hex identifies the exact double where a shortened decimal could stand for several
  // neighbours.
  for (const auto& c : cases) {
    EXPECT_EQ(Show(MyFloatToStr(c.v)), c.text) << Hex(c.v);
  }
}

TEST(MyFloatToStr, FixedAndScientificBoundaries) {
  // The layout follows the exponent after rounding, not the one of the raw value.
  // 999999999999999.5 lies below 1E15, but its 16th digit 5 carries through fifteen nines, so the
  // text is the scientific 1E15. 1e15 + 2.0 loses its 16th digit 2 and gives the same text, so
  // different doubles can share one.
  const FloatCase cases[] = {
      // small values: fixed down to 1E-4
      {0.001, "0.001"},
      {0.0001, "0.0001"},
      {-0.0001, "-0.0001"},
      {0.00012, "0.00012"},
      {0.000123456789012345, "0.000123456789012345"},
      {0.00001, "1E-5"},
      {-0.000025, "-2.5E-5"},
      {0.0000999, "9.99E-5"},
      {1e-20, "1E-20"},
      // rounding to 15 digits lifts the value over the boundary
      {0.00009999999999999999, "0.0001"},
      {0.0000999999999999999, "9.99999999999999E-5"},
      // large values: fixed below 1E15
      {1e14, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.5, "1E15"},
      {1e15, "1E15"},
      {1e15 + 2.0, "1E15"},
      {1.5e15, "1.5E15"},
      {1e16, "1E16"},
      {-1234567890123456.0, "-1.23456789012346E15"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(MyFloatToStr(c.v)), c.text) << Hex(c.v);
  }
}

TEST(MyFloatToStr, ExtremesAndNonFinite) {
  // The smallest normal double is 2.2250738585072014E-308; its 15th digit is 0 and is dropped,
  // which leaves 14. Subnormals still get 15 digits although they hold far fewer bits of
  // precision. The sign is kept for infinity but not for NaN.
  const FloatCase cases[] = {
      {kMax, "1.79769313486232E308"},
      {-kMax, "-1.79769313486232E308"},
      {kMinNormal, "2.2250738585072E-308"},
      {kMinSub, "4.94065645841247E-324"},
      {-kMinSub, "-4.94065645841247E-324"},
      {2 * kMinSub, "9.88131291682493E-324"},
      {kInf, "INF"},
      {-kInf, "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {-std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(MyFloatToStr(c.v)), c.text) << Hex(c.v);
  }
}

// The 18-digit expansion rounds first, then its 16th digit decides. Where the
// exact digits 16 to 19 lie in 4995..4999 this rounds up, whereas rounding the
// exact value once to 15 digits would round down; exact ties round up too.
TEST(MyFloatToStr, TwoStepRounding) {
  // Traced for the first case: the digits after 168.464506388022 are 49955, so rounding to 18
  // digits turns 499 into 500. The 16th digit is now 5 and lifts the result to 168.464506388023,
  // where a single rounding would stay at ...022. The hexadecimal literals name each double
  // exactly, which matters because a neighbouring double would not show the effect.
  const FloatCase cases[] = {
      // 168.46450638802249955...
      {0x1.50edd3c802adfp+7, "168.464506388023"},
      // 1.48475941279668499639...
      {0x1.7c19316063d23p+0, "1.48475941279669"},
      {-0x1.7c19316063d23p+0, "-1.48475941279669"},
      // 1770435.44434790499508...
      {0x1.b03c371c0c8c8p+20, "1770435.44434791"},
      // 129184133.44194149971...
      {0x1.eccc615c48c5p+26, "129184133.441942"},
      // 5714886281.7157649993...
      {0x1.54a23e89b73c6p+32, "5714886281.71577"},
      // 1.0546524904186549993e35
      {0x1.44fd696d98207p+116, "1.05465249041866E35"},
      // exact ties at the 16th digit round half up, not to even
      {100000000000002.5, "100000000000003"},
      {12345678901234.25, "12345678901234.3"},
      // the carry runs through every digit: 0.99999999999999955591...
      {0x1.ffffffffffffcp-1, "1"},
      // 0.99999999999999944488... stays below
      {0x1.ffffffffffffbp-1, "0.999999999999999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(MyFloatToStr(c.v)), c.text) << Hex(c.v);
  }
}

// --- MyStrToFloat -------------------------------------------------------------

struct ParseCase {
  // Plain ASCII, widened by U before the call; texts with other characters or an embedded NUL are
  // built separately as UTF-16.
  const char* text;
  double v;
};

TEST(MyStrToFloat, AcceptsTheNumberGrammar) {
  // The text 1.79769313486232E308 is what MyFloatToStr writes for kMax, yet it reads back as 0
  // because 15 digits round it above the double range. The largest double therefore does not
  // survive a round trip; 17 digits, as in the next case, do.
  const ParseCase cases[] = {
      {"1.5", 1.5},
      {"  -2.5E3", -2500.0},
      {"5.", 5.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+1.5e+2", 150.0},
      {"1E-2", 0.01},
      {"1e0000000000000000000005", 1e5},
      {"00012.50", 12.5},
      {"0.1", 0.1},
      {"123456789012345678", 123456789012345678.0},
      {"1.79769313486232E308", 0.0},  // rounds beyond the largest double
      {"1.7976931348623157e308", kMax},
      {"4.9e-324", kMinSub},
      {"2.2250738585072014E-308", kMinNormal},
      {"1e-310", 1e-310},
  };
  for (const auto& c : cases) {
    // Equality without a tolerance: the reader must return the very double that the literal in the
    // table denotes.
    EXPECT_EQ(MyStrToFloat(U(c.text)), c.v) << c.text;
  }
}

TEST(MyStrToFloat, AnythingElseGivesZero) {
  // The whole text has to match; a valid prefix is not used, so "1e5x" gives 0 and not 100000.
  // Leading blanks are accepted but a trailing one is not. Overflow also gives 0 rather than
  // infinity, and so does an exponent too long for an integer type.
  const char* const cases[] = {
      "",     " ",     ".",     "-",    "+",     "-.",    ".e1",   "e5",     "1e",
      "1e+",  "1E-",   "1,5",   "abc",  "1.5 ",  "1 5",   "--1",   "+-1",    "1.5e3.2",
      "1..5", "0x10",  "$10",   "inf",  "-INF",  "nan",   "1e5x",  "- 1",    "1.5e 3",
      "1e400", "-1e400", "1.8e308", "1e99999999999999999999",
  };
  for (const char* c : cases) {
    const double v = MyStrToFloat(U(c));
    EXPECT_EQ(v, 0.0) << c;
    // 0.0 == -0.0 holds, so the equality above cannot tell the two apart and the sign bit needs
    // its own check.
    EXPECT_FALSE(std::signbit(v)) << c;
  }
  // Only U+0020 counts as a blank; no full-width digits.
  const std::u16string others[] = {u"\t1", u"1\t", u"\u30001", u"1\u3000", u"\uFF11"};
  for (const auto& s : others) EXPECT_EQ(MyStrToFloat(s), 0.0) << Show(s);
  // The explicit length keeps the NUL in the string. Without it the constructor would stop at the
  // NUL and pass plain "1", a valid number.
  EXPECT_EQ(MyStrToFloat(std::u16string(u"1\0", 2)), 0.0);
}

TEST(MyStrToFloat, ZeroResultsArePositive) {
  // 2e-324 is less than half the smallest subnormal, about 2.47e-324, so it rounds to zero. The
  // minus sign is lost with it, as it is for a literal "-0".
  const char* const cases[] = {"0", "-0", "-0.0", "-.0e7", "0e999999999999", "-1e-400",
                               "1e-400", "2e-324", "-2e-324"};
  for (const char* c : cases) {
    const double v = MyStrToFloat(U(c));
    EXPECT_EQ(v, 0.0) << c;
    EXPECT_FALSE(std::signbit(v)) << c;
  }
}

// Correct rounding even where it takes every digit of a long text.
TEST(MyStrToFloat, RoundsExactlyOnLongTexts) {
  // 2^53 + 1 is a tie between 2^53 and 2^53 + 2: to even.
  EXPECT_EQ(MyStrToFloat(U("9007199254740993")), 9007199254740992.0);
  // Doubles are 2 apart here. The 1 in the 30th decimal place lifts the value above the tie, so
  // the upper neighbour is nearer; a reader that dropped the digits after the 19th would see the
  // bare tie and return ...992.
  EXPECT_EQ(MyStrToFloat(U("9007199254740993.000000000000000000000000000001")),
            9007199254740994.0);
  EXPECT_EQ(MyStrToFloat(U("9007199254740992.999999999999999999999999999999")),
            9007199254740992.0);
  // Half the smallest subnormal, exactly: a tie that rounds to zero; a digit
  // more rounds to the smallest subnormal.
  const std::string half =
      "2.47032822920623272088284396434110686182529901307162382212792841250337753635104375"
      "93264991818081799618989828234772285886546332835517796989819938739800539093906315"
      "03565951557022639229085839244910518443593180284993653615250031937045767824921936"
      "56236698636584807570015857692699037063119282795585513329278343384093519780155312"
      "46597263579574622766465272827220056374006485499977096599470454020828166226237857"
      "39345073633900796776193057750674017632467360096895134053553745851666113422376667"
      "86041621596804619144672918403005300575308490487653917113865916462395249126236538"
      "81879636239373280423891018672348497668235089863388587925628302755995657524455507"
      "25518931369083625477918694866799496832404970582102851318545139621383772282614543"
      "7693412532098591327667236328125e-324";
  EXPECT_EQ(MyStrToFloat(U(half.c_str())), 0.0);
  // Removes the five characters of "e-324" and puts them back after one more digit 1, which makes
  // the value just larger than the tie.
  const std::string above = half.substr(0, half.size() - 5) + "1e-324";
  EXPECT_EQ(MyStrToFloat(U(above.c_str())), kMinSub);
  // A long run of digits and leading zeros.
  EXPECT_EQ(MyStrToFloat(U((std::string(5000, '0') + "1." + std::string(5000, '0')).c_str())),
            1.0);
}

// --- MyStrToInt / MyIntToStr -------------------------------------------------

struct IntCase {
  const char* text;
  int32_t v;
};

TEST(MyStrToInt, DecimalAndHexadecimal) {
  // Decimal texts are limited to the signed 32-bit range, whereas hexadecimal ones may fill all 32
  // bits and are read as two's complement, so $FFFFFFFF is -1. Negating the pattern 80000000
  // modulo 2^32 gives the same pattern, hence INT32_MIN with and without the minus.
  const IntCase cases[] = {
      {" 42", 42},
      {"   -12", -12},
      {"+42", 42},
      {"0", 0},
      {"-0", 0},
      {"007", 7},
      {"0000000000000000000000000042", 42},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-0x1F", -31},
      {"$ff", 255},
      {"x1f", 31},
      {"X1F", 31},
      {"0X1f", 31},
      {"$7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"-$80000000", INT32_MIN},
      {"-$FFFFFFFF", 1},  // the sign negates the 32-bit pattern
      {"+$10", 16},
      {"$000000001", 1},  // leading zeros do not count against the 32 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MyStrToInt(U(c.text)), c.v) << c.text;
  }
}

TEST(MyStrToInt, AnythingElseGivesZero) {
  // Out-of-range numbers give 0 instead of wrapping or saturating. A sign must come before the
  // hexadecimal prefix, so "0x-1" fails while "-0x1F" is read. Since "0" gives 0 too, a caller
  // cannot tell an error from a real zero.
  const char* const cases[] = {
      "",          " ",           "-",         "+",          "42 ",        "1.5",
      "1e3",       "1 2",         "- 1",       "--1",        "2147483648", "-2147483649",
      "99999999999999999999999999999",          "-99999999999999999999999999999",
      "$",         "0x",          "x",         "$G",         "0x-1",       "$+1",
      "$100000000", "0x123456789", "0$1",      "1x2",        "$ 1",        "$1 ",
  };
  for (const char* c : cases) {
    EXPECT_EQ(MyStrToInt(U(c)), 0) << c;
  }
  EXPECT_EQ(MyStrToInt(u"\t1"), 0);
  // The full-width digit one is no digit here, although MyStrToBool takes it as true.
  EXPECT_EQ(MyStrToInt(u"\uFF11"), 0);
  EXPECT_EQ(MyStrToInt(std::u16string(u"1\0", 2)), 0);
}

TEST(MyIntToStr, DecimalDigits) {
  EXPECT_EQ(Show(MyIntToStr(0)), "0");
  EXPECT_EQ(Show(MyIntToStr(42)), "42");
  EXPECT_EQ(Show(MyIntToStr(-42)), "-42");
  EXPECT_EQ(Show(MyIntToStr(INT32_MAX)), "2147483647");
  EXPECT_EQ(Show(MyIntToStr(INT32_MIN)), "-2147483648");
  // INT32_MIN is the delicate value of the round trip: its magnitude 2147483648 does not fit a
  // positive int32_t.
  for (int32_t n : {INT32_MIN, -1000000, -1, 0, 1, 255, 65536, INT32_MAX}) {
    EXPECT_EQ(MyStrToInt(MyIntToStr(n)), n);
  }
}

// --- MyStrToBool / MyBoolToStr -----------------------------------------------

TEST(MyStrToBool, TrueTexts) {
  // Letter case is ignored, and the shortened forms T, TR and TRU count like TRUE.
  const std::u16string yes[] = {u"T",   u"t",   u"tr",  u"Tr",  u"tRu", u"TRUE",
                                u"true", u"1",  u"\uFF11", u"\u25CB", u"ON", u"on",
                                u"oN",  u"\u771F", u"\u6B63"};
  for (const auto& s : yes) EXPECT_TRUE(MyStrToBool(s)) << Show(s);
}

TEST(MyStrToBool, EverythingElseIsFalse) {
  // Blanks are not trimmed, and ON has no short form: "O" is false. The full-width T and the
  // filled circle U+25CF are false, unlike the full-width 1 and the open circle U+25CB.
  const std::u16string no[] = {u"",      u"TRUE ", u" 1",    u"yes", u"0",  u"F",
                               u"false", u"TRUEX", u"O",     u"N",   u"01", u"2",
                               u"\uFF34", u"\u25CF", u"\u771F\u771F"};
  for (const auto& s : no) EXPECT_FALSE(MyStrToBool(s)) << Show(s);
  EXPECT_FALSE(MyStrToBool(std::u16string(u"1\0", 2)));
}

TEST(MyBoolToStr, OneOrZero) {
  EXPECT_EQ(Show(MyBoolToStr(true)), "1");
  EXPECT_EQ(Show(MyBoolToStr(false)), "0");
  EXPECT_TRUE(MyStrToBool(MyBoolToStr(true)));
  // "0" reads as false only because it is not among the true texts; there is no error result for
  // an unknown text.
  EXPECT_FALSE(MyStrToBool(MyBoolToStr(false)));
}

}  // namespace
