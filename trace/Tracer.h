// The solid tracer: outlines every triangle, quadrilateral, circle, ring-1 and
// ring-2 solid of the store. TraceSolids returns what it found as a trace
// model (TraceModel.h), the options applied as passes over it
// (TracePasses.h); WriteTrace turns the model into circle, arc and line
// records. Shared by the window (OK), vexa-cli, the fuzzers and the
// benchmarks, so all write the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "JwwGaibu.h"
#include "TraceModel.h"

// What the tracer writes beyond the plain outlines. Every caller (the window,
// vexa-cli, the tests, the fuzzers, the benchmarks) passes one of these. A new
// option is a field here, its name in SetTraceOption, a pass (TracePasses.h)
// called from TraceSolids, the help text and the switch table.
struct TraceOptions {
  bool diagonals = false;  // each quadrilateral's diagonal from corner 1 to corner 3 too
  // Straight edges on one line that overlap are split at each other's end
  // points and every piece is written once.
  bool merge = false;
  // Only the boundary of the union of the solids' filled areas: every
  // boundary split where it crosses or touches another, and a piece kept
  // where filled area lies on one side of it only. Implies merge; diagonals
  // have no effect.
  bool outline = false;
  // The outline, and also the borders where the colour seen changes (the
  // colour of the last solid, in the selection's order, that covers a point).
  // Implies outline.
  bool colours = false;
  // Straight pieces on one line that meet end to end become one line; arcs of
  // one ellipse that meet end to end one arc (a whole ellipse when they close).
  bool join = false;
  // The straight lines written are chained end to end into polyline blocks.
  bool polylines = false;
  // Every piece is written on the layer group and layer of the solid it comes
  // from instead of the host's current ones; pieces on different layers are
  // not joined, and a chain stays on one layer.
  bool sourceLayers = false;
  // The outline and the colour borders read from one noded, labelled
  // arrangement instead of the pairwise tests of the union: the engine under
  // way that is to take over from it. A selection with a round solid whose
  // curves its arithmetic cannot decide (TraceArrangeTakes) is traced as
  // without it.
  bool arrangement = false;
};

// Switches on the option called `name` ("diagonals", "merge-overlaps",
// "outline", "colour-borders", "join", "polylines", "source-layers",
// "arrangement"): the names that vexa-cli (as --name) and the tracer's case
// file use. False for a name that is no option.
bool SetTraceOption(TraceOptions& options, std::string_view name);

// Brings an angle in degrees into [0, 360) by whole turns: the result of
// subtracting 360 while it is >= 360, then adding 360 while it is < 0, but in
// constant time.
double TraceReduceTurns(double deg);

// The boundary of one round solid as TraceSolids writes it: the values its
// circle and arc records receive (S_Circle, S_Arc; angles in degrees) and its
// straight edges before they go into the edge list, in the order written.
// Empty when the tracer leaves the solid out. vexa-cli --svg fills the solids
// from these.
struct TRoundOutline {
  struct TCurve {
    bool circle;  // S_Circle(x, y, r); otherwise S_Arc with all seven values
    double x, y, r, sa, ea, h, ka;
  };
  struct TEdge {
    double x1, y1, x2, y2;
  };
  TCurve curve[2]{};
  int nc = 0;
  TEdge edge[2]{};
  int ne = 0;
};
TRoundOutline TraceOutlineCircle(const TJwwEntSldC& s);
TRoundOutline TraceOutlineRing1(const TJwwEntSldD& s);
TRoundOutline TraceOutlineRing2(const TJwwEntSldD& s);

// The trace of every solid of JG with the options applied: the raw trace
// (every solid's boundary pieces; solids with a number that is not finite,
// stored or derived, left out), then the passes the options call for. The
// model refers to JG's solids: JG's store must stay as it is while the
// model is in use.
TTrace TraceSolids(const TJGdata& JG, const TraceOptions& options);

// Writes the model's records into JG's reply buffer: the circle and arc
// records of the elliptic pieces in order, then the straight pieces as line
// records in order, or as the polyline blocks of the chaining pass. Where
// each piece goes on its solid's layer (sourceLayers), the layer group and
// layer records go before the pieces where they change, and the host's
// current ones come again at the end.
void WriteTrace(TJGdata& JG, const TTrace& trace);
// The same for a trace that is not used again: the memory of the straight
// pieces and chain links already written is given back as the writing goes
// on, so that a big trace and its reply are not held whole at once; the
// trace is left without them.
void WriteTrace(TJGdata& JG, TTrace&& trace);

// The layer group and layer of the solid of the first piece that WriteTrace
// writes; false when it writes none.
bool TraceFirstLayer(const TTrace& trace, TTraceLayer& layer);

// The number of records WriteTrace writes for the trace: the elliptic and
// straight pieces that the record writers keep (TJGdata::CircleRecorded,
// ArcRecorded, LineRecorded), "pl" and "#" around each chain of more than
// one link, and with sourceLayers the layer group and layer records that
// follow a header on the first piece's layer (as BuildTraceReply writes it).
size_t TraceRecordCount(const TTrace& trace);

// The records of the reply that come before the trace's: "bz" when the
// exchange file carried it, the host's current layer group, layer, colour,
// line type and width.
void BuildReplyHeader(TJGdata& JG);

// The whole reply of OK after S_Init: BuildReplyHeader's records, then those
// of WriteTrace. The caller saves it with SaveTempFile. With sourceLayers,
// the header's layer group and layer are those of the first piece written
// (the host's current ones when there is none).
void BuildTraceReply(TJGdata& JG, const TraceOptions& options);
