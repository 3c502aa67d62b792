// The tracer's predicates that are not written inline (TracePredicates.h):
// the reduction of angles by whole turns, and the exact orientation.

#include "TracePredicates.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <tuple>

#include "Tracer.h"

namespace vexa_trace {

double ReduceTurns(double deg) {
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

namespace {

// A number as the unevaluated sum hi + lo of two doubles, lo no larger than
// half an ulp of hi.
struct TTwo {
  double hi, lo;
};

// a - b exactly (no overflow).
TTwo TwoDiff(double a, double b) {
  const double x = a - b;
  const double bv = a - x, av = x + bv;
  return TTwo{x, (a - av) + (bv - b)};
}

// a + b exactly (no overflow).
TTwo TwoSum(double a, double b) {
  const double x = a + b;
  const double bv = x - a, av = x - bv;
  return TTwo{x, (a - av) + (b - bv)};
}

// a * b exactly, while the product's error is not in the subnormal range:
// the fused multiply-add rounds once, so a * b - x is exact.
TTwo TwoProduct(double a, double b) {
  const double x = a * b;
  return TTwo{x, std::fma(a, b, -x)};
}

// An exact sum of doubles, kept as parts that do not overlap, in increasing
// magnitude, none zero: the sign of the sum is that of its largest part.
class TExactSum {
 public:
  void Add(double b) {
    if (b == 0.0) return;
    // Each part in turn taken into the running sum, the error of each step
    // kept as a part (Grow-Expansion, zeros left out).
    double q = b;
    int m = 0;
    for (int i = 0; i < n_; ++i) {
      const TTwo s = TwoSum(q, part_[i]);
      q = s.hi;
      if (s.lo != 0.0) part_[m++] = s.lo;
    }
    if (q != 0.0) part_[m++] = q;
    assert(m <= kMost);
    n_ = m;
    assert(Increasing());
  }
  void Add(TTwo v) {
    Add(v.lo);
    Add(v.hi);
  }
  int Sign() const { return n_ == 0 ? 0 : (part_[n_ - 1] > 0.0 ? 1 : -1); }
  // The sum rounded: the parts added from the smallest up, which do not
  // overlap, so that it is within a rounding or two of the exact sum.
  double Value() const {
    double v = 0.0;
    for (int i = 0; i < n_; ++i) v += part_[i];
    return v;
  }

  // The sum as hi + lo, within a few units of 2^-104 of itself: the parts
  // added from the smallest up in double-double.
  TTwo Two() const;

  // The parts grow strictly in magnitude (as parts that do not overlap do).
  bool Increasing() const {
    for (int i = 0; i + 1 < n_; ++i) {
      if (!(std::fabs(part_[i]) < std::fabs(part_[i + 1]))) return false;
    }
    return true;
  }

 private:
  static constexpr int kMost = 16;  // parts added, and so parts kept, at the most
  double part_[kMost];
  int n_ = 0;
};

int SignOf(double v) { return (v > 0.0) - (v < 0.0); }

// Double-double arithmetic: each result within a few units of 2^-104 of the
// exact result of its operands (no overflow).
TTwo QuickTwoSum(double a, double b) {  // |a| >= |b|
  const double x = a + b;
  return TTwo{x, b - (x - a)};
}
TTwo TwoAdd(TTwo a, TTwo b) {
  const TTwo s = TwoSum(a.hi, b.hi);
  return QuickTwoSum(s.hi, s.lo + a.lo + b.lo);
}
TTwo TwoNegate(TTwo a) { return TTwo{-a.hi, -a.lo}; }
TTwo TwoMultiply(TTwo a, TTwo b) {
  const TTwo p = TwoProduct(a.hi, b.hi);
  return QuickTwoSum(p.hi, p.lo + a.hi * b.lo + a.lo * b.hi);
}
TTwo TwoDivide(TTwo a, TTwo b) {
  const double q1 = a.hi / b.hi;
  const TTwo r = TwoAdd(a, TwoNegate(TwoMultiply(TTwo{q1, 0.0}, b)));
  const double q2 = r.hi / b.hi;
  const TTwo r2 = TwoAdd(r, TwoNegate(TwoMultiply(TTwo{q2, 0.0}, b)));
  const double q3 = r2.hi / b.hi;
  return TwoAdd(QuickTwoSum(q1, q2), TTwo{q3, 0.0});
}

TTwo TExactSum::Two() const {
  TTwo v{0.0, 0.0};
  for (int i = 0; i < n_; ++i) v = TwoAdd(v, TTwo{part_[i], 0.0});
  return v;
}

}  // namespace

namespace {

// (b - a) x (c - a) as an exact sum, of the coordinates scaled by 2^-e (the
// sum scaled by 2^-2e): the differences split into exact pairs by two-sum,
// their products into exact pairs by fma, and the sixteen parts summed
// without rounding. Exact for finite coordinates within a factor 2^400 of
// the largest in magnitude.
TExactSum CrossSum(double ax, double ay, double bx, double by, double cx, double cy, int& e) {
  // Scaled by a power of two (exact, and the sign of the value stays) so
  // that the largest magnitude lies in [1/2, 1): differences stay below 2 and
  // products below 4, and a coordinate within 2^400 of the largest keeps all
  // its digits, so that every part below stays out of the subnormal range.
  e = 0;
  std::frexp(std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by), std::fabs(cx),
                       std::fabs(cy)}),
             &e);
  const auto scale = [e](double v) { return std::ldexp(v, -e); };
  const double sax = scale(ax), say = scale(ay);
  const TTwo dx1 = TwoDiff(scale(bx), sax), dy2 = TwoDiff(scale(cy), say);
  const TTwo dy1 = TwoDiff(scale(by), say), dx2 = TwoDiff(scale(cx), sax);
  TExactSum sum;
  for (const auto& [p, q, sign] : {std::tuple{dx1, dy2, 1.0}, std::tuple{dy1, dx2, -1.0}}) {
    for (double u : {p.lo, p.hi}) {
      for (double v : {q.lo, q.hi}) {
        const TTwo t = TwoProduct(u, v);
        sum.Add(TTwo{sign * t.hi, sign * t.lo});
      }
    }
  }
  return sum;
}

}  // namespace

int OrientationExact(double ax, double ay, double bx, double by, double cx, double cy) {
  if (!AllFinite({ax, ay, bx, by, cx, cy})) return 0;
  // The signs of the two products (b - a).x (c - a).y and (b - a).y (c - a).x
  // are those of the differences, exactly (a difference is zero only between
  // equal values, and overflow keeps the sign): where one product is zero, or
  // they have opposite signs, they settle the sign of their difference.
  const int left = SignOf(bx - ax) * SignOf(cy - ay);
  const int right = SignOf(by - ay) * SignOf(cx - ax);
  if (left == 0 || right == 0 || left != right) return SignOf(left - right);
  int e = 0;
  return CrossSum(ax, ay, bx, by, cx, cy, e).Sign();
}

bool CrossingAccurate(const double la[2], const double lb[2], const double sa[2], const double sb[2],
                      double x[2]) {
  if (!AllFinite({la[0], la[1], lb[0], lb[1], sa[0], sa[1], sb[0], sb[1]})) return false;
  // The signed areas of the segment's ends against the line, each from its
  // exact sum and scaled back by its own power of two.
  int ea = 0, eb = 0;
  const TTwo a0 = CrossSum(la[0], la[1], lb[0], lb[1], sa[0], sa[1], ea).Two();
  const TTwo b0 = CrossSum(la[0], la[1], lb[0], lb[1], sb[0], sb[1], eb).Two();
  const TTwo a{std::ldexp(a0.hi, 2 * ea), std::ldexp(a0.lo, 2 * ea)};
  const TTwo b{std::ldexp(b0.hi, 2 * eb), std::ldexp(b0.lo, 2 * eb)};
  const TTwo d = TwoAdd(a, TwoNegate(b));
  if (!(d.hi != 0.0) || !std::isfinite(d.hi) || !std::isfinite(a.hi)) return false;
  const TTwo t = TwoDivide(a, d);
  for (int i = 0; i < 2; ++i) {
    const TTwo along = TwoDiff(sb[i], sa[i]);
    const TTwo v = TwoAdd(TTwo{sa[i], 0.0}, TwoMultiply(t, along));
    x[i] = v.hi + v.lo;
  }
  return std::isfinite(x[0]) && std::isfinite(x[1]);
}

double CrossAccurate(double ax, double ay, double bx, double by, double cx, double cy) {
  if (!AllFinite({ax, ay, bx, by, cx, cy})) return NAN;
  int e = 0;
  const double scaled = CrossSum(ax, ay, bx, by, cx, cy, e).Value();
  return std::ldexp(scaled, 2 * e);
}

}  // namespace vexa_trace

double TraceReduceTurns(double deg) { return vexa_trace::ReduceTurns(deg); }
