// MyStrToFloat on plain decimal texts of every length around the short form
// it converts by itself (up to 15 digits, no exponent): the result must be
// the same double, bit for bit, as the exactly rounding from_chars gives.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "MyFunc.h"
#include "TestText.h"

using mytest::Hex;
using mytest::U;

namespace {

// from_chars on the ASCII text, with MyStrToFloat's rules for a zero.
double Expected(const std::string& s) {
  double v = 0;
  const char* first = s.data();
  if (*first == '+') ++first;
  const auto r = std::from_chars(first, s.data() + s.size(), v);
  EXPECT_EQ(r.ptr, s.data() + s.size()) << s;
  return v == 0 ? 0.0 : v;
}

TEST(DecimalText, ShortDecimalsReadExactly) {
  std::mt19937_64 rng(2024);
  int failures = 0;
  for (int i = 0; i < 300000 && failures < 20; ++i) {
    // 1 to 17 digits (leading zeros included), the point anywhere or absent.
    const int ndigits = 1 + static_cast<int>(rng() % 17);
    std::string digits;
    for (int k = 0; k < ndigits; ++k) {
      digits.push_back(static_cast<char>('0' + (k == 0 && rng() % 4 == 0 ? 0 : rng() % 10)));
    }
    const int point = static_cast<int>(rng() % (ndigits + 2)) - 1;  // -1: no point
    std::string s = rng() % 3 == 0 ? "-" : (rng() % 5 == 0 ? "+" : "");
    if (point < 0) {
      s += digits;
    } else {
      s += digits.substr(0, point) + "." + digits.substr(point);
    }
    const double want = Expected(s);
    const double got = MyStrToFloat(U(s.c_str()));
    if (std::memcmp(&got, &want, sizeof got) != 0) {
      ADD_FAILURE() << s << " reads as " << Hex(got) << ", exactly " << Hex(want);
      ++failures;
    }
  }
}

// Texts where the quotient lies next to a rounding boundary of the double.
TEST(DecimalText, HardCases) {
  for (const char* s : {"0.1", "0.3", "9007199254740.993", "999999999999999", "0.000000000000001",
                        "123456789012345", "1234567890.12345", "-0.000000000000000",
                        "4503599627370.497", "2.225073858507201", "0.999999999999999",
                        "1.7976931348623157", "5e-324", "8.98846567431158e307"}) {
    const double want = Expected(s);
    const double got = MyStrToFloat(U(s));
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << s << ": " << Hex(got) << " vs " << Hex(want);
  }
}

}  // namespace
