// The one writer of the trace: the model's pieces as records of the reply.

#include <cassert>
#include <cstddef>
#include <vector>

#include "Memory.h"
#include "Tracer.h"

namespace {

bool ArcRecorded(const TTraceArc& c) {
  return c.circle ? TJGdata::CircleRecorded(c.r) : TJGdata::ArcRecorded(c.r, c.h);
}

bool LineRecorded(const TTraceSeg& l) { return TJGdata::LineRecorded(l.x1, l.y1, l.x2, l.y2); }

// The layer group and layer of the piece's solid, where each piece goes on
// its solid's layer; the change rule leaves out what repeats the last.
void WriteLayer(TJGdata& JG, const TTrace& trace, TTraceSource solid) {
  if (!trace.sourceLayers) return;
  const TTraceLayer layer = TraceSourceLayer(*trace.store, solid);
  JG.S_LGrp(layer.lgrp);
  JG.S_Lay(layer.lay);
}

void WriteArc(TJGdata& JG, const TTraceArc& c) {
  if (c.circle) {
    JG.S_Circle(c.x, c.y, c.r);
  } else {
    JG.S_Arc(c.x, c.y, c.r, c.sa, c.ea, c.h, c.ka);
  }
}

void WriteLine(TJGdata& JG, const TTraceSeg& l, bool reversed) {
  if (reversed) {
    JG.S_Line(l.x2, l.y2, l.x1, l.y1);
  } else {
    JG.S_Line(l.x1, l.y1, l.x2, l.y2);
  }
}

// Every this many pieces (and links) written, the memory of those a
// consuming write has done with is given back.
constexpr size_t kDiscardEvery = size_t{1} << 16;

// The elements [from, to) of v are not read again.
template <class T>
void Discard(const std::vector<T>& v, size_t from, size_t to) {
  vexa::DiscardPages(v.data() + from, (to - from) * sizeof(T));
}

void WriteChains(TJGdata& JG, const TTrace& trace, bool consume) {
  const std::vector<TTraceLink>& links = trace.chains;
  size_t done = 0;
  for (size_t k = 0; k < links.size();) {
    if (consume && k - done >= kDiscardEvery) {
      Discard(links, done, k);
      done = k;
    }
    // A chain lies on one layer: the chaining pass keeps layers apart.
    const TTraceSeg first = trace.Line(links[k].line);
    WriteLayer(JG, trace, first.Source());
    if (links[k].last) {  // a chain of one link is a plain line
      WriteLine(JG, first, links[k].reversed != 0);
      ++k;
      continue;
    }
    JG.S_PLineStart();
    for (;; ++k) {
      const TTraceSeg l = trace.Line(links[k].line);
      assert(trace.OneLayer(first.Source(), l.Source()));
      WriteLine(JG, l, links[k].reversed != 0);
      if (links[k].last) break;
    }
    ++k;
    JG.S_PLineEnd();
  }
}

// consume: the trace is not used again, and the links and flat pieces
// written are discarded as the writing goes on.
void Write(TJGdata& JG, const TTrace& trace, bool consume) {
  assert(trace.store != nullptr);
  // The pieces kept in the store's corners are read from there: the store
  // has not moved since the trace was made.
  assert(trace.form != TTrace::TForm::kListed ||
         trace.list.HoldsSolids(trace.store->EntSld3.data(), trace.store->EntSld4.data()));
  ForEachArc(*trace.store, trace.arcs, [&](const TTraceArc& c) {
    if (trace.sourceLayers && ArcRecorded(c)) WriteLayer(JG, trace, c.source);
    WriteArc(JG, c);
  });

  if (!trace.chains.empty()) {
    WriteChains(JG, trace, consume);
    return;
  }
  // Room for every line record at once, their bytes estimated from the first
  // thousand, so that the reply does not move while it grows.
  const size_t lines = trace.LineCount();
  JG.t_Mem.Reserve(lines, 0);
  const size_t used = JG.t_Mem.ByteCount();
  consume = consume && trace.form == TTrace::TForm::kFlat;
  size_t done = 0;
  for (size_t i = 0; i < lines; ++i) {
    if (i == 1000) JG.t_Mem.Reserve(0, (JG.t_Mem.ByteCount() - used) / 1000 * (lines - i) * 9 / 8);
    if (consume && i - done >= kDiscardEvery) {
      Discard(trace.segs, done, i);
      done = i;
    }
    const TTraceSeg l = trace.Line(i);
    if (trace.sourceLayers && LineRecorded(l)) WriteLayer(JG, trace, l.Source());
    WriteLine(JG, l, false);
  }
}

// After the pieces on their solids' layers, the host's current layer group
// and layer again, as the replay leaves them.
void RestoreLayer(TJGdata& JG, const TTrace& trace) {
  if (!trace.sourceLayers) return;
  JG.S_LGrp(JG.CurLGrp);
  JG.S_Lay(JG.CurLay);
}

// The layer group and layer records that the pieces on their solids' layers
// add after a header on the first piece's layer: where the group changes
// between pieces written one after another (a chain as one piece), its record
// and the layer's, which the writer sends again after a group; where only the
// layer changes, its record; and those that bring the host's current ones
// back.
size_t LayerRecordCount(const TTrace& trace) {
  const TJGdata& JG = *trace.store;
  TTraceLayer last{JG.CurLGrp, JG.CurLay};
  TraceFirstLayer(trace, last);
  size_t n = 0;
  const auto to = [&](TTraceLayer layer) {
    n += layer.lgrp != last.lgrp ? 2 : (layer.lay != last.lay ? 1 : 0);
    last = layer;
  };
  ForEachArc(JG, trace.arcs, [&](const TTraceArc& c) {
    if (ArcRecorded(c)) to(TraceSourceLayer(JG, c.source));
  });
  if (trace.chains.empty()) {
    const size_t lines = trace.LineCount();
    for (size_t i = 0; i < lines; ++i) {
      const TTraceSeg l = trace.Line(i);
      if (LineRecorded(l)) to(TraceSourceLayer(JG, l.Source()));
    }
  } else {
    for (size_t k = 0; k < trace.chains.size(); ++k) {
      if (k == 0 || trace.chains[k - 1].last) {
        to(TraceSourceLayer(JG, trace.Line(trace.chains[k].line).Source()));
      }
    }
  }
  to(TTraceLayer{JG.CurLGrp, JG.CurLay});
  return n;
}

}  // namespace

bool TraceFirstLayer(const TTrace& trace, TTraceLayer& layer) {
  assert(trace.store != nullptr);
  bool found = false;
  ForEachArc(*trace.store, trace.arcs, [&](const TTraceArc& c) {
    if (!found && ArcRecorded(c)) {
      layer = TraceSourceLayer(*trace.store, c.source);
      found = true;
    }
  });
  if (found) return true;
  // The first chain's first link: the chains hold only lines that are written.
  if (!trace.chains.empty()) {
    layer = TraceSourceLayer(*trace.store, trace.Line(trace.chains[0].line).Source());
    return true;
  }
  const size_t lines = trace.LineCount();
  for (size_t i = 0; i < lines; ++i) {
    const TTraceSeg l = trace.Line(i);
    if (LineRecorded(l)) {
      layer = TraceSourceLayer(*trace.store, l.Source());
      return true;
    }
  }
  return false;
}

void WriteTrace(TJGdata& JG, const TTrace& trace) {
  Write(JG, trace, false);
  RestoreLayer(JG, trace);
}

void WriteTrace(TJGdata& JG, TTrace&& trace) {
  Write(JG, trace, true);
  RestoreLayer(JG, trace);
  // What was discarded goes with the rest.
  vexa::Release(trace.segs);
  vexa::Release(trace.chains);
}

size_t TraceRecordCount(const TTrace& trace) {
  assert(trace.store != nullptr);
  size_t n = 0;
  ForEachArc(*trace.store, trace.arcs, [&](const TTraceArc& c) { n += ArcRecorded(c); });
  const size_t lines = trace.LineCount();
  for (size_t i = 0; i < lines; ++i) n += LineRecorded(trace.Line(i));
  // Every straight piece is one link of the chains; a chain of more than one
  // link is bracketed by "pl" and "#".
  const std::vector<TTraceLink>& links = trace.chains;
  for (size_t k = 1; k < links.size(); ++k) n += links[k].last && !links[k - 1].last ? 2 : 0;
  if (trace.sourceLayers) n += LayerRecordCount(trace);
  return n;
}
