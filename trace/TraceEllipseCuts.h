// Where the curves of two ellipses meet: every crossing and every touch of
// one curve with the other, found from the polynomial the meeting points
// solve rather than by sampling. Internal to the trace library; the union
// (TraceUnion.cpp) cuts its curves there.
#pragma once

#include "TracePredicates.h"

namespace vexa_trace {

// At most this many meeting points are given: two ellipses meet in four
// points at most, counted with their multiplicity, and the roundings of
// coordinates far from the origin may turn a touch into two crossings; never
// more than one a stretch between the breakpoints below.
inline constexpr int kMaxEllipseCuts = 8;

// Where the curve of b crosses or touches that of a, as a's parameters past
// t0: the points a(t0 + tau), tau in [0, span], span at most 2 pi, in
// increasing order of tau, into out; their number.
//
// b's implicit function along a, f(tau) = |b's own coordinates of
// a(t0 + tau)|^2 - 1, is k0 + k1 cos tau + k2 sin tau + k3 cos 2 tau +
// k4 sin 2 tau. On each half turn, [0, pi] and [pi, 2 pi], with u the
// tangent of half the angle from its middle, f (1 + u^2)^2 is a quartic in
// u, and u stays within [-1, 1] (a little beyond where extremes are looked
// for), where the quartic is well scaled. Its extremes, the roots of its
// derivative (isolated in turn by the roots of their own derivatives, and
// refined by Newton's steps within their brackets), split the turn into
// stretches along which f changes sign once at most; where it does, the
// crossing is found by halving in tau, with f worked out from a's point as
// the point is written. The curves touch where an extreme of f lies within
// kEllipseTouch of b's curve (|f| over the length of f's gradient): neighbouring
// extremes and ends of half turns within it are one touch, given once, at
// the extreme nearest to b's curve, and no crossing is looked for next to
// them (two crossings that close are one touch). At the very start of an arc
// of less than a whole turn, where it ends anyway, a touch may be missed.
// The numbers of steps bound only the time: no count of samples decides
// what is found.
//
// No point is given where b's curve lies within kEllipseTouch of a's all
// round (the two are one ellipse, written differently), nor where either
// ellipse has a number that is not finite.
int EllipseCuts(const TEllipse& a, double t0, double span, const TEllipse& b, double out[kMaxEllipseCuts]);

}  // namespace vexa_trace
