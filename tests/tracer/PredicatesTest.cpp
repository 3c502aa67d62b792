// The tracer's predicates (TracePredicates.h): a table of cases each for the
// tolerance tests, and the exact orientation against exact integer
// arithmetic where the double cross product gets the sign wrong.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TracePredicates.h"

namespace {

using namespace vexa_trace;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::string Hex(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

TEST(Predicates, SamePoint) {
  struct TCase {
    double ax, ay, bx, by;
    bool same;
  };
  const TCase cases[] = {
      {0, 0, 0, 0, true},
      {0, 0, 0.99e-10, -0.99e-10, true},
      {0, 0, 1e-10, 0, false},  // strictly below the tolerance
      {0, 0, 0, -1e-10, false},
      {5, 5, 5 + 0.5e-10, 5 - 0.5e-10, true},
      // Neighbouring doubles at a million lie farther apart than the tolerance.
      {1e6, 0, std::nextafter(1e6, 2e6), 0, false},
      {kNaN, 0, kNaN, 0, false},
      {kInf, 0, kInf, 0, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SamePoint(c.ax, c.ay, c.bx, c.by), c.same) << c.ax << " " << c.ay << " " << c.bx << " " << c.by;
    EXPECT_EQ(SamePoint(c.bx, c.by, c.ax, c.ay), c.same) << "reversed";
  }
}

TEST(Predicates, OnLine) {
  struct TCase {
    double ax, ay, bx, by, px, py;
    bool on;
  };
  const TCase cases[] = {
      {0, 0, 10, 0, 5, 0.9e-10, true},
      {0, 0, 10, 0, 5, 1.1e-10, false},
      {0, 0, 10, 0, 5, -1e-10, true},       // at the tolerance: on
      {0, 0, 10, 0, 20, 0.5e-10, true},     // the line, not the segment
      {0, 0, 3, 4, -0.4e-10, 0.3e-10, true},  // half a tolerance off a slanted line
      {0, 0, 3, 4, -1.6e-10, 1.2e-10, false},  // two tolerances off
      {1e6, 1e6, 1e6 + 3, 1e6 + 4, 1e6 + 1.5, 1e6 + 2, true},
      {0, 0, 10, 0, 5, kNaN, false},
  };
  for (const TCase& c : cases) {
    const double len = std::hypot(c.bx - c.ax, c.by - c.ay);
    EXPECT_EQ(OnLine(c.ax, c.ay, c.bx, c.by, len, c.px, c.py), c.on) << c.px << " " << c.py;
    // The cross product's sign tells the side; its magnitude the distance.
    const double cross = LineCross(c.ax, c.ay, c.bx, c.by, c.px, c.py);
    EXPECT_EQ(CrossWithin(cross, len), c.on);
  }
}

TEST(Predicates, FinitenessAndFlatness) {
  EXPECT_TRUE(AllFinite({}));
  EXPECT_TRUE(AllFinite({1.0, -1e308, 0.0}));
  EXPECT_FALSE(AllFinite({1.0, kInf}));
  EXPECT_FALSE(AllFinite({-kInf}));
  EXPECT_FALSE(AllFinite({kNaN, 1.0}));
  const double v[3] = {1.0, 2.0, kNaN};
  EXPECT_TRUE(AllFinite(v, 2));
  EXPECT_FALSE(AllFinite(v, 3));

  struct TCase {
    double h;
    bool round, circle;
  };
  const TCase cases[] = {
      {1.0, true, true},     {1.0 + 0.5e-10, true, true}, {1.0 - 0.5e-10, true, true},
      {1.0 + 2e-10, false, false}, {-1.0, false, true},  {-1.0 + 0.5e-10, false, true},
      {0.5, false, false},  {kNaN, false, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(RoundFlatness(c.h), c.round) << Hex(c.h);
    EXPECT_EQ(CircleFlatness(c.h), c.circle) << Hex(c.h);
  }
}

TEST(Predicates, PowerOfTwoUnitBringsMagnitudesIntoAHalfToOne) {
  const double cases[] = {1.0,     0.5,      0.75,    3.0,     1e-300,  4.9e-324, 2.2250738585072014e-308,
                          1e-310,  1e300,    0x1p1021, 0x1p1022, 0x1.fp1023, 1.7976931348623157e308,
                          0x1p-1021, 0x1p-1022, 2.5,     1e-10,   7e15};
  for (const double m : cases) {
    const double k = PowerOfTwoUnit(m);
    int e = 0;
    std::frexp(m, &e);
    EXPECT_EQ(k, std::ldexp(1.0, -e)) << Hex(m);
    if (std::isfinite(k) && k > 0.0 && std::isnormal(m * k)) {
      EXPECT_GE(m * k, 0.5) << Hex(m);
      EXPECT_LT(m * k, 1.0) << Hex(m);
    }
  }
  for (const double m : {0.0, -1.0, kNaN, kInf}) EXPECT_EQ(PowerOfTwoUnit(m), 1.0) << Hex(m);
}

TEST(Predicates, SameEllipse) {
  const auto ell = [](double cx, double cy, double r, double h, double tilt) {
    return TEllipse{cx, cy, r, h, std::cos(tilt), std::sin(tilt)};
  };
  const TEllipse base = ell(0, 0, 10, 0.5, 0.3);
  struct TCase {
    const char* what;
    TEllipse other;
    bool same;
  };
  const TCase cases[] = {
      {"itself", base, true},
      {"centre within the tolerance", ell(0.9e-10, -0.9e-10, 10, 0.5, 0.3), true},
      {"centre off", ell(2e-10, 0, 10, 0.5, 0.3), false},
      {"radius within", ell(0, 0, 10 + 0.5e-10, 0.5, 0.3), true},
      {"radius off", ell(0, 0, 10 + 3e-10, 0.5, 0.3), false},
      {"flatness of the other sign", ell(0, 0, 10, -0.5, 0.3), true},
      {"other flatness", ell(0, 0, 10, 0.5000001, 0.3), false},
      {"turned half round", ell(0, 0, 10, 0.5, 0.3 + kPi), true},
      {"turned a whole turn", ell(0, 0, 10, 0.5, 0.3 - kTwoPi), true},
      {"tilt moving points by 2e-11", ell(0, 0, 10, 0.5, 0.3 + 2e-12), true},
      {"tilt moving points by 2e-10", ell(0, 0, 10, 0.5, 0.3 + 2e-11), false},
      {"turned a quarter", ell(0, 0, 10, 0.5, 0.3 + kPi / 2), false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SameEllipse(base, c.other), c.same) << c.what;
    EXPECT_EQ(SameEllipse(c.other, base), c.same) << c.what << ", the other way";
  }
  // Circles, either way round, are one whatever their tilts; a flatness
  // that is not round is not a circle.
  EXPECT_TRUE(SameEllipse(ell(1, 2, 3, 1.0, 0.3), ell(1, 2, 3, -1.0 + 0.5e-10, 1.2)));
  EXPECT_FALSE(SameEllipse(ell(1, 2, 3, 1.0, 0.3), ell(1, 2, 3, 0.999, 0.3)));
}

TEST(Predicates, AnglesMeet) {
  struct TCase {
    double a, b;
    bool meet;
  };
  const TCase cases[] = {
      {90, 90, true},         {90, 90 + 0.5e-9, true}, {90, 90 + 2e-9, false},
      {0, 360 - 0.5e-9, true}, {360, 0, true},        {359.9999999, 0, false},
      {kNaN, 0, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(MeetDegrees(c.a, c.b), c.meet) << Hex(c.a) << " " << Hex(c.b);
    EXPECT_EQ(MeetDegrees(c.b, c.a), c.meet) << "reversed";
  }
  EXPECT_EQ(Degrees(kPi), 180.0);
  EXPECT_EQ(Radians(180.0), kPi);
}

int SignOf(double v) { return (v > 0.0) - (v < 0.0); }

// The sign the double cross product gives.
int NaiveOrientation(double ax, double ay, double bx, double by, double cx, double cy) {
  return SignOf(LineCross(ax, ay, bx, by, cx, cy));
}

// Orientation of a, b, c must be `want`, the same for the turned orders, and
// the reverse for the mirrored ones.
void ExpectOrientation(double ax, double ay, double bx, double by, double cx, double cy, int want) {
  const std::string at = Hex(ax) + " " + Hex(ay) + ", " + Hex(bx) + " " + Hex(by) + ", " + Hex(cx) + " " + Hex(cy);
  ASSERT_EQ(Orientation(ax, ay, bx, by, cx, cy), want) << at;
  ASSERT_EQ(Orientation(bx, by, cx, cy, ax, ay), want) << at << " turned";
  ASSERT_EQ(Orientation(cx, cy, ax, ay, bx, by), want) << at << " turned twice";
  ASSERT_EQ(Orientation(bx, by, ax, ay, cx, cy), -want) << at << " mirrored";
  ASSERT_EQ(Orientation(ax, ay, cx, cy, bx, by), -want) << at << " mirrored";
}

TEST(Orientation, Table) {
  struct TCase {
    const char* what;
    double ax, ay, bx, by, cx, cy;
    int sign;
  };
  const TCase cases[] = {
      {"counter-clockwise", 0, 0, 1, 0, 0, 1, 1},
      {"clockwise", 0, 0, 0, 1, 1, 0, -1},
      {"on one line", 0, 0, 1, 1, 2, 2, 0},
      {"on an axis", 0, 0, 1, 0, 5, 0, 0},
      {"two points one", 3, 4, 3, 4, 7, 9, 0},
      {"all points one", 3, 4, 3, 4, 3, 4, 0},
      {"half a unit off a line far out", 1e15, 1e15, 2e15, 2e15, 3e15, 3e15 + 0.5, 1},
      // Differences that overflow, and products that do.
      {"beyond the double range", -1e308, -1e308, 1e308, 1e308, 0, 1e200, 1},
      {"beyond, right", -1e308, -1e308, 1e308, 1e308, 1e200, 0, -1},
      {"beyond, on", -1e308, -1e308, 1e308, 1e308, 0, 0, 0},
      {"products below the subnormals", 0, 0, 1e-200, 1e-200, 2e-200, 2e-200 + 1e-215, 1},
      {"subnormal coordinates", 0, 0, 4e-323, 4e-323, 8e-323, 1e-322, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectOrientation(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.sign);
  }
  // Not finite: no decision.
  EXPECT_EQ(Orientation(0, 0, 1, 0, 0, kNaN), 0);
  EXPECT_EQ(Orientation(0, 0, kInf, 0, 0, 1), 0);
  EXPECT_EQ(OrientationExact(kInf, 0, 1, 0, 0, 1), 0);
}

// The classic failure grid: p a few ulps off the line y = x near (0.5, 0.5),
// seen against two points of the line. (q - p) x (r - p) is 12 (py - px) for
// q = (12, 12) and r = (24, 24), and py - px is exact; the double cross
// product taken about p gets its sign wrong at many grid points.
TEST(Orientation, FailureGridNearHalf) {
  const double u = 0x1p-53;
  int naiveWrong = 0;
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) {
      const double px = 0.5 + i * u, py = 0.5 + j * u;
      const int want = SignOf(py - px);
      ExpectOrientation(px, py, 12, 12, 24, 24, want);
      naiveWrong += NaiveOrientation(px, py, 12, 12, 24, 24) != want;
    }
  }
  EXPECT_GT(naiveWrong, 0) << "the grid no longer shows the double cross product failing";
}

// The same at large coordinates: the line y = x through points near 2^52
// and beyond, p on a grid of ulps around a point of it. The cross product is
// (w - v) (py - px) for the line's points (v, v) and (w, w).
TEST(Orientation, FailureGridFarOut) {
  int naiveWrong = 0;
  for (const double z : {1e15, 3.7e15, 9.1e15, 1e100}) {
    const double ulp = std::nextafter(z, HUGE_VAL) - z;
    const double v = z * 3.0 + ulp * 7.0, w = z * 7.0;
    for (int i = -16; i < 16; ++i) {
      for (int j = -16; j < 16; ++j) {
        const double px = z + i * ulp, py = z + j * ulp;
        const int want = SignOf(w - v) * SignOf(py - px);
        ExpectOrientation(px, py, v, v, w, w, want);
        naiveWrong += NaiveOrientation(px, py, v, v, w, w) != want;
      }
    }
  }
  EXPECT_GT(naiveWrong, 0);
}

// Random points near the line through two others, judged against exact
// 128-bit integer arithmetic: the coordinates are whole numbers below 2^61 of
// mixed magnitudes (doubles, so the large ones are multiples of powers of
// two), so that their differences round as well as their products; then the
// same scaled by powers of two (which keeps the sign), into overflow and into
// the range below the subnormals.
TEST(Orientation, RandomNearLinesAgainstIntegers) {
  std::mt19937_64 rng(20261218);
  std::uniform_int_distribution<int64_t> coord(-(int64_t{1} << 61), int64_t{1} << 61);
  std::uniform_int_distribution<int> shift(0, 40);
  std::uniform_int_distribution<int64_t> along(-(int64_t{1} << 21), 3 * (int64_t{1} << 20));
  std::uniform_int_distribution<int64_t> off(-2, 2);
  // A whole number as a double holds it, and gives back what it holds.
  const auto held = [](__int128 v) { return static_cast<int64_t>(static_cast<double>(static_cast<int64_t>(v))); };
  int naiveWrong = 0, zeros = 0;
  for (int n = 0; n < 20000; ++n) {
    const int64_t ax = held(coord(rng) >> shift(rng)), ay = held(coord(rng) >> shift(rng));
    const int64_t bx = held(coord(rng) >> shift(rng)), by = held(coord(rng) >> shift(rng));
    // c near the line: a + (b - a) k / 2^20, rounded, moved a little and held
    // by a double; every third exactly on it, at a whole multiple of b - a
    // (a double holds it where a and b are of one magnitude).
    const bool exact = n % 3 == 0;
    const int64_t k = exact ? along(rng) / (int64_t{1} << 20) * (int64_t{1} << 20) : along(rng);
    const auto on = [&](int64_t a, int64_t b) {
      const __int128 t = static_cast<__int128>(b - a) * k;
      return a + (t >= 0 ? t >> 20 : -((-t + ((__int128{1} << 20) - 1)) >> 20)) + (exact ? 0 : off(rng));
    };
    const __int128 ux = on(ax, bx), uy = on(ay, by);
    if (ux >= (__int128{1} << 62) || ux <= -(__int128{1} << 62) || uy >= (__int128{1} << 62) ||
        uy <= -(__int128{1} << 62)) {
      continue;
    }
    const int64_t cx = held(ux), cy = held(uy);
    const __int128 det = static_cast<__int128>(bx - ax) * (cy - ay) - static_cast<__int128>(by - ay) * (cx - ax);
    const int want = (det > 0) - (det < 0);
    zeros += want == 0;
    const auto d = [](int64_t v) { return static_cast<double>(v); };
    ExpectOrientation(d(ax), d(ay), d(bx), d(by), d(cx), d(cy), want);
    naiveWrong += NaiveOrientation(d(ax), d(ay), d(bx), d(by), d(cx), d(cy)) != want;
    for (int e : {-1000, -60, 60, 900}) {
      const auto s = [e](int64_t v) { return std::ldexp(static_cast<double>(v), e); };
      ExpectOrientation(s(ax), s(ay), s(bx), s(by), s(cx), s(cy), want);
    }
  }
  EXPECT_GT(naiveWrong, 100);
  EXPECT_GT(zeros, 100);
}

}  // namespace

// The cross product taken accurately where the double form loses the point's
// digits to far end points: the value is twice the triangle's area, within a
// rounding or two of it.
TEST(Orientation, CrossAccurateKeepsNearDigitsOfFarEnds) {
  struct TCase {
    double ax, ay, bx, by, cx, cy, cross;
  };
  const TCase cases[] = {
      // The line y = x through two far points, and points near the origin.
      {4.7e101, 4.7e101, -5e99, -5e99, 0.0, 0.5, -0.5 * (4.7e101 + 5e99)},
      {4.7e101, 4.7e101, -5e99, -5e99, 0.5, 0.0, 0.5 * (4.7e101 + 5e99)},
      {4.7e101, 4.7e101, -5e99, -5e99, 0.0, 0.0, 0.0},
      // Ordinary coordinates: the double form's value.
      {0.0, 0.0, 10.0, 0.0, 3.0, 2.0, 20.0},
      {1e15, 1e15, 1e15 + 4.0, 1e15, 1e15 + 1.0, 1e15 + 0.5, 2.0},
  };
  for (const TCase& c : cases) {
    const double got = CrossAccurate(c.ax, c.ay, c.bx, c.by, c.cx, c.cy);
    EXPECT_NEAR(got, c.cross, 4e-16 * std::fabs(c.cross)) << c.cx << " " << c.cy;
  }
  EXPECT_TRUE(std::isnan(CrossAccurate(INFINITY, 0, 1, 0, 0, 1)));
}

// A crossing of sides far longer than its distance from the origin, in
// double-double: near the origin it keeps its own digits, which the sides'
// far ends would round away (to about 5e-4 for ends at 5e13).
TEST(Orientation, CrossingAccurateKeepsTheCrossingsOwnDigits) {
  struct TCase {
    double la[2], lb[2], sa[2], sb[2], x, y, within;
  };
  const TCase cases[] = {
      // Along x = 0 from 4e12 to -5.3e13, across y = 0 from -5.15e16 to 5e14.
      {{-5.15e16, 0.0}, {5e14, 0.0}, {0.0, 4e12}, {0.0, -5.3e13}, 0.0, 0.0, 1e-15},
      // The diagonals of a square 2e15 across, about its corner far out.
      {{-1e15, -1e15}, {1e15, 1e15}, {-1e15, 1e15}, {1e15, -1e15}, 0.0, 0.0, 1e-15},
      // Ordinary coordinates: the crossing as drawn.
      {{0.0, 0.0}, {10.0, 0.0}, {3.0, -2.0}, {3.0, 6.0}, 3.0, 0.0, 1e-15},
      {{0.0, 1.0}, {4.0, 3.0}, {1.0, 0.0}, {1.0, 8.0}, 1.0, 1.5, 1e-15},
  };
  for (const TCase& c : cases) {
    double x[2] = {NAN, NAN};
    ASSERT_TRUE(CrossingAccurate(c.la, c.lb, c.sa, c.sb, x));
    EXPECT_NEAR(x[0], c.x, c.within);
    EXPECT_NEAR(x[1], c.y, c.within);
  }
  // Not finite, or parallel: no crossing.
  double x[2];
  const double far[2] = {INFINITY, 0.0}, o[2] = {0.0, 0.0}, e[2] = {1.0, 0.0}, u[2] = {0.0, 1.0},
               v[2] = {1.0, 1.0};
  EXPECT_FALSE(CrossingAccurate(o, e, far, u, x));
  EXPECT_FALSE(CrossingAccurate(o, e, u, v, x));
}
