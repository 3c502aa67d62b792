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

// The eight replacement values a1..a8 of S_EntAll / S_EntAllp.
struct Replace {
  int32_t lgrp, lay;          // a1, a2
  int32_t col, ltp, wid;      // a3, a4, a5
  int32_t textCol, textBase;  // a6, a7
  int32_t solidRgb;           // a8
};

int32_t Pick(int32_t arg, int32_t own) { return arg != -1 ? arg : own; }

void WriteLayer(TJGdata& d, const TJwwEntAttr& att, const Replace& r) {
  d.S_LGrp(r.lgrp >= 0 && r.lgrp <= 15 ? r.lgrp : att.LGrp);
  d.S_Lay(r.lay >= 0 && r.lay <= 15 ? r.lay : att.Lay);
}

// Colour, line type and width of a line-like entity, all in the host's numbering.
void WriteLineAttr(TJGdata& d, const TJwwEntAttr& att, const Replace& r) {
  d.S_Col(Pick(r.col, att.Col), 0);
  d.S_Ltp(Pick(r.ltp, att.Ltp), 0);
  d.S_Wid(Pick(r.wid, att.Wid));
}

// Text kind, sizes and colour, base code and font of a text. A forced text
// colour turns the text into one of free size that keeps its own measures.
void WriteTextAttr(TJGdata& d, const TJwwEntText& t, const Replace& r) {
  if (r.textCol == -1) {
    d.S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
  } else {
    d.S_Mjs(0, t.mw, t.mh, t.md, r.textCol, 0);
  }
  d.S_Mbs(Pick(r.textBase, t.cc));
  d.S_Font(t.fo);
}

// Colour of a solid: its own RGB colour when its colour number is 10, the
// forced RGB colour a8 when a3 is 10, otherwise a plain colour number.
void WriteSolidCol(TJGdata& d, const TJwwEntAttr& att, int32_t color, const Replace& r) {
  if (r.col == -1) {
    if (att.Col == 10) {
      d.S_SCol(color);
    } else {
      d.S_Col(att.Col, 0);
    }
  } else if (r.col == 10) {
    d.S_SCol(r.solidRgb);
  } else {
    d.S_Col(r.col, 0);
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

// --- Per-kind writers -----------------------------------------------------------

void Write(TJGdata& d, TJwwKindTag<ykLine>, const TJwwEntLine& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteLineAttr(d, e.att, r);
  FlagsAndRecord(d, e.att.Attr, [&] { d.S_Line(e.x1, e.y1, e.x2, e.y2); });
}

// A line that may open, continue or close a polyline block. k: position in
// EntNo of the entry that may continue it, -1 for none; p: the replay's
// current polyline number, read and updated.
void WriteLinep(TJGdata& d, const TJwwEntLine& e, int32_t k, int32_t& p, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteLineAttr(d, e.att, r);
  if (e.CrvNo > 0 && e.CrvNo != p) {
    d.S_PLineStart();
    p = e.CrvNo;
  }
  FlagsAndRecord(d, e.att.Attr, [&] { d.S_Line(e.x1, e.y1, e.x2, e.y2); });
  // The block stays open when the entry at k is a line of the same polyline.
  bool open = false;
  if (p > 0 && k >= 0) {
    if (const TJwwEntNo* next = UsedAt(d.EntNo, d.EntN, k); next && next->yn == ykLine) {
      const TJwwEntLine* line = UsedAt(d.EntLine, d.EntLineN, next->no);
      open = line && line->CrvNo == p;
    }
  }
  if (!open) {
    if (p > 0) d.S_PLineEnd();
    p = 0;
  }
}

void Write(TJGdata& d, TJwwKindTag<ykCirc>, const TJwwEntCircle& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteLineAttr(d, e.att, r);
  FlagsAndRecord(d, e.att.Attr, [&] { d.S_Circle(e.cx, e.cy, e.cr); });
}

void Write(TJGdata& d, TJwwKindTag<ykArc>, const TJwwEntArc& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteLineAttr(d, e.att, r);
  FlagsAndRecord(d, e.att.Attr, [&] { d.S_Arc(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka); });
}

void Write(TJGdata& d, TJwwKindTag<ykText>, const TJwwEntText& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteTextAttr(d, e, r);
  FlagsAndRecord(d, e.att.Attr, [&] { d.S_Text(e.no, e.x1, e.y1, e.x2, e.y2, e.st); });
}

void Write(TJGdata& d, TJwwKindTag<ykPnt>, const TJwwEntPnt& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  d.S_PCol(Pick(r.col, e.att.Col), 0);
  d.S_Wid(Pick(r.wid, e.att.Wid));
  FlagsAndRecord(d, e.att.Attr, [&] { d.S_Ten(e.px, e.py); });
}

void Write(TJGdata& d, TJwwKindTag<ykMark>, const TJwwEntMark& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  d.S_PCol(Pick(r.col, e.att.Col), 0);
  d.S_Wid(Pick(r.wid, e.att.Wid));
  FlagsAndRecord(d, e.att.Attr, [&] { d.S_Mark(e.px, e.py, e.bai, e.ang, e.cod); });
}

void Write(TJGdata& d, TJwwKindTag<ykDim>, const TJwwEntDim& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteLineAttr(d, e.lin.att, r);
  WriteTextAttr(d, e.txt, r);
  FlagsAndRecord(d, e.att.Attr, [&] {
    d.S_Dim(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x1, e.txt.y1, e.txt.x2, e.txt.y2,
            e.txt.st);
  });
}

// Blocks are not replayed.
void Write(TJGdata&, TJwwKindTag<ykBlk>, const TJwwEntBlk&, const Replace&) {}

void Write(TJGdata& d, TJwwKindTag<ykSld2>, const TJwwEntSld2& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteSolidCol(d, e.att, e.Color, r);
  d.S_Wid(Pick(r.wid, e.att.Wid));
  FlagsAndRecord(d, e.att.Attr, [&] { d.S_Solid2(e.x1, e.y1, e.x2, e.y2); });
}

void Write(TJGdata& d, TJwwKindTag<ykSld3>, const TJwwEntSld3& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteSolidCol(d, e.att, e.Color, r);
  FlagsAndRecord(d, e.att.Attr, [&] { d.S_Solid3(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3); });
}

void Write(TJGdata& d, TJwwKindTag<ykSld4>, const TJwwEntSld4& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteSolidCol(d, e.att, e.Color, r);
  FlagsAndRecord(d, e.att.Attr,
                 [&] { d.S_Solid4(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4); });
}

void Write(TJGdata& d, TJwwKindTag<ykSldC>, const TJwwEntSldC& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteSolidCol(d, e.att, e.Color, r);
  FlagsAndRecord(d, e.att.Attr,
                 [&] { d.S_SolidC(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl); });
}

void Write(TJGdata& d, TJwwKindTag<ykSldE>, const TJwwEntSldC& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteSolidCol(d, e.att, e.Color, r);
  d.S_Wid(Pick(r.wid, e.att.Wid));
  FlagsAndRecord(d, e.att.Attr,
                 [&] { d.S_SolidD(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl); });
}

void Write(TJGdata& d, TJwwKindTag<ykSldO>, const TJwwEntSldD& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteSolidCol(d, e.att, e.Color, r);
  FlagsAndRecord(d, e.att.Attr,
                 [&] { d.S_SolidO(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri); });
}

void Write(TJGdata& d, TJwwKindTag<ykSldG>, const TJwwEntSldD& e, const Replace& r) {
  WriteLayer(d, e.att, r);
  WriteSolidCol(d, e.att, e.Color, r);
  FlagsAndRecord(d, e.att.Attr,
                 [&] { d.S_SolidG(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri); });
}

// Writes one entry of the order list with the writer of its kind. Unknown
// codes and indices outside the used part of their array write nothing.
void WriteEntry(TJGdata& d, const TJwwEntNo& e, const Replace& r) {
  VisitEntNo(d, e, [&](auto kind, const auto& x) { Write(d, kind, x, r); });
}

}  // namespace

// --- The whole store --------------------------------------------------------

// Every entity in the order of EntNo. Esc, tested before every 100th entity,
// drops the whole reply buffer and ends the replay; the host's current layer
// group and layer close the reply either way.
void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8) {
  const Replace r{a1, a2, a3, a4, a5, a6, a7, a8};
  if (Zusun) SendMem(u"bz");
  const size_t n = UsedCount(EntNo, EntN);
  t_Mem.Reserve(n, 0);  // at least a record an entity: their offsets' room at once
  for (size_t i = 0; i < n; ++i) {
    if (i % kEscEvery == 0 && MyEscPressed()) {
      StopJwwGaibu();
      break;
    }
    WriteEntry(*this, EntNo[i], r);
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
  const Replace r{a1, a2, a3, a4, a5, a6, a7, a8};
  if (Zusun) SendMem(u"bz");
  const int32_t n = static_cast<int32_t>(UsedCount(EntNo, EntN));
  t_Mem.Reserve(static_cast<size_t>(n), 0);  // at least a record an entity
  bool stopped = false;
  std::vector<std::pair<int32_t, int32_t>> poly;  // (CrvNo, position in EntNo)

  // First pass: everything except polyline lines, in order.
  for (int32_t i = 0; i < n; ++i) {
    if (i % kEscEvery == 0 && MyEscPressed()) {
      stopped = true;
      break;
    }
    const TJwwEntNo& e = EntNo[i];
    const TJwwEntLine* line = e.yn == ykLine ? UsedAt(EntLine, EntLineN, e.no) : nullptr;
    if (line && line->CrvNo > 0) {
      poly.emplace_back(line->CrvNo, i);
    } else if (line) {
      int32_t p = 0;  // no block is open in this pass
      WriteLinep(*this, *line, i + 1, p, r);
    } else {
      WriteEntry(*this, e, r);
    }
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
        WriteLinep(*this, EntLine[static_cast<size_t>(EntNo[poly[m].second].no)], k, p, r);
      }
      b = end;
    }
  }

  if (stopped) StopJwwGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}
