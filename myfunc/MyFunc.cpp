// MyFunc: text, number, file and key helpers.
//
// Number texts are converted without the C library's locale-dependent
// functions: reading validates the grammar on the UTF-16 text and then
// divides a short plain decimal out exactly or hands a plain ASCII copy to
// std::from_chars; writing takes exactly rounded digits
// from std::to_chars and applies the 15-digit rounding and the layout on the
// decimal string. The decimal separator is always ".".

#include "MyFunc.h"

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "FileSystem.h"
#include "Keyboard.h"

namespace {

constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Value of a hexadecimal digit of either case, or -1.
constexpr int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Upper case by ASCII rules; other characters are kept.
std::u16string AsciiUpper(const std::u16string& s) {
  std::u16string r(s);
  for (char16_t& c : r) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return r;
}

std::u16string FromAscii(const char* p, std::size_t n) {
  std::u16string r(n, u'\0');
  for (std::size_t i = 0; i < n; ++i) r[i] = static_cast<char16_t>(static_cast<unsigned char>(p[i]));
  return r;
}

}  // namespace

// --- Boolean text -----------------------------------------------------------

bool MyStrToBool(const std::u16string& s) {
  static const char16_t* const kTrue[] = {u"T",  u"TR",     u"TRU",    u"TRUE",   u"1",
                                          u"\uFF11", u"\u25CB", u"ON", u"\u771F", u"\u6B63"};
  const std::u16string up = AsciiUpper(s);
  for (const char16_t* t : kTrue) {
    if (up == t) return true;
  }
  return false;
}

std::u16string MyBoolToStr(bool b) { return b ? u"1" : u"0"; }

namespace {

// The position after the leading U+0020 blanks and an optional sign of a
// number text; neg tells whether the sign was "-".
std::size_t SkipBlanksAndSign(std::u16string_view s, bool& neg) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  neg = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    neg = s[i] == u'-';
    ++i;
  }
  return i;
}

}  // namespace

// --- Integers ---------------------------------------------------------------

// Grammar: " "* [+-] ( ("$" | "x" | "X" | "0x" | "0X") hexdigit+ | digit+ ), the
// whole text. A hexadecimal number is a 32-bit pattern (leading zeros allowed,
// value at most FFFFFFFF); its sign is applied to the pattern afterwards, with
// 32-bit wrap-around, so "-$FFFFFFFF" is 1. A decimal number must lie within
// the 32-bit signed range including its sign. Anything else gives 0.
int32_t MyStrToInt(const std::u16string& s) {
  const std::size_t n = s.size();
  bool neg = false;
  std::size_t i = SkipBlanksAndSign(s, neg);
  if (i >= n) return 0;

  bool hex = false;
  if (s[i] == u'$' || s[i] == u'x' || s[i] == u'X') {
    hex = true;
    i += 1;
  } else if (s[i] == u'0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return 0;

  if (hex) {
    uint32_t v = 0;
    for (; i < n; ++i) {
      const int d = HexValue(s[i]);
      if (d < 0) return 0;
      if (v > 0x0FFFFFFFu) return 0;  // a further digit would not fit in 32 bits
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    const uint32_t pattern = neg ? 0u - v : v;
    return static_cast<int32_t>(pattern);
  }

  const uint64_t limit = neg ? 2147483648ull : 2147483647ull;
  uint64_t v = 0;
  for (; i < n; ++i) {
    if (!IsDigit(s[i])) return 0;
    v = v * 10 + static_cast<uint64_t>(s[i] - u'0');
    if (v > limit) return 0;
  }
  return neg ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
}

std::u16string MyIntToStr(int32_t n) {
  char buf[16];
  char* const end = MyIntToChars(n, buf);
  return FromAscii(buf, static_cast<std::size_t>(end - buf));
}

char* MyIntToChars(int32_t n, char* out) { return std::to_chars(out, out + 12, n).ptr; }

// --- Reals ------------------------------------------------------------------

// Grammar: " "* [+-] digit* ["." digit*] [("E"|"e") [+-] digit+], the whole
// text, with at least one digit before the exponent. The value is the exactly
// rounded double (subnormals included). A value that rounds beyond the double
// range gives 0, and so does one that rounds to zero. Every zero result is
// +0.0, "-0" included: the sign of a zero never shows in the reply, but it
// would turn directions computed from it by half a turn (atan2).
double MyStrToFloat(const std::u16string& s) { return MyStrToFloat(s.data(), s.size()); }

double MyStrToFloat(const char16_t* text, std::size_t n) {
  const std::u16string_view s(text, n);
  bool neg = false;
  std::size_t i = SkipBlanksAndSign(s, neg);
  // The digits as an integer, for the short form below (longer digit runs may
  // wrap around; their value is not used).
  std::uint64_t m = 0;
  const std::size_t intBegin = i;
  while (i < n && IsDigit(s[i])) m = m * 10 + static_cast<unsigned>(s[i++] - u'0');
  const std::size_t intEnd = i;
  std::size_t fracBegin = i, fracEnd = i;
  if (i < n && s[i] == u'.') {
    ++i;
    fracBegin = i;
    while (i < n && IsDigit(s[i])) m = m * 10 + static_cast<unsigned>(s[i++] - u'0');
    fracEnd = i;
  }
  if (intEnd == intBegin && fracEnd == fracBegin) return 0.0;
  std::size_t expBegin = i, expEnd = i;  // exponent text including its sign
  if (i < n && (s[i] == u'E' || s[i] == u'e')) {
    ++i;
    expBegin = i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    const std::size_t digits = i;
    while (i < n && IsDigit(s[i])) ++i;
    if (i == digits) return 0.0;
    expEnd = i;
  }
  if (i != n) return 0.0;

  // Most number texts have no exponent and at most 15 digits. Their digits as
  // an integer (below 10^15 < 2^53) and the power of ten are both exact
  // doubles, and one IEEE division rounds the quotient exactly, as from_chars
  // would; this needs arithmetic in double precision, not wider.
#if FLT_EVAL_METHOD == 0
  if (expEnd == expBegin && (intEnd - intBegin) + (fracEnd - fracBegin) <= 15) {
    static constexpr double kPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (m == 0) return 0.0;
    const double v = static_cast<double>(m) / kPow10[fracEnd - fracBegin];
    return neg ? -v : v;
  }
#endif

  // The validated number as plain ASCII in the form from_chars reads:
  // -? digit+ ("." digit+)? ("e" -? digit+)?
  const std::size_t need = 1 + (intEnd - intBegin) + 1 + 1 + (fracEnd - fracBegin) + 1 +
                           (expEnd - expBegin);
  std::array<char, 128> small;
  std::string large;
  char* buf = small.data();
  if (need > small.size()) {
    large.resize(need);
    buf = large.data();
  }
  char* p = buf;
  if (neg) *p++ = '-';
  if (intEnd == intBegin) *p++ = '0';
  for (std::size_t k = intBegin; k < intEnd; ++k) *p++ = static_cast<char>(s[k]);
  if (fracEnd > fracBegin) {
    *p++ = '.';
    for (std::size_t k = fracBegin; k < fracEnd; ++k) *p++ = static_cast<char>(s[k]);
  }
  if (expEnd > expBegin) {
    *p++ = 'e';
    std::size_t k = expBegin;
    if (s[k] == u'+') {
      ++k;
    }
    for (; k < expEnd; ++k) *p++ = static_cast<char>(s[k]);
  }

  double v = 0.0;
  const auto r = std::from_chars(buf, p, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != p) return 0.0;  // out of range either way
  if (v == 0.0 || !std::isfinite(v)) return 0.0;
  return v;
}

namespace {

// The decimal digits of x < 10^8, eight of them with leading zeros, one per
// byte with the first digit in the lowest byte (values 0..9). Worked out in
// lanes of one register: x as two 4-digit lanes, those as four 2-digit lanes,
// those as eight digits (x * 10486 >> 20 divides a lane below 10^4 by 100,
// x * 103 >> 10 one below 100 by 10).
uint64_t EightDigits(uint32_t x) {
  const uint64_t fours = (x / 10000) | (static_cast<uint64_t>(x % 10000) << 32);
  const uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007FULL;
  const uint64_t twos = hundreds | ((fours - 100 * hundreds) << 16);
  const uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000FULL;
  return tens | ((twos - 10 * tens) << 8);
}

// Stores the eight digits of a word from EightDigits as ASCII.
void StoreDigits(uint64_t w, char* out) {
  w += 0x3030303030303030ULL;  // '0' in every byte
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &w, 8);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(w >> (8 * i));
  }
}

}  // namespace

// The 15 significant digits: the value is expanded exactly to 18 significant
// digits, the 16th digit rounds the first 15 half up (carrying), trailing
// zeros are dropped. Fixed notation for decimal exponents -3 <= e <= 15 of the
// form 0.d1d2... x 10^e, scientific ("E", no plus sign) otherwise.
//
// Most numbers of a drawing are the doubles nearest to a decimal of at most 15
// significant digits (2.5, 10002.5, 0.1). Such a double lies within 1.11 units
// of the 16th digit of that decimal (half its spacing, 2^-53 of the value,
// over 10^-15 of the value's decade), so the 18 digits read d1..d15 then 0 or
// 1, or d1..d15 less one unit then at least 8, and both round to the decimal
// itself. The short path finds the decimal as the 15-digit integer nearest to
// v * 10^f and keeps it when one correctly rounded division gives v back (the
// product is off by less than 0.18 of a unit, so rounding finds the decimal
// whenever there is one); every other value takes the exact expansion.
char* MyFloatToChars(double v, char* out) {
  char* o = out;
  if (std::isnan(v)) return std::memcpy(o, "NAN", 3), o + 3;
  if (std::isinf(v)) {
    if (v < 0) *o++ = '-';
    return std::memcpy(o, "INF", 3), o + 3;
  }
  if (v == 0.0) return *o++ = '0', o;

  const bool neg = std::signbit(v);
  const double a = std::fabs(v);
  // The significant digits from the first; room before them for the short
  // path's first word and beyond them for the fixed-size copies below.
  char room[48];
  char* const digits = room + 8;
  int k = 0;   // significant digits kept, trailing zeros dropped
  int e = 0;   // value = 0.d1...dk x 10^e

#if FLT_EVAL_METHOD == 0
  static constexpr double kPow10[18] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                        1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  if (a >= 1e-3 && a < 1e15) {
    // The decade of a: d with 10^d <= a < 10^(d+1), from the binary exponent
    // (which gives d or d - 1). A wrong guess only costs the short path: the
    // integer then has too many digits, or too few to give v back.
    static constexpr double kPow10Neg[4] = {1e-4, 1e-3, 1e-2, 1e-1};
    uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    const int be = static_cast<int>(bits >> 52) - 1023;  // a >= 1e-3 is normal
    int d = (be * 1233) >> 12;  // floor(be * log10(2)) for |be| < 1000
    if (d >= -4 && d <= 13 && a >= (d + 1 >= 0 ? kPow10[d + 1] : kPow10Neg[d + 5])) ++d;
    const int f = 14 - d;  // a * 10^f has 15 digits before the point
    if (f >= 0 && f <= 17) {
      // Rounded to an integer (halves up: a tie is never the decimal sought).
      const double n = static_cast<double>(static_cast<int64_t>(a * kPow10[f] + 0.5));
      if (n < 1e15 && n / kPow10[f] == a) {
        // The 15 digits: a 7-digit and an 8-digit half, as digit words
        // (kept in registers to count the zeros at either end).
        const uint64_t m = static_cast<uint64_t>(n);
        const uint64_t hi = EightDigits(static_cast<uint32_t>(m / 100000000));  // first is 0
        const uint64_t lo = EightDigits(static_cast<uint32_t>(m % 100000000));
        const int zeros = lo != 0 ? std::countl_zero(lo) / 8 : 8 + std::countl_zero(hi) / 8;
        const int lead = (hi != 0 ? std::countr_zero(hi) / 8 : 8 + std::countr_zero(lo) / 8) - 1;
        StoreDigits(hi, digits - 1);
        StoreDigits(lo, digits + 7);
        const int nd = 15 - lead;
        if (lead > 0) std::memmove(digits, digits + lead, static_cast<size_t>(nd));
        k = nd - zeros;
        e = nd - f;
      }
    }
  }
#endif

  if (k == 0) {
    // "d.ddddddddddddddddde-ddd": 18 significant digits, exactly rounded.
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 17);
    char* const end = r.ptr;
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, 17);
    int exp10 = 0;  // exponent of d1.d2... x 10^exp10
    {
      const char* q = sci + 2 + 17;  // at 'e'
      ++q;
      const bool eneg = *q == '-';
      ++q;
      for (; q < end; ++q) exp10 = exp10 * 10 + (*q - '0');
      if (eneg) exp10 = -exp10;
    }

    // Round to 15 digits on the decimal string.
    if (digits[15] >= '5') {
      int c = 14;
      while (c >= 0 && digits[c] == '9') {
        digits[c] = '0';
        --c;
      }
      if (c >= 0) {
        ++digits[c];
      } else {
        digits[0] = '1';  // 999999999999999|5.. -> 1000000000000000
        ++exp10;
      }
    }
    k = 15;
    while (k > 1 && digits[k - 1] == '0') --k;
    e = exp10 + 1;
  }

  if (neg) *o++ = '-';
  if (e >= -3 && e <= 15) {
    // Digits are copied 16 at a time and the text's end set after them: the
    // digits after the k kept up to the 15th are zeros, and no copy reaches
    // past out + kMyFloatChars (a fraction after e <= 14 integer digits ends
    // its copy at out + 32 at most).
    if (e <= 0) {
      std::memcpy(o, "0.000", 5);
      o += 2 - e;
      std::memcpy(o, digits, 16);
      o += k;
    } else {
      std::memcpy(o, digits, 16);
      o += e;
      if (k > e) {
        *o++ = '.';
        std::memcpy(o, digits + e, 16);
        o += k - e;
      }
    }
  } else {
    *o++ = digits[0];
    if (k > 1) {
      *o++ = '.';
      for (int j = 1; j < k; ++j) *o++ = digits[j];
    }
    *o++ = 'E';
    o = std::to_chars(o, out + kMyFloatChars, e - 1).ptr;
  }
  return o;
}

char* TMyFloatTexts::ToChars(double v, char* out) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  TSlot& s = slot_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kBits)];
  // The whole slot's text is copied (at most 23 bytes, within the room of
  // kMyFloatChars), its length set after.
  if (s.len != 0 && s.bits == bits) return std::memcpy(out, s.text, sizeof s.text), out + s.len;
  char* const end = MyFloatToChars(v, out);
  const size_t len = static_cast<size_t>(end - out);
  if (len <= sizeof s.text) {
    s.bits = bits;
    std::memcpy(s.text, out, len);
    s.len = static_cast<uint8_t>(len);
  }
  return end;
}

std::u16string MyFloatToStr(double v) {
  char out[kMyFloatChars];
  char* const end = MyFloatToChars(v, out);
  return FromAscii(out, static_cast<std::size_t>(end - out));
}

// --- Text slicing -----------------------------------------------------------

int32_t MyLength(const std::u16string& s) { return static_cast<int32_t>(s.size()); }

std::u16string MyCharAt(const std::u16string& s, int32_t i) {
  if (i < 0 || static_cast<std::size_t>(i) >= s.size()) return std::u16string();
  return std::u16string(1, s[static_cast<std::size_t>(i)]);
}

int32_t MyPos(const std::u16string& sub, const std::u16string& s) {
  if (sub.empty() || s.empty()) return -1;
  const std::size_t p = s.find(sub);
  return p == std::u16string::npos ? -1 : static_cast<int32_t>(p);
}

std::u16string MyCopyFrom(const std::u16string& s, int32_t i) {
  if (i < 0) return s;
  if (static_cast<std::size_t>(i) >= s.size()) return std::u16string();
  return s.substr(static_cast<std::size_t>(i));
}

std::u16string MyCopy(const std::u16string& s, int32_t i, int32_t n) {
  if (i < 0) i = 0;
  if (n <= 0 || static_cast<std::size_t>(i) >= s.size()) return std::u16string();
  return s.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
}

std::u16string MyRemoveSpaces(const std::u16string& s) {
  std::u16string r;
  r.reserve(s.size());
  for (char16_t c : s) {
    if (c != u'\u3000' && c > u' ') r.push_back(c);
  }
  return r;
}

bool MyIsHankaku(const std::u16string& s) {
  // Whole-text comparison in code-unit order, as the tokenizer relies on.
  static const std::u16string kAsciiLo = u" ", kAsciiHi = u"~";
  static const std::u16string kKanaLo = u"\uFF61", kKanaHi = u"\uFF9F";
  return (s >= kAsciiLo && s <= kAsciiHi) || (s >= kKanaLo && s <= kKanaHi);
}

int32_t MySurrogateKind(const std::u16string& s) {
  if (s.empty()) return 0;
  const char16_t c = s[0];
  if (c >= 0xD800 && c <= 0xDBFF) return 1;
  if (c >= 0xDC00 && c <= 0xDFFF) return 2;
  return 0;
}

// --- Files and keys ---------------------------------------------------------

bool MyFileExists(const std::u16string& fn) { return !fn.empty() && vexa::FileExists(fn); }

bool MyDeleteFile(const std::u16string& fn) { return !fn.empty() && vexa::RemoveFile(fn); }

bool MyEscPressed() { return vexa::EscKeyDown(); }

int32_t MyRGB(int32_t r, int32_t g, int32_t b) {
  // Two's-complement wrap-around for components out of 0..255, without
  // signed overflow.
  const uint32_t v = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                     static_cast<uint32_t>(b) * 65536u;
  return static_cast<int32_t>(v);
}
