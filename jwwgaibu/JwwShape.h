// The shapes of entities as the reader, the record writers (S_...) and the
// builders (A_...) see them: the degeneracy tests the writers and builders
// share, so that what the one drops the other refuses; the reader's reduction
// of polygon solids beside them; the record codes of the text variants and the
// length a dimension with a blank text gets. Internal to the library.
#pragma once

#include <cmath>
#include <cstdint>

#include "MyFunc.h"

namespace jwwshape {

// The tolerance of every degeneracy test of the writers and builders, in
// drawing units. It is coarser than the reader's (kReadTol below), so that a
// figure the writers keep is never reduced when its record is read back, apart
// from what rounding to the reply's digits does.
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

// Reduces a quadrilateral as its coinciding corners make it; the first test
// that holds decides. With two neighbouring corners in one place it is the
// triangle of the other three, handed to triangle(x1, y1, x2, y2, x3, y3); with
// two diagonal corners in one place it has no area and goes nowhere. True when
// it stays whole, for the caller to take as it stands. The record writer
// (S_Solid4) and the builder (A_Solid4) both reduce through here, so that they
// keep and drop alike.
template <class Triangle>
bool ReduceQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4, Triangle triangle) {
  const double x[4] = {x1, x2, x3, x4};
  const double y[4] = {y1, y2, y3, y4};
  auto same = [&](int a, int b) { return SamePoint(x[a], y[a], x[b], y[b]); };
  auto corners = [&](int i, int j, int k) {
    triangle(x[i], y[i], x[j], y[j], x[k], y[k]);
    return false;
  };
  if (same(0, 1)) return corners(0, 2, 3);
  if (same(0, 2)) return false;
  if (same(0, 3)) return corners(0, 1, 2);
  if (same(1, 2)) return corners(0, 1, 3);
  if (same(1, 3)) return false;
  if (same(2, 3)) return corners(0, 1, 2);
  return true;
}

// --- Polygon solids as the reader takes them ---------------------------------

// The reader's tolerance for coinciding corners of a solid record, inclusive:
// it classifies a record as the host does when it reads one, so that a file
// reads to the kinds and corners the host shows. It is finer than the
// writers' kTol, which decides what is worth writing at all.
inline constexpr double kReadTol = 1e-12;

inline bool SameCorner(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) <= kReadTol && std::fabs(ay - by) <= kReadTol;
}

// What a solid record of n corners (2, 3 or 4) becomes in the reader: the
// corners it keeps (corners 2, 3 or 4), given by their indices i, j, k, l
// into the record's corners 0..n-1. Unlike the writers' ReduceQuad, nothing is
// dropped: a figure whose corners meet becomes a two-corner solid. The first
// test that holds decides.
struct ReadShape {
  int corners;
  int i, j, k, l;
};

inline ReadShape ReduceRead(int n, const double (&x)[4], const double (&y)[4]) {
  auto same = [&](int a, int b) { return SameCorner(x[a], y[a], x[b], y[b]); };
  if (n == 2) return {2, 0, 1, 0, 0};
  if (n == 3) {
    if (same(0, 1)) return {2, 0, 2, 0, 0};
    if (same(1, 2)) return {2, 0, 1, 0, 0};
    return {3, 0, 1, 2, 0};
  }
  const bool p12 = same(0, 1), p13 = same(0, 2), p23 = same(1, 2), p24 = same(1, 3);
  const bool p34 = same(2, 3), p14 = same(0, 3);
  if (p12 && p13) return {2, 0, 3, 0, 0};
  if (p23 && p24) return {2, 0, 1, 0, 0};
  if (p12 && p34) return {2, 0, 2, 0, 0};
  if (p14 || p24 || p34) return {3, 0, 1, 2, 0};
  if (p13 || p23) return {3, 0, 1, 3, 0};
  if (p12) return {3, 0, 2, 3, 0};
  return {4, 0, 1, 2, 3};
}

// --- Texts and dimensions -------------------------------------------------------

// The record code of each text variant, by TJwwEntText::no.
inline constexpr const char16_t* kTextCodes[10] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                   u"cp", u"ct", u"ck", u"cz", u"c2"};

// The length of a dimension line as the text of a dimension whose own text is
// blank: rounded to the nearest multiple of 1e-10, halves up, worked out in
// extended precision and reduced to a double only at the end. trunc keeps
// infinities and NaN as they are.
inline double DimLength(double lx1, double ly1, double lx2, double ly2) {
  const long double d = MyDistance(lx1, ly1, lx2, ly2);
  const long double step = 1e-10L;
  return static_cast<double>(std::trunc(d / step + 0.5L) * step);
}

}  // namespace jwwshape
