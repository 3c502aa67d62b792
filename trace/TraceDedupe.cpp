// The passes on the raw form that keep every solid's pieces as they are: the
// diagonals, and the dedupe into the edge list.

#include <cassert>
#include <cstddef>
#include <utility>

#include "TracePasses.h"
#include "TraceRaw.h"

void TraceDiagonals(TTrace& trace) {
  assert(trace.form == TTrace::TForm::kRaw);
  trace.diagonals = true;
}

void TraceDedupe(TTrace& trace) {
  assert(trace.form == TTrace::TForm::kRaw && trace.store != nullptr);
  const TJGdata& JG = *trace.store;
  const size_t n3 = UsedCount(JG.EntSld3, JG.EntSld3N);
  const size_t n4 = UsedCount(JG.EntSld4, JG.EntSld4N);
  const size_t round = trace.roundEdges.size();
  const size_t capacity = 3 * n3 + (trace.diagonals ? 5 : 4) * n4 + round;

  TSenList& list = trace.list;
  // The polygons' sides stay in the store's corners; the round solids' edges
  // stay where the raw trace put them, which the list takes over.
  list.SetCapacity(capacity, 0);
  list.SetSolids(JG.EntSld3.data(), JG.EntSld4.data());
  std::vector<TTraceSeg> round_edges;
  round_edges.swap(trace.roundEdges);
  list.AdoptOwn(std::move(round_edges));

  // In batches, which the list adds together (AddSens), in order.
  constexpr size_t kBatch = 256;
  TSenField batch[kBatch];
  TSenRef where[kBatch];
  size_t n = 0;
  vexa_trace::ForEachPolygonPiece(JG, trace.diagonals, false, [&](const TTraceSeg& e, const TSenRef& w) {
    batch[n] = TSenField{e.x1, e.y1, e.x2, e.y2, 0};
    where[n++] = w;
    if (n == kBatch) {
      list.AddSens(batch, where, n);
      n = 0;
    }
  });
  // Then the round solids' edges, which now lie in the list, at the same
  // indices and unchanged.
  for (size_t i = 0; i < round; ++i) {
    const TTraceSeg& e = list.Own(i);
    batch[n] = TSenField{e.x1, e.y1, e.x2, e.y2, 0};
    where[n++] = TSenRef{TSenRef::kOwn, 0, 0, static_cast<uint32_t>(i)};
    if (n == kBatch) {
      list.AddSens(batch, where, n);
      n = 0;
    }
  }
  if (n > 0) list.AddSens(batch, where, n);
  // Nothing more is added: the index goes before the reply grows.
  list.ReleaseIndex();
  trace.form = TTrace::TForm::kListed;
}
