// Entity records of the reply: lines and polylines, points and marks, circles
// and arcs, texts, dimensions and solids.
//
// A record carries geometry only; its attributes are the modal records written
// before it. Degenerate geometry (within 1e-10) is dropped without a record.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JwwGaibu.h"
#include "JwwRecord.h"
#include "JwwShape.h"
#include "MyFunc.h"

using jwwrecord::Emit;
using jwwrecord::EmitWith;
using jwwshape::kTol;
using jwwrecord::Record;

namespace {

using jwwshape::SamePoint;

// A text's direction vector that is zero in both components.
bool ZeroVector(double x, double y) { return std::fabs(x) <= kTol && std::fabs(y) <= kTol; }

const char16_t* TextKeyword(int32_t no) {
  return jwwshape::kTextCodes[(no >= 1 && no <= 9) ? no : 0];
}

// key x1 y1 x2 y2 "text: the double quote makes the reader take the rest of
// the line, blanks included, as the text; no closing quote follows.
void TextRecord(TJGdata& d, TMyFloatTexts& texts, const char16_t* key, double x1, double y1,
                double x2, double y2, const std::u16string& text) {
  Record(key).Nums(texts, {x1, y1, x2, y2}).Raw(u" \"").Text(text).Emit(d);
}

using jwwshape::RingDegenerate;

}  // namespace

// --- Lines and polylines ----------------------------------------------------------

bool TJGdata::LineRecorded(double x1, double y1, double x2, double y2) {
  return !SamePoint(x1, y1, x2, y2);
}

TMyFloatTexts& TJGdata::NumberTexts() {
  if (number_texts_ == nullptr) number_texts_ = std::make_unique<TMyFloatTexts>();
  return *number_texts_;
}

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (!LineRecorded(x1, y1, x2, y2)) return;
  // No keyword: the four numbers alone, formatted straight into the reply (a
  // trace writes millions of these).
  // Corners shared by edges come back in the next records: their texts are
  // copied from the memory of recent number texts.
  TMyFloatTexts& texts = NumberTexts();
  EmitWith(*this, [&](size_t i) {
    char* o = texts.ToChars(x1, t_Mem.Open(i, 4 * kMyFloatChars));
    for (double v : {y1, x2, y2}) {
      *o++ = ' ';
      o = texts.ToChars(v, o);
    }
    t_Mem.Close(o);
  });
}

void TJGdata::S_PLineStart() { Emit(*this, u"pl"); }

void TJGdata::S_PLineEnd() { Emit(*this, u"#"); }

// Buffers one segment; the buffer grows by exactly one entry per call.
void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
  if (t_PLineN < 0) t_PLineN = 0;
  ++t_PLineN;
  t_PLine.resize(static_cast<size_t>(t_PLineN));
  t_PLine.back() = TJwwPLine{px1, py1, px2, py2};
}

// One segment is a plain line; several are bracketed by "pl" and "#" so that
// the host keeps them as one curve. The buffer is kept.
void TJGdata::S_PLine() {
  const int32_t n = std::min(t_PLineN, static_cast<int32_t>(t_PLine.size()));
  if (n <= 0) return;
  if (n == 1) {
    const TJwwPLine& p = t_PLine[0];
    S_Line(p.x1, p.y1, p.x2, p.y2);
    return;
  }
  S_PLineStart();
  for (int32_t i = 0; i < n; ++i) {
    const TJwwPLine& p = t_PLine[static_cast<size_t>(i)];
    S_Line(p.x1, p.y1, p.x2, p.y2);
  }
  S_PLineEnd();
}

void TJGdata::S_PLineReset() {
  t_PLineN = 0;
  std::vector<TJwwPLine>().swap(t_PLine);
}

// --- Points and marks ---------------------------------------------------------------

void TJGdata::S_Ten(double x, double y) {
  Record(u"pt").Nums(NumberTexts(), {x, y}).Emit(*this);
}

// Mark codes run from -7 to 11; any other becomes -3. A zero factor becomes 1.
void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod) {
  if (cod < -7 || cod > 11) cod = -3;
  if (std::fabs(bai) <= kTol) bai = 1.0;
  Record(u"pt").Nums(NumberTexts(), {x, y, bai, ang}).Int(cod).Emit(*this);
}

// --- Circles and arcs -------------------------------------------------------------------

bool TJGdata::CircleRecorded(double r) { return !(r <= kTol); }

bool TJGdata::ArcRecorded(double r, double h) { return !(r <= kTol || std::fabs(h) <= kTol); }

void TJGdata::S_Circle(double x, double y, double r) {
  if (!CircleRecorded(r)) return;
  Record(u"ci").Nums(NumberTexts(), {x, y, r}).Emit(*this);
}

// Always the seven numbers, angles in degrees as given.
void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h,
                    double ka) {
  if (!ArcRecorded(r, h)) return;
  Record(u"ci").Nums(NumberTexts(), {x, y, r, sa, ea, h, ka}).Emit(*this);
}

// --- Texts and dimensions ---------------------------------------------------------------

void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2,
                     const std::u16string& m) {
  if (ZeroVector(x2, y2)) return;
  if (MyRemoveSpaces(m).empty()) return;
  TextRecord(*this, NumberTexts(), TextKeyword(no), x1, y1, x2, y2, m);
}

// "msg", the dimension line, then its text as a "cs" record; a blank text
// becomes the length of the line.
void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (SamePoint(lx1, ly1, lx2, ly2)) return;
  if (ZeroVector(tx2, ty2)) return;
  std::u16string text = MyRemoveSpaces(m).empty()
                            ? MyFloatToStr(jwwshape::DimLength(lx1, ly1, lx2, ly2))
                            : m;
  Emit(*this, u"msg");
  S_Line(lx1, ly1, lx2, ly2);
  TextRecord(*this, NumberTexts(), u"cs", tx1, ty1, tx2, ty2, text);
}

// --- Polygon solids -----------------------------------------------------------------------

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (SamePoint(x1, y1, x2, y2)) return;
  Record(u"sl").Nums(NumberTexts(), {x1, y1, x2, y2}).Emit(*this);
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (SamePoint(x1, y1, x2, y2) || SamePoint(x2, y2, x3, y3) ||
      SamePoint(x3, y3, x1, y1))
    return;
  Record(u"sl").Nums(NumberTexts(), {x1, y1, x2, y2, x3, y3}).Emit(*this);
}

// A quadrilateral with two neighbouring corners in one place is the triangle
// of the other three; one whose diagonal corners meet has no area.
void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3,
                       double x4, double y4) {
  if (jwwshape::ReduceQuad(x1, y1, x2, y2, x3, y3, x4, y4,
                           [this](auto... corners) { S_Solid3(corners...); }))
    Record(u"sl").Nums(NumberTexts(), {x1, y1, x2, y2, x3, y3, x4, y4}).Emit(*this);
}

// --- Circular solids --------------------------------------------------------------------------

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa,
                       double da, int32_t cod) {
  if (r <= kTol || std::fabs(h) <= kTol) return;
  if (cod != 100 && cod != 5 && cod != 0 && cod != -1) return;
  Record(u"sc").Nums(NumberTexts(), {x, y, r, h, ka, sa, da}).Int(cod).Emit(*this);
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa,
                       double da, int32_t cod) {
  if (r <= kTol || std::fabs(h) <= kTol) return;
  if (cod != 100 && cod != 0) return;
  Record(u"se").Nums(NumberTexts(), {x, y, r, h, ka, sa, da}).Int(cod).Emit(*this);
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa,
                       double da, double ri) {
  if (RingDegenerate(r, h, ri)) return;
  Record(u"so").Nums(NumberTexts(), {x, y, r, h, ka, sa, da, ri}).Emit(*this);
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa,
                       double da, double ri) {
  if (RingDegenerate(r, h, ri)) return;
  Record(u"sg").Nums(NumberTexts(), {x, y, r, h, ka, sa, da, ri}).Emit(*this);
}
