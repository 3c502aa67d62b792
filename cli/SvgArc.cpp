// vexa-cli --svg: circle and arc records as SVG elliptical arcs.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "MyFunc.h"
#include "Svg.h"

namespace vexa_cli {

namespace {

constexpr double kPi = std::numbers::pi;

// An angle in degrees brought into [0, 360).
double Turns(double deg) {
  deg = std::fmod(deg, 360.0);
  if (deg < 0.0) deg += 360.0;
  return deg >= 360.0 ? 0.0 : deg;  // a tiny negative value rounds up to 360
}

struct TEllipse {
  double cx, cy, r, h, tilt;  // tilt in radians

  // The point at the angle t (degrees) of the curve's own parameter.
  void At(double t, double& x, double& y) const {
    const double th = t / 180.0 * kPi;
    double rx = 0.0, ry = 0.0;
    MyRotPoint(rx, ry, r * std::cos(th), r * h * std::sin(th), 0.0, 0.0, tilt);
    x = cx + rx;
    y = cy + ry;
  }
};

}  // namespace

bool SvgArcFromRecord(double cx, double cy, double r, double sa, double ea, double h, double ka,
                      TSvgArc& arc) {
  arc = TSvgArc{};
  for (double v : {cx, cy, r, sa, ea, h, ka}) {
    if (!std::isfinite(v)) return false;
  }
  if (r == 0.0 || h == 0.0) return false;
  const double start = Turns(sa);
  double span = Turns(Turns(ea) - start);
  arc.full = span == 0.0;
  if (arc.full) span = 360.0;
  const double rot = Turns(ka);
  const TEllipse e{cx, cy, r, h, rot / 180.0 * kPi};
  const double rx = std::fabs(r), ry = std::fabs(r * h);
  if (!(rx > 0.0 && ry > 0.0 && std::isfinite(ry))) return false;
  // With y up, a positive flattening runs counter-clockwise; a negative radius
  // only turns the curve by a half turn.
  const int sweep = h > 0.0 ? 1 : 0;

  e.At(start, arc.x0, arc.y0);
  // A span a rounding error over a third or two thirds of a turn (angles
  // worked out in radians and given in degrees) keeps the fewer parts, as the
  // same span rounded to the reply's digits does.
  constexpr double kSlack = 1e-9;  // degrees
  arc.n = span <= 120.0 + kSlack ? 1 : span <= 240.0 + kSlack ? 2 : 3;
  for (int i = 0; i < arc.n; ++i) {
    TSvgArc::TPiece& p = arc.piece[i];
    p.rx = rx;
    p.ry = ry;
    p.rot = rot;
    p.sweep = sweep;
    e.At(start + span * (i + 1) / arc.n, p.x, p.y);
  }
  if (arc.full) {
    arc.piece[arc.n - 1].x = arc.x0;
    arc.piece[arc.n - 1].y = arc.y0;
  }

  // Bounding box: the end points and the extremes in x and in y that the
  // curve passes. x(t) is extreme where tan t = -h sin(tilt) / cos(tilt), y(t)
  // where tan t = h cos(tilt) / sin(tilt), each at t and t + 180 degrees.
  arc.minX = arc.maxX = arc.x0;
  arc.minY = arc.maxY = arc.y0;
  auto add = [&arc](double x, double y) {
    arc.minX = std::min(arc.minX, x);
    arc.maxX = std::max(arc.maxX, x);
    arc.minY = std::min(arc.minY, y);
    arc.maxY = std::max(arc.maxY, y);
  };
  for (int i = 0; i < arc.n; ++i) add(arc.piece[i].x, arc.piece[i].y);
  const double st = std::sin(e.tilt), ct = std::cos(e.tilt);
  const double extremes[2] = {std::atan2(-h * st, ct) * 180.0 / kPi,
                              std::atan2(h * ct, st) * 180.0 / kPi};
  for (double t0 : extremes) {
    for (double t : {t0, t0 + 180.0}) {
      if (Turns(t - start) <= span) {
        double x = 0.0, y = 0.0;
        e.At(t, x, y);
        add(x, y);
      }
    }
  }
  return true;
}

}  // namespace vexa_cli
