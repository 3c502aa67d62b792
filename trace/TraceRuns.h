// Runs of straight lines that a join makes one line: internal to the trace
// library, for the join pass (TraceJoin.cpp) and the arrangement's own join
// (TraceArrange.cpp). A run is a list of lines, each with whether it runs
// against the run's direction.
#pragma once

#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Memory.h"
#include "TraceModel.h"
#include "TracePieces.h"
#include "TracePredicates.h"

namespace vexa_trace {

using TRun = std::vector<std::pair<int32_t, bool>>;

// The straight pieces of the listed or flat form of a trace, with their own
// coordinates, taken out for a join: the edge list goes at once, and the
// join gives the trace its segs back.
inline std::vector<TTraceSeg> TakeLines(TTrace& trace) {
  std::vector<TTraceSeg> lines;
  if (trace.form == TTrace::TForm::kFlat) {
    lines = std::move(trace.segs);
  } else {
    const size_t n = trace.LineCount();
    vexa::ReserveLarge(lines, n);
    for (size_t i = 0; i < n; ++i) lines.push_back(trace.Line(i));
  }
  trace.list.Release();
  return lines;
}

// The start and the end of member k of a run, in the run's direction.
inline std::array<double, 2> RunStart(const std::vector<TTraceSeg>& line, const TRun& run,
                                      size_t k) {
  const TTraceSeg& l = line[static_cast<size_t>(run[k].first)];
  return run[k].second ? std::array<double, 2>{l.x2, l.y2} : std::array<double, 2>{l.x1, l.y1};
}
inline std::array<double, 2> RunEnd(const std::vector<TTraceSeg>& line, const TRun& run, size_t k) {
  const TTraceSeg& l = line[static_cast<size_t>(run[k].first)];
  return run[k].second ? std::array<double, 2>{l.x1, l.y1} : std::array<double, 2>{l.x2, l.y2};
}

// Members [from, to) of a run made one line, from the first's start to the
// last's end: the first member's line with those ends, its filled side
// turned where it runs against the run.
inline TTraceSeg RunLine(const std::vector<TTraceSeg>& line, const TRun& run, size_t from,
                         size_t to) {
  assert(from < to && to <= run.size());
  TTraceSeg joined = line[static_cast<size_t>(run[from].first)];
  const std::array<double, 2> a = RunStart(line, run, from), b = RunEnd(line, run, to - 1);
  joined.x1 = a[0];
  joined.y1 = a[1];
  joined.x2 = b[0];
  joined.y2 = b[1];
  if (run[from].second) joined.side = static_cast<int8_t>(-joined.side);
  return joined;
}

// Every end point of members [from, to) of a run lies within the tolerance
// of the line from the first's start to the last's end.
inline bool StraightRun(const std::vector<TTraceSeg>& line, const TRun& run, size_t from,
                        size_t to) {
  assert(from < to && to <= run.size());
  const std::array<double, 2> a = RunStart(line, run, from), b = RunEnd(line, run, to - 1);
  const double dx = b[0] - a[0], dy = b[1] - a[1], len = std::hypot(dx, dy);
  if (!std::isfinite(len)) return true;  // as the links were judged
  for (size_t k = from; k < to; ++k) {
    for (const std::array<double, 2>& p : {RunStart(line, run, k), RunEnd(line, run, k)}) {
      if (std::fabs(dx * (p[1] - a[1]) - dy * (p[0] - a[0])) > kTol * len) return false;
    }
  }
  return true;
}

// The end of the stretch of a run from member s that becomes one line: the
// first e past s where members [s, e + 1) are no longer straight
// (StraightRun), or the run's end. Taken member by member for the first
// kStepwise members, where the runs that bend are cut; a stretch longer than
// that is straight over many members and bends somewhere beyond, and its end
// is found by doubling and halving, so that a long run is looked over a few
// times and not once per member.
inline size_t StraightEnd(const std::vector<TTraceSeg>& line, const TRun& run, size_t s) {
  constexpr size_t kStepwise = 64;
  assert(s < run.size());
  size_t good = s + 1;  // members [s, good) are straight
  while (good < run.size() && good - s < kStepwise) {
    if (!StraightRun(line, run, s, good + 1)) return good;
    ++good;
  }
  size_t bad = run.size() + 1;  // [s, bad) is not straight, or lies past the run
  for (size_t step = kStepwise; good + 1 < bad; step *= 2) {
    const size_t probe = std::min(good + step, bad - 1);
    if (!StraightRun(line, run, s, probe)) {
      bad = probe;
      break;
    }
    good = probe;
  }
  while (good + 1 < bad) {
    const size_t mid = good + (bad - good) / 2;
    (StraightRun(line, run, s, mid) ? good : bad) = mid;
  }
  assert(good > s && good <= run.size());
  return good;
}

}  // namespace vexa_trace
