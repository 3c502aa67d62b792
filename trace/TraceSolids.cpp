// The raw trace: every solid's boundary as pieces of the model, the curved
// ones as references to their round solids, the straight ones of triangles and
// quadrilaterals left in the store's corners; then the passes the options
// call for.

#include "Tracer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "Memory.h"
#include "MyFunc.h"
#include "TracePasses.h"
#include "TracePredicates.h"
#include "TraceRaw.h"
#include "TraceSpatial.h"

namespace {

using vexa_trace::AllFinite;
using vexa_trace::Cross;
using vexa_trace::Degrees;
using vexa_trace::kPi;
using vexa_trace::kTangentLimit;
using vexa_trace::kTol;
using vexa_trace::kWholeTurn;
using vexa_trace::Radians;
using vexa_trace::ReduceTurns;
using vexa_trace::RoundFlatness;

// Angles of a round solid, prepared for the arc records (degrees, in [0, 360),
// counter-clockwise from a to b) and for the end points (radians).
struct TAngles {
  double a, b, t;  // start, end and tilt in degrees
  double tha, thb;  // start and end in radians
};

TAngles PrepareAngles(double sa, double da, double ka) {
  TAngles g{};
  g.a = Degrees(sa);
  g.b = Degrees(sa + da);
  if (da < 0.0) MySwap(g.a, g.b);
  g.t = Degrees(ka);
  g.a = ReduceTurns(g.a);
  g.b = ReduceTurns(g.b);
  g.t = ReduceTurns(g.t);
  g.tha = Radians(g.a);
  g.thb = Radians(g.b);
  return g;
}

struct TPoint {
  double x, y;
};

// (cx, cy) + Rot(ka) . (vx, vy)
TPoint Place(double cx, double cy, double ka, double vx, double vy) {
  double rx = 0.0, ry = 0.0;
  MyRotPoint(rx, ry, vx, vy, 0.0, 0.0, ka);
  return TPoint{cx + rx, cy + ry};
}

// The point of a round figure with radius r and flatness h at angle th.
TPoint RoundPoint(double cx, double cy, double ka, double r, double h, double th) {
  return Place(cx, cy, ka, r * std::cos(th), r * h * std::sin(th));
}

int32_t Sign(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

// The filled side of a straight edge of a round solid that runs at the angle
// th (radians, the solid's own axes) from the point of radius rA and flatness
// hA to that of radius rB and flatness hB: the side towards which the edge
// moves as the angle grows, which is where the solid lies at its start angle.
int32_t RadialSide(double rA, double hA, double rB, double hB, double th) {
  const double c = std::cos(th), s = std::sin(th);
  const double dx = (rB - rA) * c, dy = (rB * hB - rA * hA) * s;
  const double tx = -(rA + rB) * s, ty = (rA * hA + rB * hB) * c;
  return Sign(Cross(dx, dy, tx, ty));
}

// The records and edges of one solid, gathered first so that a solid whose
// output would hold a number that is not finite can be left out whole.
class TOutline {
 public:
  // A solid has at most two curves (outer and inner boundary) and two edges
  // (the chord, the sides of a sector or tangent corner, a ring's ends).
  void Circle(double x, double y, double r) {
    assert(nc_ < 2);
    curve_[nc_++] = TCurve{true, x, y, r, 0, 0, 0, 0};
  }
  void Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
    assert(nc_ < 2);
    curve_[nc_++] = TCurve{false, x, y, r, sa, ea, h, ka};
  }
  // side: where the solid lies, as for TTraceSeg.
  void Edge(TPoint p, TPoint q, int32_t side = 0) {
    assert(ne_ < 2);
    edge_[ne_++] = TEdge{p, q, side};
  }

  bool Finite() const {
    for (int i = 0; i < nc_; ++i) {
      const TCurve& c = curve_[i];
      if (!AllFinite({c.x, c.y, c.r, c.sa, c.ea, c.h, c.ka})) return false;
    }
    for (int i = 0; i < ne_; ++i) {
      const TEdge& e = edge_[i];
      if (!AllFinite({e.p.x, e.p.y, e.q.x, e.q.y})) return false;
    }
    return true;
  }

  // What Emit writes: the outline, or nothing.
  TRoundOutline Shape() const {
    TRoundOutline o;
    if (!Finite()) return o;
    for (int i = 0; i < nc_; ++i) {
      const TCurve& c = curve_[i];
      o.curve[o.nc++] = {c.circle, c.x, c.y, c.r, c.sa, c.ea, c.h, c.ka};
    }
    for (int i = 0; i < ne_; ++i) {
      o.edge[o.ne++] = {edge_[i].p.x, edge_[i].p.y, edge_[i].q.x, edge_[i].q.y};
    }
    return o;
  }

  // Adds the solid to the raw trace: a reference for its curves, its edges
  // with their sides. Nothing for a solid with a number that is not finite.
  void Emit(TTrace& trace, TTraceSource source) const {
    if (!Finite() || nc_ == 0) return;
    trace.arcs.solids.push_back(source);
    for (int i = 0; i < ne_; ++i) {
      trace.roundEdges.push_back(TTraceSeg{edge_[i].p.x, edge_[i].p.y, edge_[i].q.x, edge_[i].q.y,
                                           source.index, source.kind,
                                           static_cast<int8_t>(edge_[i].side)});
    }
  }

  // The curves and edges, as pieces of the trace model.
  void Pieces(TTraceSource source, vexa_trace::TRoundShape& shape) const {
    shape.nc = Curves(source, shape.curve);
    shape.ne = ne_;
    for (int i = 0; i < ne_; ++i) {
      shape.edge[i] = TTraceSeg{edge_[i].p.x, edge_[i].p.y, edge_[i].q.x, edge_[i].q.y,
                                source.index, source.kind, static_cast<int8_t>(edge_[i].side)};
    }
  }

  // The curves alone, as the trace model's elliptic pieces.
  int Curves(TTraceSource source, TTraceArc out[2]) const {
    for (int i = 0; i < nc_; ++i) {
      const TCurve& c = curve_[i];
      out[i] = TTraceArc{c.circle, c.x, c.y, c.r, c.sa, c.ea, c.h, c.ka, source};
    }
    return nc_;
  }

 private:
  struct TCurve {
    bool circle;
    double x, y, r, sa, ea, h, ka;
  };
  struct TEdge {
    TPoint p, q;
    int32_t side;
  };
  TCurve curve_[2]{};
  TEdge edge_[2]{};
  int nc_ = 0;
  int ne_ = 0;
};

// Without edges, only the curves are made: the end points, which take sines
// and cosines, are not.
TOutline CircleOutline(const TJwwEntSldC& s, bool edges = true) {
  if (!AllFinite({s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da})) return TOutline{};
  const TAngles g = PrepareAngles(s.sa, s.da, s.ka);
  TOutline o;
  if (s.fl == 100) {
    if (RoundFlatness(s.he)) {
      o.Circle(s.cx, s.cy, s.cr);
    } else {
      o.Arc(s.cx, s.cy, s.cr, 0.0, 0.0, s.he, g.t);
    }
    return o;
  }
  o.Arc(s.cx, s.cy, s.cr, g.a, g.b, s.he, g.t);
  if (!edges) return o;
  const TPoint S = RoundPoint(s.cx, s.cy, s.ka, s.cr, s.he, g.tha);
  const TPoint E = RoundPoint(s.cx, s.cy, s.ka, s.cr, s.he, g.thb);
  const TPoint centre{s.cx, s.cy};
  // Looking along the edges as written, in the solid's own axes a sector
  // lies left of its first radius and right of its second, the tangent
  // corner likewise, and a segment right of its chord; a negative flatness
  // mirrors. Without sweep there is no area.
  const int32_t turn = s.da == 0.0 ? 0 : Sign(s.he);
  if (s.fl == 5) {
    o.Edge(S, E, -turn);  // chord
  } else if (s.fl == -1 && std::fabs(s.da) <= kTangentLimit) {
    // The corner where the tangents at both ends meet, each tangent given by
    // a second point 10 units along it.
    const TPoint S2 = Place(s.cx, s.cy, s.ka,
                            s.cr * std::cos(g.tha) + 10.0 * std::cos(g.tha + kPi / 2.0),
                            (s.cr * std::sin(g.tha) + 10.0 * std::sin(g.tha + kPi / 2.0)) * s.he);
    const TPoint E2 = Place(s.cx, s.cy, s.ka,
                            s.cr * std::cos(g.thb) + 10.0 * std::cos(g.thb - kPi / 2.0),
                            (s.cr * std::sin(g.thb) + 10.0 * std::sin(g.thb - kPi / 2.0)) * s.he);
    TPoint C{0.0, 0.0};
    if (MyCrossPoint(C.x, C.y, S.x, S.y, S2.x, S2.y, E.x, E.y, E2.x, E2.y) == 0) {
      C = centre;  // parallel tangents (no sweep)
    }
    o.Edge(S, C, turn);
    o.Edge(E, C, -turn);
  } else {
    o.Edge(centre, S, turn);  // a sector
    o.Edge(centre, E, -turn);
  }
  return o;
}

// Full rings have no radial ends. The literal test (start and end both at 0
// degrees) misses a whole turn that starts elsewhere or whose sweep was
// rounded just below 2*pi, so a sweep of a whole turn counts as full too.
bool RingIsFull(const TJwwEntSldD& s, const TAngles& g) {
  return (std::fabs(g.a) <= kTol && std::fabs(g.b) <= kTol) || std::fabs(s.da) >= kWholeTurn;
}

TOutline Ring1Outline(const TJwwEntSldD& s, bool sides, bool edges = true) {
  if (!AllFinite({s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.ri})) return TOutline{};
  const TAngles g = PrepareAngles(s.sa, s.da, s.ka);
  TOutline o;
  if (RingIsFull(s, g)) {
    if (RoundFlatness(s.he)) {
      o.Circle(s.cx, s.cy, s.cr);
      o.Circle(s.cx, s.cy, s.ri);
    } else {
      o.Arc(s.cx, s.cy, s.cr, 0.0, 0.0, s.he, g.t);
      o.Arc(s.cx, s.cy, s.ri, 0.0, 0.0, s.he, g.t);
    }
  } else {
    o.Arc(s.cx, s.cy, s.cr, g.a, g.b, s.he, g.t);
    o.Arc(s.cx, s.cy, s.ri, g.a, g.b, s.he, g.t);
    if (!edges) return o;
    const int32_t turn =
        sides && s.da != 0.0 ? RadialSide(s.cr, s.he, s.ri, s.he, g.tha) : 0;
    o.Edge(RoundPoint(s.cx, s.cy, s.ka, s.cr, s.he, g.tha),
           RoundPoint(s.cx, s.cy, s.ka, s.ri, s.he, g.tha), turn);
    o.Edge(RoundPoint(s.cx, s.cy, s.ka, s.cr, s.he, g.thb),
           RoundPoint(s.cx, s.cy, s.ka, s.ri, s.he, g.thb), -turn);
  }
  return o;
}

TOutline Ring2Outline(const TJwwEntSldD& s, bool sides, bool edges = true) {
  if (!AllFinite({s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.ri})) return TOutline{};
  const TAngles g = PrepareAngles(s.sa, s.da, s.ka);
  // The band is cr - ri wide along both axes: the inner flatness gives the
  // inner boundary the semi-axes ri and ri + cr*he - cr.
  double hi = 0.0;
  bool inner = false;
  if (s.ri != 0.0) {
    hi = (s.cr * s.he - s.cr) / s.ri + 1.0;
    inner = s.ri * hi > 0.0;
  }
  TOutline o;
  if (RingIsFull(s, g)) {
    if (RoundFlatness(s.he)) {
      o.Circle(s.cx, s.cy, s.cr);
      if (inner) o.Circle(s.cx, s.cy, s.ri);
    } else {
      o.Arc(s.cx, s.cy, s.cr, 0.0, 0.0, s.he, g.t);
      if (inner) o.Arc(s.cx, s.cy, s.ri, 0.0, 0.0, hi, g.t);
    }
  } else {
    o.Arc(s.cx, s.cy, s.cr, g.a, g.b, s.he, g.t);
    if (inner) o.Arc(s.cx, s.cy, s.ri, g.a, g.b, hi, g.t);
    if (!edges) return o;
    const TPoint centre{s.cx, s.cy};
    // The solid lies on the side of the start end towards which it moves as
    // the angle grows, and on the other side of the far end.
    for (int end = 0; end < 2; ++end) {
      const double th = end == 0 ? g.tha : g.thb;
      const int32_t turn = sides && s.da != 0.0
                               ? RadialSide(s.cr, s.he, inner ? s.ri : 0.0, inner ? hi : s.he, th)
                               : 0;
      o.Edge(RoundPoint(s.cx, s.cy, s.ka, s.cr, s.he, th),
             inner ? RoundPoint(s.cx, s.cy, s.ka, s.ri, hi, th) : centre, end == 0 ? turn : -turn);
    }
  }
  return o;
}

}  // namespace

namespace vexa_trace {

// The filled side of every edge of a triangle or quadrilateral, its corners
// taken in order (TraceRaw.h).
int8_t PolygonSide(const double* x, const double* y, int n) {
  // The line through the two corners farthest apart.
  int a = 0, b = 1;
  double far = -1.0;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const double d = std::hypot(x[j] - x[i], y[j] - y[i]);
      if (d > far) far = d, a = i, b = j;
    }
  }
  if (!(far > 0.0) || !std::isfinite(far)) return 0;
  bool flat = true;
  for (int i = 0; i < n && flat; ++i) {
    flat = OnLine(x[a], y[a], x[b], y[b], far, x[i], y[i]);
  }
  if (flat) return 0;
  double twice = 0.0;  // twice the signed area, about the first corner
  for (int i = 1; i + 1 < n; ++i) {
    twice += LineCross(x[0], y[0], x[i], y[i], x[i + 1], y[i + 1]);
  }
  return static_cast<int8_t>(Sign(twice));
}

TPolygonSides PolygonSides(const double* x, const double* y, int n) {
  TPolygonSides out;
  // Corners so far out that the products of their differences overflow are
  // judged scaled by a power of two, which leaves every sign and ratio as
  // it is; ordinary corners are judged as they are.
  double sx[4], sy[4];
  double far = 0.0;
  for (int i = 0; i < n; ++i) far = std::max({far, std::fabs(x[i]), std::fabs(y[i])});
  const double* px = x;
  const double* py = y;
  if (far > 0x1p500) {
    const double k = PowerOfTwoUnit(far);
    for (int i = 0; i < n; ++i) {
      sx[i] = x[i] * k;
      sy[i] = y[i] * k;
    }
    px = sx;
    py = sy;
  }
  // Which side of the line from corner i to corner j corner k lies on.
  const auto turn = [px, py](int i, int j, int k) {
    return LineCross(px[i], py[i], px[j], py[j], px[k], py[k]);
  };
  for (int a = 0; n == 4 && a < 2; ++a) {
    // Sides a (corners a, b) and a + 2 (c, d) cross where each has the
    // other's corners strictly on either side of it.
    const int b = a + 1, c = a + 2, d = (a + 3) % 4;
    const double tc = turn(a, b, c), td = turn(a, b, d);
    const double ta = turn(c, d, a), tb = turn(c, d, b);
    if (!((tc > 0.0 && td < 0.0) || (tc < 0.0 && td > 0.0))) continue;
    if (!((ta > 0.0 && tb < 0.0) || (ta < 0.0 && tb > 0.0))) continue;
    const double t = ta / (ta - tb);  // along side a, between its corners
    assert(t >= 0.0 && t <= 1.0);
    out.crossed = a;
    out.x = x[a] + t * (x[b] - x[a]);
    out.y = y[a] + t * (y[b] - y[a]);
    // A side whose length overflows: the same point, weighed from both ends.
    if (!std::isfinite(out.x)) out.x = (1.0 - t) * x[a] + t * x[b];
    if (!std::isfinite(out.y)) out.y = (1.0 - t) * y[a] + t * y[b];
    // One loop runs from the crossing through corners b and c, the other
    // through d and a.
    const double x1[3] = {out.x, x[b], x[c]}, y1[3] = {out.y, y[b], y[c]};
    const double x2[3] = {out.x, x[d], x[a]}, y2[3] = {out.y, y[d], y[a]};
    const int8_t first = PolygonSide(x1, y1, 3), second = PolygonSide(x2, y2, 3);
    out.side[a] = second;
    out.rest[a] = first;
    out.side[b] = first;
    out.side[c] = first;
    out.rest[c] = second;
    out.side[d] = second;
    return out;
  }
  const int8_t side = PolygonSide(x, y, n);
  for (int k = 0; k < n; ++k) out.side[k] = side;
  return out;
}

TTraceSeg CrossedPolygonPiece(const double* x, const double* y, const TPolygonSides& filled,
                              TTraceSource solid, int k, int& from, int& to) {
  assert(filled.crossed >= 0);
  const auto piece = [solid](double ax, double ay, double bx, double by, int8_t side) {
    return TTraceSeg{ax, ay, bx, by, solid.index, solid.kind, side};
  };
  for (int s = 0; s < 4; ++s) {
    from = s;
    to = (s + 1) % 4;
    if (filled.Split(s)) {
      if (k == 0) return piece(x[s], y[s], filled.x, filled.y, filled.side[s]);
      if (k == 1) return piece(filled.x, filled.y, x[to], y[to], filled.rest[s]);
      k -= 2;
    } else {
      if (k == 0) return piece(x[s], y[s], x[to], y[to], filled.side[s]);
      k -= 1;
    }
  }
  assert(k == 0);  // the diagonal
  from = 0;
  to = 2;
  return piece(x[0], y[0], x[2], y[2], 0);
}

}  // namespace vexa_trace

TRoundOutline TraceOutlineCircle(const TJwwEntSldC& s) { return CircleOutline(s).Shape(); }
TRoundOutline TraceOutlineRing1(const TJwwEntSldD& s) { return Ring1Outline(s, false).Shape(); }
TRoundOutline TraceOutlineRing2(const TJwwEntSldD& s) { return Ring2Outline(s, false).Shape(); }

bool SetTraceOption(TraceOptions& options, std::string_view name) {
  if (name == "diagonals") {
    options.diagonals = true;
  } else if (name == "merge-overlaps") {
    options.merge = true;
  } else if (name == "outline") {
    options.outline = true;
  } else if (name == "colour-borders") {
    options.colours = true;
  } else if (name == "join") {
    options.join = true;
  } else if (name == "polylines") {
    options.polylines = true;
  } else if (name == "source-layers") {
    options.sourceLayers = true;
  } else if (name == "arrangement") {
    options.arrangement = true;
  } else {
    return false;
  }
  return true;
}

TTraceLayer TraceSourceLayer(const TJGdata& JG, TTraceSource solid) {
  const auto of = [](const TJwwEntAttr& att) { return TTraceLayer{att.LGrp, att.Lay}; };
  switch (solid.kind) {
    case TSolidKind::kSld3:
      return of(JG.EntSld3[solid.index].att);
    case TSolidKind::kSld4:
      return of(JG.EntSld4[solid.index].att);
    case TSolidKind::kSldC:
      return of(JG.EntSldC[solid.index].att);
    case TSolidKind::kSldO:
      return of(JG.EntSldO[solid.index].att);
    case TSolidKind::kSldG:
      return of(JG.EntSldG[solid.index].att);
  }
  assert(false && "a solid of a kind the tracer does not take");
  return TTraceLayer{};
}

int TraceSolidCurves(const TJGdata& JG, TTraceSource solid, TTraceArc out[2]) {
  switch (solid.kind) {
    case TSolidKind::kSldC:
      return CircleOutline(JG.EntSldC[solid.index], false).Curves(solid, out);
    case TSolidKind::kSldO:
      return Ring1Outline(JG.EntSldO[solid.index], false, false).Curves(solid, out);
    case TSolidKind::kSldG:
      return Ring2Outline(JG.EntSldG[solid.index], false, false).Curves(solid, out);
    default:
      return 0;
  }
}

namespace vexa_trace {

bool RoundShape(const TJGdata& JG, TTraceSource solid, TRoundShape& shape, bool sides) {
  TOutline o;
  switch (solid.kind) {
    case TSolidKind::kSldC: {
      const TJwwEntSldC& s = JG.EntSldC[solid.index];
      o = CircleOutline(s);
      // A tangent corner fills what lies between its arc and its corner.
      const bool corner = s.fl == -1 && std::fabs(s.da) <= kTangentLimit;
      shape.fillsInside[0] = !corner;
      break;
    }
    case TSolidKind::kSldO:
      o = Ring1Outline(JG.EntSldO[solid.index], sides);
      shape.fillsInside[0] = true;
      shape.fillsInside[1] = false;
      break;
    case TSolidKind::kSldG:
      o = Ring2Outline(JG.EntSldG[solid.index], sides);
      shape.fillsInside[0] = true;
      shape.fillsInside[1] = false;
      break;
    default:
      return false;
  }
  if (!o.Finite()) return false;
  o.Pieces(solid, shape);
  return shape.nc > 0;
}

}  // namespace vexa_trace

namespace {

// The raw trace: the round solids' curves (by reference) and straight edges
// (with their sides when `sides`); the polygons' sides stay in the store.
TTrace RawTrace(const TJGdata& JG, bool sides) {
  TTrace trace;
  trace.store = &JG;
  const size_t nC = UsedCount(JG.EntSldC, JG.EntSldCN);
  const size_t nO = UsedCount(JG.EntSldO, JG.EntSldON);
  const size_t nG = UsedCount(JG.EntSldG, JG.EntSldGN);
  trace.arcs.solids.reserve(nC + nO + nG);
  trace.roundEdges.reserve(2 * (nC + nO + nG));
  const auto at = [](TSolidKind kind, size_t i) {
    return TTraceSource{kind, static_cast<uint32_t>(i)};
  };
  for (size_t i = 0; i < nC; ++i) {
    CircleOutline(JG.EntSldC[i]).Emit(trace, at(TSolidKind::kSldC, i));
  }
  for (size_t i = 0; i < nO; ++i) {
    Ring1Outline(JG.EntSldO[i], sides).Emit(trace, at(TSolidKind::kSldO, i));
  }
  for (size_t i = 0; i < nG; ++i) {
    Ring2Outline(JG.EntSldG[i], sides).Emit(trace, at(TSolidKind::kSldG, i));
  }
  return trace;
}

}  // namespace

TTrace TraceSolids(const TJGdata& JG, const TraceOptions& options) {
  const bool outline = options.outline || options.colours;
  TTrace trace = RawTrace(JG, outline);
  trace.sourceLayers = options.sourceLayers;
  // A diagonal divides its quadrilateral: the outline never has it.
  if (options.diagonals && !outline) TraceDiagonals(trace);
  // The arrangement joins its own lines.
  bool joined = false;
  if (options.merge || outline) {
    if (outline && options.arrangement && TraceArrangeTakes(trace)) {
      TraceArrange(trace, options.colours, options.join);
      joined = options.join;
    } else if (!outline && options.arrangement) {
      TraceArrangeMerge(trace, options.join);
      joined = options.join;
    } else if (outline) {
      TraceUnite(trace, options.colours);
    } else {
      TraceMerge(trace, false);
    }
  } else {
    TraceDedupe(trace);
  }
  if (options.join) {
    if (joined) {
      TraceJoinArcs(trace);
    } else if (options.arrangement) {
      TraceJoinOnRepresentatives(trace);
    } else {
      TraceJoin(trace);
    }
  }
  if (options.polylines) TraceChain(trace);
  return trace;
}

namespace {

void ReplyHeader(TJGdata& JG, TTraceLayer layer) {
  if (JG.Zusun) JG.SendMem(u"bz");
  JG.S_LGrp(layer.lgrp);
  JG.S_Lay(layer.lay);
  JG.S_Col(JG.CurCol, 0);
  JG.S_Ltp(JG.CurLtp, 0);
  JG.S_Wid(JG.CurWid);
}

}  // namespace

void BuildReplyHeader(TJGdata& JG) { ReplyHeader(JG, TTraceLayer{JG.CurLGrp, JG.CurLay}); }

void BuildTraceReply(TJGdata& JG, const TraceOptions& options) {
  TTrace trace = TraceSolids(JG, options);
  // On the first piece's layer, so that the reply does not open with layer
  // records that the first piece changes at once.
  TTraceLayer layer{JG.CurLGrp, JG.CurLay};
  if (trace.sourceLayers) TraceFirstLayer(trace, layer);
  ReplyHeader(JG, layer);
  WriteTrace(JG, std::move(trace));
}
