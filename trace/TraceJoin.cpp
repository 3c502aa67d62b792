// The join pass: straight pieces on one line that meet end to end made one
// line, arcs of one ellipse that meet end to end one arc (TracePasses.h).

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "Memory.h"
#include "TracePasses.h"
#include "TracePredicates.h"
#include "TraceNodes.h"
#include "TraceRuns.h"
#include "TraceSpatial.h"
#include "Tracer.h"

namespace {

using namespace vexa_trace;

// The far end of piece `line` seen from its end `end` (0 its first point).
std::array<double, 2> Far(const TTraceSeg& s, int end) {
  return end == 0 ? std::array<double, 2>{s.x2, s.y2} : std::array<double, 2>{s.x1, s.y1};
}

// a and b go on from the point p on one line in opposite directions: both
// far ends lie within the tolerance of the line through the other's far end
// and p, on opposite sides of p.
// With `both`, each far end lies within the tolerance of the other's line;
// without, the shorter's far end of the longer's line (a short piece ending
// a little off the line still goes on along it).
// `reach` widens the tolerance (Continues with kNearMiss tells a near miss).
bool Continues(const std::array<double, 2>& p, const std::array<double, 2>& a,
               const std::array<double, 2>& b, bool both = false, double reach = 1.0) {
  const double ax = a[0] - p[0], ay = a[1] - p[1], bx = b[0] - p[0], by = b[1] - p[1];
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (!(la > 0.0) || !(lb > 0.0) || !std::isfinite(la + lb)) return false;
  const double cross = ax * by - ay * bx;
  // The distance of a far end from the line through the other is |cross|
  // over the other's length.
  if (std::fabs(cross) > reach * kTol * (both ? std::min(la, lb) : std::max(la, lb))) return false;
  return ax * bx + ay * by < 0.0;
}

// One round of the join over the lines; `again` tells whether some line end
// was left that a later round may join: one with several ends at its point
// going on along its line, or one that missed going on into another by a few
// tolerances only (its far end a split point just off the line).
std::vector<TTraceSeg> JoinRound(const TTrace& trace, std::vector<TTraceSeg> line, bool& again) {
  const size_t n = line.size();
  again = false;
  // The end points, each mapped to its representative (TraceNodes.h); per
  // representative its line ends.
  // What finds them goes before the links are made.
  std::vector<int32_t> start, ends;
  {
    TNodeTable points(n);
    std::vector<std::array<int32_t, 2>> at(n, {-1, -1});
    std::vector<int32_t> count;
    for (size_t i = 0; i < n; ++i) {
      const TTraceSeg& l = line[i];
      if (Short(l.x1, l.y1, l.x2, l.y2)) continue;
      for (int w = 0; w < 2; ++w) {
        const int32_t p = static_cast<int32_t>(points.Node(w == 0 ? l.x1 : l.x2, w == 0 ? l.y1 : l.y2));
        if (static_cast<size_t>(p) >= count.size()) count.resize(static_cast<size_t>(p) + 1, 0);
        ++count[static_cast<size_t>(p)];
        at[i][static_cast<size_t>(w)] = p;
      }
    }
    start.assign(count.size() + 1, 0);
    for (size_t p = 0; p < count.size(); ++p) start[p + 1] = start[p] + count[p];
    ends.resize(static_cast<size_t>(start.back()));
    std::vector<int32_t>& fill = count;  // where each point's next line end goes
    for (size_t p = 0; p < count.size(); ++p) fill[p] = start[p];
    for (size_t i = 0; i < n; ++i) {
      for (int w = 0; w < 2; ++w) {
        const int32_t p = at[i][static_cast<size_t>(w)];
        if (p >= 0) ends[static_cast<size_t>(fill[static_cast<size_t>(p)]++)] = static_cast<int32_t>(2 * i) + w;
      }
    }
  }
  // Per line end, the line end it continues into: the one end at its point
  // that goes on along its line, where exactly one does; where several do
  // (a piece far shorter than the tolerance's reach goes on along lines at
  // an angle, or several pieces of one line end at the point), the first, in
  // the order written, whose line it lies on both ways. Ends left over where
  // several went on are looked at again in the next round, once the lines
  // joined here no longer end at the point.
  std::vector<int32_t> next(2 * n, -1);
  for (size_t p = 0; p + 1 < start.size(); ++p) {
    const int32_t b = start[p], e = start[p + 1];
    if (e - b < 2 || e - b > 64) continue;
    for (int32_t u = b; u < e; ++u) {
      const int32_t eu = ends[static_cast<size_t>(u)];
      const TTraceSeg& lu = line[static_cast<size_t>(eu / 2)];
      const std::array<double, 2> pu = eu % 2 == 0 ? std::array<double, 2>{lu.x1, lu.y1}
                                                   : std::array<double, 2>{lu.x2, lu.y2};
      const std::array<double, 2> fu = Far(lu, eu % 2);
      int32_t match = -1, matches = 0, strict = -1, stricts = 0;
      for (int32_t v = b; v < e; ++v) {
        const int32_t ev = ends[static_cast<size_t>(v)];
        if (ev / 2 == eu / 2 || !trace.OneLayer(lu.Source(), line[static_cast<size_t>(ev / 2)].Source())) continue;
        const std::array<double, 2> fv = Far(line[static_cast<size_t>(ev / 2)], ev % 2);
        if (Continues(pu, fu, fv)) {
          match = ev;
          ++matches;
          if (Continues(pu, fu, fv, true)) {
            if (strict < 0) strict = ev;
            ++stricts;
          }
        }
      }
      if (matches == 1) next[static_cast<size_t>(eu)] = match;
      if (matches > 1 && stricts >= 1) next[static_cast<size_t>(eu)] = strict;
      if (matches > 1 && stricts != 1) again = true;
      if (matches == 0 && !again) {
        for (int32_t v = b; v < e && !again; ++v) {
          const int32_t ev = ends[static_cast<size_t>(v)];
          again = ev / 2 != eu / 2 && trace.OneLayer(lu.Source(), line[static_cast<size_t>(ev / 2)].Source()) &&
                  Continues(pu, fu, Far(line[static_cast<size_t>(ev / 2)], ev % 2), false, kNearMiss);
        }
      }
    }
  }
  // Links both ways only.
  for (size_t k = 0; k < 2 * n; ++k) {
    const int32_t m = next[k];
    if (m >= 0 && next[static_cast<size_t>(m)] != static_cast<int32_t>(k)) next[k] = -1;
  }
  // Each run of joined lines becomes one line where its first line stands,
  // in that line's direction, from the far end behind its start to the far
  // end beyond its end. A run that closes on itself stays as it is.
  //
  // Each link is judged on its own, and a line far shorter than the
  // tolerance's reach has a direction the tolerance says little about: a
  // chain could turn a corner through it (a side, a tiny piece along it,
  // another side at an angle), and the one line would leave both sides. So
  // every end point of a run must lie within the tolerance of the line it
  // becomes; a run where one does not is cut into the longest stretches,
  // from its start on, whose end points do (StraightRun).
  std::vector<char> used(n, 0);
  std::vector<TTraceSeg> out;
  out.reserve(n);
  TRun run, behind;  // line, and whether it runs against the run
  for (size_t i = 0; i < n; ++i) {
    if (used[i]) continue;
    used[i] = 1;
    TTraceSeg joined = line[i];
    bool closed = false;
    run.assign(1, {static_cast<int32_t>(i), false});
    behind.clear();
    // Forward from the end point (end 1), then backward from the start.
    std::array<double, 2> tail{line[i].x2, line[i].y2};
    for (int32_t from = static_cast<int32_t>(2 * i + 1); next[static_cast<size_t>(from)] >= 0;) {
      const int32_t to = next[static_cast<size_t>(from)];
      if (used[static_cast<size_t>(to / 2)]) {
        closed = true;
        break;
      }
      used[static_cast<size_t>(to / 2)] = 1;
      run.push_back({to / 2, to % 2 == 1});
      tail = Far(line[static_cast<size_t>(to / 2)], to % 2);
      from = to ^ 1;
    }
    std::array<double, 2> head{line[i].x1, line[i].y1};
    if (!closed) {
      for (int32_t from = static_cast<int32_t>(2 * i); next[static_cast<size_t>(from)] >= 0;) {
        const int32_t to = next[static_cast<size_t>(from)];
        if (used[static_cast<size_t>(to / 2)]) break;
        used[static_cast<size_t>(to / 2)] = 1;
        behind.push_back({to / 2, to % 2 == 0});
        head = Far(line[static_cast<size_t>(to / 2)], to % 2);
        from = to ^ 1;
      }
    }
    run.insert(run.begin(), behind.rbegin(), behind.rend());
    if (closed || StraightRun(line, run, 0, run.size())) {
      joined.x1 = head[0];
      joined.y1 = head[1];
      joined.x2 = tail[0];
      joined.y2 = tail[1];
      out.push_back(joined);
      continue;
    }
    for (size_t s = 0; s < run.size();) {
      const size_t e = StraightEnd(line, run, s);
      out.push_back(RunLine(line, run, s, e));
      s = e;
    }
  }
  return out;
}

void JoinLines(TTrace& trace) {
  std::vector<TTraceSeg> line = TakeLines(trace);
  // A line end left where several ends went on along its line, or where one
  // missed by a few tolerances, may have its line or another since joined at
  // its far end into a longer line, whose direction now tells (a piece a few
  // tolerances long along two lines at a point where tiny pieces crowd; a
  // side split at a point just off it): the lines are joined again while a
  // round leaves such an end and joins something.
  // Each round lowers the count of lines; a crafted file could still chain
  // such ends into many rounds, and the rounds are bounded.
  constexpr int kMaxRounds = 8;
  bool again = true;
  for (size_t before = SIZE_MAX, rounds = 0; again && line.size() < before && rounds < kMaxRounds; ++rounds) {
    before = line.size();
    line = JoinRound(trace, std::move(line), again);
  }
  trace.segs = std::move(line);
  trace.form = TTrace::TForm::kFlat;
}

void JoinArcs(TTrace& trace) {
  std::vector<TTraceArc> arcs;
  ForEachArc(*trace.store, trace.arcs, [&](const TTraceArc& c) { arcs.push_back(c); });
  // Partial arcs of one ellipse, by their exact values; whole ones stay.
  // Ordered by the flatness and tilt first, then by the centre's x.
  using TKey = std::tuple<double, double, double, double, double>;  // h, ka, x, y, r
  std::map<TKey, std::vector<size_t>> exact;
  for (size_t i = 0; i < arcs.size(); ++i) {
    const TTraceArc& a = arcs[i];
    if (a.circle || (a.sa == 0.0 && a.ea == 0.0)) continue;
    exact[std::make_tuple(a.h, a.ka, a.x, a.y, a.r)].push_back(i);
  }
  // An ellipse whose centre and radius lie within the tolerance of an
  // earlier one's, of the same flatness and tilt, is that ellipse (solids
  // drawn a rounding apart): its arcs join that group. Earlier ellipses are
  // looked for among those a little left of it in the order, at most
  // kMaxCandidates of them.
  std::vector<std::vector<size_t>> groups;
  std::vector<const TKey*> heads;  // per group, its first ellipse
  for (const auto& [key, members] : exact) {
    const auto& [h, ka, x, y, r] = key;
    size_t into = groups.size();
    for (size_t g = groups.size(), seen = 0; g-- > 0 && seen < static_cast<size_t>(kMaxCandidates); ++seen) {
      const auto& [gh, gka, gx, gy, gr] = *heads[g];
      if (gh != h || gka != ka || !(x - gx <= kTol)) break;
      if (std::fabs(y - gy) <= kTol && std::fabs(r - gr) <= kTol) into = g;
    }
    if (into == groups.size()) {
      groups.emplace_back();
      heads.push_back(&key);
    }
    groups[into].insert(groups[into].end(), members.begin(), members.end());
  }
  std::vector<char> gone(arcs.size(), 0);
  for (auto& members : groups) {
    if (members.size() < 2) continue;
    // Follow each arc's end to an arc that starts there, and take it in.
    bool changed = true;
    while (changed) {
      changed = false;
      for (size_t a : members) {
        if (gone[a] || (arcs[a].sa == 0.0 && arcs[a].ea == 0.0)) continue;
        for (size_t b : members) {
          if (b == a || gone[b] || !trace.OneLayer(arcs[a].source, arcs[b].source)) continue;
          if (!MeetDegrees(arcs[a].ea, arcs[b].sa)) continue;
          arcs[a].ea = arcs[b].ea;
          gone[b] = 1;
          changed = true;
          // Closed: the whole ellipse, a circle where it is round.
          if (MeetDegrees(arcs[a].ea, arcs[a].sa)) {
            if (RoundFlatness(arcs[a].h)) {
              arcs[a].circle = true;
            }
            arcs[a].sa = 0.0;
            arcs[a].ea = 0.0;
            break;
          }
        }
      }
    }
  }
  std::vector<TTraceArc> out;
  for (size_t i = 0; i < arcs.size(); ++i) {
    if (!gone[i]) out.push_back(arcs[i]);
  }
  trace.arcs.solids.clear();
  trace.arcs.pieces = std::move(out);
}

}  // namespace

void TraceJoin(TTrace& trace) {
  assert(trace.form != TTrace::TForm::kRaw && trace.store != nullptr);
  JoinLines(trace);
  JoinArcs(trace);
}

void TraceJoinArcs(TTrace& trace) {
  assert(trace.store != nullptr);
  JoinArcs(trace);
}
