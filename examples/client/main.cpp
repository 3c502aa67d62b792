// vexa-frame: a small external command written against the Vexa library.
//
// It reads the selection the host wrote into the exchange file, adds a
// rectangle that frames everything selected (with a margin of a twentieth of
// the larger side), writes the whole selection back with the rectangle among
// it, and saves the reply for the host to read.
//
//   vexa-frame [FILE]      FILE: the exchange file, JWC_TEMP.TXT by default
//
// Exit status: 0 done, 1 the reply could not be written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "JwwGaibu.h"
#include "TextFile.h"

namespace {

// The smallest rectangle that holds every point given to it.
struct Extents {
  double x1 = HUGE_VAL, y1 = HUGE_VAL, x2 = -HUGE_VAL, y2 = -HUGE_VAL;

  void Add(double x, double y) {
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
  // A circle, arc or circle solid, as the whole circle around its centre with
  // its larger semi-axis: never too small, whatever its tilt and sweep.
  void AddRound(double cx, double cy, double r, double flatness) {
    const double reach = std::max(std::fabs(r), std::fabs(r * flatness));
    Add(cx - reach, cy - reach);
    Add(cx + reach, cy + reach);
  }
  bool Empty() const { return x1 > x2; }
};

Extents SelectionExtents(const TJGdata& jg) {
  Extents e;
  for (int32_t i = 0; i < jg.EntLineN; ++i) {
    const TJwwEntLine& l = jg.EntLine[i];
    e.Add(l.x1, l.y1);
    e.Add(l.x2, l.y2);
  }
  for (int32_t i = 0; i < jg.EntCircN; ++i)
    e.AddRound(jg.EntCirc[i].cx, jg.EntCirc[i].cy, jg.EntCirc[i].cr, 1.0);
  for (int32_t i = 0; i < jg.EntArcN; ++i)
    e.AddRound(jg.EntArc[i].cx, jg.EntArc[i].cy, jg.EntArc[i].cr, jg.EntArc[i].he);
  for (int32_t i = 0; i < jg.EntTextN; ++i) e.Add(jg.EntText[i].x1, jg.EntText[i].y1);
  for (int32_t i = 0; i < jg.EntPntN; ++i) e.Add(jg.EntPnt[i].px, jg.EntPnt[i].py);
  for (int32_t i = 0; i < jg.EntSld3N; ++i) {
    const TJwwEntSld3& s = jg.EntSld3[i];
    e.Add(s.x1, s.y1);
    e.Add(s.x2, s.y2);
    e.Add(s.x3, s.y3);
  }
  for (int32_t i = 0; i < jg.EntSld4N; ++i) {
    const TJwwEntSld4& s = jg.EntSld4[i];
    e.Add(s.x1, s.y1);
    e.Add(s.x2, s.y2);
    e.Add(s.x3, s.y3);
    e.Add(s.x4, s.y4);
  }
  for (int32_t i = 0; i < jg.EntSldCN; ++i)
    e.AddRound(jg.EntSldC[i].cx, jg.EntSldC[i].cy, jg.EntSldC[i].cr, jg.EntSldC[i].he);
  for (int32_t i = 0; i < jg.EntSldON; ++i)
    e.AddRound(jg.EntSldO[i].cx, jg.EntSldO[i].cy, jg.EntSldO[i].cr, jg.EntSldO[i].he);
  for (int32_t i = 0; i < jg.EntSldGN; ++i)
    e.AddRound(jg.EntSldG[i].cx, jg.EntSldG[i].cy, jg.EntSldG[i].cr, jg.EntSldG[i].he);
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  const std::u16string file = argc > 1 ? vexa::Utf8ToUtf16(argv[1]) : u"JWC_TEMP.TXT";

  TJGdata jg;
  jg.OpenTempFile(file);
  jg.S_Init();  // the reply starts empty

  const Extents e = SelectionExtents(jg);
  if (!e.Empty()) {
    // The rectangle is drawn on the layer and with the pen the host reports
    // as current, as the host's own commands would draw it.
    jg.A_LGrp(jg.CurLGrp);
    jg.A_Lay(jg.CurLay);
    jg.A_Col(jg.CurCol, 0);
    jg.A_Ltp(jg.CurLtp, 0);
    jg.A_Wid(-1);
    const double margin = std::max(std::max(e.x2 - e.x1, e.y2 - e.y1) / 20.0, 1.0);
    const double x1 = e.x1 - margin, y1 = e.y1 - margin;
    const double x2 = e.x2 + margin, y2 = e.y2 + margin;
    jg.A_Line(x1, y1, x2, y1);
    jg.A_Line(x2, y1, x2, y2);
    jg.A_Line(x2, y2, x1, y2);
    jg.A_Line(x1, y2, x1, y1);
  }

  // Every entity written back with its own attributes (-1: none replaced).
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  if (!jg.SaveTempFile(file)) {
    std::fprintf(stderr, "vexa-frame: the reply could not be written\n");
    return 1;
  }
  return 0;
}
