// The passes over a trace model (TraceModel.h). TraceSolids runs them in the
// order the options call for: diagonals, then dedupe or merge (with outline),
// then chain. Each states what form of the straight pieces it takes and
// gives; none touches the elliptic pieces. The tolerances named below are
// TracePredicates.h's: 1e-10 is kTol, the arcs' 1e-9 degrees kJoinDegrees,
// the colour borders' 1e-7 kSideStep.
#pragma once

#include "TraceModel.h"

// Takes the raw form and keeps it: each quadrilateral's diagonal from its
// first corner to its third follows its four sides.
void TraceDiagonals(TTrace& trace);

// Takes the raw form and gives the listed one: every raw piece once, in the
// order first met; two pieces are one when all four coordinates differ by
// less than 1e-10, in the same direction or reversed, and the first keeps
// its coordinates (the edge list, TracerEdges.h). Triangles' and
// quadrilaterals' sides stay in the store's corners; the round solids' edges
// are kept where the raw form had them.
void TraceDedupe(TTrace& trace);

// Takes the raw form and gives the flat one. Pieces that lie on one line (both
// end points of one within 1e-10 of the line through the other) are split at
// each other's end points, end points closer than 1e-10 along the line being
// one point, and every stretch that a piece covers is given once. Stretches
// keep the direction of the first piece that covers them, and its solid, and
// take the coordinates of the first end point given at each split point, so
// that a piece alone on its line comes back unchanged. With outline, a stretch
// is given only when the pieces along it have filled area on one side of it
// only (the filled sides of one solid's pieces along it added up first, so that
// a side run out and back fills nothing), and its side says which; the
// diagonals are left out, and the two crossing sides of a self-crossing
// quadrilateral count as their halves, each filled on the side of its own loop.
// The stretches are ordered by the first piece that covers them, then along
// that piece; stretches shorter than 1e-10 in both coordinates (which the line
// record drops) are left out. Groups collinear pieces through a hash of the
// normalised line, so the cost grows with the number of pieces times the log of
// the pieces on one line.
void TraceMerge(TTrace& trace, bool outline);

// Takes the raw form and gives the flat one: the merge with outline, and then
// the outline of the union of the solids' filled areas. Each stretch and each round solid's
// curve is split where another solid's boundary crosses or touches it, and a
// part is left out when its middle lies inside another solid's area (not on
// its boundary, within the tolerance); neighbouring parts that stay are one
// again. Curves of one ellipse are first merged as the merge does collinear
// pieces. The area of a triangle is its triangle, of a quadrilateral its
// polygon (both loops of one whose sides cross), of a round solid what its
// curves and edges enclose. The curves become pieces of their own
// (arcs.pieces): a curve kept whole is given as it came (a circle stays a
// circle), a cut one as arcs of its ellipse; parts keep their solid.
//
// With colours, the borders where the colour seen changes are kept too: every
// stretch and curve is split as above, and a part is kept when the colours
// seen on its two sides differ. The colour seen at a point is that of the
// last solid, in the selection's order, whose area holds it (the colour
// number, and for colour 10 the solid's own colour too); none where no solid
// does. On each side of a part that is the last of the solids whose areas
// hold its middle (away from their boundaries) and of those whose boundaries
// run along it with their areas on that side; a solid whose boundary passes
// within the tolerance of the middle without running along the part (a curve
// touching it) is looked at 1e-7 (more far from the origin) to either side.
// Neighbouring parts kept that see the same two colours are one piece; where
// the colours change along a boundary, another border meets it, and the
// pieces end there. Solids missing from the selection's order list rank below
// those in it, by kind and index as the tracer takes them.
void TraceUnite(TTrace& trace, bool colours = false);

// The same outline and colour borders read from one noded, labelled
// arrangement (TraceArrangement.h), for selections whose round solids' curves
// its arithmetic decides (TraceArrangeTakes: centres and semi-axes within
// 2^24, the smaller semi-axis at least 1e-6, a billionth of the larger and
// 2^-40 of the farthest corner of a triangle or quadrilateral):
// every side and every curve split where another crosses it and where a
// representative lies on it within 1e-10 (each curve also where its ellipse
// lies farthest left and right), the parts with the same two
// representatives (and for curves the same ellipse) one edge, each face
// labelled with the solids that cover it, and an edge kept where the cover
// (for the outline) or the colour seen (for the colour borders) differs on
// its two sides. The curves become pieces of their own: one kept whole is
// given as it came (a circle stays a circle), the parts kept of one in turn
// along it as one arc of that curve's ellipse.
// Edges kept one after another along the piece that gives them first, seeing
// the same on their sides, are one line unless another piece on that line
// ends between them. With join, the pass joins those lines itself, on the
// representatives, and TraceJoin does not run after it: from each line in
// the order written, a run goes on at each representative it reaches into
// the first line in that order, on the same layer, that ends there and goes
// on along the line the run becomes (every representative the run has met
// within 1e-10 of it, so that a run turning slowly stops where it would
// stray), and that does not make the run a line there is already between
// its ends (a sliver thinner than the tolerance). Coordinates are the
// representatives'; each
// line keeps the direction and the solid of the first piece that gives it,
// a joined one those of the first line of its run.
bool TraceArrangeTakes(const TTrace& trace);
// The same for the round solids of a whole store (those a raw trace lists).
bool TraceArrangeTakesSolids(const TJGdata& JG);
void TraceArrange(TTrace& trace, bool colours, bool join);

// Takes the raw form and gives the flat one: the merge (TraceMerge without
// outline) read from the arrangement of every raw straight piece, noded at
// the representatives that lie on the pieces but not at their crossings.
// Every edge is kept; the edges that one piece gives in turn along it are
// one line again except where another piece on that line ends between them,
// and with join they are joined as TraceArrange joins its lines (the
// elliptic pieces are then joined by TraceJoinArcs). Lines are ordered by
// the first piece that gives them, then along it; each keeps its direction
// and solid, its end points the representatives'.
void TraceArrangeMerge(TTrace& trace, bool join);

// Takes the listed or flat form and gives the flat one. Straight pieces that
// go on from a common end point along one line (each far end within 1e-10 of
// the line through the other's, on opposite sides), where exactly one piece
// goes on from each, become one line: where the first of them stands, in its
// direction, with its solid; a run whose end points do not all lie within
// 1e-10 of the line it would become is cut where they stop doing so. Where
// several pieces went on, or one missed by a few tolerances, the joined
// lines are looked at again while that joins more (eight rounds at most).
// Partial arcs of one ellipse (the same flatness and tilt, the centre and
// radius within 1e-10) whose end and start angles meet within 1e-9 degrees
// become one arc, the whole ellipse (a circle where it is round) when they
// close. The elliptic pieces become pieces of their own.
void TraceJoin(TTrace& trace);
// The join of the elliptic pieces alone, as TraceJoin joins them, after a
// pass that joined the straight ones itself.
void TraceJoinArcs(TTrace& trace);

// The join under the arrangement: takes the listed or flat form and gives
// the flat one, the straight pieces' end points mapped to representatives
// in the order written and joined on them as TraceArrange joins its lines
// (one pass, however many lines meet at a point), then the elliptic pieces
// as TraceJoin joins them.
void TraceJoinOnRepresentatives(TTrace& trace);

// Takes the listed or flat form and keeps it, adding the chains: pieces whose
// end points meet within 1e-10 are joined end to end (reversed where needed)
// while exactly two pieces meet at the point; each chain starts where the
// first of its pieces appears, a closed chain from that first piece on.
// Pieces that the line record would drop take no part (they are not linked,
// and so not written).
void TraceChain(TTrace& trace);
