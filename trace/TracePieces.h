// The pieces of a trace: straight and elliptic, each with the solid it came
// from. Plain values; the trace model (TraceModel.h) holds them.
#pragma once

#include <cstdint>

// The kinds of solid the tracer traces, in the order it takes them.
enum class TSolidKind : uint8_t { kSld3, kSld4, kSldC, kSldO, kSldG };

// The solid a piece came from: its kind and its index in the store's array of
// that kind (EntSld3, EntSld4, EntSldC, EntSldO, EntSldG).
struct TTraceSource {
  TSolidKind kind = TSolidKind::kSld3;
  uint32_t index = 0;
};

// A straight piece from (x1, y1) to (x2, y2), 40 bytes.
struct TTraceSeg {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  uint32_t index = 0;                     // the solid it came from: index ...
  TSolidKind kind = TSolidKind::kSld3;    // ... and kind
  // The side of the piece, looking from (x1, y1) to (x2, y2), on which its
  // solid's area lies: +1 left, -1 right, 0 none (a solid without area, or a
  // side that no pass asked for).
  int8_t side = 0;

  TTraceSource Source() const { return TTraceSource{kind, index}; }
};

// An elliptic piece: what one circle or arc record receives. The curve is
// P(t) = (x, y) + Rot(ka) . (r cos t, r h sin t), t running counter-clockwise
// from sa to ea (degrees; ka in degrees too). A circle (circle set) is the
// record S_Circle(x, y, r), the others S_Arc(x, y, r, sa, ea, h, ka), where
// sa == ea == 0 is the whole ellipse.
struct TTraceArc {
  bool circle = false;
  double x = 0.0, y = 0.0, r = 0.0, sa = 0.0, ea = 0.0, h = 1.0, ka = 0.0;
  TTraceSource source;
};

static_assert(sizeof(TTraceSeg) == 40, "a straight piece stays as small as an edge of the list");
