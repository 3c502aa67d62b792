// The tracer's tolerances and the small tests built on them: same point, a
// point on a line, the same ellipse, angles in whole turns, finiteness, and
// an exact orientation. Every tolerance of the trace library is named here
// once, with the reason for its value; the passes use the names. Internal to
// the trace library.
//
// The tests that take a tolerance keep the arithmetic the passes always did
// (the operations in the same order, the same comparison), so that every
// reply stays as it was: where one differs from another only for a value
// that is not a number, that difference is kept too, and stated.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <numbers>

namespace vexa_trace {

// --- Lengths -----------------------------------------------------------------

// The tracer's one tolerance, in drawing units: points whose coordinates all
// differ by less than it are one point; a point that far from a line is on
// it; a flatness this close to 1 is a circle. It is the tolerance of the
// records the trace is written as (a line shorter than it in both
// coordinates, a radius or flatness not above it, is dropped) and of the
// edge list, so that what the tracer takes as one point the records take as
// one point too.
inline constexpr double kTol = 1e-10;
// How far a look-up reaches beyond a value: the tolerance and its rounding. A
// computed difference below 1e-10 means a true difference below
// 1.0000001e-10, less than kReach.
inline constexpr double kReach = 2e-10;

// A few roundings of a coordinate, per unit of its size (eight times 2^-53):
// beyond about 10^5, where a rounding of a point's coordinates exceeds the
// tolerance, the point lies on a side within that many of them
// (TraceNoding's Along).
inline constexpr double kRoundsPerUnit = 8.0 * 0x1p-53;

// How near a point may come to a solid's boundary and still count as on it
// (Margin): four tolerances, as a crossing or a point on a curve is computed
// through a few roundings of its own and may be off the boundary it lies on
// by some of them, and a part of the relative rounding of the coordinates,
// as a double carries about 16 digits and points computed from coordinates
// of size X are off by a few 1e-16 X.
inline constexpr double kMarginTol = 4.0 * kTol;
inline constexpr double kMarginPerUnit = 1e-12;
inline double Margin(double x, double y) {
  return kMarginTol + kMarginPerUnit * std::max(std::fabs(x), std::fabs(y));
}

// How far off a boundary the side a solid fills is looked at, where the
// solid's own boundary passes by within the margin (SideStep): well beyond
// the margin (a thousand tolerances), well within any drawn detail, growing
// with the coordinates' rounding as the margin does.
inline constexpr double kSideStep = 1e-7;
inline constexpr double kSideStepPerUnit = 1e-9;
inline double SideStep(double x, double y) {
  return kSideStep + kSideStepPerUnit * std::max(std::fabs(x), std::fabs(y));
}

// Two circles whose squared half chord comes out below zero by less than
// kCircleTouch times the radius touch: the squared half chord is about
// -2 r g for circles a gap g apart, so circles less than about two
// tolerances apart meet.
inline constexpr double kCircleTouch = 4.0 * kTol;
// Two ellipses touch where one's curve comes this near the other's without
// crossing it, or crosses it twice that close, as circles meet
// (kCircleTouch): two tolerances, the distance judged at an extreme of one's
// implicit function along the other's curve as the function's value over
// the length of its gradient (EllipseCuts). The roundings of coordinates of
// ten million and more reach beyond it, as they do for circles.
inline constexpr double kEllipseTouch = 2.0 * kTol;

// Sides whose directions differ by an angle whose sine is below this (their
// cross product over their lengths) are parallel: they meet nowhere that
// their rounding could tell.
inline constexpr double kParallel = 1e-12;

// --- Angles ------------------------------------------------------------------

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Code -1 (a tangent corner) draws its corner up to a quarter turn plus the
// tolerance (pi/2 + 1e-10, in radians), compared with the stored sweep.
inline constexpr double kTangentLimit = 1.5707963268948966;
// A ring whose sweep is a whole turn, less the tolerance, or more is full: a
// whole turn rounded just below 2 pi has no radial ends.
inline constexpr double kWholeTurn = 2.0 * kPi - kTol;

// Arcs of one ellipse meet where the end angle of one and the start angle of
// the other (degrees, as the arc records hold them) differ by less than this,
// or by a whole turn less than this: the angles come out of the reduction of
// sweeps computed in radians, a few roundings of numbers below 360 apart.
inline constexpr double kJoinDegrees = 1e-9;

// The angle along an ellipse that covers kArcSlack along its curve (eight
// tolerances: a point of the curve found from another boundary is off the
// curve by a few of its roundings), over its smaller semi-axis, at least
// kArcAngleFloor (radians, a few roundings of an angle below 2 pi).
inline constexpr double kArcSlack = 8.0 * kTol;
inline constexpr double kArcAngleFloor = 1e-12;
// A point within the margin of an ellipse lies on its arc when its angle is
// within this (radians) of the arc: a point that near the whole ellipse and
// that far past an end is off the arc by far more than the margin.
inline constexpr double kNearArc = 0.01;
// Where pieces of curves of one ellipse are split: angles (radians, below
// 2 pi) closer than this are one; a stretch is that far from the next.
inline constexpr double kSameAngle = 1e-12;

// --- Rays --------------------------------------------------------------------
// A point is found inside a solid with curves by counting where rays from it
// cross the boundary. A ray that meets a corner or touches a curve would be
// counted wrong, and the next direction is tried: where it crosses a side
// this close to an end (as a part of the side), or an arc this close to an
// end (radians); where it meets an ellipse with a discriminant below
// kRayTouch B^2 + kRayTouchFloor (a double root, as far as the roundings of
// B^2 - 4AC tell).
inline constexpr double kRayCorner = 1e-9;
inline constexpr double kRayArcEnd = 1e-9;
inline constexpr double kRayTouch = 1e-12;
inline constexpr double kRayTouchFloor = 1e-14;
// A segment whose quadratic with an ellipse has a discriminant below zero
// by less than kGraze B^2 touches the ellipse (a double root lost to the
// rounding).
inline constexpr double kGraze = 1e-9;

// --- Join --------------------------------------------------------------------

// A line end that misses going on into another by less than kNearMiss times
// the tolerance may go on once the other's line has been joined into a longer
// one, whose direction tells more: another round of the join is worth it.
inline constexpr double kNearMiss = 4.0;

// --- Predicates ----------------------------------------------------------------

// Both coordinates differ by less than the tolerance. Symmetric: a - b and
// b - a round to values of one magnitude.
inline bool SamePoint(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) < kTol && std::fabs(ay - by) < kTol;
}

// The cross product a x b.
inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The power of two that brings m (a magnitude) into [1/2, 1): points scaled
// by it keep every sign and ratio, and their products neither overflow nor
// lose digits below the normal range; 1 for zero and for what is not finite.
inline double PowerOfTwoUnit(double m) {
  if (!(m > 0.0) || !std::isfinite(m)) return 1.0;
  // m = 1.f 2^(E - 1023) for its exponent field E, so the power is
  // 2^(1022 - E), made from its own exponent field where that is normal:
  // the library's frexp and ldexp are calls, and this is asked for at every
  // crossing and segment.
  uint64_t bits = 0;
  std::memcpy(&bits, &m, sizeof m);
  const int64_t field = static_cast<int64_t>(bits >> 52);
  if (field >= 1 && field <= 2044) {
    const uint64_t power = static_cast<uint64_t>(2045 - field) << 52;
    double out = 0.0;
    std::memcpy(&out, &power, sizeof out);
    return out;
  }
  int e = 0;
  std::frexp(m, &e);
  return std::ldexp(1.0, -e);
}

// std::floor(v) (up to the sign of a zero), without the library call that
// processors before SSE4.1, for which the programs are built, need for it:
// the cells of the indexes take one per coordinate looked up. A double of
// magnitude 2^52 or more is a whole number already (infinity and not a
// number come back as they are); below, truncation is exact.
inline double Floor(double v) {
  if (!(std::fabs(v) < 0x1p52)) return v;
  const double t = static_cast<double>(static_cast<int64_t>(v));
  return t > v ? t - 1.0 : t;
}

// The cross product (b - a) x (p - a): p's distance from the line through a
// and b times the length of b - a, positive where p lies left of a -> b. In
// double, the form every pass computes; Orientation gives its exact sign.
inline double LineCross(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// A point whose LineCross with a line of length len is `cross` lies within
// the tolerance of the line. Not a number is not within.
inline bool CrossWithin(double cross, double len) { return std::fabs(cross) <= kTol * len; }

// p lies within the tolerance of the line through a and b, len the length of
// b - a (as the caller has it).
inline bool OnLine(double ax, double ay, double bx, double by, double len, double px, double py) {
  return CrossWithin(LineCross(ax, ay, bx, by, px, py), len);
}

// Every value is finite.
inline bool AllFinite(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}
inline bool AllFinite(std::initializer_list<double> vs) {
  for (double v : vs) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// A flatness within the tolerance of 1: the ellipse is a circle, run
// counter-clockwise.
inline bool RoundFlatness(double h) { return std::fabs(h - 1.0) < kTol; }
// A flatness within the tolerance of 1 or -1: a circle, either way round.
inline bool CircleFlatness(double h) { return std::fabs(std::fabs(h) - 1.0) < kTol; }

// An ellipse as a carrier of curves: P(t) = (cx, cy) + Rot(k) . (r cos t,
// r h sin t), with c and s the cosine and sine of the tilt k. A negative
// flatness runs the same ellipse the other way. Left without initialisers,
// as the union's arcs that build on it are.
struct TEllipse {
  double cx, cy, r, h, c, s;
};

// Whether two ellipses are one: centres and radii within the tolerance, and a
// flatness of one magnitude (a flatness of the other sign runs the same
// ellipse the other way) with tilts that differ by a whole or a half turn (an
// ellipse turned half round is itself) up to an angle that moves no point of
// it by more than the tolerance; or circles (CircleFlatness) of any tilt.
inline bool SameEllipse(const TEllipse& a, const TEllipse& b) {
  if (!(std::fabs(a.cx - b.cx) <= kTol && std::fabs(a.cy - b.cy) <= kTol &&
        std::fabs(a.r - b.r) <= kTol)) {
    return false;
  }
  if (CircleFlatness(a.h) && CircleFlatness(b.h)) return true;
  if (a.h != b.h && a.h != -b.h) return false;
  const double sinTurn = a.s * b.c - a.c * b.s;  // the sine of the tilts' difference
  return std::fabs(sinTurn) * std::max(a.r, b.r) <= kTol;
}

// Radians to degrees and back, as the arc records and the passes convert.
inline double Degrees(double rad) { return rad * 180.0 / kPi; }
inline double Radians(double deg) { return deg / 180.0 * kPi; }

// Brings an angle in degrees into [0, 360) by whole turns (TraceReduceTurns,
// Tracer.h).
double ReduceTurns(double deg);

// Two angles in degrees meet: they differ by less than kJoinDegrees, or by
// a whole turn within it.
inline bool MeetDegrees(double a, double b) {
  const double gap = std::fabs(a - b);
  return gap < kJoinDegrees || std::fabs(gap - 360.0) < kJoinDegrees;
}

// --- Orientation -----------------------------------------------------------------

// The sign of (b - a) x (c - a), exactly, where Orientation's double value
// cannot tell it: from the signs of the differences where the two products'
// signs settle it, else by expansion arithmetic on the coordinates scaled by
// a power of two (the differences split into exact pairs by two-sum, their
// products into exact pairs by fma, and the sixteen parts summed without
// rounding). Exact for every finite input whose nonzero coordinates lie
// within a factor 2^400 of the largest in magnitude; 0 where a coordinate is
// not finite.
int OrientationExact(double ax, double ay, double bx, double by, double cx, double cy);

// The cross product (b - a) x (c - a) within a rounding or two of its own
// value, however far the points lie from the origin (the exact sum of
// OrientationExact, rounded): where c lies near the line but a and b far
// from c, the double form LineCross loses c's digits in c - a. Not a number
// where a coordinate is not finite.
double CrossAccurate(double ax, double ay, double bx, double by, double cx, double cy);

// Where the segment from sa to sb crosses the line through la and lb (ends
// on opposite sides of it): at A / (A - B) of the way from sa, A and B the
// signed areas of the ends against the line, all in double-double from the
// exact sums of OrientationExact, and the point rounded once. So a crossing
// far from the ends of sides far longer than its distance from the origin
// is known to its own roundings, not to theirs. False where a coordinate or
// the result is not finite, or the areas do not differ.
bool CrossingAccurate(const double la[2], const double lb[2], const double sa[2], const double sb[2],
                      double x[2]);

// The sign of the cross product (b - a) x (c - a), twice the signed area of
// the triangle abc: +1 where c lies left of the line from a to b (a, b, c
// counter-clockwise), -1 right of it, 0 on it, exactly (as for
// OrientationExact). The double value, LineCross(a, b, c), decides where it
// lies farther from zero than its rounding error can reach: (3 + 16 eps) eps,
// eps = 2^-53, times the sum of the two products' magnitudes (the bound of
// this form where the differences, the products and their difference each
// round once, the bound's own rounding included), while that sum neither
// overflows nor comes near the subnormal range; otherwise OrientationExact
// decides. Where the double value decides, its sign is LineCross's.
inline int Orientation(double ax, double ay, double bx, double by, double cx, double cy) {
  constexpr double kEps = 0x1p-53;
  constexpr double kBound = (3.0 + 16.0 * kEps) * kEps;
  // Above it, a product rounded into the subnormal range is off by less
  // than the bound's slack (16 eps^2 of the sum).
  constexpr double kLeast = 0x1p-960;
  const double left = (bx - ax) * (cy - ay), right = (by - ay) * (cx - ax);
  const double sum = std::fabs(left) + std::fabs(right);
  if (sum >= kLeast && sum < HUGE_VAL) {  // not for a sum that is not a number
    const double det = left - right, bound = kBound * sum;
    if (det > bound) return 1;
    if (-det > bound) return -1;
  }
  return OrientationExact(ax, ay, bx, by, cx, cy);
}

}  // namespace vexa_trace
