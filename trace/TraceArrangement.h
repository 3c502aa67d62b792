// The arrangement that the outline and the colour borders are read from,
// built in steps that each have a file (internal to the trace library):
//
//   representatives (TraceNodes.h): every end point and every crossing
//     mapped once, in a fixed order, to the first point within the tolerance;
//   noding (TraceNoding.cpp): every straight piece and every curve (an
//     arc of its carrier ellipse, TraceCarriers.h) split at every crossing
//     and at every representative that lies on it within the tolerance, and
//     the parts with the same two representatives (and carrier) made one
//     edge exactly, their solids' contributions added up;
//   labels (TraceLabels.cpp): the faces of the graph of half-edges, sorted
//     by angle round each representative (curves leaving together by which
//     side of each other they lie), and for each face which solids cover
//     it, propagated from face to face across the edges;
//   extraction (TraceArrange.cpp): the edges kept, read from the labels of
//     their two faces (for the merge, every edge of an arrangement noded
//     without its crossings, and no labels), and with the join, the lines made of them joined
//     where they go on from a representative they share along one line.
//
// After the noding, equal means equal representatives and the same edge
// means the same key; nothing later asks "within the tolerance?" again.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "TraceModel.h"
#include "TraceNodes.h"
#include "TracePredicates.h"

namespace vexa_trace {

// A straight piece to be noded: a side of a solid, from representative
// `from` to `to`, whose solid (an index of the caller's, in the selection's
// order) fills the side `side` of it (+1 left, -1 right, looking from `from`
// to `to`; 0 where none is asked for, as in the merge). The pieces of one solid come together, in the solid's order; the
// solids may come in any order (the caller's choice of a fixed one).
struct TArrPiece {
  uint32_t from, to;
  uint32_t solid;
  int8_t side;
};

// How a solid's winding number changes across an edge: by `delta` from the
// right of the edge (looking from its `from` to its `to`) to its left.
struct TArrContribution {
  uint32_t solid;
  int32_t delta;
};

// An elliptic piece to be noded: an arc of the carrier `carrier` (an index
// of TArrangement::carriers) from representative `from` to `to`, running
// the way the carrier's parameter grows, from t0 to t1 (radians, t0 < t1 <=
// t0 + 2 pi); the whole ellipse where from == to. Its solid fills the side
// `side` of it, looking along it, as for TArrPiece. The elliptic pieces
// come after the straight ones in the order of the selection, the pieces of
// one solid together.
struct TArrArc {
  uint32_t carrier, from, to, solid;
  double t0, t1;
  int8_t side;
};

// An edge of the arrangement: a part between two neighbouring
// representatives of one or more pieces, in the direction of the first piece
// that gives it in the selection's order (by solid, then in the solid's
// order), with the index of that piece. An elliptic edge (one of index
// firstArc or more) runs the way its carrier's parameter grows, and its
// piece is an index of the elliptic pieces.
struct TArrEdge {
  uint32_t from, to;
  uint32_t piece;
};

// Where an elliptic edge lies on its carrier: from parameter t0 at its
// `from` to t1 at its `to`, t0 < t1.
struct TArrArcEdge {
  uint32_t carrier;
  double t0, t1;
};

struct TArrangement {
  TNodeTable nodes;
  // In the order first met, the pieces taken in their order and each along
  // its direction.
  std::vector<TArrEdge> edges;
  // Per edge, its contributions: contribution[contributionStart[e] ..
  // contributionStart[e + 1]), one per solid whose winding changes across
  // it, in the order the solids first give the edge.
  std::vector<uint32_t> contributionStart;
  std::vector<TArrContribution> contribution;
  // The ellipses the elliptic pieces lie on, each once (SameEllipse: the
  // first met of those that are one).
  std::vector<TEllipse> carriers;
  // The edges from firstArc on are elliptic: arcEdges[e - firstArc].
  size_t firstArc = SIZE_MAX;
  std::vector<TArrArcEdge> arcEdges;

  bool IsArc(size_t e) const { return e >= firstArc; }
  const TArrArcEdge& ArcOf(size_t e) const { return arcEdges[e - firstArc]; }
};

// The noding: the pieces (whose representatives are in arr.nodes already) are
// split at every representative that lies within the tolerance of one, away
// from its ends, and with `crossings` at every proper crossing of two of
// them; the crossings become representatives after every end point, in the
// order of the pieces that cross. The parts become arr.edges. The pieces of
// one solid come one after another, so that a side run out and back adds up
// to no change.
//
// The elliptic pieces are split likewise, at every representative within
// the tolerance of their curve, at their crossings with the straight pieces
// and with each other, and where their carrier lies farthest left and right
// (so that every connected part lies farthest left at a representative, and
// no elliptic edge closes on itself). Their parts become the edges from
// arr.firstArc on, one per carrier and pair of representatives in order.
void NodePieces(TArrangement& arr, const std::vector<TArrPiece>& pieces,
                const std::vector<TArrArc>& arcs, bool crossings = true);

// What covers a face of the arrangement.
struct TFaceLabel {
  uint32_t count = 0;       // the solids whose winding number is not zero there
  uint32_t top = UINT32_MAX;  // the one of them with the highest rank; none where count is 0
};

// The labels of both sides of every edge: Left(e) and Right(e) (looking from
// the edge's `from` to its `to`), kept as the face on the left of each
// half-edge (2e from `from` to `to`, 2e + 1 back) and each face's label.
struct TArrLabels {
  std::vector<uint32_t> face;
  std::vector<TFaceLabel> label;
  const TFaceLabel& Left(size_t e) const { return label[face[2 * e]]; }
  const TFaceLabel& Right(size_t e) const { return label[face[2 * e + 1]]; }
};

// Where a solid's area holds a point: out receives (solid, winding number)
// for every solid whose winding number at (x, y) is not zero, judged on the
// solids' own corners and curves. For a solid of `through` (sorted), whose
// boundary passes through the point, only the closed loops of its boundary
// that do not pass through it count: the other whole curve of a ring.
// Asked once for each connected part of the arrangement, at the
// representative where it lies farthest left.
using TArrWinding = std::function<void(double x, double y, const std::vector<uint32_t>& through,
                                       std::vector<std::pair<uint32_t, int32_t>>& out)>;

// The labels of the arrangement's faces. Each connected part of the
// arrangement is labelled from its outer face, which the solids cover as
// they do the point where the part lies farthest left (winding, the loops
// of the part's own solids through that point left out); the parts are
// taken from left to right. Across each edge every solid's winding number
// changes by its contribution, and a solid covers a face where its winding
// number is not zero (both loops of a quadrilateral whose sides cross). A
// face reached two ways with two sums of winding numbers is a conflict, a
// fault asserted. The tops are found where `rank` is given (one per solid;
// higher is later in the selection).
TArrLabels LabelFaces(const TArrangement& arr, size_t solids, const std::vector<uint64_t>* rank,
                      const TArrWinding& winding);

// The join on representatives: lines whose ends are the representatives
// at[i] of `nodes` (UINT32_MAX for both ends of a line that joins nothing),
// in the order written, joined in runs. From each line in that order that
// no run has taken yet, a run goes on at its end, then back at its start:
// at the representative it has reached, into the first line in that order,
// not yet taken and on the same layer, that ends there and goes on along the
// line the run becomes, every representative the run has met within the
// tolerance of that line, and that does not make the run a line there is
// already between its ends. A run becomes one line where its first line
// stands, in that line's direction, with its solid.
std::vector<TTraceSeg> JoinOnRepresentatives(const TTrace& trace, std::vector<TTraceSeg> lines,
                                             const std::vector<std::array<uint32_t, 2>>& at,
                                             const TNodeTable& nodes);

}  // namespace vexa_trace
