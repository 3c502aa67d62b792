// vexa-cli --svg: one SVG picture of the selection and of its trace.
//
// The picture is drawn from the store and from the trace model that
// TraceSolids returns for it, in three layers:
//   - the solids, filled: colour 10 in the solid's own RGB value, any other
//     colour number n in the fixed colour SvgPaletteColour(n), half transparent;
//     round solids from the boundary the tracer writes for them;
//   - the other entities in grey: lines, circles, arcs, points, marks, block
//     insertions (as points), dimensions and texts at their position;
//   - the trace: the pieces WriteTrace writes as records, in its order, thin
//     and dark, with their end points marked: every circle, arc and line a
//     path, every chain of more than one link (a polyline block of the reply)
//     one path.
// The drawing keeps its y axis up (a group flipped by scale(1,-1); texts are
// turned back upright), the viewBox fits the extents with a margin and a band
// for the legend (the five counts, the trace options, the number of records).
// Stroke widths and dot sizes are given in drawing units, worked out from the
// picture's scale: a line is one pixel wide at the picture's own size in any
// renderer, and thicker when zoomed in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "JwwGaibu.h"
#include "TraceModel.h"

namespace vexa_cli {

// A circle or arc record as SVG path data: the start point and one to three
// elliptical arc commands of equal parts, each at most a third of a turn (and
// 1e-9 degrees, so that a rounding error does not change their number), with
// the bounding box of the curve. The large-arc flag is always 0, and a
// renderer finds the centre of every command well away from the half turn,
// where its end points alone would fix it poorly.
struct TSvgArc {
  struct TPiece {
    double rx, ry;  // semi-axes, both > 0
    double rot;     // x-axis-rotation in degrees, [0, 360)
    int sweep;      // sweep-flag: 1 counter-clockwise in the drawing (y up)
    double x, y;    // end point
  };
  double x0 = 0.0, y0 = 0.0;  // start point
  TPiece piece[3]{};
  int n = 0;
  bool full = false;  // the whole ellipse: the last end point is the start point
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};

// Converts the record with centre (cx, cy), radius r along the tilted axis,
// start and end angle sa and ea in degrees, flattening h and tilt ka in
// degrees: the curve P(t) = (cx, cy) + Rot(ka) . (r cos t, r h sin t), t running
// counter-clockwise from sa to ea (across 0 degrees when ea < sa). Equal
// angles, modulo whole turns, give the whole ellipse, as the full-ellipse record
// "0 0" does; a circle record is (r, 0, 0, 1, 0). A negative h runs the curve
// clockwise. False, and nothing to draw, when a value is not finite or r or h
// is 0.
bool SvgArcFromRecord(double cx, double cy, double r, double sa, double ea, double h, double ka,
                      TSvgArc& arc);

// The fill of a solid whose colour number is not 10, as 0xRRGGBB: a table for
// 0 to 9, and for any other number n the hue (137 n) mod 360 degrees at
// saturation 65% and lightness 45%, so that every number up to 359 gets its
// own hue.
uint32_t SvgPaletteColour(int32_t col);

// Writes the picture of JG and of `trace`, its trace (trace.store is &JG),
// through `write`, in pieces of about a megabyte. `options` is shown in the
// legend as given (for example "--outline"; empty for none). The legend's
// count of reply records is the records already in JG's reply buffer (those
// BuildReplyHeader writes) and those WriteTrace writes for the trace. False
// as soon as `write` fails.
bool WriteSvg(const TJGdata& JG, const TTrace& trace, std::string_view options,
              const std::function<bool(std::string_view)>& write);

}  // namespace vexa_cli
