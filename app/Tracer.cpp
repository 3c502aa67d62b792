// The solid tracer: curved boundaries are written as they are met, straight
// ones gathered in the edge list (TracerEdges.cpp) and written at the end; or,
// for merge and outline, gathered with their filled sides and made into lines
// by TracerOutline.cpp.

#include "Tracer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "Memory.h"
#include "MyFunc.h"
#include "TracerOutline.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTol = kTraceTol;
// Code -1 draws the tangent corner up to a quarter turn plus the tolerance.
constexpr double kTangentLimit = 1.5707963268948966;
// A ring whose sweep is a whole turn, less the tolerance, or more is full.
constexpr double kWholeTurn = 2.0 * kPi - kTol;

bool AllFinite(std::initializer_list<double> vs) {
  for (double v : vs) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Angles of a round solid, prepared for the arc records (degrees, in [0, 360),
// counter-clockwise from a to b) and for the end points (radians).
struct TAngles {
  double a, b, t;  // start, end and tilt in degrees
  double tha, thb;  // start and end in radians
};

TAngles PrepareAngles(double sa, double da, double ka) {
  TAngles g{};
  g.a = sa * 180.0 / kPi;
  g.b = (sa + da) * 180.0 / kPi;
  if (da < 0.0) MySwap(g.a, g.b);
  g.t = ka * 180.0 / kPi;
  g.a = TraceReduceTurns(g.a);
  g.b = TraceReduceTurns(g.b);
  g.t = TraceReduceTurns(g.t);
  g.tha = g.a / 180.0 * kPi;
  g.thb = g.b / 180.0 * kPi;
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

// Where the straight edges go: the edge list of the default trace, or every
// solid's own edges with their filled sides for merge and outline.
class TEdgeSink {
 public:
  explicit TEdgeSink(TSenList& list) : list_(&list) {}
  explicit TEdgeSink(std::vector<TTraceEdge>& own) : own_(&own) {}
  // The filled sides are wanted.
  bool Sides() const { return own_ != nullptr; }
  // Edges for the list wait in a batch and go to it together (AddSens), in
  // order; Flush before the list is read. `where` tells the list where the
  // edge's coordinates are kept (in the list itself by default).
  void Add(double x1, double y1, double x2, double y2, int32_t side, TSenRef where = {}) {
    if (list_ != nullptr) {
      where_[nb_] = where;
      batch_[nb_++] = TSenField{x1, y1, x2, y2, 0};
      if (nb_ == kBatch) Flush();
    } else {
      own_->push_back(TTraceEdge{x1, y1, x2, y2, side});
    }
  }
  void Flush() {
    if (list_ != nullptr && nb_ > 0) list_->AddSens(batch_, where_, nb_);
    nb_ = 0;
  }

 private:
  static constexpr size_t kBatch = 256;
  TSenList* list_ = nullptr;
  std::vector<TTraceEdge>* own_ = nullptr;
  TSenField batch_[kBatch];
  TSenRef where_[kBatch];
  size_t nb_ = 0;
};

int32_t Sign(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

// The filled side of every edge of a triangle or quadrilateral, its corners
// taken in order: +1 (left) when they run counter-clockwise, -1 when they run
// clockwise, 0 when all corners lie within the tolerance of one line. A
// quadrilateral whose sides cross takes the turn of its larger part.
int32_t PolygonSide(const double* x, const double* y, int n) {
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
    const double cross = (x[b] - x[a]) * (y[i] - y[a]) - (y[b] - y[a]) * (x[i] - x[a]);
    flat = std::fabs(cross) <= kTol * far;
  }
  if (flat) return 0;
  double twice = 0.0;  // twice the signed area, about the first corner
  for (int i = 1; i + 1 < n; ++i) {
    twice += (x[i] - x[0]) * (y[i + 1] - y[0]) - (x[i + 1] - x[0]) * (y[i] - y[0]);
  }
  return Sign(twice);
}

// The filled side of a straight edge of a round solid that runs at the angle
// th (radians, the solid's own axes) from the point of radius rA and flatness
// hA to that of radius rB and flatness hB: the side towards which the edge
// moves as the angle grows, which is where the solid lies at its start angle.
int32_t RadialSide(double rA, double hA, double rB, double hB, double th) {
  const double c = std::cos(th), s = std::sin(th);
  const double dx = (rB - rA) * c, dy = (rB * hB - rA * hA) * s;
  const double tx = -(rA + rB) * s, ty = (rA * hA + rB * hB) * c;
  return Sign(dx * ty - dy * tx);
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
  // side: where the solid lies, as for TTraceEdge.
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

  void Emit(TJGdata& JG, TEdgeSink& edges) const {
    if (!Finite()) return;
    for (int i = 0; i < nc_; ++i) {
      const TCurve& c = curve_[i];
      if (c.circle) {
        JG.S_Circle(c.x, c.y, c.r);
      } else {
        JG.S_Arc(c.x, c.y, c.r, c.sa, c.ea, c.h, c.ka);
      }
    }
    for (int i = 0; i < ne_; ++i) {
      edges.Add(edge_[i].p.x, edge_[i].p.y, edge_[i].q.x, edge_[i].q.y, edge_[i].side);
    }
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

TOutline CircleOutline(const TJwwEntSldC& s) {
  if (!AllFinite({s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da})) return TOutline{};
  const TAngles g = PrepareAngles(s.sa, s.da, s.ka);
  TOutline o;
  if (s.fl == 100) {
    if (std::fabs(s.he - 1.0) < kTol) {
      o.Circle(s.cx, s.cy, s.cr);
    } else {
      o.Arc(s.cx, s.cy, s.cr, 0.0, 0.0, s.he, g.t);
    }
    return o;
  }
  o.Arc(s.cx, s.cy, s.cr, g.a, g.b, s.he, g.t);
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

TOutline Ring1Outline(const TJwwEntSldD& s, bool sides) {
  if (!AllFinite({s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.ri})) return TOutline{};
  const TAngles g = PrepareAngles(s.sa, s.da, s.ka);
  TOutline o;
  if (RingIsFull(s, g)) {
    if (std::fabs(s.he - 1.0) < kTol) {
      o.Circle(s.cx, s.cy, s.cr);
      o.Circle(s.cx, s.cy, s.ri);
    } else {
      o.Arc(s.cx, s.cy, s.cr, 0.0, 0.0, s.he, g.t);
      o.Arc(s.cx, s.cy, s.ri, 0.0, 0.0, s.he, g.t);
    }
  } else {
    o.Arc(s.cx, s.cy, s.cr, g.a, g.b, s.he, g.t);
    o.Arc(s.cx, s.cy, s.ri, g.a, g.b, s.he, g.t);
    const int32_t turn =
        sides && s.da != 0.0 ? RadialSide(s.cr, s.he, s.ri, s.he, g.tha) : 0;
    o.Edge(RoundPoint(s.cx, s.cy, s.ka, s.cr, s.he, g.tha),
           RoundPoint(s.cx, s.cy, s.ka, s.ri, s.he, g.tha), turn);
    o.Edge(RoundPoint(s.cx, s.cy, s.ka, s.cr, s.he, g.thb),
           RoundPoint(s.cx, s.cy, s.ka, s.ri, s.he, g.thb), -turn);
  }
  return o;
}

TOutline Ring2Outline(const TJwwEntSldD& s, bool sides) {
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
    if (std::fabs(s.he - 1.0) < kTol) {
      o.Circle(s.cx, s.cy, s.cr);
      if (inner) o.Circle(s.cx, s.cy, s.ri);
    } else {
      o.Arc(s.cx, s.cy, s.cr, 0.0, 0.0, s.he, g.t);
      if (inner) o.Arc(s.cx, s.cy, s.ri, 0.0, 0.0, hi, g.t);
    }
  } else {
    o.Arc(s.cx, s.cy, s.cr, g.a, g.b, s.he, g.t);
    if (inner) o.Arc(s.cx, s.cy, s.ri, g.a, g.b, hi, g.t);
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

double TraceReduceTurns(double deg) {
  // Below 2^56 in magnitude every step of 360 is exact (360 is a multiple of
  // the value's spacing there), so stepping ends on the exact remainder that
  // fmod computes; only the last step upwards from a negative value rounds,
  // and it is done here the same way. A stepped zero is +0, while fmod keeps
  // the sign. Beyond, stepping would be slow or never end; fmod reduces every
  // finite value.
  if (deg >= 360.0 || deg <= -360.0) {
    deg = std::fmod(deg, 360.0);
    if (deg == 0.0) deg = 0.0;
  }
  if (deg < 0.0) deg += 360.0;
  return deg;
}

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
  } else if (name == "polylines") {
    options.polylines = true;
  } else {
    return false;
  }
  return true;
}

void TraceSolids(TJGdata& JG, const TraceOptions& options) {
  // A diagonal divides its quadrilateral: the outline never has it.
  const bool diagonals = options.diagonals && !options.outline;
  const bool merge = options.merge || options.outline;
  const size_t n3 = UsedCount(JG.EntSld3, JG.EntSld3N);
  const size_t n4 = UsedCount(JG.EntSld4, JG.EntSld4N);
  const size_t nC = UsedCount(JG.EntSldC, JG.EntSldCN);
  const size_t nO = UsedCount(JG.EntSldO, JG.EntSldON);
  const size_t nG = UsedCount(JG.EntSldG, JG.EntSldGN);
  const size_t capacity = 3 * n3 + 4 * n4 + 2 * (nC + nO + nG) + (diagonals ? n4 : 0);

  TSenList list;
  std::vector<TTraceEdge> own;
  if (merge) {
    vexa::ReserveLarge(own, capacity);
  } else {
    // Only the round solids' edges are copied into the list: the others stay
    // in the store's corners.
    list.SetCapacity(capacity, 2 * (nC + nO + nG));
    list.SetSolids(JG.EntSld3.data(), JG.EntSld4.data());
  }
  TEdgeSink edges = merge ? TEdgeSink(own) : TEdgeSink(list);
  const bool sides = options.outline;

  for (size_t i = 0; i < n3; ++i) {
    const TJwwEntSld3& s = JG.EntSld3[i];
    if (!AllFinite({s.x1, s.y1, s.x2, s.y2, s.x3, s.y3})) continue;
    int32_t side = 0;
    if (sides) {
      const double x[3] = {s.x1, s.x2, s.x3}, y[3] = {s.y1, s.y2, s.y3};
      side = PolygonSide(x, y, 3);
    }
    const auto in = [i](uint8_t from, uint8_t to) {
      return TSenRef{TSenRef::kSld3, from, to, static_cast<uint32_t>(i)};
    };
    edges.Add(s.x1, s.y1, s.x2, s.y2, side, in(0, 1));
    edges.Add(s.x2, s.y2, s.x3, s.y3, side, in(1, 2));
    edges.Add(s.x3, s.y3, s.x1, s.y1, side, in(2, 0));
  }
  for (size_t i = 0; i < n4; ++i) {
    const TJwwEntSld4& s = JG.EntSld4[i];
    if (!AllFinite({s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4})) continue;
    int32_t side = 0;
    if (sides) {
      const double x[4] = {s.x1, s.x2, s.x3, s.x4}, y[4] = {s.y1, s.y2, s.y3, s.y4};
      side = PolygonSide(x, y, 4);
    }
    const auto in = [i](uint8_t from, uint8_t to) {
      return TSenRef{TSenRef::kSld4, from, to, static_cast<uint32_t>(i)};
    };
    edges.Add(s.x1, s.y1, s.x2, s.y2, side, in(0, 1));
    edges.Add(s.x2, s.y2, s.x3, s.y3, side, in(1, 2));
    edges.Add(s.x3, s.y3, s.x4, s.y4, side, in(2, 3));
    edges.Add(s.x4, s.y4, s.x1, s.y1, side, in(3, 0));
    if (diagonals) edges.Add(s.x1, s.y1, s.x3, s.y3, 0, in(0, 2));
  }
  for (size_t i = 0; i < nC; ++i) CircleOutline(JG.EntSldC[i]).Emit(JG, edges);
  for (size_t i = 0; i < nO; ++i) Ring1Outline(JG.EntSldO[i], edges.Sides()).Emit(JG, edges);
  for (size_t i = 0; i < nG; ++i) Ring2Outline(JG.EntSldG[i], edges.Sides()).Emit(JG, edges);
  edges.Flush();

  if (merge) {
    const std::vector<TTraceLine> lines = MergeTraceEdges(std::move(own), options.outline);
    WriteTraceLines(JG, lines, options.polylines);
  } else if (options.polylines) {
    std::vector<TTraceLine> lines;
    lines.reserve(static_cast<size_t>(list.SenN));
    for (int32_t i = 0; i < list.SenN; ++i) {
      const TSenField e = list.Sen(static_cast<size_t>(i));
      lines.push_back(TTraceLine{e.x1, e.y1, e.x2, e.y2});
    }
    list.Release();
    WriteTraceLines(JG, lines, true);
  } else {
    // The index is no longer needed: its memory goes before the reply grows.
    list.ReleaseIndex();
    // Room for every line record at once, their bytes estimated from the
    // first thousand, so that the reply does not move while it grows.
    const size_t lines = static_cast<size_t>(list.SenN);
    JG.t_Mem.Reserve(lines, 0);
    const size_t used = JG.t_Mem.ByteCount();
    for (size_t i = 0; i < lines; ++i) {
      if (i == 1000) JG.t_Mem.Reserve(0, (JG.t_Mem.ByteCount() - used) / 1000 * (lines - i) * 9 / 8);
      const TSenField e = list.Sen(i);
      JG.S_Line(e.x1, e.y1, e.x2, e.y2);
    }
  }
  list.Release();
}

void BuildTraceReply(TJGdata& JG, const TraceOptions& options) {
  if (JG.Zusun) JG.SendMem(u"bz");
  JG.S_LGrp(JG.CurLGrp);
  JG.S_Lay(JG.CurLay);
  JG.S_Col(JG.CurCol, 0);
  JG.S_Ltp(JG.CurLtp, 0);
  JG.S_Wid(JG.CurWid);
  TraceSolids(JG, options);
}
