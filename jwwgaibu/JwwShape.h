// Degenerate geometry: the tests that the record writers (S_...) and the
// builders (A_...) share, so that what the one drops the other refuses.
// Internal to the library.
#pragma once

#include <cmath>

namespace jwwshape {

// The tolerance of every degeneracy test, in drawing units.
inline constexpr double kTol = 1e-10;

// Two points coincide when both coordinates differ by less than the tolerance.
inline bool SamePoint(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) < kTol && std::fabs(ay - by) < kTol;
}

inline bool NearZero(double v) { return std::fabs(v) <= kTol; }

// A ring needs a flatness and an inner radius strictly between the tolerance
// and the outer radius less it.
inline bool RingDegenerate(double r, double h, double ri) {
  return r <= kTol || ri <= kTol || ri >= r - kTol || NearZero(h);
}

// What a quadrilateral with coinciding corners becomes: the whole figure
// (corners 4), the triangle of corners i, j, k (corners 3), or nothing when
// two diagonal corners meet (corners 0). The first test that holds decides.
struct QuadShape {
  int corners;
  int i, j, k;
};

inline QuadShape ReduceQuad(const double (&x)[4], const double (&y)[4]) {
  auto same = [&](int a, int b) { return SamePoint(x[a], y[a], x[b], y[b]); };
  if (same(0, 1)) return {3, 0, 2, 3};
  if (same(0, 2)) return {0, 0, 0, 0};
  if (same(0, 3)) return {3, 0, 1, 2};
  if (same(1, 2)) return {3, 0, 1, 3};
  if (same(1, 3)) return {0, 0, 0, 0};
  if (same(2, 3)) return {3, 0, 1, 2};
  return {4, 0, 1, 2};
}

}  // namespace jwwshape
