// Scenes that are hard on the geometry passes (a solid drawn ten thousand
// times, two hundred circles and two hundred quadrilaterals through one point, tangent circles, nearly
// parallel sides, huge and tiny coordinates, sides far longer than the
// circles they touch), traced with each option set:
// the trace ends, gives every number finite, gives the same model twice, and
// writes only pieces of solids' boundaries, none two over one another where
// the options keep pieces apart.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "TracePieceChecks.h"
#include "TracerTestUtil.h"

namespace {

using tracer_test::AddCircle;
using tracer_test::AddQuad;
using tracer_test::AddRing;
using tracer_test::AddTri;

struct TScene {
  const char* name;
  std::function<void(TJGdata&)> fill;
  double scale;  // the size of the coordinates, for the tolerances
};

const TScene kScenes[] = {
    {"a quadrilateral ten thousand times",
     [](TJGdata& JG) {
       for (int i = 0; i < 10000; ++i) AddQuad(JG, 0, 0, 10, 0, 12, 7, -1, 5);
       AddQuad(JG, 5, 2, 20, 2, 20, 3, 5, 3);
     },
     20},
    // Every circle crosses every other: the parts grow with the square of
    // the circles, and the solids asked about each part with it.
    {"two hundred circles through one point",
     [](TJGdata& JG) {
       for (int i = 0; i < 200; ++i) {
         const double a = 2 * std::numbers::pi * i / 200;
         AddCircle(JG, 5 * std::cos(a), 5 * std::sin(a), 5, 1, 0, 0, 0, 100);
       }
     },
     10},
    {"tangent circles and rings",
     [](TJGdata& JG) {
       AddCircle(JG, 0, 0, 5, 1, 0, 0, 0, 100);
       AddCircle(JG, 10, 0, 5, 1, 0, 0, 0, 100);
       AddCircle(JG, 3, 0, 2, 1, 0, 0, 0, 100);  // inside the first, touching it
       AddRing(JG, false, 0, 10, 5, 1, 0, 0, 0, 3);
       AddRing(JG, true, 0, 10, 3, 1, 0, 0, 0, 1);  // its outer circle on the first's inner
     },
     20},
    {"nearly parallel sides",
     [](TJGdata& JG) {
       for (int i = 0; i < 50; ++i) {
         const double d = i * 1e-11;
         AddQuad(JG, 0, d, 1000, 3 * d, 1000, 10 + d, 0, 10);
       }
     },
     1000},
    {"huge and tiny coordinates",
     [](TJGdata& JG) {
       AddQuad(JG, -1e15, -1e15, 1e15, -1e15, 1e15, 1e15, -1e15, 1e15);
       AddQuad(JG, 0, 0, 1e-9, 0, 1e-9, 1e-9, 0, 1e-9);
       AddCircle(JG, 1e14, 0, 1e14, 1, 0, 0, 0, 100);
       AddQuad(JG, 1e300, 0, 1.5e300, 0, 1.5e300, 1e300, 1e300, 1e300);
     },
     1e15},
    {"huge and tiny polygons",
     [](TJGdata& JG) {
       AddQuad(JG, -1e15, -1e15, 1e15, -1e15, 1e15, 1e15, -1e15, 1e15);
       AddQuad(JG, 0, 0, 1e-9, 0, 1e-9, 1e-9, 0, 1e-9);
       AddQuad(JG, 1e300, 0, 1.5e300, 0, 1.5e300, 1e300, 1e300, 1e300);
       AddQuad(JG, 1.2e300, -1e299, 1.3e300, -1e299, 1.3e300, 2e300, 1.2e300, 2e300);
     },
     1e15},
    // Sides 1e12 long that touch a small circle, or pass within the
    // tolerance of it, where their foot on it is found: the crossings and
    // touches lose no digits to the sides' length. One side runs out and
    // back along y = 0.
    {"a circle touching sides far longer than it",
     [](TJGdata& JG) {
       AddTri(JG, 0, 0, 1e12, 0, 0, 1);
       AddTri(JG, 0, 0, 1e12, 0, 1e12, -1);
       AddCircle(JG, 0.5, 0.5, 0.5, 1, 0, 0, 0, 100);
       AddQuad(JG, -7.5e4, 2, 5e3, 2, 0, 2, 0, 6e4);
       AddCircle(JG, 0, 2.5, 0.25, 1, 0, 0, 0, 100);
       AddQuad(JG, 5e11, 5e11, 2.7e13, 0, 4e-12, -4e-12, 0, -8.5e12);
       AddRing(JG, true, -14.5, -1, 0.25, 1, 0, 0, 0, 0);
     },
     1e13},
    // Rings whose inner radius exceeds the outer, or whose curves run
    // opposite ways (a negative flatness): their boundaries close only with
    // some curves taken against their fill.
    {"rings drawn the other way round",
     [](TJGdata& JG) {
       AddRing(JG, false, 0, 0, 0.25, 1, 0, 5.76, 0.26, 1);
       AddRing(JG, true, 0, 0, 0.25, -1, -3.665, -3.665, 1.276, 11.5);
       AddQuad(JG, 0, 0, 32, -2, -2, -2, -2, -2);
       AddTri(JG, 0, 28, 32, 0, 14, 0);
     },
     40},
    // A sector drawn from its circle's farthest right point, on a side of a
    // triangle through its centre, 5e5 out: its radial edge ends a rounding
    // (1.2e-10) off the side and off the circle's extreme as worked out
    // apart.
    {"a sector starting at its circle's extreme on a side, 5e5 out",
     [](TJGdata& JG) {
       AddQuad(JG, 0, 135000, 0, 0, 0, -535000, -535000, -535000);
       AddRing(JG, true, -535000, -535000, 375000, -1, -1.5707963267948966, -1.5707963267948966,
               1.308996938995747, 265000);
     },
     1e6},
    // Two sides 5e13 and 5e16 long cross at the origin, a corner of a small
    // triangle lies 5.7e-12 from it: worked out from the sides' far ends, the
    // crossing would round 5e-4 off the longer side's line.
    {"huge sides crossing beside a small triangle's corner",
     [](TJGdata& JG) {
       AddTri(JG, -22.5, -22.499999999996, -22.500000000004, 0, 4e-12, -4e-12);
       AddQuad(JG, 0, 4e12, 0, 4e12, 0, -5.3e13, 5e11, 5e11);
       AddQuad(JG, -5.15e16, 0, 5e14, 0, 0, -3.15e16, -3.15e16, -3.15e16);
     },
     1e17},
    // A side from (-5.5e101, 1e100) crosses two sides of the third
    // quadrilateral near (0, 4.3e98), 1.4e70 apart across the one along
    // x = 0: far within a rounding of that side, though not within the
    // tolerance of its box.
    {"a side 5e101 long crossing beside a side along an axis",
     [](TJGdata& JG) {
       AddQuad(JG, 0, 16.5, -23, 16.5, 16.5, 16.5, -17, -17);
       AddQuad(JG, 0, 4e-12, -5.5e101, -5.5e101, -5.5e101, 1e100, 2.5e100, 4e-12);
       AddQuad(JG, 0, 1e100, -4e-12, -6.3e101, 6.5e100, 6.5e100, 0, 4e-12);
     },
     6.3e101},
    // Two rings of one ellipse (centres 4e-12 apart), whose arcs' parameters
    // start a whole turn apart: the second takes the first's split points
    // on its own parameter.
    {"two rings of one ellipse whose parameters start a turn apart",
     [](TJGdata& JG) {
       AddQuad(JG, 10.5, -0.5, -0.5, 57.5, 53, 53, 53, -53.5);
       AddCircle(JG, -53.5, -59.999999999996, 32.5, 1, 1.8325957145940459, -1.0799224746714913,
                 -0.26179938779914941, 100);
       AddRing(JG, true, -28.5, -28.499999999996, 50, 0.25, -1.308996938995747, -1.308996938995747,
               -0.78539816339744828, 60.5);
       AddRing(JG, true, -28.5, -28.5, 50, 0.25, -1.308996938995747, -1.308996938995747,
               -0.78539816339744828, 49.75);
     },
     100},
    // The two halves of the ellipse and of the circle leave both ends of
    // the axis with one tangent, and with the same two ends: lenses whose
    // sides only their curvature tells apart.
    {"an ellipse inside a circle, touching it at both ends of its axis",
     [](TJGdata& JG) {
       AddCircle(JG, 50.5, 50.5, 25.5, 0.25, 0, 0, 1.5707963267948966, 100);
       AddCircle(JG, 50.5, 50.5, 25.5, -1, 0.52359877559829882, 0.52359877559829882,
                 6.2831853071795862, 100);
       AddCircle(JG, 50.5, 50.5, 25.5, 0.5, 1.0471975511965976, 0, 0, 0);
     },
     100},
    // Every fan blade crosses the ones beside it near the centre, and all
    // meet at one point.
    {"two hundred thin quadrilaterals through one point",
     [](TJGdata& JG) {
       for (int i = 0; i < 200; ++i) {
         const double a = std::numbers::pi * i / 200, c = std::cos(a), s = std::sin(a);
         AddQuad(JG, -10 * c, -10 * s, 0, 0, 10 * c - 0.1 * s, 10 * s + 0.1 * c, 10 * c, 10 * s);
       }
     },
     10},
};

struct TSet {
  const char* name;
  TraceOptions options;
};

const TSet kSets[] = {
    {"plain", {}},
    {"merge-overlaps", {.merge = true}},
    {"outline", {.outline = true}},
    {"colour-borders", {.outline = true, .colours = true}},
    {"outline join", {.outline = true, .join = true}},
    {"join", {.join = true}},
    {"outline arrangement", {.outline = true, .arrangement = true}},
    {"colour-borders arrangement", {.outline = true, .colours = true, .arrangement = true}},
    {"outline join arrangement", {.outline = true, .join = true, .arrangement = true}},
};

TEST(TraceRobustness, HardScenesTraceSoundly) {
  for (const TScene& scene : kScenes) {
    TJGdata JG;
    JG.S_Init();
    scene.fill(JG);
    const trace_check::Boundaries bounds = trace_check::SolidBoundaries(JG);
    for (const TSet& set : kSets) {
      SCOPED_TRACE(std::string(scene.name) + ", " + set.name);
      const TTrace trace = TraceSolids(JG, set.options);
      const TTrace again = TraceSolids(JG, set.options);
      const trace_check::Pieces p = trace_check::CollectPieces(JG, trace);
      const trace_check::Pieces q = trace_check::CollectPieces(JG, again);
      ASSERT_EQ(p.lines.size(), q.lines.size());
      ASSERT_EQ(p.arcs.size(), q.arcs.size());
      for (size_t i = 0; i < p.lines.size(); ++i) {
        const TTraceSeg& s = p.lines[i];
        ASSERT_TRUE(std::isfinite(s.x1) && std::isfinite(s.y1) && std::isfinite(s.x2) &&
                    std::isfinite(s.y2))
            << trace_check::Describe(s);
        ASSERT_EQ(trace_check::Describe(s), trace_check::Describe(q.lines[i]));
      }
      for (size_t i = 0; i < p.arcs.size(); ++i) {
        ASSERT_EQ(trace_check::Describe(p.arcs[i]), trace_check::Describe(q.arcs[i]));
      }
      EXPECT_EQ(trace_check::FindOffBoundary(p, bounds, 1e-7 * scene.scale, 1e-6), "");
      if (set.options.outline && scene.scale <= 1e3) {  // where rounding stays far below the tolerances
        EXPECT_EQ(trace_check::FindOverlap(p, 2e-11, 1e-9, 1e-6), "");
      }
    }
  }
}

// A strip of unit squares whose top side turns by 5e-11 halfway: each piece
// goes on from the one before within the tolerance, but the whole side does
// not, so the join cuts it once near the turn. The stretch before the turn
// is thousands of pieces long, which the join must not look over once per
// piece. The same from the arrangement, which joins its own lines.
TEST(TraceRobustness, JoinCutsALongSideThatTurnsWithinTheTolerance) {
  constexpr int kHalf = 3000;
  constexpr double kTurn = 5e-11;
  TJGdata JG;
  JG.S_Init();
  auto top = [&](int x) { return 10.0 + (x > kHalf ? (x - kHalf) * kTurn : 0.0); };
  for (int i = 0; i < 2 * kHalf; ++i) AddQuad(JG, i, 0, i + 1, 0, i + 1, top(i + 1), i, top(i));
  for (const bool arrangement : {false, true}) {
    SCOPED_TRACE(arrangement ? "arrangement" : "union");
    const trace_check::Pieces p = trace_check::CollectPieces(
        JG, TraceSolids(JG, {.outline = true, .join = true, .arrangement = arrangement}));
    ASSERT_EQ(p.lines.size(), 5u);  // the bottom, two ends, the top in two
    int topLines = 0;
    for (const TTraceSeg& s : p.lines) {
      if (std::min(s.y1, s.y2) < 5.0) continue;
      ++topLines;
      // Each lies along the top within the tolerance at the turn.
      const double a = std::min(s.x1, s.x2), b = std::max(s.x1, s.x2);
      if (a < kHalf && b > kHalf) {
        const double at = s.y1 + (s.y2 - s.y1) * (kHalf - s.x1) / (s.x2 - s.x1);
        EXPECT_LE(std::fabs(at - 10.0), 1e-10) << trace_check::Describe(s);
      }
    }
    EXPECT_EQ(topLines, 2);
  }
}

// 72 triangles of two colours in turn round one point, their far corners
// the whole points of a square's sides: every radius is a border, and the
// join of the arrangement makes each two opposite ones a diameter across the
// point where all 72 meet (however many meet there), and each side of the
// square one line through the points where radii meet it.
TEST(TraceRobustness, ArrangementJoinGoesOnWhereManyBordersMeet) {
  std::vector<std::array<int, 2>> corner;
  for (int k = -9; k < 9; ++k) corner.push_back({k, -9});
  for (int k = -9; k < 9; ++k) corner.push_back({9, k});
  for (int k = 9; k > -9; --k) corner.push_back({k, 9});
  for (int k = 9; k > -9; --k) corner.push_back({-9, k});
  TJGdata JG;
  JG.S_Init();
  for (size_t k = 0; k < corner.size(); ++k) {
    const std::array<int, 2>& a = corner[k];
    const std::array<int, 2>& b = corner[(k + 1) % corner.size()];
    AddTri(JG, 0, 0, a[0], a[1], b[0], b[1]);
    JG.EntSld3[JG.EntSld3N - 1].att.Col = 2 + static_cast<int32_t>(k % 2);
  }
  const trace_check::Pieces p = trace_check::CollectPieces(
      JG, TraceSolids(JG, {.outline = true, .colours = true, .join = true, .arrangement = true}));
  EXPECT_EQ(p.lines.size(), 36u + 4u);
  EXPECT_EQ(trace_check::FindUnjoined(p, 1e-9), "");
  int diameters = 0;
  for (const TTraceSeg& s : p.lines) {
    if (s.x1 == -s.x2 && s.y1 == -s.y2) ++diameters;
  }
  EXPECT_EQ(diameters, 36);
}
}  // namespace
