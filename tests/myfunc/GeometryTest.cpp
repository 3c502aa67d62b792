// Plane geometry: rotation, direction, the point-over-segment test and the
// intersection of two lines.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MyFunc.h"

namespace {

const double kPi = std::acos(-1.0);
constexpr double kTwoPiCut = 6.28318530717958;  // the addend for negative directions

TEST(MySwap, ExchangesValues) {
  double a = 1.5, b = -2.0;
  MySwap(a, b);
  EXPECT_EQ(a, -2.0);
  EXPECT_EQ(b, 1.5);
}

TEST(MyRotPoint, TurnsCounterClockwise) {
  struct Case {
    double px, py, cx, cy, ang, rx, ry;
  };
  const Case cases[] = {
      {1, 0, 0, 0, kPi / 2, 0, 1},
      {1, 0, 1, 1, kPi, 1, 2},
      {2, 1, 1, 1, -kPi / 2, 1, 0},
      {3, 4, 0, 0, 0, 3, 4},
      {5, 7, 5, 7, 1.234, 5, 7},  // the centre stays
      {1, 0, 0, 0, 2 * kPi, 1, 0},
  };
  for (const auto& c : cases) {
    double rx = 99, ry = 99;
    MyRotPoint(rx, ry, c.px, c.py, c.cx, c.cy, c.ang);
    EXPECT_NEAR(rx, c.rx, 1e-12) << c.px << "," << c.py << " by " << c.ang;
    EXPECT_NEAR(ry, c.ry, 1e-12) << c.px << "," << c.py << " by " << c.ang;
    EXPECT_EQ(rx, MyRotX(c.px, c.py, c.cx, c.cy, c.ang));
    EXPECT_EQ(ry, MyRotY(c.px, c.py, c.cx, c.cy, c.ang));
  }
}

TEST(MyAngle, DirectionInZeroToTwoPi) {
  EXPECT_EQ(MyAngle(1, 0), 0.0);
  EXPECT_DOUBLE_EQ(MyAngle(0, 1), kPi / 2);
  EXPECT_DOUBLE_EQ(MyAngle(-1, 0), kPi);
  EXPECT_DOUBLE_EQ(MyAngle(1, 1), kPi / 4);
  EXPECT_DOUBLE_EQ(MyAngle(-1, -1), kTwoPiCut - 3 * kPi / 4);
  // Tiny vectors and raw angles within 1e-10 of 0 give exactly 0.
  EXPECT_EQ(MyAngle(0, 0), 0.0);
  EXPECT_EQ(MyAngle(9e-15, -9e-15), 0.0);
  EXPECT_EQ(MyAngle(-9e-15, 9e-15), 0.0);
  EXPECT_EQ(MyAngle(1, -1e-12), 0.0);
  EXPECT_EQ(MyAngle(1, 1e-12), 0.0);
  EXPECT_EQ(MyAngle(1e-13, 0), 0.0);
  EXPECT_EQ(MyAngle(0, -1e-13), MyAngle(0, -1));  // one component is large enough
}

// Negative directions are lifted by the cut 6.28318530717958, which lies about
// 5.3e-15 below 2*pi: the results differ from a lift by 2*pi.
TEST(MyAngle, LiftsByTheCutAddend) {
  const double down = MyAngle(0, -1);
  EXPECT_EQ(down, kTwoPiCut + std::atan2(-1.0, 0.0));
  EXPECT_LT(down, 3 * kPi / 2);
  EXPECT_NEAR(3 * kPi / 2 - down, 2 * kPi - kTwoPiCut, 1e-15);
  // Just below zero: lifted to just below the cut, never to 2*pi or above.
  const double small = MyAngle(1, -1e-9);
  EXPECT_NEAR(small, kTwoPiCut - 1e-9, 1e-15);
  EXPECT_LT(small, 2 * kPi);
  // atan2 sees the sign of a negative zero: the direction (-1, -0) is lifted.
  EXPECT_EQ(MyAngle(-1, -0.0), kTwoPiCut - kPi);
}

TEST(MyDistance, Euclidean) {
  EXPECT_EQ(MyDistance(0, 0, 3, 4), 5.0);
  EXPECT_EQ(MyDistance(1, 1, 1, 1), 0.0);
  EXPECT_EQ(MyDistance(-1, -1, 2, 3), 5.0);
}

TEST(MySameValue, InclusiveTolerance) {
  EXPECT_TRUE(MySameValue(0, 0.5e-10));
  EXPECT_TRUE(MySameValue(0, 1e-10));
  EXPECT_TRUE(MySameValue(-1e-10, 0));
  EXPECT_FALSE(MySameValue(0, 2e-10));
  EXPECT_FALSE(MySameValue(0, std::numeric_limits<double>::quiet_NaN()));
}

TEST(MyOnSegment, ProjectionAndSignedDistance) {
  struct Case {
    double x1, y1, x2, y2, px, py;
    bool on;
    double d;
  };
  const Case cases[] = {
      {0, 0, 10, 0, 5, 3, true, 3},
      {0, 0, 10, 0, 5, -3, true, -3},
      {0, 0, 10, 0, 10, 0, true, 0},
      {0, 0, 10, 0, 0, 0, true, 0},
      {0, 0, 10, 0, 11, 0, false, 0},
      {0, 0, 10, 0, -1, 0, false, 0},
      {0, 0, 10, 0, 10 + 5e-11, 1, true, 1},
      {0, 0, 10, 0, 10 + 2e-10, 1, false, 1},
      {0, 0, 10, 0, -5e-11, 0, true, 0},
      // reversed direction: left is now below
      {10, 0, 0, 0, 5, 3, true, -3},
      // slanted: (0, 5) projects to 4 of 5 along (0, 0)-(3, 4), 3 to the left
      {0, 0, 3, 4, 0, 5, true, 3},
      {0, 0, 3, 4, -1, -3, false, -1},
      {2, 2, 2, 8, 0, 5, true, 2},
      {2, 8, 2, 2, 0, 5, true, -2},
  };
  for (const auto& c : cases) {
    double d = 99;
    EXPECT_EQ(MyOnSegment(d, c.x1, c.y1, c.x2, c.y2, c.px, c.py), c.on)
        << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " with " << c.px << "," << c.py;
    EXPECT_NEAR(d, c.d, 1e-12);
  }
}

TEST(MyCrossPoint, IntersectionOfTwoLines) {
  struct Case {
    double ax1, ay1, ax2, ay2, bx1, by1, bx2, by2;
    int result;
    double x, y;
  };
  const Case cases[] = {
      {0, 0, 10, 0, 5, -5, 5, 5, 1, 5, 0},    // B vertical, on both
      {0, 0, 1, 0, 5, -5, 5, 5, 2, 5, 0},     // off segment A
      {0, 0, 10, 0, 5, 1, 5, 5, 2, 5, 0},     // off segment B
      {5, -5, 5, 5, 0, 0, 10, 0, 1, 5, 0},    // A vertical
      {0, 0, 2, 2, 0, 2, 2, 0, 1, 1, 1},      // neither vertical
      {0, 0, 10, 10, 4, -1, 4, 20, 1, 4, 4},
      {0, 0, 1, 1, 3, 0, 4, -1, 2, 1.5, 1.5},
      // a line whose two points coincide counts as vertical
      {3, 3, 3, 3, 0, 0, 10, 0, 1, 3, 0},
      // A is vertical within 1e-10: the point lies at x = ax1, not at the
      // true intersection 2.5e-11
      {0, 0, 5e-11, 10, -10, 5, 10, 5, 1, 0, 5},
  };
  for (const auto& c : cases) {
    double x = 77, y = 88;
    EXPECT_EQ(MyCrossPoint(x, y, c.ax1, c.ay1, c.ax2, c.ay2, c.bx1, c.by1, c.bx2, c.by2),
              c.result)
        << c.ax1 << "," << c.ay1 << "-" << c.ax2 << "," << c.ay2 << " x " << c.bx1 << ","
        << c.by1 << "-" << c.bx2 << "," << c.by2;
    EXPECT_NEAR(x, c.x, 1e-12);
    EXPECT_NEAR(y, c.y, 1e-12);
  }
}

TEST(MyCrossPoint, ParallelLinesLeaveThePointUnchanged) {
  struct Case {
    double ax1, ay1, ax2, ay2, bx1, by1, bx2, by2;
  };
  const Case cases[] = {
      {0, 0, 10, 0, 0, 1, 10, 1},                // horizontal
      {0, 0, 1, 1, 0, 1, 1, 2},                  // slanted
      {0, 0, 10, 10, 0, 0, 10, 10},              // the same line
      {0, 0, 0, 5, 3, 0, 3, 5},                  // two vertical lines
      {1, 1, 1, 1, 2, 2, 2, 2},                  // two single points
      {0, 0, 1, 0, 0, 1, 1, 1 + 5e-11},          // slopes within 1e-10
  };
  for (const auto& c : cases) {
    double x = 77, y = 88;
    const int r = MyCrossPoint(x, y, c.ax1, c.ay1, c.ax2, c.ay2, c.bx1, c.by1, c.bx2, c.by2);
    EXPECT_EQ(r, 0) << c.ax1 << "," << c.ay1 << "-" << c.ax2 << "," << c.ay2;
    EXPECT_EQ(x, 77.0);
    EXPECT_EQ(y, 88.0);
  }
}

}  // namespace
