// What the tracer found: the trace model. TraceSolids fills it from the store,
// its passes (TracePasses.h) change it, WriteTrace turns it into records and
// vexa-cli --svg draws it. Nothing here formats a number.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "JwwGaibu.h"
#include "TracePieces.h"
#include "TracerEdges.h"

// The elliptic pieces, in the order written. Kept compactly while they are
// the round solids' own boundaries (a reference to each solid, whose one or
// two curves TraceSolidCurves gives), or as pieces of their own once a pass
// has made them.
class TTraceArcs {
 public:
  // The round solids whose curves are written whole, in order.
  std::vector<TTraceSource> solids;
  // Pieces of their own, written after those of `solids`.
  std::vector<TTraceArc> pieces;
};

// The solids' curves as the trace writes them: up to two (the outer boundary,
// then the inner one), in out[0..n). Zero for a solid that is not round.
int TraceSolidCurves(const TJGdata& JG, TTraceSource solid, TTraceArc out[2]);

// The layer group and layer of a solid of the store.
struct TTraceLayer {
  int32_t lgrp = 0, lay = 0;
  bool operator==(const TTraceLayer&) const = default;
};
TTraceLayer TraceSourceLayer(const TJGdata& JG, TTraceSource solid);

// Calls f(arc) for every elliptic piece of arcs in the order written: the
// curves of `solids`, read from the store JG, then `pieces`.
template <class F>
void ForEachArc(const TJGdata& JG, const TTraceArcs& arcs, F&& f) {
  TTraceArc curves[2];
  for (const TTraceSource& s : arcs.solids) {
    const int n = TraceSolidCurves(JG, s, curves);
    for (int i = 0; i < n; ++i) f(curves[i]);
  }
  for (const TTraceArc& c : arcs.pieces) f(c);
}

// How the straight pieces are chained into polyline blocks: every straight
// piece once, in the order written; `last` ends a chain. A chain of one link
// is written as a plain line.
struct TTraceLink {
  uint32_t line = 0;      // the piece, an index of TTrace::Line
  uint8_t reversed = 0;   // written from its second end point to its first
  uint8_t last = 0;       // the chain ends with this link
};

// The whole trace. The straight pieces take one of three forms, each made by
// a pass:
//   kRaw:    every side of every triangle and quadrilateral of the store
//            (which the form refers to, not copies; each quadrilateral's
//            diagonal after its sides when `diagonals`), then `roundEdges`,
//            the straight edges of the round solids. Solids with a number that
//            is not finite are left out. Not yet deduplicated.
//   kListed: `list`, the edge list: every raw piece once (TracerEdges.h).
//   kFlat:   `segs`, pieces with their own coordinates.
// The store must stay where it is, unchanged, while a trace refers to it.
struct TTrace {
  enum class TForm : uint8_t { kRaw, kListed, kFlat };

  const TJGdata* store = nullptr;
  TTraceArcs arcs;
  TForm form = TForm::kRaw;
  bool diagonals = false;
  // Each piece is written on its solid's layer: the join and the chains keep
  // pieces of different layers apart.
  bool sourceLayers = false;
  std::vector<TTraceSeg> roundEdges;
  TSenList list;
  std::vector<TTraceSeg> segs;
  // Empty unless the chaining pass ran; then it covers every straight piece.
  std::vector<TTraceLink> chains;

  // The straight pieces of the listed or flat form.
  size_t LineCount() const {
    assert(form != TForm::kRaw);
    return form == TForm::kListed ? static_cast<size_t>(list.SenN) : segs.size();
  }
  TTraceSeg Line(size_t i) const {
    assert(i < LineCount());
    return form == TForm::kListed ? list.Seg(i) : segs[i];
  }

  // Two pieces from these solids may be joined or chained: always, unless
  // each piece goes on its solid's layer and the layers differ.
  bool OneLayer(TTraceSource a, TTraceSource b) const {
    return !sourceLayers || TraceSourceLayer(*store, a) == TraceSourceLayer(*store, b);
  }
};
