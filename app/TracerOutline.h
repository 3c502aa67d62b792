// The stages of the tracer behind the options merge, outline and polylines:
// the straight edges of every solid in, the straight records out. The default
// trace does not pass through here.
#pragma once

#include <cstdint>
#include <vector>

#include "JwwGaibu.h"

// One straight edge of one solid, in the order the default trace adds edges.
struct TTraceEdge {
  double x1, y1, x2, y2;
  // The side of the edge, looking from (x1, y1) to (x2, y2), on which the
  // solid's own area lies: +1 left, -1 right, 0 none (a solid without area,
  // or a side that the outline does not need).
  int32_t side;
};

// One straight line to be written, from (x1, y1) to (x2, y2).
struct TTraceLine {
  double x1, y1, x2, y2;
};

// Edges that lie on one line (both end points of each within 1e-10 of the
// line through the other) are split at each other's end points, end points
// closer than 1e-10 along the line being one point, and every piece that an
// edge covers is returned once. Pieces keep the direction of the first edge
// that covers them and take the coordinates of the first end point given at
// each split point, so that an edge alone on its line comes back unchanged.
// With outline, a piece is returned only when the edges along it have filled
// area on one side of it only. The pieces are ordered by the first edge that
// covers them, then along that edge; pieces shorter than 1e-10 in both
// coordinates (which the line record drops) are left out. Groups collinear
// edges through a hash of the normalised line, so the cost grows with the
// number of edges times the log of the edges on one line. The edges are taken
// over (move them in), so that their memory is free before the lines are made.
std::vector<TTraceLine> MergeTraceEdges(std::vector<TTraceEdge> edges, bool outline);

// Writes the lines as line records in their order, or, with polylines, as
// chains: lines whose end points meet within 1e-10 are joined end to end
// (reversed where needed) while exactly two lines meet at the point, each
// chain written as one polyline block ("pl", its lines, "#") where the first
// of its lines appears, a closed chain from that first line on. A line that
// chains with nothing stays a plain line record. Lines that the line record
// would drop take no part.
void WriteTraceLines(TJGdata& JG, const std::vector<TTraceLine>& lines, bool polylines);
