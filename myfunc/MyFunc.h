// MyFunc: small stateless helpers used across Vexa.
//
// Text is UTF-16 (std::u16string); a "character" is one UTF-16 code unit and
// every position is 0-based. Numbers read from the exchange file go through
// MyStrToFloat / MyStrToInt; every real written to the reply goes through
// MyFloatToStr and every decimal integer through MyIntToStr.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// --- Text and numbers -------------------------------------------------------

// True for the upper-cased texts "T", "TR", "TRU", "TRUE", "1", "１", "○",
// "ON", "真", "正"; no trimming. Everything else, the empty text included, is false.
bool MyStrToBool(const std::u16string& s);
// "1" or "0".
std::u16string MyBoolToStr(bool b);

// The whole text must be an integer, else 0: leading U+0020 skipped, optional
// sign, then a hexadecimal number ("$", "x", "X", "0x", "0X" and hex digits of
// either case whose value fits in 32 bits, taken as a 32-bit pattern: "$FFFFFFFF"
// is -1; a sign negates the pattern with wrap-around, so "-$FFFFFFFF" is 1) or a
// decimal number within -2147483648..2147483647.
int32_t MyStrToInt(const std::u16string& s);
// Decimal digits with "-" for negatives.
std::u16string MyIntToStr(int32_t n);

// The whole text must be a real number with "." as separator, else 0:
// leading U+0020 skipped, optional sign, digits with an optional "." (either
// side may be empty, not both), optional exponent "E"/"e" [sign] digits.
// The result is the exactly rounded double; values outside the range of a
// double give 0, and every zero result is +0.0 ("-0" included).
double MyStrToFloat(const std::u16string& s);
// The same for the n code units at text (a token read in place).
double MyStrToFloat(const char16_t* text, size_t n);
// The general format with 15 significant digits, "." as separator, "E" for
// the scientific form; "INF", "-INF", "NAN" for non-finite values. The digits
// come from the exact 18-digit expansion whose 16th digit rounds the first 15
// half up; trailing zeros are dropped. Fixed notation for 1E-4 <= |v| < 1E15
// (after rounding), scientific otherwise; negative zero gives "0".
std::u16string MyFloatToStr(double v);
// The same text in ASCII, written to out (room for kMyFloatChars bytes, which
// may also be written past the text's end); returns the end of the text. The
// reply writers format through this.
constexpr int kMyFloatChars = 32;
char* MyFloatToChars(double v, char* out);
// MyFloatToChars with a memory of the numbers met last: a number whose bits
// were formatted before (and not pushed out since) has its text copied rather
// than worked out again. A trace writes every corner in two line records or
// more, and the coordinates of a regular drawing repeat across thousands. The
// texts, and the room they need at out, are MyFloatToChars's. About 128 KB.
class TMyFloatTexts {
 public:
  char* ToChars(double v, char* out);

 private:
  struct TSlot {
    uint64_t bits = 0;
    char text[23] = {};  // the longest text is 22 characters
    uint8_t len = 0;     // 0 for a slot that holds nothing yet
  };
  static constexpr int kBits = 12;
  std::array<TSlot, size_t{1} << kBits> slot_{};
};
// MyIntToStr's text in ASCII (room for 12 bytes); returns the end.
char* MyIntToChars(int32_t n, char* out);

int32_t MyLength(const std::u16string& s);
// The one-character text at position i; the empty text outside the text.
std::u16string MyCharAt(const std::u16string& s, int32_t i);
// Position of the first occurrence of sub in s; -1 if none or either is empty.
int32_t MyPos(const std::u16string& sub, const std::u16string& s);
// The tail from position i; the whole text for a negative i, the empty text
// for i at or beyond the end.
std::u16string MyCopyFrom(const std::u16string& s, int32_t i);
// At most n characters from position i on (a negative i starts at 0); the
// empty text for n <= 0 or i at or beyond the end.
std::u16string MyCopy(const std::u16string& s, int32_t i, int32_t n);
// Drops U+3000, U+0020 and every character below U+0020.
std::u16string MyRemoveSpaces(const std::u16string& s);
// Printable ASCII (U+0020..U+007E) or half-width katakana (U+FF61..U+FF9F),
// compared as a text in code-unit order.
bool MyIsHankaku(const std::u16string& s);
// 1: the first unit is a high surrogate, 2: a low surrogate, else 0.
int32_t MySurrogateKind(const std::u16string& s);

// --- Files and keys ---------------------------------------------------------

// A file (not a folder) of that name exists, links followed.
bool MyFileExists(const std::u16string& fn);
// Deletes the file; false for the empty name, an invalid name, a missing file,
// denied access or a file in use.
bool MyDeleteFile(const std::u16string& fn);
// The Esc key is held down right now.
bool MyEscPressed();

// r + g*256 + b*65536 on 32-bit integers, components not masked (wraps around
// in two's complement rather than overflowing).
int32_t MyRGB(int32_t r, int32_t g, int32_t b);

// --- Plane geometry (radians, y axis up, positive angles counter-clockwise) --

void MySwap(double& a, double& b);
double MyRotX(double px, double py, double cx, double cy, double ang);
double MyRotY(double px, double py, double cx, double cy, double ang);
void MyRotPoint(double& rx, double& ry, double px, double py, double cx, double cy,
                double ang);
// Direction of (dx, dy) in [0, 2*pi); negative angles are lifted by the
// decimal 6.28318530717958.
double MyAngle(double dx, double dy);
double MyDistance(double x1, double y1, double x2, double y2);
// |a - b| <= 1e-10.
bool MySameValue(double a, double b);
// Whether (px, py) projects onto the segment; d := signed distance from the
// line, positive to the left of the direction (x1, y1) -> (x2, y2).
bool MyOnSegment(double& d, double x1, double y1, double x2, double y2, double px,
                 double py);
// Intersection of line A and line B: 0 parallel (x, y unchanged), 1 on both
// segments, 2 elsewhere.
int32_t MyCrossPoint(double& x, double& y, double ax1, double ay1, double ax2,
                     double ay2, double bx1, double by1, double bx2, double by2);
