// Where the curves of two ellipses meet (TraceEllipseCuts.h).

#include "TraceEllipseCuts.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <utility>

namespace vexa_trace {

namespace {

// Refining a bracketed root stops where the bracket is two neighbouring
// doubles (or a step moves nothing), or after this many steps: halving a
// bracket of at most 2 pi that often leaves less than 1e-29, far below any
// angle the records tell apart. It bounds the time only.
constexpr int kHalvings = 100;

struct TPoint {
  double x, y;
};

// The ellipse's point at t, worked out as the union works out the points of
// its curves.
TPoint At(const TEllipse& e, double t) {
  const double xp = e.r * std::cos(t), yp = e.r * e.h * std::sin(t);
  return TPoint{e.cx + xp * e.c - yp * e.s, e.cy + xp * e.s + yp * e.c};
}

// The point in the ellipse's own frame, where the ellipse is the unit circle.
TPoint Local(const TEllipse& e, double x, double y) {
  const double dx = x - e.cx, dy = y - e.cy;
  return TPoint{(dx * e.c + dy * e.s) / e.r, (-dx * e.s + dy * e.c) / (e.r * e.h)};
}

// p[0] + p[1] x + ... + p[n] x^n.
double Horner(const double* p, int n, double x) {
  double v = p[n];
  for (int i = n - 1; i >= 0; --i) v = v * x + p[i];
  return v;
}

// Where f changes sign between lo and hi (f(lo) below zero exactly when
// loBelow, f(hi) the other way), by halving.
template <class F>
double Halve(const F& f, double lo, double hi, bool loBelow) {
  for (int i = 0; i < kHalvings; ++i) {
    const double mid = (lo + hi) / 2.0;
    if (!(mid > lo && mid < hi)) break;
    if ((f(mid) < 0.0) == loBelow) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) / 2.0;
}

// The root of the polynomial p (degree n, its derivative d) between lo and
// hi, where it changes sign (p(lo) below zero exactly when loBelow, p(hi)
// the other way) and rises or falls throughout: Newton's steps from the
// middle, the bracket halved instead where a step would leave it or would
// not be less than half the step before last; until a step moves nothing or
// the bracket is two neighbouring doubles. Steps at least halve every other
// step, as halving alone would.
double PolyRoot(const double* p, const double* d, int n, double lo, double hi, bool loBelow) {
  double x = (lo + hi) / 2.0, before = hi - lo, last = before;
  for (int i = 0; i < kHalvings; ++i) {
    const double v = Horner(p, n, x);
    if (v == 0.0) break;
    if ((v < 0.0) == loBelow) {
      lo = x;
    } else {
      hi = x;
    }
    double next = x - v / Horner(d, n - 1, x);
    // Also where the step is not a number.
    if (!(next > lo && next < hi) || !(2.0 * std::fabs(next - x) < before)) next = (lo + hi) / 2.0;
    if (next == x || !(next > lo && next < hi)) break;
    before = last;
    last = std::fabs(next - x);
    x = next;
  }
  return x;
}

// The points of (lo, hi) where the polynomial p[0] + ... + p[n] x^n changes
// sign (below zero on one side, not below on the other), in increasing
// order, into out; their number, at most n. Between the points where its
// derivative changes sign (found so in turn) the polynomial rises or falls
// throughout, and each such stretch whose ends differ in sign holds one.
int SignChanges(const double* p, int n, double lo, double hi, double* out) {
  assert(n >= 1 && n <= 4);
  double d[4];
  for (int i = 1; i <= n; ++i) d[i - 1] = i * p[i];
  double cut[5];
  int m = 0;
  cut[m++] = lo;
  if (n >= 2) m += SignChanges(d, n - 1, lo, hi, cut + 1);
  cut[m++] = hi;
  int k = 0;
  double v0 = Horner(p, n, lo);
  for (int j = 1; j < m; ++j) {
    const double v1 = Horner(p, n, cut[j]);
    if ((v0 < 0.0) != (v1 < 0.0)) out[k++] = PolyRoot(p, d, n, cut[j - 1], cut[j], v0 < 0.0);
    v0 = v1;
  }
  assert(k <= n);
  return k;
}

// Sorts v[0..n) in place: a few values, by insertion.
template <class T>
void SortFew(T* v, int n) {
  for (int i = 1; i < n; ++i) {
    for (int j = i; j > 0 && v[j] < v[j - 1]; --j) std::swap(v[j], v[j - 1]);
  }
}

}  // namespace

int EllipseCuts(const TEllipse& a, double t0, double span, const TEllipse& b, double out[kMaxEllipseCuts]) {
  if (!AllFinite({a.cx, a.cy, a.r, a.h, a.c, a.s, b.cx, b.cy, b.r, b.h, b.c, b.s, t0, span})) return 0;
  assert(span <= kTwoPi);
  // b's own coordinates of a(t0 + tau) are q0 + U cos tau + V sin tau.
  const auto own = [&b](double dx, double dy) {
    return TPoint{(dx * b.c + dy * b.s) / b.r, (-dx * b.s + dy * b.c) / (b.r * b.h)};
  };
  const TPoint q0 = Local(b, a.cx, a.cy);
  const double ct = std::cos(t0), st = std::sin(t0);
  const double ux = a.r * ct, uy = a.r * a.h * st;   // a's own offset at tau = 0
  const double vx = -a.r * st, vy = a.r * a.h * ct;  // and at a quarter turn on
  const TPoint U = own(ux * a.c - uy * a.s, ux * a.s + uy * a.c);
  const TPoint V = own(vx * a.c - vy * a.s, vx * a.s + vy * a.c);
  const double uu = U.x * U.x + U.y * U.y, vv = V.x * V.x + V.y * V.y, uv = U.x * V.x + U.y * V.y;
  const double qq = q0.x * q0.x + q0.y * q0.y;
  const double k[5] = {qq - 1.0 + (uu + vv) / 2.0, 2.0 * (q0.x * U.x + q0.y * U.y),
                       2.0 * (q0.x * V.x + q0.y * V.y), (uu - vv) / 2.0, uv};
  if (!AllFinite(k, 5)) return 0;

  // |q|^2 = 1 + f, and a point where |q| = g lies at least |g - 1| rMin and
  // at most about |g - 1| rMax from b's curve; |f| over the length of f's
  // gradient (2 |q| over rMin at most, over rMax at least) is that distance
  // to first order.
  const double rMin = std::fabs(b.r) * std::min(1.0, std::fabs(b.h));
  const double rMax = std::fabs(b.r) * std::max(1.0, std::fabs(b.h));
  const double swing = std::fabs(k[1]) + std::fabs(k[2]) + std::fabs(k[3]) + std::fabs(k[4]);
  // b's curve lies within kEllipseTouch of a's all round: they are one.
  const double most = std::fabs(k[0]) + swing;
  if (most < 1.0 && most * rMax <= 2.0 * kEllipseTouch * std::sqrt(1.0 - most)) return 0;
  // f keeps k0's sign all round, at least `least` from zero, well beyond
  // the roundings of f worked out from a's points (those of their
  // coordinates too) and of the coefficients, and a's curve stays twice
  // kEllipseTouch or more from b's: they meet nowhere.
  const double reach = std::max({std::fabs(a.cx), std::fabs(a.cy), std::fabs(b.cx), std::fabs(b.cy)}) +
                       std::fabs(a.r) * std::max(1.0, std::fabs(a.h));
  const double size = std::sqrt(qq) + std::sqrt(uu) + std::sqrt(vv) + 1.0 + reach / rMin;
  const double least = std::fabs(k[0]) - swing;
  if (least > 64.0 * DBL_EPSILON * size * size && least * rMin > 4.0 * kEllipseTouch * std::sqrt(1.0 + least)) {
    return 0;
  }

  // Breakpoints: the ends of the half turns, and the extremes of their
  // quartics, each looked for a little beyond its half turn too (to 2 atan
  // 1.5, 113 degrees, from its middle), so that an extreme at the end of one
  // half turn is found well inside one of the two. Between neighbours f
  // changes sign once at most: extra breakpoints only split a stretch along
  // which the quartic of a half turn rises or falls throughout.
  const bool full = span == kTwoPi;
  std::pair<double, bool> bp[9];  // tau, and whether an extreme
  int n = 0;
  const auto take = [&](double t, bool extreme) {
    assert(n < 9);
    bp[n++] = {t, extreme};
  };
  take(0.0, false);
  take(kPi, false);
  for (int half = 0; half < 2 && (half == 0 || span > kPi); ++half) {
    // f(m + s) = k0 + c1 cos s + d1 sin s + c2 cos 2s + d2 sin 2s, m the
    // middle of the half turn (a quarter turn, then three).
    const double sign = half == 0 ? 1.0 : -1.0;
    const double c1 = sign * k[2], d1 = -sign * k[1], c2 = -k[3], d2 = -k[4];
    // (1 + u^2)^2 f with cos s = (1 - u^2) / (1 + u^2), sin s = 2u / (1 + u^2).
    double e[5] = {k[0] + c1 + c2, 2.0 * d1 + 4.0 * d2, 2.0 * k[0] - 6.0 * c2, 2.0 * d1 - 4.0 * d2,
                   k[0] - c1 + c2};
    double big = 0.0;
    for (double v : e) big = std::max(big, std::fabs(v));
    if (big > 0.0) {
      for (double& v : e) v /= big;
    }
    const double slope[4] = {e[1], 2.0 * e[2], 3.0 * e[3], 4.0 * e[4]};
    double u[3];
    const int nu = SignChanges(slope, 3, -1.5, 1.5, u);
    const double m = half == 0 ? kPi / 2.0 : 1.5 * kPi;
    for (int i = 0; i < nu; ++i) {
      double t = m + 2.0 * std::atan(u[i]);
      if (full && t < 0.0) t += kTwoPi;
      if (full && t >= kTwoPi) t -= kTwoPi;
      if (t >= 0.0 && t <= kTwoPi) take(t, true);
    }
    if (half == 1) take(kTwoPi, false);
  }
  SortFew(bp, n);

  // At each breakpoint: f, worked out from a's point as the point is
  // written, and how far the point lies from b's curve (|f| over the length
  // of f's gradient).
  const auto ownAt = [&](double t) {
    const TPoint p = At(a, t0 + t);
    return Local(b, p.x, p.y);
  };
  const auto f = [&](double t) {
    const TPoint q = ownAt(t);
    return q.x * q.x + q.y * q.y - 1.0;
  };
  double ft[9], off[9];
  for (int i = 0; i < n; ++i) {
    const TPoint q = ownAt(bp[i].first);
    ft[i] = q.x * q.x + q.y * q.y - 1.0;
    off[i] = std::fabs(ft[i]) / (2.0 * std::hypot(q.x / b.r, q.y / (b.r * b.h)));
  }
  // A whole turn's last breakpoint is its first.
  const int m = full ? n - 1 : n;
  if (full) {
    ft[n - 1] = ft[0];
    off[n - 1] = off[0];
  }

  // The curves touch along a run of neighbouring breakpoints within
  // kEllipseTouch of b's curve that holds an extreme of f: there they are
  // one point, the extreme nearest to b's curve (the first of equals),
  // whether f changes sign about it or not (crossings that close are one
  // touch), and no crossing is looked for between breakpoints of the run and
  // their neighbours.
  bool held[9] = {};
  double given[kMaxEllipseCuts];
  int count = 0;
  const auto give = [&](double t) {
    assert(count < kMaxEllipseCuts);
    given[count++] = t;
  };
  const auto near = [&](int i) { return off[i] <= kEllipseTouch; };
  // Runs start where the breakpoint before is not near (round a whole turn
  // from the last one; a turn near all round starts at the first).
  bool allNear = full;
  for (int i = 0; i < m; ++i) allNear = allNear && near(i);
  const auto next = [&](int j) { return full ? (j + 1) % m : j + 1; };
  for (int i = 0; i < m; ++i) {
    const bool starts = allNear ? i == 0 : near(i) && !(i > 0 ? near(i - 1) : full && near(m - 1));
    if (!starts) continue;
    int best = -1, len = 0;
    for (int j = i; j < m && len < m && near(j); j = next(j), ++len) {
      if (bp[j].second && (best < 0 || off[j] < off[best])) best = j;
    }
    if (best < 0) continue;  // no extreme: a crossing near the end of a half turn
    for (int j = i, l = 0; l < len; j = next(j), ++l) held[j] = true;
    if (bp[best].first <= span) give(bp[best].first);
  }
  if (full) held[n - 1] = held[0];
  const auto changes = [&](int i) { return (ft[i - 1] < 0.0) != (ft[i] < 0.0); };
  for (int i = 1; i < n && bp[i - 1].first <= span; ++i) {
    if (!changes(i) || held[i - 1] || held[i]) continue;
    const double t = Halve(f, bp[i - 1].first, bp[i].first, ft[i - 1] < 0.0);
    if (t <= span) give(t);
  }
  SortFew(given, count);
  std::copy(given, given + count, out);
  return count;
}

}  // namespace vexa_trace
