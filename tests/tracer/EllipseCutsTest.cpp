// Where two ellipses meet (TraceEllipseCuts.h): a table of pairs with the
// number of points where they cross or touch, each pair also turned, moved
// and scaled; every point given is judged on both curves by the ellipses'
// own equations. Then the union through the public trace: where a thin
// ellipse crosses another between two points that a search by 96 samples a
// turn would look at, and where ellipses touch.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "TraceEllipseCuts.h"
#include "TracePieceChecks.h"
#include "TracerTestUtil.h"

namespace {

using namespace vexa_trace;

constexpr double kDegree = std::numbers::pi / 180.0;

// An ellipse: centre, radius, flatness, tilt in degrees.
struct TOval {
  double x, y, r, h, tilt;
};

// The distance of (px, py) from the oval's curve, to first order: its
// equation's value over the length of its gradient.
double OffCurve(const TOval& o, double px, double py) {
  const double k = o.tilt * kDegree, dx = px - o.x, dy = py - o.y;
  const double u = (dx * std::cos(k) + dy * std::sin(k)) / o.r;
  const double v = (-dx * std::sin(k) + dy * std::cos(k)) / (o.r * o.h);
  return std::fabs(u * u + v * v - 1.0) / (2.0 * std::hypot(u / o.r, v / (o.r * o.h)));
}

struct TMeetCase {
  const char* name;
  TOval a, b;
  int meets;
  // What the count needs: nothing, coordinates whose roundings stay well
  // within the tolerance (a touch), or that too and sizes as given (a gap
  // near the tolerance).
  enum { kAny, kTouch, kAsGiven } needs;
};

// A needle 2 long and 0.002 wide across kBig's curve at its parameter t,
// along the curve's normal, its outer tip `out` beyond the curve: 1 centres
// it on the curve, 0.01 pokes its tip through. At t = 0.03 both crossings lie
// between two of 96 samples of a turn.
TOval Needle(double t, double out) {
  const double px = 10.0 * std::cos(t), py = 5.0 * std::sin(t);
  const double nx = std::cos(t) / 10.0, ny = std::sin(t) / 5.0, nl = std::hypot(nx, ny);
  const double tilt = std::atan2(ny, nx) / kDegree;
  return {px + (out - 1.0) * nx / nl, py + (out - 1.0) * ny / nl, 1.0, 0.001, tilt};
}

const TOval kBig{0.0, 0.0, 10.0, 0.5, 0.0};

const TMeetCase kMeetCases[] = {
    {"a needle across the curve between two samples", kBig, Needle(0.03, 1.0), 2, TMeetCase::kAny},
    {"a needle's tip through the curve", kBig, Needle(0.03, 0.01), 2, TMeetCase::kAny},
    {"a needle's tip through the curve at the start", kBig, Needle(0.0, 0.01), 2, TMeetCase::kAny},
    {"a needle's tip through the curve at half a turn", kBig, Needle(std::numbers::pi, 0.01), 2, TMeetCase::kAny},
    {"touching from outside", {0, 0, 2, 0.5, 0}, {5, 0, 3, 1.0 / 3.0, 0}, 1, TMeetCase::kTouch},
    {"touching from outside at half a turn", {0, 0, 2, 0.5, 0}, {-5, 0, 3, 1.0 / 3.0, 0}, 1, TMeetCase::kTouch},
    {"touching from inside", {0, 0, 2, 0.5, 0}, {1, 0, 1, 0.5, 0}, 1, TMeetCase::kTouch},
    {"touching from inside, round inside", {0, 0, 2, 0.5, 0}, {0, 0.5, 0.5, 1, 0}, 1, TMeetCase::kTouch},
    {"touching from inside at the top", {0, 0, 2, 0.5, 0}, {0, 0.25, 1, 0.75, 0}, 1, TMeetCase::kTouch},
    {"touching at both ends of the minor axis", {0, 0, 2, 0.5, 0}, {0, 0, 0.5, 2, 0}, 2, TMeetCase::kTouch},
    {"four crossings", {0, 0, 2, 0.5, 0}, {0, 0, 1, 2, 0}, 4, TMeetCase::kAny},
    {"four crossings, round one", {0, 0, 2, 0.5, 0}, {0, 0, 1.5, 1, 0}, 4, TMeetCase::kAny},
    {"two crossings", {0, 0, 2, 0.5, 0}, {2, 0, 1, 0.5, 20}, 2, TMeetCase::kAny},
    {"three meets: two crossings and a touch", {0, 0, 2, 0.5, 0}, {0, 0.5, 2, 0.75, 0}, 3, TMeetCase::kTouch},
    {"apart", {0, 0, 2, 0.5, 0}, {6, 1, 1, 0.3, 10}, 0, TMeetCase::kAny},
    {"nested apart", {0, 0, 2, 0.5, 0}, {0.1, 0, 1, 0.5, 5}, 0, TMeetCase::kAny},
    {"a gap of a thousand tolerances", {0, 0, 2, 0.5, 0}, {5 + 1e-7, 0, 3, 1.0 / 3.0, 0}, 0, TMeetCase::kAsGiven},
    {"a gap of one tolerance", {0, 0, 2, 0.5, 0}, {5 + 1e-10, 0, 3, 1.0 / 3.0, 0}, 1, TMeetCase::kAsGiven},
    {"one ellipse written two ways", {1, 2, 2, 0.5, 0}, {1, 2, 1, 2, 90}, 0, TMeetCase::kTouch},
};

struct TMove {
  const char* name;
  double turn, dx, dy, scale;
  // The roundings of the coordinates stay well within kEllipseTouch: not so
  // at ten million, where they alone (2e-9) move a touch further than that,
  // to two crossings or none.
  bool keepsTouches;
};

const TMove kMoves[] = {
    {"as it is", 0, 0, 0, 1, true},
    {"turned", 37, 0, 0, 1, true},
    {"turned and moved", -123, 250, -75, 1, true},
    {"far out", 10, 1e6, -2e6, 1, true},
    {"tiny", 15, 3e-6, 1e-6, 1e-6, true},
    {"huge", 200, 1e7, 0, 1e5, false},
};

TOval Moved(const TOval& o, const TMove& m) {
  const double k = m.turn * kDegree;
  const double x = o.x * m.scale, y = o.y * m.scale;
  return {x * std::cos(k) - y * std::sin(k) + m.dx, x * std::sin(k) + y * std::cos(k) + m.dy, o.r * m.scale,
          o.h, o.tilt + m.turn};
}

TEllipse Carrier(const TOval& o) {
  return TEllipse{o.x, o.y, o.r, o.h, std::cos(o.tilt * kDegree), std::sin(o.tilt * kDegree)};
}

TEST(EllipseCuts, FindEveryCrossingAndTouch) {
  for (const TMeetCase& c : kMeetCases) {
    for (const TMove& m : kMoves) {
      if (c.needs != TMeetCase::kAny && !m.keepsTouches) continue;
      if (c.needs == TMeetCase::kAsGiven && m.scale != 1.0) continue;
      const TOval a = Moved(c.a, m), b = Moved(c.b, m);
      SCOPED_TRACE(std::string(c.name) + ", " + m.name);
      // From the start and from a quarter turn on; in both directions.
      for (double t0 : {0.0, std::numbers::pi / 2.0}) {
        double tau[kMaxEllipseCuts];
        const int n = EllipseCuts(Carrier(a), t0, 2.0 * std::numbers::pi, Carrier(b), tau);
        std::string given;
        for (int i = 0; i < n; ++i) given.append(" ").append(trace_check::Num(tau[i]));
        EXPECT_EQ(n, c.meets) << "from " << t0 << ":" << given;
        // The position's own rounding: that of the coordinates, and of a's
        // and b's sizes.
        const double round = 1e-12 * (std::max(std::fabs(a.x), std::fabs(a.y)) + a.r);
        for (int i = 0; i < n; ++i) {
          if (i > 0) {
            EXPECT_LT(tau[i - 1], tau[i]);
          }
          const double t = t0 + tau[i], k = a.tilt * kDegree;
          const double u = a.r * std::cos(t), v = a.r * a.h * std::sin(t);
          const double px = a.x + u * std::cos(k) - v * std::sin(k), py = a.y + u * std::sin(k) + v * std::cos(k);
          EXPECT_LE(OffCurve(b, px, py), 4e-10 + round) << "point " << i;
          EXPECT_LE(OffCurve(a, px, py), 4e-10 + round) << "point " << i;
        }
      }
    }
  }
}

TEST(EllipseCuts, WithinAnArcOnly) {
  // The four crossings of kMeetCases, at a's parameters atan 2 and pi less,
  // and half a turn on: an arc from 1 through 3 radians holds two, one
  // through 5 radians three.
  const TEllipse a = Carrier({0, 0, 2, 0.5, 0}), b = Carrier({0, 0, 1, 2, 0});
  const double pi = std::numbers::pi, t1 = std::atan(2.0);
  double tau[kMaxEllipseCuts];
  ASSERT_EQ(EllipseCuts(a, 1.0, 2.0, b, tau), 2);
  EXPECT_NEAR(tau[0], t1 - 1.0, 1e-12);
  EXPECT_NEAR(tau[1], pi - t1 - 1.0, 1e-12);
  ASSERT_EQ(EllipseCuts(a, 1.0, 4.0, b, tau), 3);
  EXPECT_NEAR(tau[2], pi + t1 - 1.0, 1e-12);
  // Not a number anywhere: nothing.
  TEllipse bad = b;
  bad.h = std::nan("");
  EXPECT_EQ(EllipseCuts(a, 0.0, 2.0 * pi, bad, tau), 0);
}

// The union of a flat ellipse and a needle across its curve: each keeps the
// part outside the other, an arc from one crossing to the other.
TEST(EllipseCuts, UnionCutsAtCrossingsBetweenSamples) {
  for (double out : {1.0, 0.01}) {
    const TOval big = kBig, needle = Needle(0.03, out);
    TJGdata JG;
    tracer_test::AddCircle(JG, big.x, big.y, big.r, big.h, big.tilt * kDegree, 0, 0, 100);
    tracer_test::AddCircle(JG, needle.x, needle.y, needle.r, needle.h, needle.tilt * kDegree, 0, 0, 100);
    TraceOptions options;
    options.outline = true;
    const trace_check::Pieces p = trace_check::CollectPieces(JG, TraceSolids(JG, options));
    SCOPED_TRACE(out);
    ASSERT_EQ(p.arcs.size(), 2u);
    for (const TTraceArc& arc : p.arcs) {
      SCOPED_TRACE(trace_check::Describe(arc));
      EXPECT_FALSE(trace_check::Whole(arc));
      for (double at : {arc.sa, arc.ea}) {
        const trace_check::Pt q = trace_check::ArcPoint(arc, at);
        EXPECT_LE(OffCurve(big, q.x, q.y), 1e-9);
        EXPECT_LE(OffCurve(needle, q.x, q.y), 1e-9);
      }
    }
  }
}

// Ellipses that touch: the union's outline is the outer curves whole, with
// no sliver of a curve left at a touch.
TEST(EllipseCuts, UnionOfTouchingEllipsesLeavesNoSliver) {
  struct TCase {
    const char* name;
    TOval first, second;
    size_t whole;  // curves given whole; none given in part
  };
  const TCase cases[] = {
      {"a flat ellipse inside a circle, touching at both ends", {0, 0, 2, 1, 0}, {0, 0, 2, 0.5, 0}, 1},
      {"a circle inside a flat ellipse, touching at both sides", {0, 0, 2, 0.5, 30}, {0, 0, 1, 1, 0}, 1},
      {"a circle touching a flat ellipse from outside", {0, 0, 2, 0.5, 0}, {3, 0, 1, 1, 0}, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata JG;
    for (const TOval& o : {c.first, c.second}) {
      tracer_test::AddCircle(JG, o.x, o.y, o.r, o.h, o.tilt * kDegree, 0, 0, 100);
    }
    TraceOptions options;
    options.outline = true;
    const trace_check::Pieces p = trace_check::CollectPieces(JG, TraceSolids(JG, options));
    EXPECT_EQ(p.arcs.size(), c.whole);
    for (const TTraceArc& arc : p.arcs) EXPECT_TRUE(trace_check::Whole(arc)) << trace_check::Describe(arc);
  }
}

}  // namespace
