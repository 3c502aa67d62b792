// The raw form of a trace's straight pieces, walked in order: internal to the
// trace library, for the passes that take the raw form.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "JwwGaibu.h"
#include "TraceModel.h"
#include "TracerEdges.h"

namespace vexa_trace {

// The filled side of every edge of a triangle or quadrilateral, its corners
// taken in order: +1 (left) when they run counter-clockwise, -1 when they run
// clockwise, 0 when all corners lie within the tolerance of one line. A
// quadrilateral whose sides cross takes the turn of its larger part.
int8_t PolygonSide(const double* x, const double* y, int n);

// The boundary of one round solid as the raw trace has it: its curves (outer,
// then inner) and its straight edges, and on which side of each curve its
// area lies. False for a solid the trace leaves out.
struct TRoundShape {
  TTraceArc curve[2];
  bool fillsInside[2] = {true, true};
  int nc = 0;
  TTraceSeg edge[2];
  int ne = 0;
};
bool RoundShape(const TJGdata& JG, TTraceSource solid, TRoundShape& shape);

// A rank for every solid, by kind (TSolidKind) and index in the store: higher
// is later in the selection; 0 for none.
using TSolidRanks = std::array<std::vector<uint64_t>, 5>;

// Of the solids whose boundaries run along a stretch, the one with the
// highest rank whose area lies on the stretch's left, and the one on its
// right (looking from its first end point to its second); rank 0 where none
// does.
struct TSideTops {
  uint64_t leftRank = 0, rightRank = 0;
  TTraceSource left, right;
};

// What a pass may do with each stretch the merge makes, before it is kept:
// Keep appends the parts of it that stay (all of it, none, or parts in order
// along it). The tops are known when the merge was given ranks.
class TPieceFilter {
 public:
  virtual void Keep(const TTraceSeg& piece, const TSideTops& tops, std::vector<TTraceSeg>& out) = 0;

 protected:
  ~TPieceFilter() = default;
};

// TraceMerge, with every stretch passed through the filter where one is given.
// With ranks, every piece carries its filled side and the filter is told the
// tops of each stretch, whether or not outline leaves stretches out.
void MergePieces(TTrace& trace, bool outline, TPieceFilter* filter,
                 const TSolidRanks* ranks = nullptr);

inline bool AllFinite(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

// ForEachRawPiece without the round solids' edges: the polygons' pieces of
// the store.
//
// Calls f(piece, where) for every raw straight piece of the trace in order:
// the sides of the triangles, those of the quadrilaterals (each followed by
// its diagonal when the trace has diagonals), then the round solids' edges.
// `where` tells where the piece's coordinates are kept: in two corners of a
// solid, or at an index of trace.roundEdges. With sides, a polygon's pieces
// carry its filled side (the round solids' edges carry theirs already); the
// diagonals never do.
template <class F>
void ForEachPolygonPiece(const TJGdata& JG, bool diagonals, bool sides, F&& f) {
  const size_t n3 = UsedCount(JG.EntSld3, JG.EntSld3N);
  const size_t n4 = UsedCount(JG.EntSld4, JG.EntSld4N);
  for (size_t i = 0; i < n3; ++i) {
    const TJwwEntSld3& s = JG.EntSld3[i];
    const double x[3] = {s.x1, s.x2, s.x3}, y[3] = {s.y1, s.y2, s.y3};
    if (!AllFinite(x, 3) || !AllFinite(y, 3)) continue;
    const int8_t side = sides ? PolygonSide(x, y, 3) : 0;
    const uint32_t index = static_cast<uint32_t>(i);
    for (uint8_t k = 0; k < 3; ++k) {
      const uint8_t to = static_cast<uint8_t>((k + 1) % 3);
      f(TTraceSeg{x[k], y[k], x[to], y[to], index, TSolidKind::kSld3, side},
        TSenRef{TSenRef::kSld3, k, to, index});
    }
  }
  for (size_t i = 0; i < n4; ++i) {
    const TJwwEntSld4& s = JG.EntSld4[i];
    const double x[4] = {s.x1, s.x2, s.x3, s.x4}, y[4] = {s.y1, s.y2, s.y3, s.y4};
    if (!AllFinite(x, 4) || !AllFinite(y, 4)) continue;
    const int8_t side = sides ? PolygonSide(x, y, 4) : 0;
    const uint32_t index = static_cast<uint32_t>(i);
    for (uint8_t k = 0; k < 4; ++k) {
      const uint8_t to = static_cast<uint8_t>((k + 1) % 4);
      f(TTraceSeg{x[k], y[k], x[to], y[to], index, TSolidKind::kSld4, side},
        TSenRef{TSenRef::kSld4, k, to, index});
    }
    if (diagonals) {
      f(TTraceSeg{x[0], y[0], x[2], y[2], index, TSolidKind::kSld4, 0},
        TSenRef{TSenRef::kSld4, 0, 2, index});
    }
  }
}

template <class F>
void ForEachRawPiece(const TTrace& trace, bool sides, F&& f) {
  assert(trace.form == TTrace::TForm::kRaw && trace.store != nullptr);
  ForEachPolygonPiece(*trace.store, trace.diagonals, sides, f);
  for (size_t i = 0; i < trace.roundEdges.size(); ++i) {
    f(trace.roundEdges[i], TSenRef{TSenRef::kOwn, 0, 0, static_cast<uint32_t>(i)});
  }
}

}  // namespace vexa_trace
