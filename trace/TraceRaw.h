// The raw form of a trace's straight pieces, walked in order: internal to the
// trace library, for the passes that take the raw form.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "JwwGaibu.h"
#include "TraceModel.h"
#include "TracePredicates.h"
#include "TracerEdges.h"

namespace vexa_trace {

// The filled side of every edge of a triangle or quadrilateral, its corners
// taken in order: +1 (left) when they run counter-clockwise, -1 when they run
// clockwise, 0 when all corners lie within the tolerance of one line. A
// quadrilateral whose sides cross takes the turn of its larger loop (see
// PolygonSides for each loop's own).
int8_t PolygonSide(const double* x, const double* y, int n);

// The filled side of each side of a triangle or quadrilateral (side k runs
// from corner k to corner k + 1). A quadrilateral whose sides cross fills
// both of its loops, which turn opposite ways: its two crossing sides are
// split at the crossing (x, y), and each half takes the filled side of its
// own loop. A loop whose corners lie within the tolerance of one line has
// none.
struct TPolygonSides {
  int8_t side[4] = {0, 0, 0, 0};  // of side k, or of its half up to the crossing
  int8_t rest[4] = {0, 0, 0, 0};  // of a split side's half from the crossing on
  int crossed = -1;               // sides crossed and crossed + 2 cross; -1 none
  double x = 0.0, y = 0.0;

  bool Split(int k) const { return crossed >= 0 && (k == crossed || k == crossed + 2); }
  // Sides that all fill `filled`, none crossed.
  static TPolygonSides All(int8_t filled) {
    TPolygonSides s;
    for (int8_t& k : s.side) k = filled;
    return s;
  }
  // Some side has filled area beside it.
  bool Fills() const {
    for (int k = 0; k < 4; ++k) {
      if (side[k] != 0 || rest[k] != 0) return true;
    }
    return false;
  }
};
TPolygonSides PolygonSides(const double* x, const double* y, int n);

// The corners of a triangle (3) or quadrilateral (4) of the store, in order,
// into x[0..n) and y[0..n); returns n, 0 for a solid of another kind.
inline int PolygonCorners(const TJGdata& JG, TTraceSource solid, double* x, double* y) {
  if (solid.kind == TSolidKind::kSld3) {
    const TJwwEntSld3& s = JG.EntSld3[solid.index];
    x[0] = s.x1, x[1] = s.x2, x[2] = s.x3;
    y[0] = s.y1, y[1] = s.y2, y[2] = s.y3;
    return 3;
  }
  if (solid.kind == TSolidKind::kSld4) {
    const TJwwEntSld4& s = JG.EntSld4[solid.index];
    x[0] = s.x1, x[1] = s.x2, x[2] = s.x3, x[3] = s.x4;
    y[0] = s.y1, y[1] = s.y2, y[2] = s.y3, y[3] = s.y4;
    return 4;
  }
  return 0;
}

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
// With sides, each edge's side says on which side of it the solid's area
// lies (as the raw trace has it with outline); without, a ring's edges have
// none.
bool RoundShape(const TJGdata& JG, TTraceSource solid, TRoundShape& shape, bool sides = false);

// A rank for every solid, by kind (TSolidKind) and index in the store: higher
// is later in the selection; 0 for none.
using TSolidRanks = std::array<std::vector<uint64_t>, 5>;
// The colour seen where a solid is the last in the selection: its colour
// number, and for colour 10 its own colour too; by kind and index.
using TSolidColours = std::array<std::vector<int64_t>, 5>;
// Every solid's rank and colour: its place in the selection's order list,
// above the solids without one (a store not read from a file), which rank
// by kind and index as the tracer takes them.
void SolidPaints(const TJGdata& JG, TSolidRanks& ranks, TSolidColours& colour);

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

// What the merge needs to know of each triangle and quadrilateral (the
// triangles, then the quadrilaterals, by index in the store), where a pass has
// found it already: 0 for one left out (a corner not finite), else
// TPolygonFact of its PolygonSides.
using TPolygonFacts = std::vector<uint8_t>;
inline uint8_t TPolygonFact(const TPolygonSides& s) {
  return static_cast<uint8_t>(2 + s.side[0] + (s.crossed >= 0 ? 3 : 0));
}
inline bool FactCrossed(uint8_t fact) { return fact >= 4; }
inline int8_t FactSide(uint8_t fact) { return static_cast<int8_t>(fact >= 4 ? fact - 5 : fact - 2); }

// TraceMerge, with every stretch passed through the filter where one is given.
// With ranks, every piece carries its filled side and the filter is told the
// tops of each stretch, whether or not outline leaves stretches out. With
// facts (of every polygon of the store), the polygons are not looked at again.
void MergePieces(TTrace& trace, bool outline, TPieceFilter* filter,
                 const TSolidRanks* ranks = nullptr, const TPolygonFacts* facts = nullptr);

// The raw pieces of a triangle or quadrilateral with n corners x, y, in
// order: its sides, from corner k to corner k + 1, the two crossing sides of
// a self-crossing quadrilateral each as its two halves (PolygonSides), then,
// with diagonals, a quadrilateral's diagonal from its first corner to its
// third. The one place that order is written.
inline int PolygonPieceCount(int n, const TPolygonSides& filled, bool diagonals) {
  return n + (filled.crossed >= 0 ? 2 : 0) + (n == 4 && diagonals ? 1 : 0);
}

// Piece k (below PolygonPieceCount) of the polygon `solid` in that order,
// with its filled side (the diagonal has none); `from` and `to` become the
// corners of the side it lies on (0 and 2 for the diagonal). Most polygons
// cross nothing, and their pieces are found here; a self-crossing
// quadrilateral's by CrossedPolygonPiece.
TTraceSeg CrossedPolygonPiece(const double* x, const double* y, const TPolygonSides& filled,
                              TTraceSource solid, int k, int& from, int& to);
// Piece k of a polygon that crosses nothing, whose sides all fill `side`.
inline TTraceSeg PlainPolygonPiece(const double* x, const double* y, int n, int8_t side,
                                   TTraceSource solid, int k, int& from, int& to) {
  if (k < n) {
    from = k;
    to = k + 1 == n ? 0 : k + 1;
    return TTraceSeg{x[from], y[from], x[to], y[to], solid.index, solid.kind, side};
  }
  assert(k == n && n == 4);  // the diagonal
  from = 0;
  to = 2;
  return TTraceSeg{x[0], y[0], x[2], y[2], solid.index, solid.kind, 0};
}
inline TTraceSeg PolygonPiece(const double* x, const double* y, int n, const TPolygonSides& filled,
                              TTraceSource solid, int k, int& from, int& to) {
  if (filled.crossed >= 0) return CrossedPolygonPiece(x, y, filled, solid, k, from, to);
  assert(std::all_of(filled.side, filled.side + n, [&](int8_t s) { return s == filled.side[0]; }));
  return PlainPolygonPiece(x, y, n, filled.side[0], solid, k, from, to);
}

// The pieces of one triangle or quadrilateral, as ForEachPolygonPiece gives
// them (nothing where a corner is not finite).
template <class F>
void ForEachPolygonPieceOf(const TJGdata& JG, TTraceSource solid, bool diagonals, bool sides, F&& f) {
  const uint8_t ref = solid.kind == TSolidKind::kSld4 ? TSenRef::kSld4 : TSenRef::kSld3;
  double x[4], y[4];
  const int n = PolygonCorners(JG, solid, x, y);
  if (!AllFinite(x, n) || !AllFinite(y, n)) return;
  const TPolygonSides filled = sides ? PolygonSides(x, y, n) : TPolygonSides{};
  const int count = PolygonPieceCount(n, filled, diagonals);
  for (int k = 0; k < count; ++k) {
    int from, to;
    const TTraceSeg piece = PolygonPiece(x, y, n, filled, solid, k, from, to);
    f(piece, TSenRef{ref, static_cast<uint8_t>(from), static_cast<uint8_t>(to), solid.index});
  }
}

// ForEachRawPiece without the round solids' edges: the polygons' pieces of
// the store.
//
// Calls f(piece, where) for every raw straight piece of the trace in order:
// the sides of the triangles, those of the quadrilaterals (each followed by
// its diagonal when the trace has diagonals), then the round solids' edges.
// `where` tells where the piece's coordinates are kept: in two corners of a
// solid, or at an index of trace.roundEdges. With sides, a polygon's pieces
// carry their filled sides (the round solids' edges carry theirs already; the
// diagonals never do), and the two crossing sides of a self-crossing
// quadrilateral come as their two halves (PolygonSides), each with the
// `where` of its whole side.
template <class F>
void ForEachPolygonPiece(const TJGdata& JG, bool diagonals, bool sides, F&& f) {
  for (const TSolidKind kind : {TSolidKind::kSld3, TSolidKind::kSld4}) {
    const size_t count = kind == TSolidKind::kSld4 ? UsedCount(JG.EntSld4, JG.EntSld4N)
                                                   : UsedCount(JG.EntSld3, JG.EntSld3N);
    for (size_t i = 0; i < count; ++i) {
      ForEachPolygonPieceOf(JG, TTraceSource{kind, static_cast<uint32_t>(i)}, diagonals, sides, f);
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
