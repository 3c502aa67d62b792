// Building entities in memory: the A_ methods.
//
// The attribute setters change the working attributes (the w_ fields) that
// every entity added afterwards takes over. Each entity method checks its
// geometry, appends to the array of its kind and to EntNo exactly as the
// reader does, and stores the values it was given. The forms with a leading
// TJwwEntAttr run the plain form and then give the new element those seven
// attributes; a rejected entity changes nothing. Nothing here writes to the
// reply buffer.
#include <cmath>

#include "JwwGaibu.h"
#include "JwwShape.h"
#include "MyFunc.h"

namespace {

using jwwshape::kTol;
using jwwshape::NearZero;
using jwwshape::RingDegenerate;
using jwwshape::SamePoint;

}  // namespace

// --- Colour numbers -------------------------------------------------------------

// The RGB value of a host colour number: the nine standard colours 1-9 and
// the sixteen extended colours 101-116; every other number gives 0.
int32_t TJGdata::ColToRGB(int32_t col) {
  struct Rgb {
    int32_t r, g, b;
  };
  static constexpr Rgb kStd[10] = {
      {0, 0, 0},     {0, 192, 192}, {0, 0, 0},     {0, 192, 0},   {192, 192, 0},
      {192, 0, 192}, {0, 0, 255},   {0, 128, 128}, {255, 0, 128}, {255, 128, 255},
  };
  static constexpr Rgb kExt[17] = {
      {0, 0, 0},       {0, 0, 0},     {255, 0, 0},     {0, 255, 0},    {0, 0, 255},
      {255, 255, 0},   {255, 0, 255}, {0, 255, 255},   {0, 0, 0},      {192, 0, 128},
      {192, 128, 64},  {255, 128, 0}, {128, 192, 128}, {0, 128, 255},  {128, 64, 255},
      {192, 192, 192}, {128, 128, 128},
  };
  if (col >= 1 && col <= 9) {
    const Rgb& c = kStd[col];
    return MyRGB(c.r, c.g, c.b);
  }
  if (col >= 101 && col <= 116) {
    const Rgb& c = kExt[col - 100];
    return MyRGB(c.r, c.g, c.b);
  }
  return 0;
}

// --- Attribute setters ----------------------------------------------------------

void TJGdata::A_LGrp(int32_t lgrp) { w_LGrp = lgrp; }

void TJGdata::A_Lay(int32_t lay) { w_Lay = lay; }

void TJGdata::A_Col(int32_t col, int32_t mode) {
  if (mode == 1) col = ConvCol(col);
  w_Col = col;
  aCol = ColToRGB(col);
}

void TJGdata::A_Ltp(int32_t ltp, int32_t mode) {
  if (mode == 1) ltp = ConvLtp(ltp);
  w_Ltp = ltp;
}

void TJGdata::A_Wid(int32_t wid) {
  if (wid == -1) wid = CurWid;
  if (wid < 0 || wid > 30000) wid = 0;
  w_Wid = wid;
}

void TJGdata::A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  ResolveMjs(mjs, mw, mh, md, col, mode);
  w_MjsW = mw;
  w_MjsH = mh;
  w_MjsD = md;
  w_MjsC = col;
  w_Mjs = mjs;
  aCol = ColToRGB(col);
}

void TJGdata::A_Mbs(int32_t mbs) { w_Mbs = (mbs < 0 || mbs > 8) ? 0 : mbs; }

void TJGdata::A_Font(const std::u16string& fnt) {
  w_Font = (fnt.empty() || fnt == u"<>") ? CurFont : fnt;
}

void TJGdata::A_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = ConvCol(col);
  w_PtCol = col;
  aCol = ColToRGB(col);
}

void TJGdata::A_SCol(int32_t col) {
  if (col < 0 || col > 0xFFFFFF) col = 0;
  w_SlCol = col;
  aSCol = col;
}

void TJGdata::A_SColRGB(int32_t r, int32_t g, int32_t b) {
  if (r < 0 || r > 255) r = 0;
  if (g < 0 || g > 255) g = 0;
  if (b < 0 || b > 255) b = 0;
  w_SlCol = MyRGB(r, g, b);
  aSCol = w_SlCol;
}

// Bits 1, 2, 4 and 16 are kept; 8 only without 16 (the z5 flag includes z4).
void TJGdata::A_Attr(int32_t att) {
  int32_t v = att & (1 | 2 | 4 | 16);
  if ((att & 8) != 0 && (att & 16) == 0) v |= 8;
  w_Attr = v;
}

// --- Entities, plain forms ------------------------------------------------------

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
  if (SamePoint(ax1, ay1, ax2, ay2)) return;
  TJwwEntLine& e = AppendEntity<ykLine>();
  SetEntAttr(e.att);
  e.CrvNo = 0;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
}

void TJGdata::A_Ten(double ax, double ay) {
  TJwwEntPnt& e = AppendEntity<ykPnt>();
  SetEntAttr(e.att);
  e.att.Col = w_PtCol;
  e.px = ax;
  e.py = ay;
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int32_t acod) {
  if (acod < -7 || acod > 11) acod = -3;
  if (NearZero(abai)) abai = 1.0;
  TJwwEntMark& e = AppendEntity<ykMark>();
  SetEntAttr(e.att);
  e.att.Col = w_PtCol;
  e.px = ax;
  e.py = ay;
  e.bai = abai;
  e.ang = aang;
  e.cod = acod;
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  if (ar <= kTol) return;
  TJwwEntCircle& e = AppendEntity<ykCirc>();
  SetEntAttr(e.att);
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  if (ar <= kTol) return;
  if (NearZero(ah)) ah = 1.0;
  TJwwEntArc& e = AppendEntity<ykArc>();
  SetEntAttr(e.att);
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
  e.sa = asa;
  e.ea = aea;
  e.he = ah;
  e.ka = aka;
}

// (ax2, ay2) is the text's direction vector: a zero vector is rejected, as is
// a text of nothing but blanks and control characters.
void TJGdata::A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  if (ano < 0 || ano > 9) ano = 0;
  if (NearZero(ax2) && NearZero(ay2)) return;
  if (MyRemoveSpaces(am).empty()) return;
  TJwwEntText& e = AppendEntity<ykText>();
  SetEntAttr(e.att);
  e.no = ano;
  SetTextKind(e);
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
  e.fo = w_Font;
  e.st = am;
}

// A blank text stands for the length of the dimension line.
void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (SamePoint(lx1, ly1, lx2, ly2)) return;
  if (NearZero(tx2) && NearZero(ty2)) return;
  std::u16string text =
      MyRemoveSpaces(m).empty() ? MyFloatToStr(jwwshape::DimLength(lx1, ly1, lx2, ly2)) : m;
  TJwwEntDim& e = AppendEntity<ykDim>();
  SetEntAttr(e.att);
  SetEntAttr(e.lin.att);
  e.lin.CrvNo = 0;
  e.lin.x1 = lx1;
  e.lin.y1 = ly1;
  e.lin.x2 = lx2;
  e.lin.y2 = ly2;
  SetEntAttr(e.txt.att);
  e.txt.no = 2;
  SetTextKind(e.txt);
  e.txt.x1 = tx1;
  e.txt.y1 = ty1;
  e.txt.x2 = tx2;
  e.txt.y2 = ty2;
  e.txt.fo = w_Font;
  e.txt.st = std::move(text);
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
  if (SamePoint(ax1, ay1, ax2, ay2)) return;
  TJwwEntSld2& e = AppendEntity<ykSld2>();
  SetEntAttr(e.att);
  e.Color = w_SlCol;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  if (SamePoint(ax1, ay1, ax2, ay2) || SamePoint(ax2, ay2, ax3, ay3) || SamePoint(ax3, ay3, ax1, ay1)) return;
  TJwwEntSld3& e = AppendEntity<ykSld3>();
  SetEntAttr(e.att);
  e.Color = w_SlCol;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
  e.x3 = ax3;
  e.y3 = ay3;
}

// A quadrilateral with two neighbouring corners in one place becomes the
// triangle of the other three; one whose diagonal corners meet has no area.
void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
  if (!jwwshape::ReduceQuad(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4,
                            [this](auto... corners) { A_Solid3(corners...); }))
    return;
  TJwwEntSld4& e = AppendEntity<ykSld4>();
  SetEntAttr(e.att);
  e.Color = w_SlCol;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
  e.x3 = ax3;
  e.y3 = ay3;
  e.x4 = ax4;
  e.y4 = ay4;
}

namespace {

void SetCircleSolid(TJwwEntSldC& e, int32_t color, double ax, double ay, double ar, double ah,
                    double aka, double asa, double ada, int32_t acod) {
  e.Color = color;
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
  e.he = ah;
  e.ka = aka;
  e.sa = asa;
  e.da = ada;
  e.fl = acod;
}

void SetRingSolid(TJwwEntSldD& e, int32_t color, double ax, double ay, double ar, double ah,
                  double aka, double asa, double ada, double ari) {
  e.Color = color;
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
  e.he = ah;
  e.ka = aka;
  e.sa = asa;
  e.da = ada;
  e.ri = ari;
}


}  // namespace

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  if (ar <= kTol || NearZero(ah)) return;
  if (acod != 0 && acod != 5 && acod != 100 && acod != -1) return;
  TJwwEntSldC& e = AppendEntity<ykSldC>();
  SetEntAttr(e.att);
  SetCircleSolid(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada, acod);
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  if (ar <= kTol || NearZero(ah)) return;
  if (acod != 0 && acod != 100) return;
  TJwwEntSldC& e = AppendEntity<ykSldE>();
  SetEntAttr(e.att);
  SetCircleSolid(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada, acod);
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (RingDegenerate(ar, ah, ari)) return;
  TJwwEntSldD& e = AppendEntity<ykSldO>();
  SetEntAttr(e.att);
  SetRingSolid(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada, ari);
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (RingDegenerate(ar, ah, ari)) return;
  TJwwEntSldD& e = AppendEntity<ykSldG>();
  SetEntAttr(e.att);
  SetRingSolid(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada, ari);
}

// --- Entities with their own attributes -----------------------------------------

namespace {

// Gives the element appended since the count was n the attributes at.
template <class T>
void TakeAttr(std::vector<T>& arr, int32_t count, int32_t n, const TJwwEntAttr& at) {
  if (count > n) arr[static_cast<size_t>(count) - 1].att = at;
}

}  // namespace

void TJGdata::A_Line(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2) {
  const int32_t n = EntLineN;
  A_Line(ax1, ay1, ax2, ay2);
  TakeAttr(EntLine, EntLineN, n, at);
}

void TJGdata::A_Ten(TJwwEntAttr at, double ax, double ay) {
  const int32_t n = EntPntN;
  A_Ten(ax, ay);
  TakeAttr(EntPnt, EntPntN, n, at);
}

void TJGdata::A_Mark(TJwwEntAttr at, double ax, double ay, double abai, double aang,
                     int32_t acod) {
  const int32_t n = EntMarkN;
  A_Mark(ax, ay, abai, aang, acod);
  TakeAttr(EntMark, EntMarkN, n, at);
}

void TJGdata::A_Circle(TJwwEntAttr at, double ax, double ay, double ar) {
  const int32_t n = EntCircN;
  A_Circle(ax, ay, ar);
  TakeAttr(EntCirc, EntCircN, n, at);
}

void TJGdata::A_Arc(TJwwEntAttr at, double ax, double ay, double ar, double asa, double aea,
                    double ah, double aka) {
  const int32_t n = EntArcN;
  A_Arc(ax, ay, ar, asa, aea, ah, aka);
  TakeAttr(EntArc, EntArcN, n, at);
}

// at.Col becomes the text's colour whatever its text kind.
void TJGdata::A_Text(TJwwEntAttr at, int32_t ano, double ax1, double ay1, double ax2,
                     double ay2, const std::u16string& am) {
  const int32_t n = EntTextN;
  A_Text(ano, ax1, ay1, ax2, ay2, am);
  TakeAttr(EntText, EntTextN, n, at);
}

// at goes to the dimension, its line and its text; a text of kind 1 to 10
// keeps the colour of its kind.
void TJGdata::A_Dim(TJwwEntAttr at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const std::u16string& m) {
  const int32_t n = EntDimN;
  A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m);
  if (EntDimN <= n) return;
  TJwwEntDim& e = EntDim[static_cast<size_t>(EntDimN) - 1];
  e.att = at;
  e.lin.att = at;
  e.txt.att = at;
  if (e.txt.cn >= 1 && e.txt.cn <= 10) e.txt.att.Col = Mojisyu[static_cast<size_t>(e.txt.cn)].mc;
}

void TJGdata::A_Solid2(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2) {
  const int32_t n = EntSld2N;
  A_Solid2(ax1, ay1, ax2, ay2);
  TakeAttr(EntSld2, EntSld2N, n, at);
}

void TJGdata::A_Solid3(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3) {
  const int32_t n = EntSld3N;
  A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3);
  TakeAttr(EntSld3, EntSld3N, n, at);
}

// at goes to whichever solid was appended: the quadrilateral, or the triangle
// that a degenerate quadrilateral becomes.
void TJGdata::A_Solid4(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
  const int32_t n3 = EntSld3N;
  const int32_t n4 = EntSld4N;
  A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4);
  TakeAttr(EntSld3, EntSld3N, n3, at);
  TakeAttr(EntSld4, EntSld4N, n4, at);
}

void TJGdata::A_SolidC(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, int32_t acod) {
  const int32_t n = EntSldCN;
  A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod);
  TakeAttr(EntSldC, EntSldCN, n, at);
}

void TJGdata::A_SolidD(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, int32_t acod) {
  const int32_t n = EntSldEN;
  A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod);
  TakeAttr(EntSldE, EntSldEN, n, at);
}

void TJGdata::A_SolidO(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, double ari) {
  const int32_t n = EntSldON;
  A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari);
  TakeAttr(EntSldO, EntSldON, n, at);
}

void TJGdata::A_SolidG(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, double ari) {
  const int32_t n = EntSldGN;
  A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari);
  TakeAttr(EntSldG, EntSldGN, n, at);
}
