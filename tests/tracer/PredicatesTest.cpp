// The tracer's predicates (TracePredicates.h): a table of cases each for the
// tolerance tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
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

}  // namespace
