// The outline and the colour borders read from the arrangement
// (TraceArrangement.h, TracePasses.h): the pass, from the raw pieces to the
// flat form.

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Memory.h"
#include "TraceArrangement.h"
#include "TraceCarriers.h"
#include "TracePasses.h"
#include "TracePredicates.h"
#include "TraceRaw.h"
#include "TraceSpatial.h"

namespace {

using namespace vexa_trace;
using TPoint = std::array<double, 2>;

// The solids of the store as the arrangement's solids: the triangles
// first, then the quadrilaterals, by index, then the round solids in the
// order the raw trace has their curves.
class TPolygonSolids {
 public:
  TPolygonSolids(const TJGdata& JG, const std::vector<TTraceSource>& rounds)
      : JG_(JG),
        n3_(UsedCount(JG.EntSld3, JG.EntSld3N)),
        n4_(UsedCount(JG.EntSld4, JG.EntSld4N)),
        rounds_(rounds) {}

  // The polygons'.
  size_t Size() const { return n3_ + n4_; }
  size_t All() const { return n3_ + n4_ + rounds_.size(); }
  bool Round(uint32_t solid) const { return solid >= Size(); }
  TTraceSource Source(uint32_t solid) const {
    if (Round(solid)) return rounds_[solid - Size()];
    return solid < n3_ ? TTraceSource{TSolidKind::kSld3, solid}
                       : TTraceSource{TSolidKind::kSld4, static_cast<uint32_t>(solid - n3_)};
  }
  int Corners(uint32_t solid, double* x, double* y) const {
    return PolygonCorners(JG_, Source(solid), x, y);
  }
  const TJGdata& Store() const { return JG_; }

 private:
  const TJGdata& JG_;
  const size_t n3_, n4_;
  const std::vector<TTraceSource>& rounds_;
};

// A curve of a round solid as the carrier of its own ellipse: circles
// without tilt, run counter-clockwise.
TEllipse EllipseOf(const TTraceArc& a) {
  const double k = a.circle ? 0.0 : Radians(a.ka);
  return TEllipse{a.x, a.y, a.r, a.circle ? 1.0 : a.h, std::cos(k), std::sin(k)};
}

// Where a curve starts and how far it sweeps, in its own ellipse's
// parameter (radians); a whole ellipse sweeps 2 pi from 0.
void CurveSpan(const TTraceArc& a, double& t0, double& sweep) {
  t0 = 0.0;
  sweep = kTwoPi;
  if (a.circle || (a.sa == 0.0 && a.ea == 0.0)) return;
  t0 = Radians(a.sa);
  sweep = Radians(a.ea) - t0;
  if (sweep <= 0.0) sweep += kTwoPi;
}
// Two ellipses with the very same numbers: a curve on its own carrier keeps
// its own parameters.
bool SameNumbers(const TEllipse& a, const TEllipse& b) {
  return a.cx == b.cx && a.cy == b.cy && a.r == b.r && a.h == b.h && a.c == b.c && a.s == b.s;
}

bool WholeCurve(const TTraceArc& a) { return a.circle || (a.sa == 0.0 && a.ea == 0.0); }

// Turns the round solid's pieces so that its boundary is closed: at every end
// point as many pieces arrive as leave. Each curve is first taken the way
// that has the solid's area on its left (counter-clockwise where it fills
// its inside), each edge as its side says; where that does not close, the
// edges are turned, then the curves too, the fewest curves first. Then each
// edge's side, and each curve's filling of its inside, is that of the way it
// is taken (the area on its left). The raw trace's sides assume the curves'
// usual order and sense (the inner radius below the outer, both of one
// flatness's sign); a ring drawn otherwise closes only some other way, and
// its area is what that loop winds round. Where no way closes it, all
// stays.
void CloseRoundShape(TRoundShape& shape) {
  if (shape.ne == 0) return;
  struct TEnd {
    TCarrierPoint at;
    int turn;  // +1 leaving, -1 arriving
  };
  TEnd arcEnds[4];  // per partial curve, taken with its area on its left
  int curveOf[2] = {-1, -1};
  int arcs = 0;
  double size = 0.0;
  for (int i = 0; i < shape.nc; ++i) {
    const TTraceArc& a = shape.curve[i];
    if (WholeCurve(a)) continue;
    const TEllipse e = EllipseOf(a);
    double t0 = 0.0, sweep = 0.0;
    CurveSpan(a, t0, sweep);
    TCarrierPoint from = CarrierAt(e, t0), to = CarrierAt(e, t0 + sweep);
    if ((e.h > 0.0) != shape.fillsInside[i]) std::swap(from, to);
    arcEnds[2 * arcs] = {from, 1};
    arcEnds[2 * arcs + 1] = {to, -1};
    curveOf[arcs++] = i;
    size = std::max({size, std::fabs(e.cx) + std::fabs(e.cy) + e.r * std::max(1.0, std::fabs(e.h))});
  }
  const double near = kTol + 1e-9 * size;
  const auto closes = [&](int flips, int turns) {
    TEnd all[8];
    int m = 0;
    for (int k = 0; k < arcs; ++k) {
      const int sign = ((flips >> k) & 1) != 0 ? -1 : 1;
      all[m++] = {arcEnds[2 * k].at, sign * arcEnds[2 * k].turn};
      all[m++] = {arcEnds[2 * k + 1].at, sign * arcEnds[2 * k + 1].turn};
    }
    for (int i = 0; i < shape.ne; ++i) {
      const TTraceSeg& g = shape.edge[i];
      const bool forward = ((turns >> i) & 1) == 0;
      all[m++] = {forward ? TCarrierPoint{g.x1, g.y1} : TCarrierPoint{g.x2, g.y2}, 1};
      all[m++] = {forward ? TCarrierPoint{g.x2, g.y2} : TCarrierPoint{g.x1, g.y1}, -1};
    }
    for (int k = 0; k < m; ++k) {
      int sum = 0;
      for (int j = 0; j < m; ++j) {
        if (std::hypot(all[j].at[0] - all[k].at[0], all[j].at[1] - all[k].at[1]) <= near) {
          sum += all[j].turn;
        }
      }
      if (sum != 0) return false;
    }
    return true;
  };
  // The flips of the curves by their number of curves turned: none, one of
  // them (the first, then the second), both.
  static constexpr int kFlips[4] = {0, 1, 2, 3};
  for (const int flips : kFlips) {
    if (flips >= (1 << arcs)) break;
    for (int turns = 0; turns < (1 << shape.ne); ++turns) {
      if (!closes(flips, turns)) continue;
      for (int i = 0; i < shape.ne; ++i) shape.edge[i].side = ((turns >> i) & 1) == 0 ? 1 : -1;
      for (int k = 0; k < arcs; ++k) {
        if (((flips >> k) & 1) != 0) shape.fillsInside[curveOf[k]] = !shape.fillsInside[curveOf[k]];
      }
      return;
    }
  }
}

// The winding number of a round solid's boundary round (px, py), which lies
// on none of its curves and edges: each piece taken the way that has the
// solid's area on its left, an edge by the crossing rule, a curve as its
// chord by the crossing rule and, where the point lies between the curve and
// its chord, once round that way (a counter-clockwise curve, which fills its
// inside, once counter-clockwise).
int RoundWinding(const TRoundShape& shape, double px, double py) {
  int w = 0;
  const auto cross = [&](double ax, double ay, double bx, double by) {
    if (ay <= py) {
      if (by > py && Orientation(ax, ay, bx, by, px, py) > 0) ++w;
    } else if (by <= py && Orientation(ax, ay, bx, by, px, py) < 0) {
      --w;
    }
  };
  for (int i = 0; i < shape.ne; ++i) {
    const TTraceSeg& e = shape.edge[i];
    if (e.side > 0) cross(e.x1, e.y1, e.x2, e.y2);
    if (e.side < 0) cross(e.x2, e.y2, e.x1, e.y1);
  }
  for (int i = 0; i < shape.nc; ++i) {
    const TTraceArc& a = shape.curve[i];
    const TEllipse e = EllipseOf(a);
    const bool ccw = shape.fillsInside[i];  // taken with the area on its left
    const TCarrierPoint q = CarrierLocal(e, px, py);
    const bool inside = q[0] * q[0] + q[1] * q[1] < 1.0;
    if (WholeCurve(a)) {
      if (inside) w += ccw ? 1 : -1;
      continue;
    }
    double t0 = 0.0, sweep = 0.0;
    CurveSpan(a, t0, sweep);
    TCarrierPoint from = CarrierAt(e, t0), to = CarrierAt(e, t0 + sweep);
    // The curve runs counter-clockwise from its start where its flatness is
    // positive; taken the other way where that does not put its area on its left.
    if ((e.h > 0.0) != ccw) std::swap(from, to);
    cross(from[0], from[1], to[0], to[1]);
    if (!inside) continue;
    const int side = Orientation(from[0], from[1], to[0], to[1], px, py);
    if (ccw ? side < 0 : side > 0) w += ccw ? 1 : -1;
  }
  return w;
}

// The winding number of the polygon with corners x, y round (px, py),
// exactly (the crossing rule on Orientation): the point lies on none of its
// sides.
int Winding(const double* x, const double* y, int n, double px, double py) {
  int w = 0;
  for (int k = 0; k < n; ++k) {
    const int j = k + 1 == n ? 0 : k + 1;
    if (y[k] <= py) {
      if (y[j] > py && Orientation(x[k], y[k], x[j], y[j], px, py) > 0) ++w;
    } else if (y[j] <= py && Orientation(x[k], y[k], x[j], y[j], px, py) < 0) {
      --w;
    }
  }
  return w;
}

// The winding number round (px, py) of the closed loops of a round solid's
// boundary that do not pass through it, where the boundary passes through
// it: a whole curve is a loop of its own (a full ring's other curve), a
// boundary with edges one loop, which passes through it.
int LoopsApartWinding(const TRoundShape& shape, double px, double py) {
  if (shape.ne > 0) return 0;
  int w = 0;
  for (int i = 0; i < shape.nc; ++i) {
    const TTraceArc& a = shape.curve[i];
    if (!WholeCurve(a)) return 0;
    const TEllipse e = EllipseOf(a);
    if (CarrierDistance(e, px, py) <= 4.0 * kTol) continue;
    const TCarrierPoint q = CarrierLocal(e, px, py);
    if (q[0] * q[0] + q[1] * q[1] < 1.0) w += shape.fillsInside[i] ? 1 : -1;
  }
  return w;
}

// Where the solids' areas hold a point: the solids whose boxes hold it,
// found through a grid of the boxes, those whose boxes span too many cells
// looked at every time. Made only where the arrangement has more than one
// connected part to ask about.
class TSolidLocator {
 public:
  TSolidLocator(const TPolygonSolids& solids, const std::vector<uint8_t>& used)
      : solids_(solids) {
    // Cells of a power of two at least the median box's larger side.
    std::vector<double> sides;
    for (uint32_t s = 0; s < solids.All(); ++s) {
      if (!used[s]) continue;
      const TBox b = Box(s);
      sides.push_back(std::max(b.x1 - b.x0, b.y1 - b.y0));
      far_ = std::max({far_, std::fabs(b.x0), std::fabs(b.x1), std::fabs(b.y0), std::fabs(b.y1)});
    }
    double typical = 1.0;
    if (!sides.empty()) {
      std::nth_element(sides.begin(), sides.begin() + static_cast<ptrdiff_t>(sides.size() / 2),
                       sides.end());
      typical = sides[sides.size() / 2];
    }
    int e = 0;
    std::frexp(std::max({typical, far_ * 0x1p-40, 1e-300}), &e);
    inv_ = std::ldexp(1.0, -e);
    for (uint32_t s = 0; s < solids.All(); ++s) {
      if (!used[s]) continue;
      const TBox b = Box(s);
      const int64_t cx0 = Cell(b.x0), cx1 = Cell(b.x1), cy0 = Cell(b.y0), cy1 = Cell(b.y1);
      if (static_cast<double>(cx1 - cx0 + 1) * static_cast<double>(cy1 - cy0 + 1) > 64.0) {
        big_.push_back(s);
        continue;
      }
      for (int64_t cx = cx0; cx <= cx1; ++cx) {
        for (int64_t cy = cy0; cy <= cy1; ++cy) {
          int32_t b0 = table_.Find(cx, cy);
          if (b0 < 0) {
            b0 = static_cast<int32_t>(cells_.size());
            table_.Push(cx, cy, b0);
            cells_.emplace_back();
          }
          cells_[static_cast<size_t>(b0)].push_back(s);
        }
      }
    }
  }

  void Holding(double x, double y, const std::vector<uint32_t>& through,
               std::vector<std::pair<uint32_t, int32_t>>& out) const {
    const auto look = [&](uint32_t s) {
      int w = 0;
      const bool on = std::binary_search(through.begin(), through.end(), s);
      if (solids_.Round(s)) {
        TRoundShape shape;
        if (RoundShape(solids_.Store(), solids_.Source(s), shape, true)) {
          CloseRoundShape(shape);
          w = on ? LoopsApartWinding(shape, x, y) : RoundWinding(shape, x, y);
        }
      } else if (!on) {
        double cx[4], cy[4];
        const int n = solids_.Corners(s, cx, cy);
        w = Winding(cx, cy, n, x, y);
      }
      if (w != 0) out.push_back({s, w});
    };
    const int32_t b = table_.Find(Cell(x), Cell(y));
    if (b >= 0) {
      for (const uint32_t s : cells_[static_cast<size_t>(b)]) look(s);
    }
    for (const uint32_t s : big_) look(s);
  }

 private:
  struct TBox {
    double x0, y0, x1, y1;
  };
  TBox Box(uint32_t s) const {
    if (solids_.Round(s)) {
      // The boxes of its whole ellipses and its edges.
      TBox b{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
      TRoundShape shape;
      if (!RoundShape(solids_.Store(), solids_.Source(s), shape, true)) return TBox{0.0, 0.0, 0.0, 0.0};
      for (int i = 0; i < shape.nc; ++i) {
        const TTraceArc& a = shape.curve[i];
        const double w = a.r * std::max(1.0, std::fabs(a.circle ? 1.0 : a.h));
        b = TBox{std::min(b.x0, a.x - w), std::min(b.y0, a.y - w), std::max(b.x1, a.x + w),
                 std::max(b.y1, a.y + w)};
      }
      for (int i = 0; i < shape.ne; ++i) {
        const TTraceSeg& g = shape.edge[i];
        b = TBox{std::min({b.x0, g.x1, g.x2}), std::min({b.y0, g.y1, g.y2}),
                 std::max({b.x1, g.x1, g.x2}), std::max({b.y1, g.y1, g.y2})};
      }
      return b;
    }
    double x[4], y[4];
    const int n = solids_.Corners(s, x, y);
    return TBox{*std::min_element(x, x + n), *std::min_element(y, y + n),
                *std::max_element(x, x + n), *std::max_element(y, y + n)};
  }
  int64_t Cell(double v) const { return static_cast<int64_t>(Floor(v * inv_)); }

  const TPolygonSolids& solids_;
  double far_ = 0.0, inv_ = 1.0;
  TCellTable table_;
  std::vector<std::vector<uint32_t>> cells_;
  std::vector<uint32_t> big_;
};

class TArrange {
 public:
  // What is read from the arrangement: the outline, the colour borders, or
  // (merge) every edge.
  enum class TRead : uint8_t { kOutline, kColours, kMerge };

  TArrange(TTrace& trace, TRead read, bool join)
      : trace_(trace),
        JG_(*trace.store),
        rounds_(read == TRead::kMerge ? std::vector<TTraceSource>{} : trace.arcs.solids),
        solids_(JG_, rounds_),
        centres_(2 * rounds_.size()),
        colours_(read == TRead::kColours),
        merge_(read == TRead::kMerge),
        join_(join) {}

  void Run() {
    Pieces();
    // The merge splits pieces where others end on them, never where they
    // cross.
    NodePieces(arr_, pieces_, arcs_, !merge_);
    TArrLabels labels;
    if (!merge_) {
      std::vector<uint64_t> rank;
      if (colours_) Paint(rank);
      labels = Label(colours_ ? &rank : nullptr);
    }
    Extract(labels);
  }

 private:
  // The arrangement's solids: the triangles and quadrilaterals, then the
  // round solids (TPolygonSolids), or for the merge each straight edge of a
  // round solid, as one of its own, in the order of the trace's round edges.
  uint32_t Solids() const {
    return static_cast<uint32_t>(solids_.All() + (merge_ ? trace_.roundEdges.size() : 0));
  }
  TTraceSource SourceOf(uint32_t solid) const {
    return solid < solids_.All() ? solids_.Source(solid)
                                 : trace_.roundEdges[solid - solids_.All()].Source();
  }

  // For the outline and the colour borders, every side of every triangle
  // and quadrilateral with area; for the merge, every raw straight piece
  // (the diagonals too, where the trace has them, and the round solids'
  // edges). Taken solid by solid in the spatial order, their end points made
  // representatives in that order; a piece whose two end points have one
  // representative is a point, and drops out.
  void Pieces() {
    used_.assign(Solids(), 0);
    // Three sides a triangle, four a quadrilateral (and two more where its
    // sides cross, which few do).
    vexa::ReserveLarge(pieces_, 3 * UsedCount(JG_.EntSld3, JG_.EntSld3N) +
                                    4 * UsedCount(JG_.EntSld4, JG_.EntSld4N));
    TNodeTable& nodes = arr_.nodes;
    // Most corners are met twice (as a side's end and the next one's start);
    // room for them all, so the table never grows.
    nodes.Reserve(pieces_.capacity());
    // A polygon's sides start where the one before ends, and neighbours in
    // a tiling share corners: points met before are looked up again in a
    // small cache of exact coordinates, by a hash of their bits, without the
    // table. A point equal to one met before has that one's representative:
    // the table would give the same again, since a representative made
    // later never comes before it.
    struct TSeen {
      double x, y;
      uint32_t node = UINT32_MAX;
    };
    constexpr size_t kSeen = 4096;
    std::vector<TSeen> seen(kSeen);
    const auto node = [&](double x, double y) {
      int64_t bx = 0, by = 0;
      std::memcpy(&bx, &x, sizeof x);
      std::memcpy(&by, &y, sizeof y);
      TSeen& s = seen[MixPair(bx, by) & (kSeen - 1)];
      if (s.node != UINT32_MAX && s.x == x && s.y == y) return s.node;
      const uint32_t n = nodes.Node(x, y);
      s = TSeen{x, y, n};
      return n;
    };
    // Pieces are taken in batches whose end points' cells are fetched
    // ahead, since a table of millions of points is looked up far apart;
    // they are then made representatives in order, as one at a time.
    constexpr size_t kBatch = 32;
    TTraceSeg batch[kBatch];
    uint32_t batchSolid[kBatch];
    size_t inBatch = 0;
    const auto take = [&] {
      for (size_t k = 0; k < inBatch; ++k) {
        const TTraceSeg& p = batch[k];
        const uint32_t from = node(p.x1, p.y1), to = node(p.x2, p.y2);
        if (from == to) continue;
        const uint32_t s = batchSolid[k];
        used_[s] = 1;
        pieces_.push_back(TArrPiece{from, to, s, p.side});
      }
      inBatch = 0;
    };
    const auto add = [&](const TTraceSeg& p, uint32_t solid) {
      nodes.Prefetch(p.x1, p.y1);
      nodes.Prefetch(p.x2, p.y2);
      batch[inBatch] = p;
      batchSolid[inBatch++] = solid;
      if (inBatch == kBatch) take();
    };
    for (const uint32_t solid : SpatialOrder()) {
      if (solid >= solids_.All()) {
        add(trace_.roundEdges[solid - solids_.All()], solid);
        continue;
      }
      if (solids_.Round(solid)) {
        take();
        RoundPieces(solid);
        continue;
      }
      ForEachPolygonPieceOf(JG_, solids_.Source(solid), merge_ && trace_.diagonals, !merge_,
                            [&](const TTraceSeg& p, TSenRef) {
                              if (p.side != 0 || merge_) add(p, solid);
                            });
    }
    take();
  }

  // A round solid's pieces: its straight edges and its curves, each curve an
  // elliptic piece of its carrier. None where a curve is too small or too
  // flat to tell from a point or a line, or an edge has no area beside it
  // (a solid without sweep).
  void RoundPieces(uint32_t solid) {
    TRoundShape shape;
    if (!RoundShape(JG_, solids_.Source(solid), shape, true)) return;
    for (int i = 0; i < shape.nc; ++i) {
      const TTraceArc& a = shape.curve[i];
      const double h = a.circle ? 1.0 : a.h;
      if (!(a.r > kTol && a.r * std::fabs(h) > kTol && std::isfinite(a.r * std::max(1.0, std::fabs(h))))) return;
    }
    for (int i = 0; i < shape.ne; ++i) {
      if (shape.edge[i].side == 0) return;
    }
    CloseRoundShape(shape);
    TNodeTable& nodes = arr_.nodes;
    TCarrierPoint endAt[4];
    uint32_t endNode[4];
    int ends = 0;
    for (int i = 0; i < shape.ne; ++i) {
      const TTraceSeg& g = shape.edge[i];
      const uint32_t from = nodes.Node(g.x1, g.y1), to = nodes.Node(g.x2, g.y2);
      endAt[ends] = {g.x1, g.y1};
      endNode[ends++] = from;
      endAt[ends] = {g.x2, g.y2};
      endNode[ends++] = to;
      if (from != to) pieces_.push_back(TArrPiece{from, to, solid, g.side});
    }
    // A curve ends where an edge does: at the edge's representative, where
    // the two ends, worked out each its own way, lie apart by no more than
    // their roundings.
    const auto endOf = [&](const TCarrierPoint& p, double size) {
      int best = -1;
      double nearest = HUGE_VAL;
      for (int k = 0; k < ends; ++k) {
        const double d = std::hypot(endAt[k][0] - p[0], endAt[k][1] - p[1]);
        if (d < nearest) nearest = d, best = k;
      }
      if (best >= 0 && nearest <= kTol + 1e-9 * size) return endNode[best];
      return nodes.Node(p[0], p[1]);
    };
    for (int i = 0; i < shape.nc; ++i) AddCurve(solid, shape.curve[i], shape.fillsInside[i], endOf);
    used_[solid] = 1;
  }

  // The curve a of the solid as an elliptic piece of its carrier, taken the
  // way the carrier's parameter grows, filling its inside or its outside.
  template <class EndOf>
  void AddCurve(uint32_t solid, const TTraceArc& a, bool fillsInside, EndOf&& endOf) {
    const TEllipse own = EllipseOf(a);
    const uint32_t c = Carrier(own);
    const TEllipse& e = arr_.carriers[c];
    // Looking along the carrier's parameter, the inside lies on the left
    // where it runs counter-clockwise.
    const int8_t side = fillsInside == (e.h > 0.0) ? 1 : -1;
    double t0 = 0.0, sweep = 0.0;
    CurveSpan(a, t0, sweep);
    if (WholeCurve(a)) {
      double left = 0.0, right = 0.0;
      CarrierXExtremes(e, left, right);
      const TCarrierPoint l = CarrierAt(e, left);
      const uint32_t n = arr_.nodes.Node(l[0], l[1]);
      arcs_.push_back(TArrArc{c, n, n, solid, left, left + kTwoPi, side});
      arcCurve_.push_back(a);
      return;
    }
    const bool same = SameNumbers(own, e);
    const TCarrierPoint p = CarrierAt(own, t0), q = CarrierAt(own, t0 + sweep);
    const double size = std::fabs(e.cx) + std::fabs(e.cy) + e.r * std::max(1.0, std::fabs(e.h));
    uint32_t from = endOf(p, size), to = endOf(q, size);
    double start = same ? t0 : CarrierParam(e, p[0], p[1]);
    if ((own.h > 0.0) != (e.h > 0.0)) {
      std::swap(from, to);
      start = CarrierParam(e, q[0], q[1]);
    }
    // An arc whose ends are one point is a point, or all but the whole
    // ellipse.
    if (from == to && sweep < kPi) return;
    arcs_.push_back(TArrArc{c, from, to, solid, start, start + sweep, side});
    arcCurve_.push_back(a);
  }

  // The carrier of an ellipse: the first made whose centre has the same
  // representative and that is the same ellipse (SameEllipse), else the
  // ellipse itself, as a carrier of its own.
  uint32_t Carrier(const TEllipse& e) {
    const uint32_t centre = centres_.Node(e.cx, e.cy);
    if (centre >= carrierHead_.size()) carrierHead_.resize(centre + 1, UINT32_MAX);
    uint32_t first = UINT32_MAX;  // newest first: the last found
    for (uint32_t k = carrierHead_[centre]; k != UINT32_MAX; k = carrierNext_[k]) {
      if (SameEllipse(arr_.carriers[k], e)) first = k;
    }
    if (first != UINT32_MAX) return first;
    const uint32_t k = static_cast<uint32_t>(arr_.carriers.size());
    arr_.carriers.push_back(e);
    carrierNext_.push_back(carrierHead_[centre]);
    carrierHead_[centre] = k;
    return k;
  }

  // The solids in the order of their first corners along a curve that fills
  // the box of all corners cell by cell (the Morton order of 2^20 by 2^20
  // square cells), ties in their own order: the arrangement is made in this
  // order, so that what lies near in the drawing lies near in its tables,
  // whatever the order of the selection. The pieces written keep the
  // selection's order.
  std::vector<uint32_t> SpatialOrder() const {
    const uint32_t n = Solids();
    std::vector<std::array<double, 2>> at(n);
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (uint32_t s = 0; s < n; ++s) {
      double x[4], y[4];
      int corners = 2;
      if (s < solids_.Size()) {
        corners = solids_.Corners(s, x, y);
      } else if (s < solids_.All()) {
        // A round solid by the centre of its first curve, and the corners of
        // that curve's box.
        TTraceArc curve[2];
        corners = 0;
        if (TraceSolidCurves(JG_, solids_.Source(s), curve) > 0) {
          const TTraceArc& a = curve[0];
          const double w = a.r * std::max(1.0, std::fabs(a.circle ? 1.0 : a.h));
          x[0] = a.x, y[0] = a.y, x[1] = a.x - w, y[1] = a.y - w, x[2] = a.x + w, y[2] = a.y + w;
          corners = 3;
        } else {
          x[0] = y[0] = 0.0;
        }
      } else {
        const TTraceSeg& e = trace_.roundEdges[s - solids_.All()];
        x[0] = e.x1, y[0] = e.y1, x[1] = e.x2, y[1] = e.y2;
      }
      at[s] = {x[0], y[0]};
      // The box of every corner: the cells span the drawing.
      for (int k = 0; k < corners; ++k) {
        if (!std::isfinite(x[k]) || !std::isfinite(y[k])) continue;
        x0 = std::min(x0, x[k]);
        y0 = std::min(y0, y[k]);
        x1 = std::max(x1, x[k]);
        y1 = std::max(y1, y[k]);
      }
    }
    static constexpr double kCells = 1048575.0;  // 2^20 - 1
    // Square cells, the box's larger side over 2^20 - 1, taken through
    // halves so that no difference overflows; an empty box puts every solid
    // in cell 0.
    const double span = std::max(x1 / 2.0 - x0 / 2.0, y1 / 2.0 - y0 / 2.0);
    const double sx = span > 0.0 && std::isfinite(span) ? kCells / 2.0 / span : 0.0;
    const double sy = sx;
    const auto cell = [](double v, double lo, double k) {
      const double c = (v / 2.0 - lo / 2.0) * 2.0 * k;
      return c >= 0.0 ? static_cast<uint64_t>(std::min(c, kCells)) : 0;
    };
    // Spreads the 20 bits of v over the even bits of 40.
    const auto spread = [](uint64_t v) {
      v = (v | (v << 16)) & 0x0000FFFF0000FFFFULL;
      v = (v | (v << 8)) & 0x00FF00FF00FF00FFULL;
      v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0FULL;
      v = (v | (v << 2)) & 0x3333333333333333ULL;
      v = (v | (v << 1)) & 0x5555555555555555ULL;
      return v;
    };
    std::vector<std::pair<uint64_t, uint32_t>> keyed(n);
    for (uint32_t s = 0; s < n; ++s) {
      const uint64_t key = std::isfinite(at[s][0]) && std::isfinite(at[s][1])
                               ? spread(cell(at[s][0], x0, sx)) | (spread(cell(at[s][1], y0, sy)) << 1)
                               : 0;
      keyed[s] = {key, s};
    }
    vexa::Release(at);
    std::sort(keyed.begin(), keyed.end());
    std::vector<uint32_t> order(n);
    for (uint32_t k = 0; k < n; ++k) order[k] = keyed[k].second;
    return order;
  }

  // Each solid's rank and the colour seen where it is the last.
  void Paint(std::vector<uint64_t>& rank) {
    TSolidRanks ranks;
    TSolidColours colours;
    SolidPaints(JG_, ranks, colours);
    rank.resize(solids_.All());
    colour_.resize(solids_.All());
    for (uint32_t s = 0; s < solids_.All(); ++s) {
      const TTraceSource src = solids_.Source(s);
      rank[s] = ranks[static_cast<size_t>(src.kind)][src.index];
      colour_[s] = colours[static_cast<size_t>(src.kind)][src.index];
    }
  }

  TArrLabels Label(const std::vector<uint64_t>* rank) {
    std::unique_ptr<TSolidLocator> locator;
    return LabelFaces(arr_, solids_.All(), rank,
                      [&](double x, double y, const std::vector<uint32_t>& through,
                          std::vector<std::pair<uint32_t, int32_t>>& out) {
                        if (!locator) locator = std::make_unique<TSolidLocator>(solids_, used_);
                        locator->Holding(x, y, through, out);
                      });
  }

  // What is seen on one side of an edge: for the outline whether it is
  // covered, for the colour borders the colour of the last solid there, -1
  // where none is. The merge has no labels, and sees nothing.
  int64_t Seen(const TFaceLabel& l) const {
    if (l.count == 0) return -1;
    return colours_ ? colour_[l.top] : 0;
  }

  // Piece p has an end at representative n from another piece that lies on
  // one line with it: p's stretches end there, as the merge splits them.
  bool LineEnds(uint32_t p, uint32_t n) {
    if (endStart_.empty()) Ends();
    const TArrPiece& a = pieces_[p];
    const TPoint pa = arr_.nodes.At(a.from), pb = arr_.nodes.At(a.to);
    const double la = std::hypot(pb[0] - pa[0], pb[1] - pa[1]);
    for (uint32_t k = endStart_[n]; k < endStart_[n + 1]; ++k) {
      const uint32_t q = ends_[k];
      if (q == p) continue;
      const TPoint qa = arr_.nodes.At(pieces_[q].from), qb = arr_.nodes.At(pieces_[q].to);
      const double lb = std::hypot(qb[0] - qa[0], qb[1] - qa[1]);
      if ((OnLine(pa[0], pa[1], pb[0], pb[1], la, qa[0], qa[1]) &&
           OnLine(pa[0], pa[1], pb[0], pb[1], la, qb[0], qb[1])) ||
          (OnLine(qa[0], qa[1], qb[0], qb[1], lb, pa[0], pa[1]) &&
           OnLine(qa[0], qa[1], qb[0], qb[1], lb, pb[0], pb[1]))) {
        return true;
      }
    }
    return false;
  }
  // The pieces that end at each representative.
  void Ends() {
    const size_t nodes = arr_.nodes.Size();
    endStart_.assign(nodes + 1, 0);
    for (const TArrPiece& p : pieces_) {
      ++endStart_[p.from + 1];
      ++endStart_[p.to + 1];
    }
    for (size_t n = 0; n < nodes; ++n) endStart_[n + 1] += endStart_[n];
    ends_.resize(endStart_.back());
    std::vector<uint32_t> fill(endStart_.begin(), endStart_.end() - 1);
    for (uint32_t p = 0; p < pieces_.size(); ++p) {
      ends_[fill[pieces_[p].from]++] = p;
      ends_[fill[pieces_[p].to]++] = p;
    }
  }

  // The outline closes: at every representative the edges covered on one
  // side only meet an even number of times (going round it, the cover
  // changes from none to some as often as back).
  bool Closed(const TArrLabels& labels) const {
    std::vector<uint8_t> odd(arr_.nodes.Size(), 0);
    for (size_t e = 0; e < arr_.edges.size(); ++e) {
      if ((labels.Left(e).count > 0) == (labels.Right(e).count > 0)) continue;
      odd[arr_.edges[e].from] ^= 1;
      odd[arr_.edges[e].to] ^= 1;
    }
    return std::find(odd.begin(), odd.end(), 1) == odd.end();
  }

  // The edges kept (those with two different sides seen) in the order of
  // the selection: by their first piece as the selection gives it (by
  // solid, then in the solid's own order), then along it.
  std::vector<uint32_t> KeptInOrder(const TArrLabels& labels) const {
    const std::vector<TArrEdge>& edges = arr_.edges;
    std::vector<uint32_t> kept;
    for (uint32_t e = 0; e < std::min(edges.size(), arr_.firstArc); ++e) {
      if (merge_ || Seen(labels.Left(e)) != Seen(labels.Right(e))) kept.push_back(e);
    }
    // By solid and piece first, through a key of the two read once per
    // edge; then the edges of each piece (a few) along it: by the sign of
    // the difference of their starts along its direction, as its split
    // points were sorted. The comparison of two edges is the same either
    // way, and a strict order, so the order is too.
    struct TKeyed {
      uint64_t key;
      uint32_t e;
    };
    std::vector<TKeyed> keyed(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
      const uint32_t piece = edges[kept[i]].piece;
      keyed[i] = {(uint64_t{pieces_[piece].solid} << 32) | piece, kept[i]};
    }
    std::sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
      return a.key != b.key ? a.key < b.key : a.e < b.e;
    });
    for (size_t i = 0; i < keyed.size(); ++i) kept[i] = keyed[i].e;
    std::vector<TKeyed>().swap(keyed);
    const auto along = [&](uint32_t e, uint32_t f) {
      const TArrEdge& g = edges[e];
      const TArrEdge& h = edges[f];
      assert(g.piece == h.piece);
      const TArrPiece& p = pieces_[g.piece];
      const TPoint a = arr_.nodes.At(p.from), b = arr_.nodes.At(p.to);
      const TPoint u = arr_.nodes.At(g.from), v = arr_.nodes.At(h.from);
      // The direction scaled by a power of two, so that no product overflows.
      const double k = PowerOfTwoUnit(std::max(std::fabs(b[0] - a[0]), std::fabs(b[1] - a[1])));
      const double dx = (b[0] - a[0]) * k, dy = (b[1] - a[1]) * k;
      const double d = (v[0] - u[0]) * dx + (v[1] - u[1]) * dy;
      return d != 0.0 ? d > 0.0 : e < f;
    };
    for (size_t i = 0; i < kept.size();) {
      size_t j = i + 1;
      while (j < kept.size() && edges[kept[j]].piece == edges[kept[i]].piece) ++j;
      if (j - i > 1) std::sort(kept.begin() + static_cast<ptrdiff_t>(i), kept.begin() + static_cast<ptrdiff_t>(j), along);
      i = j;
    }
    return kept;
  }

  // The edges kept, in order: for the outline those covered on one side
  // only, for the colour borders also those with two colours seen, for the
  // merge all. Edges that one piece gives in turn along it, kept with the
  // same two sides seen, are one line again, except where another piece on
  // that line ends between them; with the join, the lines are then joined
  // where they meet (Join).
  void Extract(const TArrLabels& labels) {
    std::vector<TTraceSeg> out;
    std::vector<std::array<uint32_t, 2>> at;  // per line, the representatives of its ends
    const std::vector<TArrEdge>& edges = arr_.edges;
    int64_t lastLeft = 0, lastRight = 0;
    uint32_t last = UINT32_MAX;
    for (const uint32_t e : KeptInOrder(labels)) {
      const int64_t left = merge_ ? 0 : Seen(labels.Left(e));
      const int64_t right = merge_ ? 0 : Seen(labels.Right(e));
      const TArrEdge& g = edges[e];
      if (last != UINT32_MAX && edges[last].piece == g.piece && edges[last].to == g.from &&
          left == lastLeft && right == lastRight && !LineEnds(g.piece, g.from)) {
        last = e;
        const TPoint& b = arr_.nodes.At(g.to);
        out.back().x2 = b[0];
        out.back().y2 = b[1];
        at.back()[1] = g.to;
        continue;
      }
      const TPoint& a = arr_.nodes.At(g.from);
      const TPoint& b = arr_.nodes.At(g.to);
      const TTraceSource src = SourceOf(pieces_[g.piece].solid);
      const bool inLeft = !merge_ && labels.Left(e).count > 0;
      const bool inRight = !merge_ && labels.Right(e).count > 0;
      const int8_t side = inLeft == inRight ? 0 : inLeft ? 1 : -1;
      out.push_back(TTraceSeg{a[0], a[1], b[0], b[1], src.index, src.kind, side});
      at.push_back({g.from, g.to});
      last = e;
      lastLeft = left;
      lastRight = right;
    }
    assert(colours_ || merge_ || Closed(labels));
    if (join_) Join(out, at);
    trace_.segs = std::move(out);
    if (!merge_) ExtractArcs(labels);
    vexa::Release(trace_.roundEdges);
    trace_.form = TTrace::TForm::kFlat;
  }

  // The elliptic edges kept (those with two different sides seen), in the
  // order of their first pieces, then along them. Edges that one piece
  // gives in turn, seeing the same on their sides, are one arc; a piece kept
  // whole is given as its solid has it (a circle stays a circle), a part of
  // one as an arc of that curve's ellipse, from start to end angle
  // counter-clockwise as the curve runs.
  void ExtractArcs(const TArrLabels& labels) {
    trace_.arcs.solids.clear();
    if (arcs_.empty()) return;
    const std::vector<TArrEdge>& edges = arr_.edges;
    std::vector<uint32_t> kept;
    for (size_t e = arr_.firstArc; e < edges.size(); ++e) {
      if (Seen(labels.Left(e)) != Seen(labels.Right(e))) kept.push_back(static_cast<uint32_t>(e));
    }
    // How far along its piece an edge starts: none for the first.
    const auto past = [&](uint32_t e) {
      const TArrArc& p = arcs_[edges[e].piece];
      return edges[e].from == p.from ? 0.0 : PastAngle(arr_.ArcOf(e).t0, p.t0);
    };
    std::sort(kept.begin(), kept.end(), [&](uint32_t e, uint32_t f) {
      const uint32_t p = edges[e].piece, q = edges[f].piece;
      if (p != q) {
        const uint32_t sp = arcs_[p].solid, sq = arcs_[q].solid;
        return sp != sq ? sp < sq : p < q;
      }
      const double a = past(e), b = past(f);
      return a != b ? a < b : e < f;
    });
    // The runs: per piece, from parameter t0 to t1 of its carrier.
    struct TRun {
      uint32_t piece;
      double t0, t1;
      int64_t left, right;
      uint32_t from, to;
    };
    std::vector<TRun> runs;
    for (const uint32_t e : kept) {
      const TArrEdge& g = edges[e];
      const TArrArcEdge& a = arr_.ArcOf(e);
      const int64_t left = Seen(labels.Left(e)), right = Seen(labels.Right(e));
      if (!runs.empty() && runs.back().piece == g.piece && runs.back().to == g.from &&
          runs.back().left == left && runs.back().right == right) {
        runs.back().t1 = runs.back().t1 + (a.t1 - a.t0);
        runs.back().to = g.to;
        continue;
      }
      const double t0 = arcs_[g.piece].t0 + past(e);
      runs.push_back(TRun{g.piece, t0, t0 + (a.t1 - a.t0), left, right, g.from, g.to});
    }
    std::vector<TTraceArc> out;
    for (size_t k = 0; k < runs.size(); ++k) {
      TRun run = runs[k];
      if (run.piece == UINT32_MAX) continue;  // given with the first of its piece
      const TArrArc& p = arcs_[run.piece];
      const TTraceArc& curve = arcCurve_[run.piece];
      // A whole ellipse cut once or more runs on across where it starts.
      const bool closes = p.from == p.to;
      if (closes && k + 1 < runs.size() && runs[k + 1].piece == run.piece) {
        size_t last = k + 1;
        while (last + 1 < runs.size() && runs[last + 1].piece == run.piece) ++last;
        const TRun& end = runs[last];
        if (run.from == p.from && end.to == p.to && end.left == run.left && end.right == run.right) {
          run.t0 = end.t0 - kTwoPi;
          runs[last].piece = UINT32_MAX;  // given with the first
        }
      }
      if (run.from == p.from && run.to == p.to && run.t0 == p.t0) {
        out.push_back(curve);  // nothing left out: the curve as it came
        continue;
      }
      out.push_back(ArcOfCurve(curve, arr_.carriers[p.carrier], run.t0, run.t1));
      if (out.back().sa == out.back().ea) out.pop_back();
    }
    trace_.arcs.pieces = std::move(out);
  }

  // The part from t0 to t1 of the carrier e as an arc of the curve's own
  // ellipse.
  static TTraceArc ArcOfCurve(const TTraceArc& curve, const TEllipse& e, double t0, double t1) {
    const TEllipse own = EllipseOf(curve);
    double a = t0, b = t1;
    const bool same = SameNumbers(own, e);
    if (!same) {
      const TCarrierPoint p = CarrierAt(e, t0), q = CarrierAt(e, t1);
      a = CarrierParam(own, p[0], p[1]);
      b = CarrierParam(own, q[0], q[1]);
      if ((own.h > 0.0) != (e.h > 0.0)) std::swap(a, b);
    }
    TTraceArc piece = curve;
    piece.circle = false;
    piece.h = curve.circle ? 1.0 : curve.h;
    piece.ka = curve.circle ? 0.0 : curve.ka;
    piece.sa = ReduceTurns(Degrees(a));
    piece.ea = ReduceTurns(Degrees(b));
    return piece;
  }

  // With the join, the lines are joined on the representatives of their
  // ends (JoinOnRepresentatives).
  void Join(std::vector<TTraceSeg>& lines, const std::vector<std::array<uint32_t, 2>>& at) const {
    lines = JoinOnRepresentatives(trace_, std::move(lines), at, arr_.nodes);
  }

  TTrace& trace_;
  const TJGdata& JG_;
  const std::vector<TTraceSource> rounds_;
  const TPolygonSolids solids_;
  TNodeTable centres_;
  const bool colours_, merge_, join_;
  TArrangement arr_;
  std::vector<TArrPiece> pieces_;
  std::vector<TArrArc> arcs_;
  std::vector<TTraceArc> arcCurve_;  // per elliptic piece, the curve it is of
  // The carriers filed by the representatives of their centres: per centre,
  // the newest carrier; per carrier, the one filed before it. Room for every
  // curve's centre, so that the table never grows.
  std::vector<uint32_t> carrierHead_, carrierNext_;
  std::vector<uint8_t> used_;  // per solid: it gives pieces
  std::vector<int64_t> colour_;
  std::vector<uint32_t> endStart_, ends_;
};

// Whether the arrangement's arithmetic decides the curves of a round solid:
// centre and semi-axes within 2^24 of 0 (about 1.7e7, where a point of the
// curve is worked out to about 4e-9, forty tolerances: beyond, two curves
// that touch lie within those roundings of each other along a stretch of
// them, and a large curve's roundings outgrow the detail drawn beside it), the
// smaller semi-axis at least ten thousand tolerances
// (1e-6: on a smaller curve the points it is cut at become one point where
// they lie a few degrees apart) and at least a billionth of the larger (a
// flatter ellipse is a line to the roundings of the points it is cut at).
bool ArrangeableCurve(const TTraceArc& a) {
  constexpr double kFar = 0x1p24;
  constexpr double kLeast = 1e4 * kTol;
  const double h = a.circle ? 1.0 : std::fabs(a.h);
  const double major = a.r * std::max(1.0, h), minor = a.r * std::min(1.0, h);
  return std::fabs(a.x) <= kFar && std::fabs(a.y) <= kFar && major <= kFar && minor >= kLeast &&
         minor >= 1e-9 * major;
}

// The largest magnitude of a finite corner of the triangles and
// quadrilaterals.
double FarthestCorner(const TJGdata& JG) {
  double far = 0.0;
  const auto take = [&far](double v) {
    if (std::isfinite(v)) far = std::max(far, std::fabs(v));
  };
  for (size_t i = 0; i < UsedCount(JG.EntSld3, JG.EntSld3N); ++i) {
    const TJwwEntSld3& s = JG.EntSld3[i];
    for (double v : {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3}) take(v);
  }
  for (size_t i = 0; i < UsedCount(JG.EntSld4, JG.EntSld4N); ++i) {
    const TJwwEntSld4& s = JG.EntSld4[i];
    for (double v : {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4}) take(v);
  }
  return far;
}

}  // namespace

namespace {

// Where a side crosses a curve is worked out to a few roundings of the
// side's far ends: a curve smaller than 2^-40 of the farthest corner (far; a
// thousandth of it within those roundings) is not cut where it is. A solid
// whose curves are not all finite is left out of the trace, and passes.
bool TakesRoundSolid(const TJGdata& JG, double far, TTraceSource s) {
  TTraceArc curves[2];
  const int n = TraceSolidCurves(JG, s, curves);
  for (int i = 0; i < n; ++i) {
    const TTraceArc& a = curves[i];
    const double v[] = {a.x, a.y, a.r, a.sa, a.ea, a.h, a.ka};
    if (!AllFinite(v, 7)) return true;
  }
  for (int i = 0; i < n; ++i) {
    const TTraceArc& a = curves[i];
    const double minor = a.r * std::min(1.0, a.circle ? 1.0 : std::fabs(a.h));
    if (!ArrangeableCurve(a) || minor < 0x1p-40 * far) return false;
  }
  return true;
}

}  // namespace

bool TraceArrangeTakes(const TTrace& trace) {
  if (trace.form != TTrace::TForm::kRaw || !trace.arcs.pieces.empty()) return false;
  if (trace.arcs.solids.empty()) return true;
  const double far = FarthestCorner(*trace.store);
  return std::all_of(trace.arcs.solids.begin(), trace.arcs.solids.end(),
                     [&](TTraceSource s) { return TakesRoundSolid(*trace.store, far, s); });
}

bool TraceArrangeTakesSolids(const TJGdata& JG) {
  const double far = FarthestCorner(JG);
  const std::pair<TSolidKind, size_t> kinds[] = {
      {TSolidKind::kSldC, UsedCount(JG.EntSldC, JG.EntSldCN)},
      {TSolidKind::kSldO, UsedCount(JG.EntSldO, JG.EntSldON)},
      {TSolidKind::kSldG, UsedCount(JG.EntSldG, JG.EntSldGN)}};
  for (const auto& [kind, count] : kinds) {
    for (size_t i = 0; i < count; ++i) {
      if (!TakesRoundSolid(JG, far, TTraceSource{kind, static_cast<uint32_t>(i)})) return false;
    }
  }
  return true;
}

void TraceArrange(TTrace& trace, bool colours, bool join) {
  assert(TraceArrangeTakes(trace) && trace.store != nullptr);
  TArrange(trace, colours ? TArrange::TRead::kColours : TArrange::TRead::kOutline, join).Run();
}

void TraceArrangeMerge(TTrace& trace, bool join) {
  assert(trace.form == TTrace::TForm::kRaw && trace.store != nullptr);
  TArrange(trace, TArrange::TRead::kMerge, join).Run();
}
