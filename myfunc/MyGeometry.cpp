// MyFunc: plane geometry on doubles (radians, y axis up).

#include <cmath>

#include "MyFunc.h"

// Turns points about a centre and answers questions about directions, distances, segments and line
// crossings. The rotations carry the rest: MyCrossPoint finds where two lines meet, then asks
// MyOnSegment about each segment, which turns it level using MyAngle. No state is kept; results go
// out through return values and reference parameters.
void MySwap(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}

double MyRotX(double px, double py, double cx, double cy, double ang) {
  const double c = std::cos(ang);
  const double s = std::sin(ang);
  return cx + c * (px - cx) - s * (py - cy);
}

double MyRotY(double px, double py, double cx, double cy, double ang) {
  const double c = std::cos(ang);
  const double s = std::sin(ang);
  return cy + s * (px - cx) + c * (py - cy);
}

void MyRotPoint(double& rx, double& ry, double px, double py, double cx, double cy,
                double ang) {
  // Both results are worked out before either is stored, so rx and ry may be the same variables as
  // px and py.
  const double x = MyRotX(px, py, cx, cy, ang);
  const double y = MyRotY(px, py, cx, cy, ang);
  rx = x;
  ry = y;
}

double MyAngle(double dx, double dy) {
  if (std::fabs(dx) < 1e-14 && std::fabs(dy) < 1e-14) return 0.0;
  double r = std::atan2(dy, dx);
  // Without this snap, a direction a hair below the x axis would be lifted to nearly 2*pi.
  if (MySameValue(r, 0.0)) return 0.0;
  // Negative directions are lifted by 2*pi as cut after 14 decimals; the
  // results of the host's own geometry depend on this exact addend.
  if (r < 0.0) r = r + 6.28318530717958;
  return r;
}

double MyDistance(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

bool MySameValue(double a, double b) { return std::fabs(a - b) <= 1e-10; }

bool MyOnSegment(double& d, double x1, double y1, double x2, double y2, double px,
                 double py) {
  const double ang = MyAngle(x2 - x1, y2 - y1);
  // Turning by -ang about the start lays the segment along +x, so the projection test compares x
  // alone. For (0,0)->(0,2) and point (-1,1), u = 1, e = 2 and d = 1.
  const double u = MyRotX(px, py, x1, y1, -ang);
  const double e = MyRotX(x2, y2, x1, y1, -ang);
  d = MyRotY(px, py, x1, y1, -ang) - y1;
  return x1 - 1e-10 <= u && u <= e + 1e-10;
}

int32_t MyCrossPoint(double& x, double& y, double ax1, double ay1, double ax2,
                     double ay2, double bx1, double by1, double bx2, double by2) {
  const bool aVert = std::fabs(ax1 - ax2) <= 1e-10;
  const bool bVert = std::fabs(bx1 - bx2) <= 1e-10;
  double cx = 0.0, cy = 0.0;
  if (aVert && bVert) return 0;
  if (aVert) {
    const double m = (by2 - by1) / (bx2 - bx1);
    cx = ax1;
    cy = (ax1 - bx1) * m + by1;
  } else if (bVert) {
    const double m = (ay2 - ay1) / (ax2 - ax1);
    cx = bx1;
    cy = (bx1 - ax1) * m + ay1;
  } else {
    const double mA = (ay2 - ay1) / (ax2 - ax1);
    const double bA = ay1 - mA * ax1;
    const double mB = (by2 - by1) / (bx2 - bx1);
    const double bB = by1 - mB * bx1;
    // Coincident lines also end here, before x and y are written.
    if (std::fabs(mA - mB) <= 1e-10) return 0;
    cx = (bB - bA) / (mA - mB);
    cy = mA * cx + bA;
  }
  x = cx;
  y = cy;
  double d = 0.0;
  const bool onA = MyOnSegment(d, ax1, ay1, ax2, ay2, cx, cy);
  const bool onB = MyOnSegment(d, bx1, by1, bx2, by2, cx, cy);
  return onA && onB ? 1 : 2;
}
