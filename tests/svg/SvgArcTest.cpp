// Circle and arc records as SVG elliptical arcs.
//
// Each case gives the record and what the arc must be: its start and end
// point, the number of arc commands, the direction and the bounding box. Every
// command is also read back the way an SVG renderer reads it (from its end
// points and flags to its centre and angles): it must lie on the
// record's ellipse, about the record's centre, and run through the record's
// curve at its middle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "MyFunc.h"
#include "Svg.h"

namespace {

using vexa_cli::SvgArcFromRecord;
using vexa_cli::TSvgArc;

constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-9;  // relative to the radius

struct TRecordArgs {
  double cx, cy, r, sa, ea, h, ka;
};

// The record's curve at the angle t (degrees), from its definition.
void CurvePoint(const TRecordArgs& a, double t, double& x, double& y) {
  const double th = t / 180.0 * kPi, tilt = a.ka / 180.0 * kPi;
  const double u = a.r * std::cos(th), v = a.r * a.h * std::sin(th);
  x = a.cx + u * std::cos(tilt) - v * std::sin(tilt);
  y = a.cy + u * std::sin(tilt) + v * std::cos(tilt);
}

// One arc command as a renderer sees it: centre, start angle and signed sweep
// (degrees) of the SVG parameterisation, radii scaled up when too small.
struct TRendered {
  double cx, cy, rx, ry, theta1, dtheta;
};

TRendered Render(double x1, double y1, const TSvgArc::TPiece& p, bool large) {
  const double phi = p.rot / 180.0 * kPi;
  const double dx = (x1 - p.x) / 2.0, dy = (y1 - p.y) / 2.0;
  const double x1p = std::cos(phi) * dx + std::sin(phi) * dy;
  const double y1p = -std::sin(phi) * dx + std::cos(phi) * dy;
  double rx = p.rx, ry = p.ry;
  const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
  if (lambda > 1.0) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
  double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  if (num < 0.0) num = 0.0;
  double coef = std::sqrt(num / (rx * rx * y1p * y1p + ry * ry * x1p * x1p));
  if (large == (p.sweep == 1)) coef = -coef;
  const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
  TRendered out{};
  out.cx = std::cos(phi) * cxp - std::sin(phi) * cyp + (x1 + p.x) / 2.0;
  out.cy = std::sin(phi) * cxp + std::cos(phi) * cyp + (y1 + p.y) / 2.0;
  out.rx = rx;
  out.ry = ry;
  const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  out.theta1 = std::atan2(uy, ux) * 180.0 / kPi;
  double d = (std::atan2(vy, vx) - std::atan2(uy, ux)) * 180.0 / kPi;
  if (p.sweep == 1 && d < 0.0) d += 360.0;
  if (p.sweep == 0 && d > 0.0) d -= 360.0;
  out.dtheta = d;
  return out;
}

struct TArcCase {
  const char* caption;
  TRecordArgs rec;
  double x0, y0, x1, y1;  // start and end point
  int n;
  bool full;
  int sweep;
  double minX, minY, maxX, maxY;  // NAN: not given, found by sampling instead
};

const double kN = std::numeric_limits<double>::quiet_NaN();
const double kC10 = 10.0 * std::cos(10.0 / 180.0 * kPi);
const double kS10 = 10.0 * std::sin(10.0 / 180.0 * kPi);

const std::vector<TArcCase> kCases = {
    {"full circle (circle record)", {0, 0, 10, 0, 0, 1, 0}, 10, 0, 10, 0, 3, true, 1, -10, -10, 10, 10},
    {"full circle off the origin", {5, -3, 2, 0, 0, 1, 0}, 7, -3, 7, -3, 3, true, 1, 3, -5, 7, -1},
    {"quarter from 0 to 90", {0, 0, 10, 0, 90, 1, 0}, 10, 0, 0, 10, 1, false, 1, 0, 0, 10, 10},
    {"half from 0 to 180: two commands", {0, 0, 10, 0, 180, 1, 0}, 10, 0, -10, 0, 2, false, 1, -10, 0, 10, 10},
    {"crossing 0: from 350 to 10", {0, 0, 10, 350, 10, 1, 0}, kC10, -kS10, kC10, kS10, 1, false, 1, kC10, -kS10, 10, kS10},
    {"crossing 0: from 270 to 90", {0, 0, 10, 270, 90, 1, 0}, 0, -10, 0, 10, 2, false, 1, 0, -10, 10, 10},
    {"three quarters from 90 to 0: three commands", {0, 0, 10, 90, 0, 1, 0}, 0, 10, 10, 0, 3, false, 1, -10, -10, 10, 10},
    {"just over a third of a turn", {0, 0, 10, 0, 120.001, 1, 0}, 10, 0, kN, kN, 2, false, 1, kN, kN, kN, kN},
    {"a rounding error over a third of a turn: one command", {0, 0, 10, 0, 120.00000000000003, 1, 0}, 10, 0, kN, kN, 1, false, 1, kN, kN, kN, kN},
    {"a rounding error over two thirds: two commands", {0, 0, 10, 30, 270.00000000000006, 1, 0}, kN, kN, 0, -10, 2, false, 1, kN, kN, kN, kN},
    {"flattened full ellipse", {0, 0, 10, 0, 0, 0.5, 0}, 10, 0, 10, 0, 3, true, 1, -10, -5, 10, 5},
    {"flattened ellipse tilted 90", {0, 0, 10, 0, 0, 0.5, 90}, 0, 10, 0, 10, 3, true, 1, -5, -10, 5, 10},
    {"flattened and tilted arc", {1, 2, 10, 0, 90, 0.5, 30}, 1 + 10 * std::cos(kPi / 6), 2 + 5, 1 - 2.5, 2 + 5 * std::cos(kPi / 6), 1, false, 1, kN, kN, kN, kN},
    {"flattened, tilted, crossing 0", {0, 0, 10, 300, 60, 0.3, 135}, kN, kN, kN, kN, 1, false, 1, kN, kN, kN, kN},
    {"flattening above 1", {0, 0, 4, 0, 360, 2.5, 10}, kN, kN, kN, kN, 3, true, 1, kN, kN, kN, kN},
    {"negative flattening runs clockwise", {0, 0, 10, 0, 90, -1, 0}, 10, 0, 0, -10, 1, false, 0, 0, -10, 10, 0},
    {"negative radius: turned a half turn", {0, 0, -10, 0, 90, 1, 0}, -10, 0, 0, -10, 1, false, 1, -10, -10, 0, 0},
    {"angles beyond a turn", {0, 0, 10, -30, 750, 1, 0}, 10 * std::cos(kPi / 6), -5, 10 * std::cos(kPi / 6), 5, 1, false, 1, 10 * std::cos(kPi / 6), -5, 10, 5},
    {"equal angles other than 0: whole ellipse", {0, 0, 10, 45, 45, 1, 0}, 10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4), 10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4), 3, true, 1, -10, -10, 10, 10},
    {"tilt beyond a turn and negative", {0, 0, 10, 0, 0, 0.5, -270}, 0, 10, 0, 10, 3, true, 1, -5, -10, 5, 10},
};

void ExpectNear(double got, double want, double scale, const char* what) {
  if (std::isnan(want)) return;
  EXPECT_NEAR(got, want, kTol * scale) << what;
}

TEST(SvgArc, TableOfRecords) {
  for (const TArcCase& c : kCases) {
    SCOPED_TRACE(c.caption);
    const TRecordArgs& a = c.rec;
    TSvgArc arc;
    ASSERT_TRUE(SvgArcFromRecord(a.cx, a.cy, a.r, a.sa, a.ea, a.h, a.ka, arc));
    const double scale = std::fabs(a.r) * std::max(1.0, std::fabs(a.h));
    ExpectNear(arc.x0, c.x0, scale, "start x");
    ExpectNear(arc.y0, c.y0, scale, "start y");
    ExpectNear(arc.piece[arc.n - 1].x, c.x1, scale, "end x");
    ExpectNear(arc.piece[arc.n - 1].y, c.y1, scale, "end y");
    EXPECT_EQ(arc.n, c.n);
    EXPECT_EQ(arc.full, c.full);
    if (c.full) {
      EXPECT_EQ(arc.piece[arc.n - 1].x, arc.x0);
      EXPECT_EQ(arc.piece[arc.n - 1].y, arc.y0);
    }

    // The span the record asks for, and each command read back by a renderer.
    double span = std::fmod(std::fmod(a.ea - a.sa, 360.0) + 360.0, 360.0);
    if (span == 0.0) span = 360.0;
    double x = arc.x0, y = arc.y0;
    for (int i = 0; i < arc.n; ++i) {
      const TSvgArc::TPiece& p = arc.piece[i];
      EXPECT_EQ(p.sweep, c.sweep);
      EXPECT_NEAR(p.rx, std::fabs(a.r), kTol * scale);
      EXPECT_NEAR(p.ry, std::fabs(a.r * a.h), kTol * scale);
      const TRendered rd = Render(x, y, p, false);
      EXPECT_NEAR(rd.cx, a.cx, kTol * scale) << "centre of command " << i;
      EXPECT_NEAR(rd.cy, a.cy, kTol * scale) << "centre of command " << i;
      EXPECT_NEAR(std::fabs(rd.dtheta), span / arc.n, kTol * 360.0) << "sweep of command " << i;
      // The middle of the command is the record's curve at the middle of its part.
      const double mid = (rd.theta1 + rd.dtheta / 2.0) / 180.0 * kPi;
      const double phi = p.rot / 180.0 * kPi;
      const double mx = rd.cx + rd.rx * std::cos(mid) * std::cos(phi) - rd.ry * std::sin(mid) * std::sin(phi);
      const double my = rd.cy + rd.rx * std::cos(mid) * std::sin(phi) + rd.ry * std::sin(mid) * std::cos(phi);
      double wx = 0.0, wy = 0.0;
      CurvePoint(a, a.sa + span * (i + 0.5) / arc.n, wx, wy);
      EXPECT_NEAR(mx, wx, kTol * scale) << "middle of command " << i;
      EXPECT_NEAR(my, wy, kTol * scale) << "middle of command " << i;
      x = p.x, y = p.y;
    }

    // The bounding box holds the whole curve and touches it on every side.
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    const int samples = 200000;
    for (int k = 0; k <= samples; ++k) {
      CurvePoint(a, a.sa + span * k / samples, x, y);
      lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
      lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
    }
    EXPECT_NEAR(arc.minX, lo[0], kTol * scale);
    EXPECT_NEAR(arc.minY, lo[1], kTol * scale);
    EXPECT_NEAR(arc.maxX, hi[0], kTol * scale);
    EXPECT_NEAR(arc.maxY, hi[1], kTol * scale);
    ExpectNear(arc.minX, c.minX, scale, "min x");
    ExpectNear(arc.minY, c.minY, scale, "min y");
    ExpectNear(arc.maxX, c.maxX, scale, "max x");
    ExpectNear(arc.maxY, c.maxY, scale, "max y");
  }
}

TEST(SvgArc, NothingToDraw) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<TRecordArgs> none = {
      {0, 0, 0, 0, 90, 1, 0},   {0, 0, 10, 0, 90, 0, 0},   {nan, 0, 10, 0, 90, 1, 0},
      {0, 0, inf, 0, 90, 1, 0}, {0, 0, 10, 0, inf, 1, 0},  {0, 0, 10, 0, 90, 1, nan},
      {0, 0, 1e300, 0, 90, 1e300, 0},
  };
  for (const TRecordArgs& a : none) {
    TSvgArc arc;
    EXPECT_FALSE(SvgArcFromRecord(a.cx, a.cy, a.r, a.sa, a.ea, a.h, a.ka, arc))
        << a.cx << " " << a.r << " " << a.ea << " " << a.h << " " << a.ka;
  }
}

TEST(SvgPalette, OneColourPerNumber) {
  // Every colour number up to 359 has a fill of its own, and 10 (the RGB
  // solids' number) is no exception.
  std::vector<uint32_t> seen;
  for (int32_t col = 0; col < 360; ++col) {
    const uint32_t c = vexa_cli::SvgPaletteColour(col);
    EXPECT_LE(c, 0xFFFFFFu);
    for (uint32_t s : seen) ASSERT_NE(c, s) << "colour number " << col;
    seen.push_back(c);
  }
}

}  // namespace
