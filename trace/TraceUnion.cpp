// The union pass: the outline of the union of the solids' filled areas
// (TracePasses.h).
//
// The merge with outline has already split collinear pieces at each other's
// end points and kept the stretches with filled area on one side only. What
// is left to do is what collinear pieces cannot see: a stretch (or a curve)
// that crosses another solid's boundary is split there, and every part whose
// middle lies inside another solid's area is left out. A part whose middle
// lies on another solid's boundary (within the tolerance) is not inside it:
// along a shared stretch the merge has decided already.
//
// Curves of one ellipse (the same circle solid twice, a ring over a circle)
// are first merged among themselves, as the merge does for collinear pieces:
// split at each other's ends, and every stretch of the ellipse with filled
// area on one side only kept once.
//
// Candidates are found through a uniform grid of the solids' bounding boxes,
// and kept only where a solid's box, widened by its margin, comes near what is
// looked at. What is known of a solid is made once: its box and convexity (24
// bytes a solid); a polygon's corners are read in place from the store, a
// round solid's boundary is kept whole.
// Parts that survive whole are given back as they came, so that solids that
// only meet edge to edge keep the merge's stretches, and a circle that nothing
// cuts stays a circle.

#include <algorithm>
#include <bit>
#include <limits>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Memory.h"
#include "TraceEllipseCuts.h"
#include "TracePasses.h"
#include "TracePredicates.h"
#include "TraceRaw.h"
#include "Tracer.h"
#include "TraceSpatial.h"

namespace {

using namespace vexa_trace;

// The tracer's solid kinds (TSolidKind), by their kind codes in the store.
constexpr int32_t kSolidCodes[5] = {ykSld3, ykSld4, ykSldC, ykSldO, ykSldG};
static_assert(static_cast<int>(TSolidKind::kSldG) == 4);

// The TSolidKind of a kind code, -1 for a kind that is not a solid the tracer
// takes.
constexpr int SolidKindOf(int32_t code) {
  for (int k = 0; k < 5; ++k) {
    if (kSolidCodes[k] == code) return k;
  }
  return -1;
}

constexpr double kCentreScale = 4096.0;  // cells of 1/4096 for the centres of curves

struct TPt {
  double x, y;
};

// An ellipse (TEllipse), or an arc of it: P(t) = (cx, cy) + Rot(k) . (r cos t,
// r h sin t), t from t0 counter-clockwise through `sweep` (2 pi for the whole
// ellipse). Left without initialisers, so that a shape with room for two costs
// nothing to make; EllOf gives every field a value.
struct TEll : TEllipse {
  double t0, sweep;
  bool full;

  TPt At(double t) const {
    const double xp = r * std::cos(t), yp = r * h * std::sin(t);
    return TPt{cx + xp * c - yp * s, cy + xp * s + yp * c};
  }
  // The point in the ellipse's own frame, where the ellipse is the unit circle.
  TPt Local(double x, double y) const {
    const double dx = x - cx, dy = y - cy;
    return TPt{(dx * c + dy * s) / r, (-dx * s + dy * c) / (r * h)};
  }
  // Where t lies past the start, in [0, 2 pi).
  double Past(double t) const {
    double d = std::fmod(t - t0, kTwoPi);
    if (d < 0.0) d += kTwoPi;
    return d;
  }
  bool In(double t, double eps) const {
    if (full) return true;
    const double d = Past(t);
    return d <= sweep + eps || d >= kTwoPi - eps;
  }
  // Strictly inside the arc, away from its ends by eps.
  bool Inside(double t, double eps) const {
    if (full) return true;
    const double d = Past(t);
    return d > eps && d < sweep - eps;
  }
  // A bound of the distance from a point to the whole ellipse, from below.
  double NearBound(double x, double y) const {
    const TPt p = Local(x, y);
    return std::fabs(std::hypot(p.x, p.y) - 1.0) * r * std::min(1.0, std::fabs(h));
  }
  // An angular tolerance that covers the tolerance along the curve.
  double AngleEps() const { return kArcSlack / (r * std::min(1.0, std::fabs(h))) + kArcAngleFloor; }
};

TEll EllOf(const TTraceArc& a) {
  TEll e;
  e.t0 = 0.0;
  e.sweep = kTwoPi;
  e.full = true;
  e.cx = a.x;
  e.cy = a.y;
  e.r = a.r;
  e.h = a.circle ? 1.0 : a.h;
  const double k = a.circle ? 0.0 : Radians(a.ka);
  e.c = std::cos(k);
  e.s = std::sin(k);
  if (a.circle || (a.sa == 0.0 && a.ea == 0.0)) return e;
  e.full = false;
  e.t0 = Radians(a.sa);
  double sweep = Radians(a.ea) - e.t0;
  if (sweep <= 0.0) sweep += kTwoPi;
  e.sweep = sweep;
  return e;
}

// The boundary of a round solid, as the raw trace has it: its straight edges
// a[i] -> b[i], its curves, and its box. Made once per solid.
struct TShape {
  TTraceSource source;
  int ns = 0, ne = 0;
  TPt a[2], b[2];
  TEll ell[2];
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};

void Bound(TShape& sh) {
  sh.minX = sh.minY = HUGE_VAL;
  sh.maxX = sh.maxY = -HUGE_VAL;
  auto take = [&sh](double x, double y) {
    sh.minX = std::min(sh.minX, x);
    sh.maxX = std::max(sh.maxX, x);
    sh.minY = std::min(sh.minY, y);
    sh.maxY = std::max(sh.maxY, y);
  };
  for (int i = 0; i < sh.ns; ++i) {
    take(sh.a[i].x, sh.a[i].y);
    take(sh.b[i].x, sh.b[i].y);
  }
  for (int i = 0; i < sh.ne; ++i) {
    const TEll& e = sh.ell[i];
    const double w = e.r * std::max(1.0, std::fabs(e.h));
    take(e.cx - w, e.cy - w);
    take(e.cx + w, e.cy + w);
  }
}

// The corners of a triangle or quadrilateral of the store, in order, with
// the first again after the last (so that side i runs from c[i] to c[i + 1]);
// their number. The one place the union reads a polygon's corners.
int Corners(const TJGdata& JG, TTraceSource src, TPt c[5]) {
  double x[4], y[4];
  const int n = PolygonCorners(JG, src, x, y);
  assert(n == 3 || n == 4);
  for (int i = 0; i < n; ++i) c[i] = TPt{x[i], y[i]};
  c[n] = c[0];
  return n;
}

// A convex polygon: a triangle, or a quadrilateral without a dent.
bool Convex(const TPt* c, int n) {
  int pos = 0, neg = 0;
  for (int i = 0; i < n; ++i) {
    const TPt p = c[i], q = c[(i + 1) % n], r = c[(i + 2) % n];
    const double k = Cross(q.x - p.x, q.y - p.y, r.x - q.x, r.y - q.y);
    pos += k > 0.0;
    neg += k < 0.0;
  }
  return pos == 0 || neg == 0;
}

// What the tests read of one solid's boundary, in place: its straight pieces
// a[i] -> b[i] (a polygon's point into its corners, read from the store), its
// curves, and its box.
struct TView {
  const TPt* a;
  const TPt* b;
  const TEll* ell;
  int ns, ne;
  bool convex;
  double minX, minY, maxX, maxY;
  TTraceSource source;
};

TView RoundView(const TShape& sh) {
  return TView{sh.a, sh.b, sh.ell, sh.ns, sh.ne, false, sh.minX, sh.minY, sh.maxX, sh.maxY, sh.source};
}

TView PolygonView(const TPt* c, int n, bool convex, TTraceSource src) {
  TView v{c, c + 1, nullptr, n, 0, convex, c[0].x, c[0].y, c[0].x, c[0].y, src};
  for (int i = 1; i < n; ++i) {
    v.minX = std::min(v.minX, c[i].x);
    v.maxX = std::max(v.maxX, c[i].x);
    v.minY = std::min(v.minY, c[i].y);
    v.maxY = std::max(v.maxY, c[i].y);
  }
  return v;
}

// A solid's sides and curves as the bit patterns of their numbers, in one
// order: what copies of a solid have in common.
struct TShapeBits {
  // The two counts; four numbers a side, of four at the most; eight and a
  // flag a curve, of two.
  static constexpr int kMost = 1 + 4 * 4 + 2 * 9;
  uint64_t v[kMost];
  int n = 0;

  explicit TShapeBits(const TView& s) {
    Take(static_cast<uint64_t>(s.ns) << 8 | static_cast<uint64_t>(s.ne));
    for (int k = 0; k < s.ns; ++k) {
      for (double x : {s.a[k].x, s.a[k].y, s.b[k].x, s.b[k].y}) Take(std::bit_cast<uint64_t>(x));
    }
    for (int k = 0; k < s.ne; ++k) {
      const TEll& e = s.ell[k];
      for (double x : {e.cx, e.cy, e.r, e.h, e.c, e.s, e.t0, e.sweep}) Take(std::bit_cast<uint64_t>(x));
      Take(e.full);
    }
  }
  void Take(uint64_t b) {
    assert(n < kMost);
    v[n++] = b;
  }
  bool operator==(const TShapeBits& o) const { return n == o.n && std::equal(v, v + n, o.v); }
};

// Distance from p to the segment a -> b.
double SegDist(TPt p, TPt a, TPt b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Whether p lies inside the solid's area, away from its boundary by more than
// the margin. Polygons by the crossings of a ray along +x (each corner taken
// as just above or below the ray by the half-open rule, so that a ray through
// a corner counts once); solids with curves by the crossings of rays in a few
// directions, until one meets no corner and touches no curve.
bool StrictlyInside(const TView& sh, TPt p) {
  if (p.x < sh.minX || p.x > sh.maxX || p.y < sh.minY || p.y > sh.maxY) return false;
  const double m = Margin(p.x, p.y);
  if (sh.convex && sh.ne == 0) {
    // On the inner side of every edge by more than the margin.
    int pos = 0, neg = 0;
    for (int i = 0; i < sh.ns; ++i) {
      const double ex = sh.b[i].x - sh.a[i].x, ey = sh.b[i].y - sh.a[i].y;
      const double c = Cross(ex, ey, p.x - sh.a[i].x, p.y - sh.a[i].y);
      const double far = m * m * (ex * ex + ey * ey);
      if (c > 0.0 && c * c > far) {
        ++pos;
      } else if (c < 0.0 && c * c > far) {
        ++neg;
      } else if (ex != 0.0 || ey != 0.0) {
        return false;
      }
    }
    return pos == 0 || neg == 0;
  }
  for (int i = 0; i < sh.ns; ++i) {
    if (SegDist(p, sh.a[i], sh.b[i]) <= m) return false;
  }
  for (int i = 0; i < sh.ne; ++i) {
    const TEll& e = sh.ell[i];
    if (e.NearBound(p.x, p.y) <= m) {
      // Near the ellipse: on the curve unless away from the arc.
      const TPt q = e.Local(p.x, p.y);
      if (e.In(std::atan2(q.y, q.x), kNearArc)) return false;
    }
  }
  if (sh.ne == 0) {
    bool odd = false;
    for (int i = 0; i < sh.ns; ++i) {
      const TPt a = sh.a[i], b = sh.b[i];
      if ((a.y > p.y) != (b.y > p.y)) {
        const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
        if (x > p.x) odd = !odd;
      }
    }
    return odd;
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    const double angle = 0.3 + 1.7 * attempt;
    const double dx = std::cos(angle), dy = std::sin(angle);
    bool odd = false, clear = true;
    for (int i = 0; i < sh.ns && clear; ++i) {
      const TPt a = sh.a[i], b = sh.b[i];
      const double ex = b.x - a.x, ey = b.y - a.y;
      const double den = Cross(dx, dy, ex, ey);
      if (den == 0.0) continue;
      const double lam = Cross(a.x - p.x, a.y - p.y, ex, ey) / den;
      const double u = Cross(a.x - p.x, a.y - p.y, dx, dy) / den;
      if (lam <= 0.0) continue;
      if (std::fabs(u) < kRayCorner || std::fabs(u - 1.0) < kRayCorner) clear = false;
      if (u > 0.0 && u < 1.0) odd = !odd;
    }
    for (int i = 0; i < sh.ne && clear; ++i) {
      const TEll& e = sh.ell[i];
      const TPt o = e.Local(p.x, p.y);
      const double ux = (dx * e.c + dy * e.s) / e.r, uy = (-dx * e.s + dy * e.c) / (e.r * e.h);
      const double A = ux * ux + uy * uy, B = 2.0 * (o.x * ux + o.y * uy), C = o.x * o.x + o.y * o.y - 1.0;
      const double disc = B * B - 4.0 * A * C;
      if (disc < 0.0) continue;
      if (disc <= kRayTouch * B * B + kRayTouchFloor) {
        clear = false;  // the ray touches the ellipse
        break;
      }
      const double sq = std::sqrt(disc);
      for (double lam : {(-B - sq) / (2.0 * A), (-B + sq) / (2.0 * A)}) {
        if (lam <= 0.0) continue;
        const double t = std::atan2(o.y + lam * uy, o.x + lam * ux);
        if (!e.full && !e.Inside(t, kRayArcEnd) && e.In(t, kRayArcEnd)) clear = false;
        if (e.Inside(t, kRayArcEnd)) odd = !odd;
      }
    }
    if (clear) return odd;
  }
  return false;
}

// Whether the solid's boundary passes within the margin of p.
bool NearBoundary(const TView& sh, TPt p) {
  const double m = Margin(p.x, p.y);
  if (p.x < sh.minX - m || p.x > sh.maxX + m || p.y < sh.minY - m || p.y > sh.maxY + m) return false;
  for (int i = 0; i < sh.ns; ++i) {
    if (SegDist(p, sh.a[i], sh.b[i]) <= m) return true;
  }
  for (int i = 0; i < sh.ne; ++i) {
    const TEll& e = sh.ell[i];
    if (e.NearBound(p.x, p.y) > m) continue;
    const TPt q = e.Local(p.x, p.y);
    if (e.In(std::atan2(q.y, q.x), kNearArc)) return true;
  }
  return false;
}

// Where the segment p0 -> p1 meets the ellipse's arc: parameters s in (lo, hi).
void SegEllCuts(TPt p0, TPt p1, const TEll& e, double lo, double hi, std::vector<double>& out,
                std::vector<double>* angles = nullptr) {
  const TPt a = e.Local(p0.x, p0.y), b = e.Local(p1.x, p1.y);
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double A = dx * dx + dy * dy, B = 2.0 * (a.x * dx + a.y * dy), C = a.x * a.x + a.y * a.y - 1.0;
  if (!(A > 0.0)) return;
  double disc = B * B - 4.0 * A * C;
  if (disc < 0.0) {
    if (disc < -kGraze * B * B) return;
    disc = 0.0;  // touches
  }
  const double sq = std::sqrt(disc);
  for (double s : {(-B - sq) / (2.0 * A), (-B + sq) / (2.0 * A)}) {
    if (!(s > lo && s < hi)) continue;
    const double t = std::atan2(a.y + s * dy, a.x + s * dx);
    if (!e.In(t, e.AngleEps())) continue;
    out.push_back(s);
    if (angles != nullptr) angles->push_back(t);
  }
}

// The least and the greatest coordinates of boxes (minX, minY, maxX, maxY).
struct TExtent {
  std::array<double, 4> e{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

  void Take(const std::array<double, 4>& b) {
    e[0] = std::min(e[0], b[0]);
    e[1] = std::min(e[1], b[1]);
    e[2] = std::max(e[2], b[2]);
    e[3] = std::max(e[3], b[3]);
  }
};

// A box rounded outwards to floats (minX, minY, maxX, maxY).
struct TFloatBox {
  float minX, minY, maxX, maxY;

  bool Meets(double x0, double y0, double x1, double y1) const {
    return !(minX > x1 || maxX < x0 || minY > y1 || maxY < y0);
  }
};

// The uniform grid of the solids' boxes (TFloatBox, or what derives from
// it), each filed in every cell its box meets.
class TGrid {
 public:
  // Files boxes[0..n), whose least and greatest coordinates `extent` holds
  // (TExtent) or nearly so: a box beyond it goes to the border cells.
  template <class Box>
  void Build(const std::vector<Box>& boxes, const std::array<double, 4>& extent) {
    const size_t n = boxes.size();
    const double minX = extent[0], minY = extent[1], maxX = extent[2], maxY = extent[3];
    if (n == 0 || !(maxX - minX < 1e300) || !(maxY - minY < 1e300)) {
      nx_ = ny_ = 1;
      x0_ = y0_ = 0.0;
      cell_ = 1.0;
    } else {
      const double w = std::max(maxX - minX, 1e-300), hgt = std::max(maxY - minY, 1e-300);
      cell_ = std::max(std::sqrt(w * hgt / static_cast<double>(n)) * 1.5, std::max(w, hgt) / 4096.0);
      nx_ = static_cast<size_t>(std::min(4096.0, std::floor(w / cell_) + 1.0));
      ny_ = static_cast<size_t>(std::min(4096.0, std::floor(hgt / cell_) + 1.0));
      x0_ = minX;
      y0_ = minY;
    }
    perCell_ = 1.0 / cell_;
    start_.assign(nx_ * ny_ + 1, 0);
    // Solids over many cells are looked at by every query instead.
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < n; ++i) {
        size_t ax, ay, bx, by;
        Range(boxes[i], ax, ay, bx, by);
        if ((bx - ax + 1) * (by - ay + 1) > 64) {
          if (pass == 0) big_.push_back(static_cast<uint32_t>(i));
          continue;
        }
        for (size_t y = ay; y <= by; ++y) {
          for (size_t x = ax; x <= bx; ++x) {
            if (pass == 0) {
              ++start_[y * nx_ + x + 1];
            } else {
              item_[fill_[y * nx_ + x]++] = static_cast<uint32_t>(i);
            }
          }
        }
      }
      if (pass == 0) {
        for (size_t c = 0; c + 1 < start_.size(); ++c) start_[c + 1] += start_[c];
        item_.resize(start_.back());
        fill_.assign(start_.begin(), start_.end() - 1);
      }
    }
    vexa::Release(fill_);
  }

  // The solids whose boxes meet the box and that near(i) keeps, each once,
  // in no particular order. boxes are those filed.
  template <class Box, class Near>
  void Query(double minX, double minY, double maxX, double maxY, const std::vector<Box>& boxes,
             std::vector<uint32_t>& out, Near&& near) const {
    out.clear();
    for (uint32_t i : big_) {
      if (boxes[i].Meets(minX, minY, maxX, maxY) && near(i)) out.push_back(i);
    }
    size_t ax, ay, bx, by;
    Range(minX, minY, maxX, maxY, ax, ay, bx, by);
    const bool several = ax != bx || ay != by;
    for (size_t y = ay; y <= by; ++y) {
      for (size_t x = ax; x <= bx; ++x) {
        const size_t c = y * nx_ + x;
        for (uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
          const uint32_t i = item_[k];
          const TFloatBox& b = boxes[i];
          if (!b.Meets(minX, minY, maxX, maxY)) continue;
          // A solid over several of the cells is taken in the first of
          // them that it was filed in.
          if (several && (std::max(Clamp(b.minX, x0_, nx_), ax) != x || std::max(Clamp(b.minY, y0_, ny_), ay) != y)) {
            continue;
          }
          if (near(i)) out.push_back(i);
        }
      }
    }
  }

  template <class Box>
  void Query(double minX, double minY, double maxX, double maxY, const std::vector<Box>& boxes,
             std::vector<uint32_t>& out) const {
    Query(minX, minY, maxX, maxY, boxes, out, [](uint32_t) { return true; });
  }

 private:
  // The cell of v along an axis: a multiplication and a truncation, which
  // is the floor where it counts (from 1 up); Build and Query both file by
  // it, so that boxes that meet share a cell.
  size_t Clamp(double v, double origin, size_t n) const {
    const double c = (v - origin) * perCell_;
    if (!(c >= 1.0)) return 0;
    if (c >= static_cast<double>(n - 1)) return n - 1;
    return static_cast<size_t>(c);
  }
  void Range(double minX, double minY, double maxX, double maxY, size_t& ax, size_t& ay,
             size_t& bx, size_t& by) const {
    ax = Clamp(minX, x0_, nx_);
    bx = Clamp(maxX, x0_, nx_);
    ay = Clamp(minY, y0_, ny_);
    by = Clamp(maxY, y0_, ny_);
  }
  void Range(const TFloatBox& b, size_t& ax, size_t& ay, size_t& bx, size_t& by) const {
    Range(b.minX, b.minY, b.maxX, b.maxY, ax, ay, bx, by);
  }

  size_t nx_ = 1, ny_ = 1;
  double x0_ = 0.0, y0_ = 0.0, cell_ = 1.0, perCell_ = 1.0;
  std::vector<uint32_t> start_, item_, fill_, big_;
};

class TUnion final : public TPieceFilter {
 public:
  TUnion(TTrace& trace, bool colours) : trace_(trace), JG_(*trace.store), colours_(colours) {}

  void Run() {
    // The colours first: each solid is filed with its paint.
    if (colours_) Paints();
    {
      TExtent extent;
      Shapes(extent);
      grid_.Build(solid_, extent.e);
    }
    // The merge hands every stretch to Keep as it makes it, so that only
    // the parts that stay are ever held.
    // For the colour borders every stretch is looked at, shared or not, with
    // the solids along it on each side.
    MergePieces(trace_, !colours_, this, colours_ ? &ranks_ : nullptr, &polygons_);
    vexa::Release(polygons_);
    Curves();
  }

  // The parts of a stretch that cross no other solid's area.
  void Keep(const TTraceSeg& seg, const TSideTops& tops, std::vector<TTraceSeg>& out) override {
    const TPt p0{seg.x1, seg.y1}, p1{seg.x2, seg.y2};
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    if (colours_ && (dx != 0.0 || dy != 0.0) && std::fabs(dx) < 1e300 && std::fabs(dy) < 1e300) {
      // (Of a length above 0 and finite, as below.) Where all the selection
      // shows one colour, every candidate shows it: OneColourAround holds
      // without the candidates.
      const TTop left = TopOf(tops.left, tops.leftRank), right = TopOf(tops.right, tops.rightRank);
      if (palette_.size() == 1 && left.colour == palette_[0] && right.colour == palette_[0]) return;
    }
    const double len = std::hypot(dx, dy);
    if (!(len > 0.0) || !std::isfinite(len)) {
      out.push_back(seg);
      return;
    }
    const double m = Margin(std::max(std::fabs(p0.x), std::fabs(p1.x)),
                            std::max(std::fabs(p0.y), std::fabs(p1.y)));
    const double minX = std::min(p0.x, p1.x) - m, minY = std::min(p0.y, p1.y) - m;
    const double maxX = std::max(p0.x, p1.x) + m, maxY = std::max(p0.y, p1.y) + m;
    const TPt mid{(p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0};
    // Wholly within a convex solid: both ends in it or on it, the middle
    // inside.
    TPt corners[5];
    if (!colours_) {
      // The solid that held the last stretch left out often holds the next
      // one along the line: it would be among the candidates.
      if (held_ != UINT32_MAX) {
        const TView sh = View(held_, corners);
        if (StrictlyInside(sh, mid) && Within(sh, p0, m) && Within(sh, p1, m)) return;
      }
    }
    grid_.Query(minX, minY, maxX, maxY, solid_, cand_);
    if (colours_ && OneColourAround(tops)) return;
    DropCopies();
    ByRank();
    if (!colours_) {
      for (uint32_t i : cand_) {
        // A middle outside the widened box is not inside.
        const TSolid& s = solid_[i];
        if (!s.convex || !Near(s, mid.x, mid.y, mid.x, mid.y)) continue;
        const TView sh = View(i, corners);
        if (StrictlyInside(sh, mid) && Within(sh, p0, m) && Within(sh, p1, m)) {
          held_ = i;
          return;
        }
      }
    }
    cuts_.clear();
    const double lo = m / len, hi = 1.0 - m / len;
    for (uint32_t i : cand_) {
      const TView sh = View(i, corners);
      for (int k = 0; k < sh.ns; ++k) SegSegCuts(p0, p1, len, sh.a[k], sh.b[k], lo, hi, cuts_);
      for (int k = 0; k < sh.ne; ++k) SegEllCuts(p0, p1, sh.ell[k], lo, hi, cuts_);
    }
    std::sort(cuts_.begin(), cuts_.end());
    KeepParts(seg, p0, p1, len, cuts_, tops, out);
  }

 private:
  // A solid with area: its box (a round solid's of its whole ellipses and its
  // edges), rounded outwards and widened by its margin, for the candidates'
  // first test; its
  // convexity; where its boundary is kept (the store's index of a polygon,
  // that of round_ for a round solid); with colours, its paint. 24 bytes.
  struct TSolid : TFloatBox {
    uint32_t index;
    TSolidKind kind;
    bool convex;
    uint16_t paint;
  };
  static_assert(sizeof(TSolid) == 24);

  // Solid i's boundary, read in place; a polygon's corners go to c.
  TView View(uint32_t i, TPt c[5]) const {
    const TSolid& s = solid_[i];
    if (s.kind != TSolidKind::kSld3 && s.kind != TSolidKind::kSld4) return RoundView(round_[s.index]);
    const TTraceSource src{s.kind, s.index};
    return PolygonView(c, Corners(JG_, src, c), s.convex, src);
  }

  // Whether the solid may touch the box (minX, minY, maxX, maxY): when its
  // widened box meets it. What a solid adds to a stretch or a point in the
  // box lies within its margin of the solid (a crossing found on a side's
  // line a little beyond its end, at most the margin of that end; one on a
  // curve, on its ellipse), so the others add nothing.
  static bool Near(const TSolid& s, double minX, double minY, double maxX, double maxY) {
    return s.Meets(minX, minY, maxX, maxY);
  }

  // A float below v, and one above it: v rounded, or the next float
  // towards it where it rounded the other way (nextafter, without the call:
  // a finite float's neighbour is the next or the previous bit pattern, and
  // zero's the least subnormal).
  static float Down(double v) {
    const float f = static_cast<float>(v);
    if (!(f > v)) return f;
    if (f == 0.0f) return -std::numeric_limits<float>::denorm_min();
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    return std::bit_cast<float>(f > 0.0f ? bits - 1 : bits + 1);
  }
  static float Up(double v) {
    const float f = static_cast<float>(v);
    if (!(f < v)) return f;
    if (f == 0.0f) return std::numeric_limits<float>::denorm_min();
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    return std::bit_cast<float>(f > 0.0f ? bits + 1 : bits - 1);
  }

  // Adds a polygon with its box (already widened) and its convexity.
  void AddPolygon(TTraceSource src, const TPt* c, int n, TExtent& extent) {
    const TView v = PolygonView(c, n, false, src);
    const double wide = 2.0 * Margin(std::max(std::fabs(v.minX), std::fabs(v.maxX)),
                                     std::max(std::fabs(v.minY), std::fabs(v.maxY))) + kTol;
    solid_.push_back(TSolid{{Down(v.minX - wide), Down(v.minY - wide), Up(v.maxX + wide),
                             Up(v.maxY + wide)}, src.index, src.kind, Convex(c, n), PaintOf(src)});
    extent.Take({v.minX, v.minY, v.maxX, v.maxY});
  }

  // The solids with area, and what the merge needs of every polygon
  // (polygons_).
  void Shapes(TExtent& extent) {
    const size_t n3 = UsedCount(JG_.EntSld3, JG_.EntSld3N);
    const size_t n4 = UsedCount(JG_.EntSld4, JG_.EntSld4N);
    vexa::ReserveLarge(solid_, n3 + n4 + trace_.arcs.solids.size());
    polygons_.resize(n3 + n4);
    TPt c[5];
    for (size_t i = 0; i < n3 + n4; ++i) {
      const TTraceSource src = i < n3 ? TTraceSource{TSolidKind::kSld3, static_cast<uint32_t>(i)}
                                      : TTraceSource{TSolidKind::kSld4, static_cast<uint32_t>(i - n3)};
      double x[4], y[4];
      const int n = PolygonCorners(JG_, src, x, y);
      if (!AllFinite(x, n) || !AllFinite(y, n)) continue;
      const TPolygonSides sides = PolygonSides(x, y, n);
      polygons_[i] = TPolygonFact(sides);
      if (!sides.Fills()) continue;
      Corners(JG_, src, c);
      AddPolygon(src, c, n, extent);
    }
    for (const TTraceSource& src : trace_.arcs.solids) {
      TRoundShape round;
      if (!RoundShape(JG_, src, round)) continue;
      TShape s;
      s.source = src;
      for (int i = 0; i < round.ne; ++i) {
        const TTraceSeg& e = round.edge[i];
        if (Short(e.x1, e.y1, e.x2, e.y2)) continue;
        s.a[s.ns] = TPt{e.x1, e.y1};
        s.b[s.ns++] = TPt{e.x2, e.y2};
      }
      for (int i = 0; i < round.nc; ++i) {
        const TTraceArc& c = round.curve[i];
        if (!(c.r > kTol) || !(c.circle || std::fabs(c.h) > kTol)) continue;
        s.ell[s.ne++] = EllOf(c);
        curves_.push_back(TCurve{c, round.fillsInside[i]});
      }
      if (s.ne == 0) continue;
      Bound(s);
      const double wide = 2.0 * Margin(std::max(std::fabs(s.minX), std::fabs(s.maxX)),
                                       std::max(std::fabs(s.minY), std::fabs(s.maxY))) + kTol;
      solid_.push_back(TSolid{{Down(s.minX - wide), Down(s.minY - wide), Up(s.maxX + wide),
                               Up(s.maxY + wide)}, static_cast<uint32_t>(round_.size()), src.kind,
                              false, PaintOf(src)});
      extent.Take({s.minX, s.minY, s.maxX, s.maxY});
      round_.push_back(s);
    }
  }

  // The last solid in the selection met so far, and the colour seen there:
  // the colour number, and for colour 10 the solid's own colour too; -1
  // where no solid is.
  struct TTop {
    uint64_t rank = 0;
    int64_t colour = -1;

    void Take(TTop t) {
      if (t.rank > rank) *this = t;
    }
  };

  TTop TopOf(TTraceSource s, uint64_t rank) const {
    return rank == 0 ? TTop{} : TTop{rank, colour_[static_cast<size_t>(s.kind)][s.index]};
  }
  TTop TopOf(TTraceSource s) const {
    if (!colours_) return TTop{};
    return TopOf(s, Rank(s));
  }

  void Paints() { SolidPaints(JG_, ranks_, colour_); }

  // The colours seen on the two sides of a boundary at p, `one` the side the
  // unit normal n points to: on each side the last of the solids along the
  // boundary on that side (one, other) and of the candidates whose areas hold
  // p. The solids whose own boundaries run along it there (along(sh)) are the
  // tops' to tell. Any other solid's boundary meets it only where it was cut,
  // so that p lies on one side of it; but where it passes within the margin
  // of p (touching the boundary there, or off it by less than the margin),
  // which sides it fills is seen a step off p. A border where they differ.
  // A solid whose widened box misses p neither holds p nor passes by it.
  using TSides = std::pair<int64_t, int64_t>;
  template <class Along>
  TSides Sides(TPt p, TPt n, TTop one, TTop other, Along&& along) const {
    TPt corners[5];
    for (uint32_t i : cand_) {
      // The box first: it was just read, the rank may not have been.
      if (!Near(solid_[i], p.x, p.y, p.x, p.y)) continue;
      const TTop top = TopOf(Source(i));
      // Below both, as all after it are (ByRank).
      if (top.rank <= std::min(one.rank, other.rank)) break;
      const TView sh = View(i, corners);
      if (StrictlyInside(sh, p)) {
        one.Take(top);
        other.Take(top);
      } else if (!along(sh) && NearBoundary(sh, p)) {
        const double step = SideStep(p.x, p.y);
        if (StrictlyInside(sh, TPt{p.x + step * n.x, p.y + step * n.y})) one.Take(top);
        if (StrictlyInside(sh, TPt{p.x - step * n.x, p.y - step * n.y})) other.Take(top);
      }
    }
    return {one.colour, other.colour};
  }

  // Whether one colour is seen on both sides of every part of a stretch
  // whose candidates are in cand_: its tops show one colour, and so does
  // every candidate above the lower of them. Sides then takes nothing but
  // that colour on either side, wherever the stretch is cut, so no part of
  // it is a border. Inside a room drawn as many solids of its colour, this
  // settles nearly every stretch by the candidates' paints alone, which
  // came with their boxes.
  bool OneColourAround(const TSideTops& tops) const {
    const TTop left = TopOf(tops.left, tops.leftRank), right = TopOf(tops.right, tops.rightRank);
    if (left.colour != right.colour) return false;
    const uint64_t low = std::min(left.rank, right.rank);
    for (uint32_t i : cand_) {
      const uint16_t paint = solid_[i].paint;
      if (paint != kManyPaints && palette_[paint] == left.colour) continue;
      const TTraceSource s = Source(i);
      if (Rank(s) > low && colour_[static_cast<size_t>(s.kind)][s.index] != left.colour) return false;
    }
    return true;
  }

  // With colours, a small number for the solid's colour (TTop), its place
  // in palette_; kManyPaints once the palette is full, and 0 without
  // colours.
  static constexpr uint16_t kManyPaints = UINT16_MAX;
  uint16_t PaintOf(TTraceSource s) {
    if (!colours_) return 0;
    const int64_t colour = colour_[static_cast<size_t>(s.kind)][s.index];
    // Solids of one colour come in runs.
    if (!palette_.empty() && palette_[lastPaint_] == colour) return lastPaint_;
    const auto [at, added] = paintOf_.try_emplace(colour, static_cast<uint16_t>(palette_.size()));
    if (added) {
      if (palette_.size() == kManyPaints) {
        paintOf_.erase(at);
        return kManyPaints;
      }
      palette_.push_back(colour);
    }
    lastPaint_ = at->second;
    return lastPaint_;
  }

  // Whether a candidate holds p. The one that held the last point asked
  // about is asked first: along a boundary the same solid holds part after
  // part, and where hundreds of solids crowd the others need not be asked.
  bool Covered(TPt p) {
    if (cover_ != UINT32_MAX && Holds(cover_, p)) return true;
    for (uint32_t i : cand_) {
      if (Holds(i, p)) {
        cover_ = i;
        return true;
      }
    }
    return false;
  }

  // Solid i holds p inside, away from its boundary; a point outside its
  // widened box is not looked at further.
  bool Holds(uint32_t i, TPt p) const {
    if (!Near(solid_[i], p.x, p.y, p.x, p.y)) return false;
    TPt corners[5];
    return StrictlyInside(View(i, corners), p);
  }

  // Copies of one solid (the same sides and curves, bit for bit: a solid
  // drawn twice, or a thousand times) add nothing to the union but time, as
  // each is a candidate of every stretch and point near it. Where candidates
  // crowd, one copy of each stays: the last in the selection (the colour it
  // shows), or with no colours the first found. Copies have one box, so they
  // are always candidates together: each solid is looked at once, the first
  // time it is in a crowd, and what was found holds for every later one.
  void DropCopies() {
    constexpr size_t kCrowd = 16;
    if (cand_.size() <= kCrowd) return;
    if (copy_.empty()) copy_.assign(solid_.size(), kUnseen);
    keyed_.clear();
    for (uint32_t i : cand_) {
      if (copy_[i] == kUnseen) keyed_.push_back(TKeyed{ShapeHash(i), colours_ ? Rank(Source(i)) : 0, i});
    }
    // Copies next to each other, the one that stays first.
    std::sort(keyed_.begin(), keyed_.end(), [](const TKeyed& a, const TKeyed& b) {
      if (a.hash != b.hash) return a.hash < b.hash;
      if (a.rank != b.rank) return a.rank > b.rank;
      return a.solid < b.solid;
    });
    TPt ca[5], cb[5];
    size_t runStart = 0;  // the first of the entries with this hash
    for (size_t k = 0; k < keyed_.size(); ++k) {
      if (keyed_[k].hash != keyed_[runStart].hash) runStart = k;
      const uint32_t i = keyed_[k].solid;
      copy_[i] = kKept;
      const TView v = View(i, ca);
      for (size_t j = runStart; j < k; ++j) {
        const uint32_t o = keyed_[j].solid;
        if (copy_[o] == kKept && SameShape(v, View(o, cb))) {
          copy_[i] = kCopy;
          break;
        }
      }
    }
    std::erase_if(cand_, [this](uint32_t i) { return copy_[i] == kCopy; });
  }

  // With colours, the candidates from the last in the selection down, so
  // that Sides stops at the first below both tops.
  void ByRank() {
    if (!colours_ || cand_.size() < 2) return;
    keyed_.clear();
    for (uint32_t i : cand_) keyed_.push_back(TKeyed{0, Rank(Source(i)), i});
    std::sort(keyed_.begin(), keyed_.end(), [](const TKeyed& a, const TKeyed& b) {
      return a.rank != b.rank ? a.rank > b.rank : a.solid < b.solid;
    });
    for (size_t k = 0; k < cand_.size(); ++k) cand_[k] = keyed_[k].solid;
  }

  uint64_t Rank(TTraceSource s) const {
    assert(s.index < ranks_[static_cast<size_t>(s.kind)].size());
    return ranks_[static_cast<size_t>(s.kind)][s.index];
  }

  // A hash of solid i's sides and curves, bit for bit (TShapeBits).
  uint64_t ShapeHash(uint32_t i) const {
    TPt c[5];
    const TShapeBits bits(View(i, c));
    uint64_t h = 0;
    for (int k = 0; k < bits.n; ++k) h = Mix(h ^ bits.v[k]);
    return h;
  }

  static bool SameShape(const TView& a, const TView& b) { return TShapeBits(a) == TShapeBits(b); }

  TTraceSource Source(uint32_t i) const {
    const TSolid& s = solid_[i];
    if (s.kind != TSolidKind::kSld3 && s.kind != TSolidKind::kSld4) return round_[s.index].source;
    return TTraceSource{s.kind, s.index};
  }

  // p lies in the convex solid or on its boundary.
  static bool Within(const TView& sh, TPt p, double m) {
    int pos = 0, neg = 0;
    for (int i = 0; i < sh.ns; ++i) {
      const double ex = sh.b[i].x - sh.a[i].x, ey = sh.b[i].y - sh.a[i].y;
      const double c = Cross(ex, ey, p.x - sh.a[i].x, p.y - sh.a[i].y);
      if (c > 0.0 && c * c > m * m * (ex * ex + ey * ey)) ++pos;
      if (c < 0.0 && c * c > m * m * (ex * ex + ey * ey)) ++neg;
    }
    return pos == 0 || neg == 0;
  }

  static void SegSegCuts(TPt p0, TPt p1, double len, TPt q0, TPt q1, double lo, double hi,
                         std::vector<double>& cuts) {
    const double dx = p1.x - p0.x, dy = p1.y - p0.y, ex = q1.x - q0.x, ey = q1.y - q0.y;
    const double den = Cross(dx, dy, ex, ey);
    if (den == 0.0) return;
    // Where along p0 -> p1 first: most sides cross its line away from it,
    // and the length of the side is then not needed.
    const double s = Cross(q0.x - p0.x, q0.y - p0.y, ex, ey) / den;
    if (!(s > lo && s < hi)) return;
    const double elen = std::hypot(ex, ey);
    if (!(std::fabs(den) > kParallel * len * elen)) return;
    const double u = Cross(q0.x - p0.x, q0.y - p0.y, dx, dy) / den;
    const double eu = Margin(q0.x, q0.y) / elen;
    if (u >= -eu && u <= 1.0 + eu) cuts.push_back(s);
  }

  // The parts of seg between its cuts whose middles no candidate covers, the
  // neighbouring ones joined; seg itself when no part is left out. With
  // colours, the parts with different colours seen on their two sides, the
  // neighbouring ones joined where they see the same two colours: where the
  // colours change along seg another border meets it, and the pieces meet
  // there.
  void KeepParts(const TTraceSeg& seg, TPt p0, TPt p1, double len,
                 const std::vector<double>& cuts, const TSideTops& tops,
                 std::vector<TTraceSeg>& out) {
    const TTop left = colours_ ? TopOf(tops.left, tops.leftRank) : TTop{};
    const TTop right = colours_ ? TopOf(tops.right, tops.rightRank) : TTop{};
    // The split points, closer ones than the tolerance as one.
    pts_.assign(1, 0.0);
    for (double c : cuts) {
      if ((c - pts_.back()) * len > kTol) pts_.push_back(c);
    }
    if ((1.0 - pts_.back()) * len <= kTol) pts_.pop_back();
    pts_.push_back(1.0);
    auto at = [&](double t) {
      if (t == 0.0) return p0;
      if (t == 1.0) return p1;
      return TPt{p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y)};
    };
    double runStart = -1.0;
    TSides runSides;
    auto flush = [&](double runEnd) {
      const TPt a = at(runStart), b = at(runEnd);
      runStart = -1.0;
      if (Short(a.x, a.y, b.x, b.y)) return;
      TTraceSeg piece = seg;
      piece.x1 = a.x;
      piece.y1 = a.y;
      piece.x2 = b.x;
      piece.y2 = b.y;
      out.push_back(piece);
    };
    for (size_t k = 0; k + 1 < pts_.size(); ++k) {
      const double t = (pts_[k] + pts_[k + 1]) / 2.0;
      const TPt mp = at(t);
      // A solid runs along seg where one of its sides lies on seg's line
      // (as the merge finds them) and passes by mp.
      auto along = [&](const TView& sh) {
        const double m = Margin(mp.x, mp.y);
        for (int i = 0; i < sh.ns; ++i) {
          const TPt a = sh.a[i], b = sh.b[i];
          const double elen = std::hypot(b.x - a.x, b.y - a.y);
          if (OnLine(p0.x, p0.y, p1.x, p1.y, len, a.x, a.y) &&
              OnLine(p0.x, p0.y, p1.x, p1.y, len, b.x, b.y) &&
              OnLine(a.x, a.y, b.x, b.y, elen, p0.x, p0.y) &&
              OnLine(a.x, a.y, b.x, b.y, elen, p1.x, p1.y) &&
              SegDist(mp, a, b) <= m) {
            return true;
          }
        }
        return false;
      };
      const TSides sides =
          colours_ ? Sides(mp, TPt{-(p1.y - p0.y) / len, (p1.x - p0.x) / len}, left, right, along) : TSides{};
      const bool kept = colours_ ? sides.first != sides.second : !Covered(mp);
      if (runStart >= 0.0 && (!kept || sides != runSides)) flush(pts_[k]);
      if (kept && runStart < 0.0) {
        runStart = pts_[k];
        runSides = sides;
      }
    }
    if (runStart >= 0.0) flush(1.0);
  }

  struct TCurve {
    TTraceArc arc;
    bool fillsInside;
  };

  // A stretch of a curve's ellipse that the curve gives: [from, to] in
  // radians past its start; with colours, the last solids along it with area
  // inside the ellipse and outside.
  struct TGive {
    double from, to;
    TTop in, out;

    bool Same(TTop otherIn, TTop otherOut) const {
      return in.colour == otherIn.colour && out.colour == otherOut.colour;
    }
  };

  // The curves: merged with those of the same ellipse, cut where other
  // boundaries cross them, and the parts no other solid covers kept.
  void Curves() {
    std::vector<TTraceArc> out;
    // Per curve, the stretches of its ellipse it is the first to give.
    std::vector<std::vector<TGive>> gives(curves_.size());
    for (const std::vector<size_t>& members : EllipseGroups()) {
      if (members.size() == 1) {
        const TCurve& c = curves_[members[0]];
        const TEll e = EllOf(c.arc);
        TGive g{0.0, e.sweep, {}, {}};
        (c.fillsInside ? g.in : g.out) = TopOf(c.arc.source);
        gives[members[0]].push_back(g);
        continue;
      }
      SplitOneEllipse(members, gives);
    }
    std::vector<double> cuts, angles;
    for (size_t i = 0; i < curves_.size(); ++i) {
      if (gives[i].empty()) continue;  // another curve of its ellipse gives all it would
      const TTraceArc& arc = curves_[i].arc;
      const TEll e = EllOf(arc);
      const double w = e.r * std::max(1.0, std::fabs(e.h));
      const double m = Margin(e.cx + w, e.cy + w);
      grid_.Query(e.cx - w - m, e.cy - w - m, e.cx + w + m, e.cy + w + m, solid_, cand_);
      DropCopies();
      ByRank();
      for (const TGive& give : gives[i]) {
        const double from = give.from, to = give.to;
        // Cut points, as parameters past the curve's start.
        cuts.clear();
        const double eps = e.AngleEps();
        TPt corners[5];
        for (uint32_t q : cand_) {
          const TView sh = View(q, corners);
          for (int j = 0; j < sh.ns; ++j) {
            const double elen = std::hypot(sh.b[j].x - sh.a[j].x, sh.b[j].y - sh.a[j].y);
            const double eu = elen > 0.0 ? Margin(sh.a[j].x, sh.a[j].y) / elen : 0.0;
            angles.clear();
            scratch_.clear();
            SegEllCuts(sh.a[j], sh.b[j], TEll{{e.cx, e.cy, e.r, e.h, e.c, e.s}, 0.0, kTwoPi, true}, -eu, 1.0 + eu,
                       scratch_, &angles);
            for (double t : angles) cuts.push_back(e.Past(t));
          }
          for (int j = 0; j < sh.ne; ++j) EllEllCuts(e, sh.ell[j], cuts);
        }
        std::sort(cuts.begin(), cuts.end());
        pts_.assign(1, from);
        for (double c : cuts) {
          if (c > pts_.back() + eps && c < to - eps) pts_.push_back(c);
        }
        pts_.push_back(to);
        const bool whole = from == 0.0 && to == e.sweep;
        // The runs of parts kept, with colours those that see the same two
        // colours (as KeepParts).
        double runStart = -1.0;
        TSides runSides;
        std::vector<std::pair<double, double>> runs;
        std::vector<TSides> runsSides;
        for (size_t k = 0; k + 1 < pts_.size(); ++k) {
          const TPt mid = e.At(e.t0 + (pts_[k] + pts_[k + 1]) / 2.0);
          // A solid runs along the curve where one of its curves is of the
          // same ellipse (as the curves were grouped) and passes by mid.
          auto along = [&](const TView& sh) {
            for (int j = 0; j < sh.ne; ++j) {
              const TEll& f = sh.ell[j];
              if (SameEllipse(f, e)) {
                const TPt q = f.Local(mid.x, mid.y);
                if (f.In(std::atan2(q.y, q.x), f.AngleEps())) return true;
              }
            }
            return false;
          };
          TSides sides;
          if (colours_) {
            // The outward normal of the ellipse at mid.
            const double tm = e.t0 + (pts_[k] + pts_[k + 1]) / 2.0;
            const double gx = std::cos(tm), gy = std::sin(tm) / e.h;
            const double nx = gx * e.c - gy * e.s, ny = gx * e.s + gy * e.c, nl = std::hypot(nx, ny);
            sides = Sides(mid, TPt{nx / nl, ny / nl}, give.out, give.in, along);
          }
          const bool keep = colours_ ? sides.first != sides.second : !Covered(mid);
          if (runStart >= 0.0 && (!keep || sides != runSides)) {
            runs.push_back({runStart, pts_[k]});
            runsSides.push_back(runSides);
            runStart = -1.0;
          }
          if (keep && runStart < 0.0) {
            runStart = pts_[k];
            runSides = sides;
          }
        }
        if (runStart >= 0.0) {
          runs.push_back({runStart, to});
          runsSides.push_back(runSides);
        }
        if (whole && runs.size() == 1 && runs[0].first == from && runs[0].second == to) {
          out.push_back(arc);  // nothing left out: the curve as it came
          continue;
        }
        // A whole ellipse cut once or more runs on across its start: the
        // last run and the first are one.
        if (e.full && runs.size() >= 2 && runs.front().first == 0.0 && runs.back().second == kTwoPi &&
            runsSides.front() == runsSides.back()) {
          runs.front().first = runs.back().first - kTwoPi;
          runs.pop_back();
        }
        for (const auto& [a, b] : runs) {
          if (!(b - a > eps)) continue;
          TTraceArc piece = arc;
          piece.circle = false;
          piece.h = arc.circle ? 1.0 : arc.h;
          piece.ka = arc.circle ? 0.0 : arc.ka;
          piece.sa = ReduceTurns(Degrees(e.t0 + a));
          piece.ea = ReduceTurns(Degrees(e.t0 + b));
          if (piece.sa == piece.ea) continue;
          out.push_back(piece);
        }
      }
    }
    trace_.arcs.solids.clear();
    trace_.arcs.pieces = std::move(out);
  }

  // The curves in groups of one ellipse (SameEllipse), each group's members
  // in the order of the curves: a curve joins the first group made whose
  // first curve is of its ellipse, found among those filed in the cells of
  // centres next to its own.
  std::vector<std::vector<size_t>> EllipseGroups() const {
    std::vector<std::vector<size_t>> groups;
    std::vector<TEll> first;     // per group, its first curve's ellipse
    std::vector<int32_t> next;   // per group, the group filed before it in its cell
    TCellTable table;
    for (size_t i = 0; i < curves_.size(); ++i) {
      const TEll e = EllOf(curves_[i].arc);
      int64_t cx = 0, cy = 0;
      const bool filed = CellOf(e.cx, kCentreScale, cx) && CellOf(e.cy, kCentreScale, cy);
      int32_t best = INT32_MAX;
      for (int64_t dx = -1; filed && dx <= 1; ++dx) {
        for (int64_t dy = -1; dy <= 1; ++dy) {
          int seen = 0;
          for (int32_t g = table.Find(cx + dx, cy + dy); g >= 0 && seen < kMaxCandidates;
               g = next[static_cast<size_t>(g)], ++seen) {
            if (g < best && SameEllipse(first[static_cast<size_t>(g)], e)) best = g;
          }
        }
      }
      if (best != INT32_MAX) {
        groups[static_cast<size_t>(best)].push_back(i);
        continue;
      }
      const auto g = static_cast<int32_t>(groups.size());
      groups.push_back({i});
      first.push_back(e);
      next.push_back(filed ? table.Push(cx, cy, g) : -1);
    }
    return groups;
  }

  // Curves of one ellipse: split at each other's ends; each stretch with
  // filled area on one side only goes to the first curve that covers it.
  // Parameters are those of the first curve: a point at angle k + t of the
  // drawing, k the tilt, is at parameter t of a curve with a positive
  // flatness and -t of one with a negative flatness (which runs the ellipse
  // the other way: `back`), so that a curve of another tilt or sign has its
  // range turned, or turned and reversed, onto the first curve's. What each
  // curve gives is in its own parameters again.
  void SplitOneEllipse(const std::vector<size_t>& members, std::vector<std::vector<TGive>>& gives) {
    // Absolute parameters (radians, [0, 2 pi)) of every curve's ends.
    std::vector<double> cut{0.0};
    std::vector<TEll> ells;
    std::vector<bool> back;
    const TEll ref = EllOf(curves_[members[0]].arc);
    for (size_t i : members) {
      TEll e = EllOf(curves_[i].arc);
      assert(SameEllipse(ref, e));
      const bool reversed = (e.h < 0.0) != (ref.h < 0.0);
      if (reversed) e.t0 = -(e.t0 + e.sweep);
      if (e.c != ref.c || e.s != ref.s) {
        const double turn = std::atan2(e.s, e.c) - std::atan2(ref.s, ref.c);
        e.t0 += ref.h < 0.0 ? -turn : turn;
      }
      ells.push_back(e);
      back.push_back(reversed);
      if (!e.full) {
        cut.push_back(std::fmod(std::fmod(e.t0, kTwoPi) + kTwoPi, kTwoPi));
        cut.push_back(std::fmod(std::fmod(e.t0 + e.sweep, kTwoPi) + kTwoPi, kTwoPi));
      }
    }
    cut.push_back(kTwoPi);
    std::sort(cut.begin(), cut.end());
    std::vector<double> pts{cut[0]};
    for (double c : cut) {
      if (c > pts.back() + kSameAngle) pts.push_back(c);
    }
    if (pts.back() < kTwoPi) pts.push_back(kTwoPi);
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
      const double t = (pts[k] + pts[k + 1]) / 2.0;
      int in = 0, outside = 0;
      size_t first = SIZE_MAX;
      TTop topIn, topOut;
      for (size_t g = 0; g < members.size(); ++g) {
        if (!ells[g].Inside(t, 0.0)) continue;
        const TCurve& c = curves_[members[g]];
        (c.fillsInside ? in : outside) += 1;
        (c.fillsInside ? topIn : topOut).Take(TopOf(c.arc.source));
        if (first == SIZE_MAX) first = g;
      }
      if (first == SIZE_MAX || (!colours_ && (in > 0) == (outside > 0))) continue;
      const TEll& e = ells[first];
      double from = e.Past(pts[k]);
      double to = from + (pts[k + 1] - pts[k]);
      auto& list = gives[members[first]];
      if (back[first]) {
        // In the curve's own parameters, where the stretches come in the
        // reverse order: this one goes on before the last.
        const double ownFrom = e.sweep - to;
        to = e.sweep - from;
        from = ownFrom;
        if (!list.empty() && std::fabs(list.back().from - to) < kSameAngle && list.back().Same(topIn, topOut)) {
          list.back().from = from;
        } else {
          list.push_back({from, to, topIn, topOut});
        }
        continue;
      }
      if (!list.empty() && std::fabs(list.back().to - from) < kSameAngle && list.back().Same(topIn, topOut)) {
        list.back().to = to;  // continues the last stretch
      } else {
        list.push_back({from, to, topIn, topOut});
      }
    }
    // A stretch ending at the curve's own end and one from its start are one
    // round a whole ellipse.
    for (size_t g = 0; g < members.size(); ++g) {
      auto& list = gives[members[g]];
      if (back[g]) std::reverse(list.begin(), list.end());
      // A reversed curve's own start is found by a subtraction.
      const bool fromStart = !list.empty() && (back[g] ? std::fabs(list.front().from) < kSameAngle
                                                       : list.front().from == 0.0);
      if (ells[g].full && list.size() >= 2 && fromStart &&
          std::fabs(list.back().to - kTwoPi) < kSameAngle && list.front().Same(list.back().in, list.back().out)) {
        list.front().from = list.back().from - kTwoPi;
        list.pop_back();
      }
    }
  }

  // Where the ellipse b crosses or touches the curve of a, as parameters of
  // a past its start: circles exactly, other ellipses as EllipseCuts finds
  // them.
  static void EllEllCuts(const TEll& a, const TEll& b, std::vector<double>& cuts) {
    if (SameEllipse(a, b)) return;
    const double eps = b.AngleEps();
    if (RoundFlatness(a.h) && RoundFlatness(b.h)) {
      const double dx = b.cx - a.cx, dy = b.cy - a.cy;
      const double d = std::hypot(dx, dy);
      if (!(d > 0.0)) return;
      const double x = (d * d + a.r * a.r - b.r * b.r) / (2.0 * d);
      double y2 = a.r * a.r - x * x;
      if (y2 < 0.0) {
        if (y2 < -kCircleTouch * a.r) return;
        y2 = 0.0;
      }
      const double y = std::sqrt(y2);
      const double base = std::atan2(dy, dx);
      const double ang = std::atan2(y, x);
      for (double world : {base - ang, base + ang}) {
        // world is the angle in the drawing; a's parameter is measured from its tilt.
        const double t = world - std::atan2(a.s, a.c);
        const TPt p = a.At(t);
        const TPt q = b.Local(p.x, p.y);
        if (!b.In(std::atan2(q.y, q.x), eps)) continue;
        cuts.push_back(a.Past(t));
      }
      return;
    }
    double taus[kMaxEllipseCuts];
    const int n = EllipseCuts(a, a.t0, a.full ? kTwoPi : a.sweep, b, taus);
    for (int k = 0; k < n; ++k) {
      const TPt p = a.At(a.t0 + taus[k]);
      const TPt q = b.Local(p.x, p.y);
      if (b.In(std::atan2(q.y, q.x), eps)) cuts.push_back(taus[k]);
    }
  }

  TTrace& trace_;
  const TJGdata& JG_;
  std::vector<TSolid> solid_;
  std::vector<TShape> round_;
  TPolygonFacts polygons_;
  std::vector<TCurve> curves_;
  const bool colours_;
  TSolidRanks ranks_;                           // with colours: by kind and index
  TSolidColours colour_;                        // the same, the colour seen (TTop)
  std::vector<int64_t> palette_;                // the colours of the paints (PaintOf)
  std::unordered_map<int64_t, uint16_t> paintOf_;
  uint16_t lastPaint_ = 0;
  std::vector<double> cuts_;
  TGrid grid_;
  std::vector<uint32_t> cand_;
  // DropCopies': by solid, whether it was looked at and found a copy.
  static constexpr uint8_t kUnseen = 0, kKept = 1, kCopy = 2;
  std::vector<uint8_t> copy_;
  struct TKeyed {
    uint64_t hash, rank;
    uint32_t solid;
  };
  std::vector<TKeyed> keyed_;
  uint32_t held_ = UINT32_MAX;   // the solid that held the last stretch left out
  uint32_t cover_ = UINT32_MAX;  // the solid that held the last point Covered asked about
  std::vector<double> pts_, scratch_;
};

}  // namespace

namespace vexa_trace {

void SolidPaints(const TJGdata& JG, TSolidRanks& ranks, TSolidColours& colour) {
  ForEachKind(JG, [&](auto kind, auto row) {
    constexpr int k = SolidKindOf(decltype(kind)::value);
    if constexpr (k >= 0) {
      const size_t n = UsedCount(row.arr, row.count);
      colour[k].resize(n);
      ranks[k].assign(n, 0);
      for (size_t i = 0; i < n; ++i) {
        const auto& e = row.arr[i];
        colour[k][i] = e.att.Col == 10 ? (int64_t{1} << 40) | static_cast<uint32_t>(e.Color)
                                       : static_cast<int64_t>(static_cast<uint32_t>(e.att.Col));
      }
    }
  });
  constexpr uint64_t kPlaced = uint64_t{1} << 63;
  const size_t n = UsedCount(JG.EntNo, JG.EntN);
  for (size_t place = 0; place < n; ++place) {
    const TJwwEntNo& e = JG.EntNo[place];
    const int k = SolidKindOf(e.yn);
    if (k >= 0 && e.no >= 0 && static_cast<size_t>(e.no) < ranks[k].size()) {
      ranks[k][static_cast<size_t>(e.no)] = kPlaced | (place + 1);
    }
  }
  uint64_t next = 0;
  for (std::vector<uint64_t>& r : ranks) {
    for (uint64_t& v : r) {
      if (v == 0) v = ++next;
    }
  }
}

}  // namespace vexa_trace

void TraceUnite(TTrace& trace, bool colours) {
  assert(trace.form == TTrace::TForm::kRaw && trace.store != nullptr);
  TUnion(trace, colours).Run();
}
