// MyFloatToStr's short path for doubles nearest to a decimal of at most 15
// digits, checked bit for bit against the formatter it replaced (kept below as
// the reference: every double through the exact 18-digit expansion) on random
// and boundary values. Failures print the double's bit pattern.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MyFunc.h"
#include "TestText.h"

using mytest::Hex;
using mytest::Show;

namespace {

// The formatter as it was before the short path, unchanged.
std::string ReferenceFloatToStr(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0.0) return "0";

  const bool neg = std::signbit(v);
  char sci[40];
  const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific, 17);
  char* const end = r.ptr;
  char digits[18];
  digits[0] = sci[0];
  std::memcpy(digits + 1, sci + 2, 17);
  int exp10 = 0;
  {
    const char* q = sci + 2 + 17;
    ++q;
    const bool eneg = *q == '-';
    ++q;
    for (; q < end; ++q) exp10 = exp10 * 10 + (*q - '0');
    if (eneg) exp10 = -exp10;
  }
  if (digits[15] >= '5') {
    int k = 14;
    while (k >= 0 && digits[k] == '9') {
      digits[k] = '0';
      --k;
    }
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = '1';
      ++exp10;
    }
  }
  int k = 15;
  while (k > 1 && digits[k - 1] == '0') --k;

  const int e = exp10 + 1;
  char out[48];
  char* o = out;
  if (neg) *o++ = '-';
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      *o++ = '0';
      *o++ = '.';
      for (int z = 0; z < -e; ++z) *o++ = '0';
      for (int j = 0; j < k; ++j) *o++ = digits[j];
    } else {
      for (int j = 0; j < e; ++j) *o++ = j < k ? digits[j] : '0';
      if (k > e) {
        *o++ = '.';
        for (int j = e; j < k; ++j) *o++ = digits[j];
      }
    }
  } else {
    *o++ = digits[0];
    if (k > 1) {
      *o++ = '.';
      for (int j = 1; j < k; ++j) *o++ = digits[j];
    }
    *o++ = 'E';
    o = std::to_chars(o, out + sizeof out, e - 1).ptr;
  }
  return std::string(out, o);
}

double Nearest(const std::string& s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

double FromBits(uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// The text of both entry points against the reference; false on a mismatch.
bool Same(double x) {
  const std::string ref = ReferenceFloatToStr(x);
  char buf[kMyFloatChars];
  const std::string chars(buf, MyFloatToChars(x, buf));
  const std::string str = Show(MyFloatToStr(x));
  if (chars == ref && str == ref) return true;
  ADD_FAILURE() << Hex(x) << ": MyFloatToChars " << chars << ", MyFloatToStr " << str
                << ", reference " << ref;
  return false;
}

constexpr int kMaxFailures = 20;

TEST(FloatShortPath, DecimalsOfUpToFifteenDigits) {
  std::mt19937_64 rng(12);
  int failures = 0;
  for (int i = 0; i < 300000 && failures < kMaxFailures; ++i) {
    // 1 to 16 significant digits at a decimal exponent between -6 and 17,
    // around the short path's range 1E-3 <= |v| < 1E15; the value and its
    // neighbours.
    const int ndigits = 1 + static_cast<int>(rng() % 16);
    std::string s = rng() % 2 ? "-" : "";
    for (int k = 0; k < ndigits; ++k) s.push_back(static_cast<char>('0' + rng() % 10));
    s.append("e").append(std::to_string(static_cast<int>(rng() % 24) - 6 - ndigits));
    const double x = Nearest(s);
    if (!Same(x) || !Same(std::nextafter(x, 0.0)) || !Same(std::nextafter(x, 1e300))) ++failures;
  }
}

TEST(FloatShortPath, CoordinatesOfAGrid) {
  int failures = 0;
  for (int i = -20000; i <= 20000 && failures < kMaxFailures; ++i) {
    for (double step : {2.5, 0.1, 0.25, 1.0 / 3.0, 0.001, 1e-4, 123456.789}) {
      if (!Same(i * step) || !Same(10000 + i * step)) ++failures;
    }
  }
}

TEST(FloatShortPath, RandomBitPatternsAndDecades) {
  std::mt19937_64 rng(20261217);
  int failures = 0;
  for (int i = 0; i < 300000 && failures < kMaxFailures; ++i) {
    if (!Same(FromBits(rng()))) ++failures;
  }
  // Random mantissas at every exponent of the short path's range and beyond.
  for (int e = -14; e <= 53 && failures < kMaxFailures; ++e) {
    for (int i = 0; i < 2000; ++i) {
      const double x = std::ldexp(1.0 + static_cast<double>(rng() >> 12) / 4503599627370496.0, e);
      if (!Same(x) || !Same(-x)) ++failures;
    }
  }
  // Every power of ten from 1E-5 to 1E16 and the 300 doubles on either side,
  // where the decade, the layout or the range of the short path changes.
  for (int p = -5; p <= 16 && failures < kMaxFailures; ++p) {
    double x = Nearest("1e" + std::to_string(p));
    for (int k = 0; k < 300; ++k) x = std::nextafter(x, 0.0);
    for (int k = 0; k < 600 && failures < kMaxFailures; ++k, x = std::nextafter(x, 1e300)) {
      if (!Same(x)) ++failures;
    }
  }
  for (double x : {0.0, -0.0, 0.1 + 0.2, 999999999999999.5, 999999999999999.4, 1e15 - 1,
                   0.0009999999999999998, 0.001, 5e-324, 1.7976931348623157e308,
                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    Same(x);
  }
}

}  // namespace

// The remembered texts must be MyFloatToChars's whatever came before: numbers
// met again, numbers that share a slot and push each other out, values equal
// as doubles but not in bits (0 and -0, NaNs of other payloads), and the
// longest texts.
TEST(FloatShortPath, RememberedTextsAreTheFormattedOnes) {
  std::mt19937_64 rng(7);
  std::vector<double> pool = {0.0,  -0.0, FromBits(0x7FF8000000000001ULL), std::nan(""),
                              -std::numeric_limits<double>::infinity(),
                              -1.23456789012345e-100, -0.000123456789012345,
                              -std::numeric_limits<double>::denorm_min(), 2.5, 1e15};
  for (int i = 0; i < 5000; ++i) pool.push_back(FromBits(rng()));
  // Numbers alike in their high bits, the texts of which still differ.
  for (int i = 0; i < 2000; ++i) pool.push_back(FromBits(0x40C3880000000000ULL | (rng() >> 32)));
  for (int i = 0; i < 5000; ++i) pool.push_back((static_cast<int>(rng() % 2001) - 1000) * 2.5);
  auto texts = std::make_unique<TMyFloatTexts>();
  int failures = 0;
  for (int i = 0; i < 400000 && failures < kMaxFailures; ++i) {
    const double x = pool[rng() % pool.size()];
    char want[kMyFloatChars], got[kMyFloatChars];
    const std::string a(want, MyFloatToChars(x, want));
    const std::string b(got, texts->ToChars(x, got));
    if (a != b) {
      ADD_FAILURE() << Hex(x) << ": remembered " << b << ", formatted " << a;
      ++failures;
    }
  }
}
