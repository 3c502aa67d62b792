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
// point x. Worked out from the foot f of the centre on the segment's line,
// found from the centre and its distance from the line (CrossAccurate), so
// that neither a segment far longer than its distance from the curve nor
// ends far from it lose digits: in the carrier's own frame (where the curve
// is the unit circle) the places lie a half chord either side of the foot
// of the centre there. A segment whose foot lies off the circle but within
// kEllipseTouch of the curve touches it there once. Their number.
inline int SegmentCarrierCuts(const TCarrierPoint& a, const TCarrierPoint& b, const TEllipse& e,
                              double t[2], TCarrierPoint x[2]) {
  const double ex = b[0] - a[0], ey = b[1] - a[1];
  const double len = std::hypot(ex, ey);
  if (!(len > 0.0) || !std::isfinite(len)) return 0;
  const double ux = ex / len, uy = ey / len;  // along the segment
  // The centre lies `left` to the left of the line, and the foot that far
  // to its right: in double where the cross product's rounding (a part of
  // the larger coordinates times the segment's size) stays far below the
  // tolerance, else accurately.
  const double far = std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(b[0]), std::fabs(b[1]),
                               std::fabs(e.cx), std::fabs(e.cy)});
  double left = LineCross(a[0], a[1], b[0], b[1], e.cx, e.cy) / len;
  if (!(0x1p-50 * far * (std::fabs(ex) + std::fabs(ey)) <= 1e-3 * kTol * len) || !std::isfinite(left)) {
    left = CrossAccurate(a[0], a[1], b[0], b[1], e.cx, e.cy) / len;
  }
  if (!std::isfinite(left)) return 0;
  const TCarrierPoint f = {e.cx + left * uy, e.cy - left * ux};
  // The line in the carrier's frame: o + s d, s the distance along from f.
  const TCarrierPoint o = CarrierLocal(e, f[0], f[1]);
  const TCarrierPoint d = {(ux * e.c + uy * e.s) / e.r, (-ux * e.s + uy * e.c) / (e.r * e.h)};
  const double dd = d[0] * d[0] + d[1] * d[1];
  if (!(dd > 0.0) || !std::isfinite(dd + o[0] + o[1])) return 0;
  const double v = -(o[0] * d[0] + o[1] * d[1]) / dd;  // the foot in the carrier's frame
  const double mx = o[0] + v * d[0], my = o[1] + v * d[1];
  const double m2 = mx * mx + my * my;
  double ss[2];
  int n = 0;
  if (m2 >= 1.0) {
    if (!(CarrierDistance(e, f[0] + v * ux, f[1] + v * uy) <= kEllipseTouch)) return 0;
    ss[n++] = v;
  } else {
    const double half = std::sqrt((1.0 - m2) / dd);
    ss[n++] = v - half;
    ss[n++] = v + half;
  }
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const TCarrierPoint p = {f[0] + ss[i] * ux, f[1] + ss[i] * uy};
    // How far along from a, as a share of the segment: near an end, p - a
    // or p - b is small and exact enough to tell the side.
    const double fromA = ((p[0] - a[0]) * ux + (p[1] - a[1]) * uy) / len;
    const double toB = ((b[0] - p[0]) * ux + (b[1] - p[1]) * uy) / len;
    if (!(fromA > 0.0 && toB > 0.0)) continue;
    t[k] = std::atan2(o[1] + ss[i] * d[1], o[0] + ss[i] * d[0]);
    x[k] = p;
    ++k;
  }
  return k;
}

}  // namespace vexa_trace
