// Geometry of the pieces a trace writes, and checks on them shared by the
// union tests (tests/union) and the geometry fuzzer (fuzz/fuzz_geometry.cpp):
// points and lengths of elliptic pieces, and faults among the pieces
// (overlaps, straight pieces left unjoined, open loops, pieces off every
// solid's boundary). Each check returns an empty string, or a description of
// the first fault found.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "JwwGaibu.h"
#include "Tracer.h"

namespace trace_check {

struct Pt {
  double x = 0.0, y = 0.0;
};

inline double Dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

inline std::string Describe(const TTraceSeg& s) {
  return "line " + Num(s.x1) + " " + Num(s.y1) + " " + Num(s.x2) + " " + Num(s.y2);
}

inline std::string Describe(const TTraceArc& a) {
  if (a.circle) return "circle " + Num(a.x) + " " + Num(a.y) + " " + Num(a.r);
  return "arc " + Num(a.x) + " " + Num(a.y) + " " + Num(a.r) + " " + Num(a.sa) + " " +
         Num(a.ea) + " " + Num(a.h) + " " + Num(a.ka);
}

// Every piece a trace writes: its straight pieces, and its elliptic pieces
// with the round solids' whole curves expanded, in the order written.
struct Pieces {
  std::vector<TTraceSeg> lines;
  std::vector<TTraceArc> arcs;
};

inline Pieces CollectPieces(const TJGdata& JG, const TTrace& trace) {
  Pieces p;
  p.lines.reserve(trace.LineCount());
  for (size_t i = 0; i < trace.LineCount(); ++i) p.lines.push_back(trace.Line(i));
  ForEachArc(JG, trace.arcs, [&p](const TTraceArc& c) { p.arcs.push_back(c); });
  return p;
}

// --- Elliptic pieces ------------------------------------------------------------

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A whole ellipse: a circle record, or an arc record whose start equals its
// end (0 and 0 in the tracer's records), also where the two differ by less
// than a rounding once turned into radians as the tracer takes them (a
// circle solid from 42.1875 degrees round a whole turn has its end there).
inline bool Whole(const TTraceArc& a) {
  return a.circle || a.sa == a.ea || a.sa / 180.0 * std::numbers::pi == a.ea / 180.0 * std::numbers::pi;
}

// The parameter range covered, in degrees: from the start counter-clockwise,
// (0, 360].
inline double SweepDeg(const TTraceArc& a) {
  if (Whole(a)) return 360.0;
  double d = std::fmod(a.ea - a.sa, 360.0);
  if (d <= 0.0) d += 360.0;
  return d;
}

inline double StartDeg(const TTraceArc& a) { return Whole(a) ? 0.0 : a.sa; }

// The point of parameter t (degrees): centre + Rot(ka) (r cos t, r h sin t).
inline Pt ArcPoint(const TTraceArc& a, double tDeg) {
  const double h = a.circle ? 1.0 : a.h;
  const double k = a.circle ? 0.0 : a.ka * kDeg;
  const double u = a.r * std::cos(tDeg * kDeg), v = a.r * h * std::sin(tDeg * kDeg);
  return {a.x + u * std::cos(k) - v * std::sin(k), a.y + u * std::sin(k) + v * std::cos(k)};
}

// The point at fraction f (0 start, 1 end) of the piece's parameter range.
inline Pt ArcAt(const TTraceArc& a, double f) {
  return ArcPoint(a, StartDeg(a) + f * SweepDeg(a));
}

// Arc length by Simpson's rule on r sqrt(sin^2 t + h^2 cos^2 t), with steps of
// at most a quarter degree: far finer than any tolerance the checks use.
inline double ArcLength(const TTraceArc& a) {
  const double h = a.circle ? 1.0 : a.h;
  const double sweep = SweepDeg(a) * kDeg, t0 = StartDeg(a) * kDeg;
  if (h == 1.0 || h == -1.0) return std::fabs(a.r) * sweep;
  const int n = 2 * std::max(8, static_cast<int>(std::ceil(SweepDeg(a) * 2.0)));
  const double step = sweep / n;
  auto f = [&](double t) { return std::hypot(std::sin(t), h * std::cos(t)); };
  double s = f(t0) + f(t0 + sweep);
  for (int i = 1; i < n; ++i) s += (i % 2 ? 4.0 : 2.0) * f(t0 + i * step);
  return std::fabs(a.r) * s * step / 3.0;
}

inline double LineLength(const TTraceSeg& s) { return std::hypot(s.x2 - s.x1, s.y2 - s.y1); }

inline double TotalLength(const Pieces& p) {
  double sum = 0.0;
  for (const auto& s : p.lines) sum += LineLength(s);
  for (const auto& a : p.arcs) sum += ArcLength(a);
  return sum;
}

// Whether q lies on a's ellipse within tol; its parameter there (degrees)
// into *tDeg. A flatness of 0 (an ellipse without area) has no parameter.
inline bool OnEllipse(const TTraceArc& a, Pt q, double tol, double* tDeg) {
  const double h = a.circle ? 1.0 : a.h;
  const double k = a.circle ? 0.0 : a.ka * kDeg;
  if (a.r == 0.0) {  // a curve of no size is its centre, at every parameter
    *tDeg = a.circle ? 0.0 : a.sa;
    return Dist(Pt{a.x, a.y}, q) <= tol;
  }
  if (h == 0.0) return false;
  const double dx = q.x - a.x, dy = q.y - a.y;
  const double u = dx * std::cos(k) + dy * std::sin(k), v = -dx * std::sin(k) + dy * std::cos(k);
  *tDeg = std::atan2(v / h, u) / kDeg;
  return Dist(ArcPoint(a, *tDeg), q) <= tol;
}

// Whether parameter t (degrees) lies in the piece's range, widened by tolDeg
// at both ends (narrowed when tolDeg is negative).
inline bool InRange(const TTraceArc& a, double tDeg, double tolDeg) {
  if (Whole(a)) return true;
  double d = std::fmod(tDeg - a.sa, 360.0);
  if (d < 0.0) d += 360.0;
  if (tolDeg < 0.0) return d >= -tolDeg && d <= SweepDeg(a) + tolDeg;
  return d <= SweepDeg(a) + tolDeg || d >= 360.0 - tolDeg;
}

// --- Faults among the pieces ------------------------------------------------------

// The distance of p from the infinite line through s (s of non-zero length).
inline double LineDistance(const TTraceSeg& s, Pt p) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  return std::fabs((p.x - s.x1) * dy - (p.y - s.y1) * dx) / std::hypot(dx, dy);
}

// The distance of p from the segment s.
inline double SegmentDistance(const TTraceSeg& s, Pt p) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((p.x - s.x1) * dx + (p.y - s.y1) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return Dist(p, {s.x1 + t * dx, s.y1 + t * dy});
}

// Both of b's end points within tol of a's line.
inline bool Collinear(const TTraceSeg& a, const TTraceSeg& b, double tol) {
  return LineDistance(a, {b.x1, b.y1}) <= tol && LineDistance(a, {b.x2, b.y2}) <= tol;
}

// The length that collinear a and b share, measured along a.
inline double SharedLength(const TTraceSeg& a, const TTraceSeg& b) {
  const double dx = a.x2 - a.x1, dy = a.y2 - a.y1, len = std::hypot(dx, dy);
  auto along = [&](double x, double y) { return ((x - a.x1) * dx + (y - a.y1) * dy) / len; };
  const double b1 = along(b.x1, b.y1), b2 = along(b.x2, b.y2);
  return std::min(len, std::max(b1, b2)) - std::max(0.0, std::min(b1, b2));
}

// Straight pieces shorter than the line record keeps take no part.
inline bool Written(const TTraceSeg& s) {
  return std::fabs(s.x2 - s.x1) >= 1e-10 || std::fabs(s.y2 - s.y1) >= 1e-10;
}

struct Boundaries;
inline bool ShallowCrossing(const Boundaries& b, const TTraceSeg& s, const TTraceSeg& t,
                            double tol);

// Whether b's ellipse is a's (both within tol): five points of it lie on a's
// ellipse, and two different ellipses meet in four points at the most.
inline bool OneEllipse(const TTraceArc& a, const TTraceArc& b, double tol) {
  for (int k = 0; k < 5; ++k) {
    double t = 0.0;
    if (!OnEllipse(a, ArcPoint(b, 72.0 * k), tol, &t)) return false;
  }
  return true;
}

// No two straight pieces on one line (both ends of the shorter within tol of
// the longer's line) share a stretch longer than share, and no two elliptic
// pieces of one ellipse (within tol) share a parameter range wider than
// tolDeg. Straight pieces are compared in pairs whose boxes meet, after
// sorting by the box.
//
// Where two solids' sides meet at a shallow angle, the tracer cannot tell
// them apart near the point where they meet: each runs within its margin of
// the other there, so that a part of one next to that point is not inside
// the other's solid and is kept. With the solids' boundaries given (bounds),
// pieces along two sides that are not on one line may share such a stretch
// (ShallowCrossing). Elliptic pieces of two different ellipses likewise share
// at most the stretch near a point where the ellipses touch, and are not
// compared.
inline std::string FindOverlap(const Pieces& p, double tol, double share, double tolDeg,
                               const Boundaries* bounds = nullptr) {
  std::vector<size_t> order;
  for (size_t i = 0; i < p.lines.size(); ++i) {
    if (Written(p.lines[i]) && LineLength(p.lines[i]) > share) order.push_back(i);
  }
  auto lo = [&](size_t i) { return std::min(p.lines[i].x1, p.lines[i].x2); };
  auto hi = [&](size_t i) { return std::max(p.lines[i].x1, p.lines[i].x2); };
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lo(a) < lo(b); });
  for (size_t m = 0; m < order.size(); ++m) {
    const TTraceSeg& a = p.lines[order[m]];
    const double ay0 = std::min(a.y1, a.y2) - tol, ay1 = std::max(a.y1, a.y2) + tol;
    for (size_t n = m + 1; n < order.size() && lo(order[n]) <= hi(order[m]) + tol; ++n) {
      const TTraceSeg& b = p.lines[order[n]];
      if (std::max(b.y1, b.y2) < ay0 || std::min(b.y1, b.y2) > ay1) continue;
      const TTraceSeg& longer = LineLength(a) >= LineLength(b) ? a : b;
      const TTraceSeg& other = &longer == &a ? b : a;
      if (Collinear(longer, other, tol) && SharedLength(longer, other) > share &&
          !(bounds != nullptr && ShallowCrossing(*bounds, longer, other, tol))) {
        return "overlapping straight pieces: " + Describe(a) + " and " + Describe(b);
      }
    }
  }
  // Elliptic pieces of one ellipse: a point well inside one's range that
  // lies well inside the other's means they overlap.
  for (size_t i = 0; i < p.arcs.size(); ++i) {
    for (size_t j = 0; j < p.arcs.size(); ++j) {
      const TTraceArc& a = p.arcs[i];
      const TTraceArc& b = p.arcs[j];
      if (i == j || std::fabs(a.x - b.x) > tol || std::fabs(a.y - b.y) > tol ||
          std::fabs(a.r - b.r) > tol || !OneEllipse(a, b, tol)) {
        continue;
      }
      const double sb = SweepDeg(b);
      if (sb <= 2.0 * tolDeg) continue;
      for (int k = 0; k <= 16; ++k) {
        const double t = StartDeg(b) + tolDeg + (sb - 2.0 * tolDeg) * k / 16.0;
        double ta = 0.0;
        if (OnEllipse(a, ArcPoint(b, t), tol, &ta) && InRange(a, ta, -tolDeg)) {
          return "overlapping elliptic pieces: " + Describe(a) + " and " + Describe(b);
        }
      }
    }
  }
  return {};
}

// Whether the pieces from point q to a and from q to b go on along one line
// in opposite directions, as the join takes them: each far end within the
// tracer's tolerance (1e-10) of the line through q and the other.
inline bool GoesOn(Pt q, Pt a, Pt b) {
  const double ax = a.x - q.x, ay = a.y - q.y, bx = b.x - q.x, by = b.y - q.y;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (!(la > 0.0) || !(lb > 0.0)) return false;
  return std::fabs(ax * by - ay * bx) <= 1e-10 * std::min(la, lb) && ax * bx + ay * by < 0.0;
}

// Joined: no two straight pieces on one line (within tol) meet end to end,
// and no two elliptic pieces of one ellipse (all its values within tol; the
// angles within 1e-9 degrees) do: the end of one at the start of the other.
// The join takes a line on through a point only where one piece goes on
// along it there: two pieces of one line are not judged where a third piece
// ends at their point (within the tracer's tolerance, 1e-10 in each
// coordinate) and goes on along either.
inline std::string FindUnjoined(const Pieces& p, double tol) {
  for (size_t i = 0; i < p.arcs.size(); ++i) {
    const TTraceArc& a = p.arcs[i];
    if (Whole(a)) continue;
    for (size_t j = 0; j < p.arcs.size(); ++j) {
      const TTraceArc& b = p.arcs[j];
      if (i == j || Whole(b) || std::fabs(a.x - b.x) > tol || std::fabs(a.y - b.y) > tol ||
          std::fabs(a.r - b.r) > tol || std::fabs(a.h - b.h) > 1e-9 ||
          std::fabs(std::remainder(a.ka - b.ka, 360.0)) > 1e-9) {
        continue;
      }
      if (std::fabs(std::remainder(a.ea - b.sa, 360.0)) <= 1e-9) {
        return "elliptic pieces of one ellipse meet end to end: " + Describe(a) + " and " +
               Describe(b);
      }
    }
  }
  for (size_t i = 0; i < p.lines.size(); ++i) {
    const TTraceSeg& a = p.lines[i];
    if (!Written(a)) continue;
    for (size_t j = i + 1; j < p.lines.size(); ++j) {
      const TTraceSeg& b = p.lines[j];
      if (!Written(b) || std::max(b.x1, b.x2) < std::min(a.x1, a.x2) - tol ||
          std::min(b.x1, b.x2) > std::max(a.x1, a.x2) + tol ||
          std::max(b.y1, b.y2) < std::min(a.y1, a.y2) - tol ||
          std::min(b.y1, b.y2) > std::max(a.y1, a.y2) + tol) {
        continue;
      }
      const Pt ae[2] = {{a.x1, a.y1}, {a.x2, a.y2}}, be[2] = {{b.x1, b.y1}, {b.x2, b.y2}};
      int meet = -1;  // 2 * (a's end) + (b's end) where they meet
      for (int u = 0; u < 2; ++u) {
        for (int v = 0; v < 2; ++v) {
          if (meet < 0 && Dist(ae[u], be[v]) <= tol) meet = 2 * u + v;
        }
      }
      if (meet < 0 || !Collinear(a, b, tol) || !Collinear(b, a, tol) || SharedLength(a, b) > tol) {
        continue;
      }
      const Pt q = ae[meet / 2], farA = ae[1 - meet / 2], farB = be[1 - meet % 2];
      bool third = false;
      for (size_t k = 0; k < p.lines.size() && !third; ++k) {
        const TTraceSeg& c = p.lines[k];
        if (k == i || k == j || !Written(c)) continue;
        const Pt ce[2] = {{c.x1, c.y1}, {c.x2, c.y2}};
        for (int w = 0; w < 2; ++w) {
          if (std::fabs(ce[w].x - q.x) < 1e-10 && std::fabs(ce[w].y - q.y) < 1e-10 &&
              (GoesOn(q, farA, ce[1 - w]) || GoesOn(q, farB, ce[1 - w]))) {
            third = true;
          }
        }
      }
      if (!third) {
        return "straight pieces on one line meet end to end: " + Describe(a) + " and " +
               Describe(b);
      }
    }
  }
  return {};
}

// Closed: every end point (of straight pieces, and of elliptic pieces that
// are not whole) is met by an even number of piece ends, points within tol
// of each other being one point.
inline std::string FindOpenEnd(const Pieces& p, double tol) {
  std::vector<Pt> ends;
  for (const auto& s : p.lines) {
    if (!Written(s)) continue;
    ends.push_back({s.x1, s.y1});
    ends.push_back({s.x2, s.y2});
  }
  for (const auto& a : p.arcs) {
    if (Whole(a)) continue;
    ends.push_back(ArcAt(a, 0.0));
    ends.push_back(ArcAt(a, 1.0));
  }
  std::sort(ends.begin(), ends.end(), [](Pt a, Pt b) { return a.x < b.x; });
  std::vector<size_t> parent(ends.size());
  std::iota(parent.begin(), parent.end(), size_t{0});
  auto root = [&](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (size_t i = 0; i < ends.size(); ++i) {
    for (size_t j = i + 1; j < ends.size() && ends[j].x - ends[i].x <= tol; ++j) {
      if (Dist(ends[i], ends[j]) <= tol) parent[root(j)] = root(i);
    }
  }
  std::vector<int> degree(ends.size(), 0);
  for (size_t i = 0; i < ends.size(); ++i) ++degree[root(i)];
  for (size_t i = 0; i < ends.size(); ++i) {
    if (degree[i] % 2 != 0) {
      return "an open end at " + Num(ends[i].x) + " " + Num(ends[i].y) + " met by " +
             std::to_string(degree[i]) + " piece ends";
    }
  }
  return {};
}

// --- The solids' boundaries ---------------------------------------------------------

// The boundary of every solid as the plain trace draws it: straight edges
// (the polygons' sides, the round solids' chords, radii and tangents) and the
// round solids' curves.
struct Boundaries {
  std::vector<TTraceSeg> edges;
  std::vector<TTraceArc> curves;
};

inline void AddRound(Boundaries& b, const TRoundOutline& o) {
  for (int i = 0; i < o.nc; ++i) {
    const auto& c = o.curve[i];
    b.curves.push_back(TTraceArc{c.circle, c.x, c.y, c.r, c.sa, c.ea, c.h, c.ka, {}});
  }
  for (int i = 0; i < o.ne; ++i) {
    TTraceSeg s;
    s.x1 = o.edge[i].x1, s.y1 = o.edge[i].y1, s.x2 = o.edge[i].x2, s.y2 = o.edge[i].y2;
    b.edges.push_back(s);
  }
}

inline Boundaries SolidBoundaries(const TJGdata& JG) {
  Boundaries b;
  auto edge = [&b](double x1, double y1, double x2, double y2) {
    TTraceSeg s;
    s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
    b.edges.push_back(s);
  };
  for (int32_t i = 0; i < JG.EntSld3N; ++i) {
    const TJwwEntSld3& s = JG.EntSld3[static_cast<size_t>(i)];
    edge(s.x1, s.y1, s.x2, s.y2);
    edge(s.x2, s.y2, s.x3, s.y3);
    edge(s.x3, s.y3, s.x1, s.y1);
  }
  for (int32_t i = 0; i < JG.EntSld4N; ++i) {
    const TJwwEntSld4& s = JG.EntSld4[static_cast<size_t>(i)];
    edge(s.x1, s.y1, s.x2, s.y2);
    edge(s.x2, s.y2, s.x3, s.y3);
    edge(s.x3, s.y3, s.x4, s.y4);
    edge(s.x4, s.y4, s.x1, s.y1);
  }
  for (int32_t i = 0; i < JG.EntSldCN; ++i) AddRound(b, TraceOutlineCircle(JG.EntSldC[static_cast<size_t>(i)]));
  for (int32_t i = 0; i < JG.EntSldON; ++i) AddRound(b, TraceOutlineRing1(JG.EntSldO[static_cast<size_t>(i)]));
  for (int32_t i = 0; i < JG.EntSldGN; ++i) AddRound(b, TraceOutlineRing2(JG.EntSldG[static_cast<size_t>(i)]));
  // A solid drawn many times has its boundary once: the checks look at each
  // boundary for every piece. Compared bit for bit, as numbers that are not
  // finite have no order. A few boundaries are left as they are: sorting
  // them costs more than looking at them.
  if (b.edges.size() + b.curves.size() <= 64) return b;
  auto bits = [](double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  auto edgeKey = [&](const TTraceSeg& e) {
    return std::array<uint64_t, 4>{bits(e.x1), bits(e.y1), bits(e.x2), bits(e.y2)};
  };
  std::sort(b.edges.begin(), b.edges.end(),
            [&](const TTraceSeg& p, const TTraceSeg& q) { return edgeKey(p) < edgeKey(q); });
  b.edges.erase(std::unique(b.edges.begin(), b.edges.end(),
                            [&](const TTraceSeg& p, const TTraceSeg& q) { return edgeKey(p) == edgeKey(q); }),
                b.edges.end());
  auto curveKey = [&](const TTraceArc& c) {
    return std::tuple{c.circle, bits(c.x), bits(c.y), bits(c.r), bits(c.sa), bits(c.ea), bits(c.h), bits(c.ka)};
  };
  std::sort(b.curves.begin(), b.curves.end(),
            [&](const TTraceArc& p, const TTraceArc& q) { return curveKey(p) < curveKey(q); });
  b.curves.erase(std::unique(b.curves.begin(), b.curves.end(),
                             [&](const TTraceArc& p, const TTraceArc& q) { return curveKey(p) == curveKey(q); }),
                 b.curves.end());
  return b;
}

// Whether collinear pieces s and t (within tol) that share a stretch lie
// there along two solids' edges that are not on one line (neither edge's
// ends both within tol of the other's line), and share no more than the
// stretch where those edges' lines run within the tracer's margin (4e-10,
// widened by 1e-12 of the coordinates) of each other: twice the margin over
// the sine of the angle between them. A piece lies along an edge there when
// it lies within that margin of the edge's line and the stretch they share
// lies within the edge: there the tracer cannot tell which of the two it is
// on. (A line the join made of several pieces lies along several edges.)
inline bool ShallowCrossing(const Boundaries& b, const TTraceSeg& s, const TTraceSeg& t,
                            double tol) {
  const double shared = SharedLength(s, t);
  const double size = std::max({std::fabs(s.x1), std::fabs(s.y1), std::fabs(s.x2), std::fabs(s.y2)});
  const double margin = 4e-10 + 1e-12 * size;
  // The shared stretch, on s.
  const double len = LineLength(s);
  if (!(len > 0.0)) return false;
  const double ux = (s.x2 - s.x1) / len, uy = (s.y2 - s.y1) / len;
  const double t1 = (t.x1 - s.x1) * ux + (t.y1 - s.y1) * uy, t2 = (t.x2 - s.x1) * ux + (t.y2 - s.y1) * uy;
  const double lo = std::max(0.0, std::min(t1, t2)), hi = std::min(len, std::max(t1, t2));
  const Pt from{s.x1 + lo * ux, s.y1 + lo * uy}, to{s.x1 + hi * ux, s.y1 + hi * uy};
  auto along = [&b, margin, from, to](const TTraceSeg& piece) {
    std::vector<const TTraceSeg*> out;
    for (const TTraceSeg& e : b.edges) {
      const double elen = LineLength(e);
      if (!(elen > 0.0) || !Collinear(e, piece, margin)) continue;
      const double dx = (e.x2 - e.x1) / elen, dy = (e.y2 - e.y1) / elen;
      const double u1 = (from.x - e.x1) * dx + (from.y - e.y1) * dy;
      const double u2 = (to.x - e.x1) * dx + (to.y - e.y1) * dy;
      if (std::min(u1, u2) >= -margin && std::max(u1, u2) <= elen + margin) out.push_back(&e);
    }
    return out;
  };
  for (const TTraceSeg* e : along(s)) {
    for (const TTraceSeg* f : along(t)) {
      if (Collinear(*e, *f, tol) || Collinear(*f, *e, tol)) continue;
      const double ex = e->x2 - e->x1, ey = e->y2 - e->y1, fx = f->x2 - f->x1, fy = f->y2 - f->y1;
      const double sine = std::fabs(ex * fy - ey * fx) / (LineLength(*e) * LineLength(*f));
      if (shared * sine <= 2.0 * margin) return true;
    }
  }
  return false;
}

// Every straight piece is covered by solids' straight edges on its line
// (within tol), and every elliptic piece lies on solids' curves: nine points
// along it, each within tol of a curve and within its range (widened by
// tolDeg). Pieces shorter than tol are not judged, nor elliptic pieces whose
// whole ellipse lies within tol of its centre (their parameters are lost in
// the rounding of the centre).
inline std::string FindOffBoundary(const Pieces& p, const Boundaries& b, double tol,
                                   double tolDeg) {
  std::vector<std::pair<double, double>> cover;
  for (const TTraceSeg& s : p.lines) {
    const double len = LineLength(s);
    if (!Written(s) || len <= tol) continue;
    cover.clear();
    const double dx = (s.x2 - s.x1) / len, dy = (s.y2 - s.y1) / len;
    for (const TTraceSeg& e : b.edges) {
      // On one line either way: a short piece that ends a little off the
      // edge's line (within the tracer's tolerance) has a line that leaves
      // the edge's far end behind.
      if (!Collinear(s, e, tol) && !(LineLength(e) > 0.0 && Collinear(e, s, tol))) continue;
      const double u1 = (e.x1 - s.x1) * dx + (e.y1 - s.y1) * dy;
      const double u2 = (e.x2 - s.x1) * dx + (e.y2 - s.y1) * dy;
      cover.push_back({std::min(u1, u2), std::max(u1, u2)});
    }
    std::sort(cover.begin(), cover.end());
    double reach = tol;  // covered from 0 up to reach
    for (const auto& c : cover) {
      if (c.first > reach) break;
      reach = std::max(reach, c.second + tol);
    }
    if (reach < len) return "a straight piece off every solid's edge: " + Describe(s);
  }
  for (const TTraceArc& a : p.arcs) {
    if (std::fabs(a.r) * std::max(1.0, a.circle ? 1.0 : std::fabs(a.h)) <= tol) continue;
    const double sweep = SweepDeg(a);
    for (int k = 0; k <= 8; ++k) {
      const double t = StartDeg(a) + sweep * k / 8.0;
      const Pt q = ArcPoint(a, t);
      bool on = false;
      for (const TTraceArc& c : b.curves) {
        double tc = 0.0;
        if (OnEllipse(c, q, tol, &tc) && InRange(c, tc, tolDeg)) {
          on = true;
          break;
        }
      }
      if (!on) return "an elliptic piece off every solid's curve: " + Describe(a);
    }
  }
  return {};
}

}  // namespace trace_check
