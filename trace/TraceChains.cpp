// The chaining pass: straight pieces joined end to end into chains
// (TracePasses.h).

#include <array>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Memory.h"
#include "TracePasses.h"
#include "TraceNodes.h"
#include "TraceSpatial.h"

namespace {

using namespace vexa_trace;

void Chain(TTrace& trace) {
  const size_t n = trace.LineCount();
  std::vector<TTraceLink>& links = trace.chains;
  links.clear();
  links.reserve(n);
  // Per line its two end points; per point the first two line ends there
  // (2 * line + end), -1 where there are fewer, and the first -2 where there
  // are more.
  std::vector<std::array<int32_t, 2>> at(n, {-1, -1});
  std::vector<std::array<int32_t, 2>> ends;
  {
    // Lines that tile share their end points, two to four lines at a point:
    // a grid of them has a few more points than half the lines, room for
    // which is made at once rather than grown into (which holds the old room
    // and the new together). What finds the points goes before the chains
    // are made.
    const size_t expected = n / 2 + n / 8;
    TNodeTable points(expected);
    ends.reserve(expected);
    constexpr size_t kAhead = 8;  // lines whose end points are fetched ahead
    for (size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) {
        const TTraceSeg ahead = trace.Line(i + kAhead);
        points.Prefetch(ahead.x1, ahead.y1);
        points.Prefetch(ahead.x2, ahead.y2);
      }
      const TTraceSeg l = trace.Line(i);
      if (Short(l.x1, l.y1, l.x2, l.y2)) continue;
      for (int32_t w = 0; w < 2; ++w) {
        const int32_t p = static_cast<int32_t>(points.Node(w == 0 ? l.x1 : l.x2, w == 0 ? l.y1 : l.y2));
        if (static_cast<size_t>(p) >= ends.size()) ends.push_back({-1, -1});
        std::array<int32_t, 2>& e = ends[static_cast<size_t>(p)];
        const int32_t end = static_cast<int32_t>(2 * i) + w;
        if (e[0] == -1) {
          e[0] = end;
        } else if (e[1] == -1) {
          e[1] = end;
        } else {
          e[0] = -2;
        }
        at[i][static_cast<size_t>(w)] = p;
      }
    }
  }
  // The line end that continues a chain arriving at point p through the
  // line end `from`; -1 where the chain ends there. A chain stays on one
  // layer where the pieces go on their solids' layers.
  auto across = [&](int32_t p, int32_t from) -> int32_t {
    const std::array<int32_t, 2>& e = ends[static_cast<size_t>(p)];
    if (e[0] < 0 || e[1] < 0) return -1;  // not exactly two
    const int32_t to = e[0] == from ? e[1] : e[0];
    if (trace.sourceLayers && !trace.OneLayer(trace.Line(static_cast<size_t>(from / 2)).Source(),
                                              trace.Line(static_cast<size_t>(to / 2)).Source())) {
      return -1;
    }
    return to;
  };
  std::vector<char> used(n, 0);
  std::vector<std::pair<int32_t, bool>> chain;  // line, reversed
  std::vector<std::pair<int32_t, bool>> back;
  for (size_t i = 0; i < n; ++i) {
    if (used[i] || at[i][0] < 0) continue;
    used[i] = 1;
    chain.assign(1, {static_cast<int32_t>(i), false});
    back.clear();
    // Forward from the line's end, then backward from its start unless the
    // chain came round to it.
    bool closed = false;
    for (int32_t from = static_cast<int32_t>(2 * i + 1);;) {
      const int32_t to = across(at[static_cast<size_t>(from / 2)][static_cast<size_t>(from % 2)], from);
      if (to < 0) break;
      if (used[static_cast<size_t>(to / 2)]) {
        closed = to / 2 == static_cast<int32_t>(i);
        break;
      }
      used[static_cast<size_t>(to / 2)] = 1;
      chain.push_back({to / 2, to % 2 == 1});
      from = to ^ 1;
    }
    if (!closed) {
      for (int32_t from = static_cast<int32_t>(2 * i);;) {
        const int32_t to = across(at[static_cast<size_t>(from / 2)][static_cast<size_t>(from % 2)], from);
        if (to < 0 || used[static_cast<size_t>(to / 2)]) break;
        used[static_cast<size_t>(to / 2)] = 1;
        back.push_back({to / 2, to % 2 == 0});
        from = to ^ 1;
      }
    }
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
      links.push_back(TTraceLink{static_cast<uint32_t>(it->first), it->second, 0});
    }
    for (const auto& [line, reversed] : chain) {
      links.push_back(TTraceLink{static_cast<uint32_t>(line), reversed, 0});
    }
    links.back().last = 1;
  }
}

}  // namespace

void TraceChain(TTrace& trace) {
  assert(trace.form != TTrace::TForm::kRaw);
  Chain(trace);
  // The points and ends of a big trace were scratch the allocator may keep:
  // the reply, written next, is not to come on top of them.
  vexa::TrimFreeMemory();
}
