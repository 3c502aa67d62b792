// Properties of the number texts over many doubles: MyFloatToStr against an
// independent reference that expands each double exactly with big-integer
// arithmetic, and round trips through MyStrToFloat. Failures print the
// double's bit pattern.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "MyFunc.h"
#include "TestText.h"

using mytest::Hex;
using mytest::Show;
using mytest::U;

namespace {

// A decimal number d1.d2d3... x 10^exp with d1 != 0.
struct Decimal {
  std::string digits;
  int exp = 0;
};

// Every digit of a finite, non-zero |x|: x = m * 2^e2 with an integer m is
// m * 2^e2 (e2 >= 0) or m * 5^-e2 / 10^-e2 (e2 < 0), both computed exactly
// in base 10^9.
Decimal ExactDecimal(double x) {
  x = std::fabs(x);
  int e2 = 0;
  const double f = std::frexp(x, &e2);  // x = f * 2^e2, 0.5 <= f < 1
  uint64_t m = static_cast<uint64_t>(std::ldexp(f, 53));
  e2 -= 53;
  constexpr uint64_t kBase = 1000000000;
  std::vector<uint64_t> limbs;  // little-endian, base 10^9
  while (m != 0) {
    limbs.push_back(m % kBase);
    m /= kBase;
  }
  auto multiply = [&](uint64_t k) {
    uint64_t carry = 0;
    for (uint64_t& l : limbs) {
      const uint64_t t = l * k + carry;
      l = t % kBase;
      carry = t / kBase;
    }
    while (carry != 0) {
      limbs.push_back(carry % kBase);
      carry /= kBase;
    }
  };
  int pow10 = 0;
  if (e2 > 0) {
    for (int left = e2; left > 0; left -= 29) multiply(uint64_t{1} << std::min(left, 29));
  } else if (e2 < 0) {
    for (int left = -e2; left > 0; left -= 13) {
      uint64_t k = 1;
      for (int i = 0; i < std::min(left, 13); ++i) k *= 5;
      multiply(k);
    }
    pow10 = e2;
  }
  std::string s = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    std::string part = std::to_string(limbs[i]);
    s += std::string(9 - part.size(), '0') + part;
  }
  Decimal d;
  d.exp = static_cast<int>(s.size()) - 1 + pow10;
  const std::size_t last = s.find_last_not_of('0');
  d.digits = s.substr(0, last + 1);
  return d;
}

// Rounds d to n digits, half up, carrying; trailing zeros stay.
Decimal RoundHalfUp(Decimal d, std::size_t n) {
  if (d.digits.size() <= n) {
    d.digits.resize(n, '0');
    return d;
  }
  const bool up = d.digits[n] >= '5';
  d.digits.resize(n);
  if (up) {
    std::size_t i = n;
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i == 0) {
      d.digits.assign(n, '0');
      d.digits[0] = '1';
      ++d.exp;
    } else {
      ++d.digits[i - 1];
    }
  }
  return d;
}

// The reference text: exact digits, rounded to 18 and then to 15 digits, laid
// out fixed for exponents -4..14 of d1.d2... and scientific otherwise.
std::string Reference(double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  if (x == 0) return "0";
  Decimal d = RoundHalfUp(RoundHalfUp(ExactDecimal(x), 18), 15);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  std::string out = std::signbit(x) ? "-" : "";
  if (d.exp < -4 || d.exp > 14) {
    out += d.digits.substr(0, 1);
    if (d.digits.size() > 1) out.append(".").append(d.digits, 1);
    return out + "E" + std::to_string(d.exp);
  }
  if (d.exp < 0) return out + "0." + std::string(-d.exp - 1, '0') + d.digits;
  std::string whole = d.digits;
  if (whole.size() < static_cast<std::size_t>(d.exp) + 1) whole.resize(d.exp + 1, '0');
  out += whole.substr(0, d.exp + 1);
  if (whole.size() > static_cast<std::size_t>(d.exp) + 1) out.append(".").append(whole, d.exp + 1);
  return out;
}

double FromBits(uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The double nearest to an ASCII decimal text.
double Nearest(const std::string& s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Checks one double: the text against the reference, and the round trips.
// Returns false (with the failures reported) on a mismatch.
bool CheckOne(double x) {
  const std::u16string text = MyFloatToStr(x);
  const std::string ref = Reference(x);
  bool ok = true;
  if (Show(text) != ref) {
    ADD_FAILURE() << Hex(x) << ": MyFloatToStr gives " << Show(text) << ", reference " << ref;
    ok = false;
  }
  if (!std::isfinite(x) || x == 0) return ok;

  // The text reads back to a double within half a unit of its 15th digit,
  // which writes the same text again. (The 15-digit text of the very largest
  // doubles exceeds the double range and reads as 0.)
  const double y = MyStrToFloat(text);
  const bool beyond = std::fabs(x) >= 1.797693134862315e308;
  if (!beyond) {
    const int exp = ExactDecimal(x).exp;
    const double unit = std::pow(10.0, exp - 14);
    const double gap = std::fabs(std::nextafter(x, 0.0) - x);
    if (!(std::fabs(y - x) <= 0.5 * unit * (1 + 1e-9) + gap) || MyFloatToStr(y) != text) {
      ADD_FAILURE() << Hex(x) << ": " << Show(text) << " reads back as " << Hex(y);
      ok = false;
    }
  }

  // The shortest exact text reads back to x itself.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  const double z = MyStrToFloat(U(std::string(buf, r.ptr).c_str()));
  if (std::memcmp(&z, &x, sizeof z) != 0) {
    ADD_FAILURE() << Hex(x) << ": " << std::string(buf, r.ptr) << " reads as " << Hex(z);
    ok = false;
  }
  return ok;
}

constexpr int kMaxFailures = 20;

// The reference itself on texts worked out by hand.
TEST(FloatReference, AgreesWithHandWorkedTexts) {
  EXPECT_EQ(ExactDecimal(0.5).digits, "5");
  EXPECT_EQ(ExactDecimal(0.1).digits, "1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(ExactDecimal(0.1).exp, -1);
  EXPECT_EQ(ExactDecimal(1e22).digits, "1");
  EXPECT_EQ(ExactDecimal(1e22).exp, 22);
  EXPECT_EQ(ExactDecimal(std::numeric_limits<double>::denorm_min()).exp, -324);
  EXPECT_EQ(Reference(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(Reference(-0.000025), "-2.5E-5");
  EXPECT_EQ(Reference(0x1.50edd3c802adfp+7), "168.464506388023");
  EXPECT_EQ(Reference(999999999999999.5), "1E15");
}

TEST(FloatProperty, RandomBitPatterns) {
  std::mt19937_64 rng(20240611);
  int failures = 0;
  for (int i = 0; i < 200000 && failures < kMaxFailures; ++i) {
    if (!CheckOne(FromBits(rng()))) ++failures;
  }
  // Every exponent, with the mantissas at both ends.
  for (uint64_t e = 0; e < 2047 && failures < kMaxFailures; ++e) {
    for (uint64_t mant : {uint64_t{0}, uint64_t{1}, (uint64_t{1} << 52) - 1}) {
      if (!CheckOne(FromBits(e << 52 | mant))) ++failures;
    }
  }
}

TEST(FloatProperty, RandomDecimalValues) {
  std::mt19937_64 rng(7);
  int failures = 0;
  for (int i = 0; i < 100000 && failures < kMaxFailures; ++i) {
    // 1 to 17 significant digits at a decimal exponent between -30 and 30.
    const int ndigits = 1 + static_cast<int>(rng() % 17);
    std::string s = rng() % 2 ? "-" : "";
    for (int k = 0; k < ndigits; ++k) s.push_back(static_cast<char>('0' + rng() % 10));
    s.append("e").append(std::to_string(static_cast<int>(rng() % 61) - 30));
    if (!CheckOne(Nearest(s))) ++failures;
  }
}

// Doubles next to the rounding decision: 15 digits followed by 4990..5009.
TEST(FloatProperty, NearTheRoundingDecision) {
  std::mt19937_64 rng(99);
  int failures = 0;
  for (int i = 0; i < 100000 && failures < kMaxFailures; ++i) {
    const uint64_t head = 100000000000000 + rng() % 900000000000000;
    const int tail = 4990 + static_cast<int>(rng() % 20);
    const int exp = static_cast<int>(rng() % 630) - 340;  // 1E-322 .. 1E307
    const std::string s = std::to_string(head) + std::to_string(tail) + "e" + std::to_string(exp);
    const double x = Nearest(s);
    if (!CheckOne(x) || !CheckOne(std::nextafter(x, 0.0)) || !CheckOne(-x)) ++failures;
  }
  // Integers and halves around 1E15 and 1E14, where the layout changes.
  for (double base : {1e15, 1e14, 1e-4}) {
    double x = base;
    for (int k = 0; k < 200; ++k) x = std::nextafter(x, 0.0);
    for (int k = 0; k < 400 && failures < kMaxFailures; ++k, x = std::nextafter(x, 1e300)) {
      if (!CheckOne(x)) ++failures;
    }
  }
}

}  // namespace
