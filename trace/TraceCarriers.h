// The ellipses that carry the arrangement's elliptic pieces (TraceArrangement.h):
// points, tangents and curvature along one, a point's parameter and its
// distance from the curve, where it lies farthest left and right, and where a
// segment crosses it. Internal to the trace library.
//
// A carrier is a TEllipse, P(t) = (cx, cy) + Rot(k) . (r cos t, r h sin t);
// its parameter grows counter-clockwise where h > 0, clockwise where h < 0.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "TracePredicates.h"

namespace vexa_trace {

using TCarrierPoint = std::array<double, 2>;

inline TCarrierPoint CarrierAt(const TEllipse& e, double t) {
  const double xp = e.r * std::cos(t), yp = e.r * e.h * std::sin(t);
  return {e.cx + xp * e.c - yp * e.s, e.cy + xp * e.s + yp * e.c};
}

// dP/dt at t.
inline TCarrierPoint CarrierTangent(const TEllipse& e, double t) {
  const double xp = -e.r * std::sin(t), yp = e.r * e.h * std::cos(t);
  return {xp * e.c - yp * e.s, xp * e.s + yp * e.c};
}

// The signed curvature at t, travelling the way t grows: positive where the
// curve turns left (r^2 h / |P'(t)|^3).
inline double CarrierCurvature(const TEllipse& e, double t) {
  const TCarrierPoint d = CarrierTangent(e, t);
  const double speed = std::hypot(d[0], d[1]);
  return e.r * e.r * e.h / (speed * speed * speed);
}

// The point in the carrier's own frame, where the carrier is the unit circle.
inline TCarrierPoint CarrierLocal(const TEllipse& e, double x, double y) {
  const double dx = x - e.cx, dy = y - e.cy;
  return {(dx * e.c + dy * e.s) / e.r, (-dx * e.s + dy * e.c) / (e.r * e.h)};
}

// The parameter of the curve's point nearest (x, y) as seen from the centre
// (the angle in the carrier's own frame), in (-pi, pi].
inline double CarrierParam(const TEllipse& e, double x, double y) {
  const TCarrierPoint q = CarrierLocal(e, x, y);
  return std::atan2(q[1], q[0]);
}

// How far (x, y) lies from the curve, to first order: the implicit function
// |local|^2 - 1 over the length of its gradient.
inline double CarrierDistance(const TEllipse& e, double x, double y) {
  const TCarrierPoint q = CarrierLocal(e, x, y);
  const double f = q[0] * q[0] + q[1] * q[1] - 1.0;
  const double gx = q[0] / e.r, gy = q[1] / (e.r * e.h);
  const double g = 2.0 * std::hypot(gx, gy);
  return g > 0.0 ? std::fabs(f) / g : std::fabs(e.r);
}

// Where t lies past t0, in [0, 2 pi).
inline double PastAngle(double t, double t0) {
  double d = std::fmod(t - t0, kTwoPi);
  if (d < 0.0) d += kTwoPi;
  if (d >= kTwoPi) d = 0.0;
  return d;
}

// The parameters where the curve lies farthest left (least x) and farthest
// right: where dx/dt = -r (c sin t + h s cos t) is zero.
inline void CarrierXExtremes(const TEllipse& e, double& left, double& right) {
  const double t = std::atan2(-e.h * e.s, e.c);
  const double x = e.c * std::cos(t) - e.h * e.s * std::sin(t);  // (P(t).x - cx) / r
  const double u = t > 0.0 ? t - kPi : t + kPi;
  if (x <= 0.0) {
    left = t, right = u;
  } else {
    left = u, right = t;
  }
}

// Where the segment from a to b meets the carrier's curve: up to two places
// strictly between its ends, in their order from a: t on the curve and the
// point x (measured from the nearer end, as a place along the segment near
// its far end would round its digits away). Worked out in the carrier's own frame (where
// the curve is the unit circle) from the end nearer the centre: the foot of
// the centre on the line, then the half chord from the foot's distance, so
// that a segment far longer than its distance from the curve loses no
// digits to a cancellation. A segment whose foot lies off the circle but
// within kEllipseTouch of the curve touches it there once. Their number.
inline int SegmentCarrierCuts(const TCarrierPoint& a, const TCarrierPoint& b, const TEllipse& e,
                              double t[2], TCarrierPoint x[2]) {
  const TCarrierPoint p = CarrierLocal(e, a[0], a[1]), q = CarrierLocal(e, b[0], b[1]);
  const bool fromA = p[0] * p[0] + p[1] * p[1] <= q[0] * q[0] + q[1] * q[1];
  const TCarrierPoint o = fromA ? p : q;
  const double dx = fromA ? q[0] - p[0] : p[0] - q[0], dy = fromA ? q[1] - p[1] : p[1] - q[1];
  const double dd = dx * dx + dy * dy;
  if (!(dd > 0.0) || !std::isfinite(dd + o[0] + o[1])) return 0;
  // The foot, u of the way along from the nearer end, and its distance.
  const double u = -(o[0] * dx + o[1] * dy) / dd;
  const double mx = o[0] + u * dx, my = o[1] + u * dy;
  const double m2 = mx * mx + my * my;
  double us[2];
  int n = 0;
  if (m2 >= 1.0) {
    const TCarrierPoint w = fromA ? TCarrierPoint{a[0] + u * (b[0] - a[0]), a[1] + u * (b[1] - a[1])}
                                  : TCarrierPoint{b[0] + u * (a[0] - b[0]), b[1] + u * (a[1] - b[1])};
    if (!(CarrierDistance(e, w[0], w[1]) <= kEllipseTouch)) return 0;
    us[n++] = u;
  } else {
    const double half = std::sqrt((1.0 - m2) / dd);
    us[n++] = u - half;
    us[n++] = u + half;
  }
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const double r = fromA ? us[i] : 1.0 - us[fromA ? i : n - 1 - i];
    if (!(r > 0.0 && r < 1.0)) continue;
    const double v = fromA ? us[i] : us[n - 1 - i];
    t[k] = std::atan2(o[1] + v * dy, o[0] + v * dx);
    const TCarrierPoint& from = fromA ? a : b;
    const TCarrierPoint& to = fromA ? b : a;
    x[k] = {from[0] + v * (to[0] - from[0]), from[1] + v * (to[1] - from[1])};
    ++k;
  }
  return k;
}

}  // namespace vexa_trace
