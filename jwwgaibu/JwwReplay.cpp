// Entity replay: every entity of the store written back into the reply buffer,
// each with the attribute records it needs, with chosen attributes replaced.
//
// Arguments a1..a8 of S_EntAll / S_EntAllp:
//   a1 layer group, a2 layer        forced when within 0..15
//   a3 colour, a4 line type, a5 width, a6 text colour, a7 text base code
//                                   forced unless -1 (other values pass unchanged)
//   a8 solid colour (RGB)           used only when a3 is 10
// Whatever is not forced comes from the entity itself; the z flags cannot be
// forced. Blocks are not replayed, and an entity that its writer drops for
// degenerate geometry leaves no z flags behind.
#include <algorithm>
#include <utility>
#include <vector>

#include "JwwGaibu.h"
#include "MyFunc.h"

namespace {

// Entities between two tests of the Esc key.
constexpr int32_t kEscEvery = 100;

int32_t Pick(int32_t arg, int32_t own) { return arg != -1 ? arg : own; }

void WriteLayer(TJGdata& d, const TJwwEntAttr& att, int32_t a1, int32_t a2) {
  d.S_LGrp(a1 >= 0 && a1 <= 15 ? a1 : att.LGrp);
  d.S_Lay(a2 >= 0 && a2 <= 15 ? a2 : att.Lay);
}

// Colour, line type and width of a line-like entity, all in the host's numbering.
void WriteLineAttr(TJGdata& d, const TJwwEntAttr& att, int32_t a3, int32_t a4, int32_t a5) {
  d.S_Col(Pick(a3, att.Col), 0);
  d.S_Ltp(Pick(a4, att.Ltp), 0);
  d.S_Wid(Pick(a5, att.Wid));
}

// Text kind, sizes and colour, base code and font of a text. A forced text
// colour turns the text into one of free size that keeps its own measures.
void WriteTextAttr(TJGdata& d, const TJwwEntText& t, int32_t a6, int32_t a7) {
  if (a6 == -1) {
    d.S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
  } else {
    d.S_Mjs(0, t.mw, t.mh, t.md, a6, 0);
  }
  d.S_Mbs(Pick(a7, t.cc));
  d.S_Font(t.fo);
}

// Colour of a solid: its own RGB colour when its colour number is 10, the
// forced RGB colour a8 when a3 is 10, otherwise a plain colour number.
void WriteSolidCol(TJGdata& d, const TJwwEntAttr& att, int32_t color, int32_t a3, int32_t a8) {
  if (a3 == -1) {
    if (att.Col == 10) {
      d.S_SCol(color);
    } else {
      d.S_Col(att.Col, 0);
    }
  } else if (a3 == 10) {
    d.S_SCol(a8);
  } else {
    d.S_Col(a3, 0);
  }
}

// Writes the z flags of an entity and then its record. The flags hold for
// the next entity record the host reads, so when the writer drops the entity
// (degenerate geometry) they are taken back out of the buffer: left there they
// would fall on the entity after it.
template <class Write>
void FlagsAndRecord(TJGdata& d, int32_t attr, Write write) {
  const int32_t mark = d.t_MemN;
  d.S_Attr(attr);
  const int32_t flagged = d.t_MemN;
  write();
  if (d.t_MemN == flagged && flagged > mark) {
    d.t_Mem.Truncate(static_cast<size_t>(mark));
    d.t_MemN = mark;
  }
}

// The used part of EntNo. The two agree in every store built by the reader
// and the A_ methods; the bound keeps a store edited by hand from being read
// past its end.
int32_t OrderCount(const TJGdata& d) {
  return std::max<int32_t>(0, std::min<int32_t>(d.EntN, static_cast<int32_t>(d.EntNo.size())));
}

// Whether index no addresses a used element of an array with count n.
template <class T>
bool InRange(int32_t no, int32_t n, const std::vector<T>& arr) {
  return no >= 0 && no < n && static_cast<size_t>(no) < arr.size();
}

}  // namespace

// --- Per-kind writers -----------------------------------------------------------

void TJGdata::S_EntLine(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const TJwwEntLine& e = EntLine[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteLineAttr(*this, e.att, a3, a4, a5);
  FlagsAndRecord(*this, e.att.Attr, [&] { S_Line(e.x1, e.y1, e.x2, e.y2); });
}

void TJGdata::S_EntLinep(int32_t i, int32_t k, int32_t& p, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4, int32_t a5) {
  const TJwwEntLine& e = EntLine[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteLineAttr(*this, e.att, a3, a4, a5);
  if (e.CrvNo > 0 && e.CrvNo != p) {
    S_PLineStart();
    p = e.CrvNo;
  }
  FlagsAndRecord(*this, e.att.Attr, [&] { S_Line(e.x1, e.y1, e.x2, e.y2); });
  // The block stays open when the entry at k is a line of the same polyline.
  bool open = false;
  if (p > 0 && k >= 0 && k < OrderCount(*this) && EntNo[k].yn == ykLine) {
    const int32_t no = EntNo[k].no;
    open = InRange(no, EntLineN, EntLine) && EntLine[no].CrvNo == p;
  }
  if (!open) {
    if (p > 0) S_PLineEnd();
    p = 0;
  }
}

void TJGdata::S_EntCirc(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const TJwwEntCircle& e = EntCirc[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteLineAttr(*this, e.att, a3, a4, a5);
  FlagsAndRecord(*this, e.att.Attr, [&] { S_Circle(e.cx, e.cy, e.cr); });
}

void TJGdata::S_EntArc(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const TJwwEntArc& e = EntArc[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteLineAttr(*this, e.att, a3, a4, a5);
  FlagsAndRecord(*this, e.att.Attr, [&] { S_Arc(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka); });
}

void TJGdata::S_EntText(int32_t i, int32_t a1, int32_t a2, int32_t a6, int32_t a7) {
  const TJwwEntText& e = EntText[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteTextAttr(*this, e, a6, a7);
  FlagsAndRecord(*this, e.att.Attr, [&] { S_Text(e.no, e.x1, e.y1, e.x2, e.y2, e.st); });
}

void TJGdata::S_EntPnt(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5) {
  const TJwwEntPnt& e = EntPnt[i];
  WriteLayer(*this, e.att, a1, a2);
  S_PCol(Pick(a3, e.att.Col), 0);
  S_Wid(Pick(a5, e.att.Wid));
  FlagsAndRecord(*this, e.att.Attr, [&] { S_Ten(e.px, e.py); });
}

void TJGdata::S_EntMark(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5) {
  const TJwwEntMark& e = EntMark[i];
  WriteLayer(*this, e.att, a1, a2);
  S_PCol(Pick(a3, e.att.Col), 0);
  S_Wid(Pick(a5, e.att.Wid));
  FlagsAndRecord(*this, e.att.Attr, [&] { S_Mark(e.px, e.py, e.bai, e.ang, e.cod); });
}

void TJGdata::S_EntDim(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                       int32_t a6, int32_t a7) {
  const TJwwEntDim& e = EntDim[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteLineAttr(*this, e.lin.att, a3, a4, a5);
  WriteTextAttr(*this, e.txt, a6, a7);
  FlagsAndRecord(*this, e.att.Attr, [&] {
    S_Dim(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x1, e.txt.y1, e.txt.x2, e.txt.y2, e.txt.st);
  });
}

void TJGdata::S_EntSld2(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5, int32_t a8) {
  const TJwwEntSld2& e = EntSld2[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteSolidCol(*this, e.att, e.Color, a3, a8);
  S_Wid(Pick(a5, e.att.Wid));
  FlagsAndRecord(*this, e.att.Attr, [&] { S_Solid2(e.x1, e.y1, e.x2, e.y2); });
}

void TJGdata::S_EntSld3(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
  const TJwwEntSld3& e = EntSld3[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteSolidCol(*this, e.att, e.Color, a3, a8);
  FlagsAndRecord(*this, e.att.Attr, [&] { S_Solid3(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3); });
}

void TJGdata::S_EntSld4(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
  const TJwwEntSld4& e = EntSld4[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteSolidCol(*this, e.att, e.Color, a3, a8);
  FlagsAndRecord(*this, e.att.Attr,
                 [&] { S_Solid4(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4); });
}

void TJGdata::S_EntSldC(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
  const TJwwEntSldC& e = EntSldC[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteSolidCol(*this, e.att, e.Color, a3, a8);
  FlagsAndRecord(*this, e.att.Attr,
                 [&] { S_SolidC(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl); });
}

void TJGdata::S_EntSldE(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5, int32_t a8) {
  const TJwwEntSldC& e = EntSldE[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteSolidCol(*this, e.att, e.Color, a3, a8);
  S_Wid(Pick(a5, e.att.Wid));
  FlagsAndRecord(*this, e.att.Attr,
                 [&] { S_SolidD(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl); });
}

void TJGdata::S_EntSldO(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
  const TJwwEntSldD& e = EntSldO[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteSolidCol(*this, e.att, e.Color, a3, a8);
  FlagsAndRecord(*this, e.att.Attr,
                 [&] { S_SolidO(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri); });
}

void TJGdata::S_EntSldG(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
  const TJwwEntSldD& e = EntSldG[i];
  WriteLayer(*this, e.att, a1, a2);
  WriteSolidCol(*this, e.att, e.Color, a3, a8);
  FlagsAndRecord(*this, e.att.Attr,
                 [&] { S_SolidG(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri); });
}

// Writes one entry of the order list with the writer of its kind. Kinds
// without a writer (blocks, unknown codes) and indices outside the used part
// of their array write nothing.
void TJGdata::S_EntOne(const TJwwEntNo& e, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                       int32_t a5, int32_t a6, int32_t a7, int32_t a8) {
  const int32_t no = e.no;
  switch (e.yn) {
    case ykLine:
      if (InRange(no, EntLineN, EntLine)) S_EntLine(no, a1, a2, a3, a4, a5);
      break;
    case ykCirc:
      if (InRange(no, EntCircN, EntCirc)) S_EntCirc(no, a1, a2, a3, a4, a5);
      break;
    case ykArc:
      if (InRange(no, EntArcN, EntArc)) S_EntArc(no, a1, a2, a3, a4, a5);
      break;
    case ykText:
      if (InRange(no, EntTextN, EntText)) S_EntText(no, a1, a2, a6, a7);
      break;
    case ykPnt:
      if (InRange(no, EntPntN, EntPnt)) S_EntPnt(no, a1, a2, a3, a5);
      break;
    case ykMark:
      if (InRange(no, EntMarkN, EntMark)) S_EntMark(no, a1, a2, a3, a5);
      break;
    case ykDim:
      if (InRange(no, EntDimN, EntDim)) S_EntDim(no, a1, a2, a3, a4, a5, a6, a7);
      break;
    case ykSld2:
      if (InRange(no, EntSld2N, EntSld2)) S_EntSld2(no, a1, a2, a3, a5, a8);
      break;
    case ykSld3:
      if (InRange(no, EntSld3N, EntSld3)) S_EntSld3(no, a1, a2, a3, a8);
      break;
    case ykSld4:
      if (InRange(no, EntSld4N, EntSld4)) S_EntSld4(no, a1, a2, a3, a8);
      break;
    case ykSldC:
      if (InRange(no, EntSldCN, EntSldC)) S_EntSldC(no, a1, a2, a3, a8);
      break;
    case ykSldE:
      if (InRange(no, EntSldEN, EntSldE)) S_EntSldE(no, a1, a2, a3, a5, a8);
      break;
    case ykSldO:
      if (InRange(no, EntSldON, EntSldO)) S_EntSldO(no, a1, a2, a3, a8);
      break;
    case ykSldG:
      if (InRange(no, EntSldGN, EntSldG)) S_EntSldG(no, a1, a2, a3, a8);
      break;
    default:  // blocks are not replayed; unknown codes are skipped
      break;
  }
}

// --- The whole store --------------------------------------------------------

// Every entity in the order of EntNo. Esc, tested before every 100th entity,
// drops the whole reply buffer and ends the replay; the host's current layer
// group and layer close the reply either way.
void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8) {
  if (Zusun) SendMem(u"bz");
  const int32_t n = OrderCount(*this);
  for (int32_t i = 0; i < n; ++i) {
    if (i % kEscEvery == 0 && MyEscPressed()) {
      StopJwwGaibu();
      break;
    }
    S_EntOne(EntNo[i], a1, a2, a3, a4, a5, a6, a7, a8);
  }
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

// As S_EntAll, but the lines of polylines (CrvNo > 0) are held back and
// written after all other entities: one block "pl" ... "#" per polyline
// number, in increasing number, each holding the lines of that number in the
// order of EntNo.
//
// The blocks are found through an index of (number, position) pairs sorted
// once, so the work stays near linear however many polylines there are and
// however large their numbers. Only numbers that occur are visited: a number
// no line carries would write nothing. Esc is tested once before each block.
void TJGdata::S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8) {
  if (Zusun) SendMem(u"bz");
  const int32_t n = OrderCount(*this);
  bool stopped = false;
  std::vector<std::pair<int32_t, int32_t>> poly;  // (CrvNo, position in EntNo)

  // First pass: everything except polyline lines, in order.
  for (int32_t i = 0; i < n; ++i) {
    if (i % kEscEvery == 0 && MyEscPressed()) {
      stopped = true;
      break;
    }
    const TJwwEntNo& e = EntNo[i];
    if (e.yn == ykLine && InRange(e.no, EntLineN, EntLine)) {
      if (EntLine[e.no].CrvNo > 0) {
        poly.emplace_back(EntLine[e.no].CrvNo, i);
      } else {
        int32_t p = 0;  // no block is open in this pass
        S_EntLinep(e.no, i + 1, p, a1, a2, a3, a4, a5);
      }
      continue;
    }
    S_EntOne(e, a1, a2, a3, a4, a5, a6, a7, a8);
  }

  // Second pass: the polyline blocks. Positions are unique, so sorting the
  // pairs orders them by number and, within a number, by position.
  if (!stopped && !poly.empty()) {
    std::sort(poly.begin(), poly.end());
    size_t b = 0;
    while (b < poly.size()) {
      if (MyEscPressed()) {
        stopped = true;
        break;
      }
      const int32_t crv = poly[b].first;
      size_t end = b;
      while (end < poly.size() && poly[end].first == crv) ++end;
      int32_t p = 0;
      for (size_t m = b; m < end; ++m) {
        const int32_t k = m + 1 < end ? poly[m + 1].second : -1;
        S_EntLinep(EntNo[poly[m].second].no, k, p, a1, a2, a3, a4, a5);
      }
      b = end;
    }
  }

  if (stopped) StopJwwGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}
