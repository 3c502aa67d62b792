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
#include "TraceSpatial.h"

namespace {

using namespace vexa_trace;

}  // namespace

void TraceChain(TTrace& trace) {
  assert(trace.form != TTrace::TForm::kRaw);
  const size_t n = trace.LineCount();
  std::vector<TTraceLink>& links = trace.chains;
  links.clear();
  links.reserve(n);
  // Per line its two end points; per point the number of line ends there and
  // the first two of them (2 * line + end).
  std::vector<std::array<int32_t, 2>> at(n, {-1, -1});
  std::vector<int32_t> degree;
  std::vector<std::array<int32_t, 2>> ends;
  {
    // Lines that tile share their end points, two to four lines at a point.
    // What finds the points goes before the chains are made.
    TPoints points(n / 2);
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
        const int32_t p = points.Join(w == 0 ? l.x1 : l.x2, w == 0 ? l.y1 : l.y2);
        if (static_cast<size_t>(p) >= degree.size()) {
          degree.push_back(0);
          ends.push_back({-1, -1});
        }
        const size_t pp = static_cast<size_t>(p);
        if (degree[pp] < 2) ends[pp][static_cast<size_t>(degree[pp])] = static_cast<int32_t>(2 * i) + w;
        ++degree[pp];
        at[i][static_cast<size_t>(w)] = p;
      }
    }
  }
  // The line end that continues a chain arriving at point p through the
  // line end `from`; -1 where the chain ends there.
  auto across = [&](int32_t p, int32_t from) -> int32_t {
    const size_t pp = static_cast<size_t>(p);
    if (degree[pp] != 2) return -1;
    return ends[pp][0] == from ? ends[pp][1] : ends[pp][0];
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

