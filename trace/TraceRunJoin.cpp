// The join on representatives (TraceArrangement.h): straight lines whose
// ends are representatives joined in runs along the lines they become, for
// the arrangement's lines and, under the arrangement, for the join pass
// (TracePasses.h).

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Memory.h"
#include "TraceArrangement.h"
#include "TracePasses.h"
#include "TracePredicates.h"
#include "TraceRuns.h"
#include "TraceSpatial.h"

namespace vexa_trace {
namespace {

using TPoint = std::array<double, 2>;
constexpr uint32_t kNone = UINT32_MAX;

// The line ends at each representative, for the join: per representative
// the ends there, 2 i + w for end w of line i, in the order of the lines.
// Near gives those a run may go on into: all of them where few lines end
// there; where many do, only the lines whose far ends lie near the
// direction opposite the run's (the angle that the tolerance allows the
// shorter of the two, with room to spare), and every line short enough that
// its angle may be wide, so that each run through a point where thousands
// of lines meet is compared with a few of them.
class TLineEnds {
 public:
  TLineEnds(const TNodeTable& nodes, const std::vector<std::array<uint32_t, 2>>& at)
      : nodes_(nodes), at_(at) {
    const size_t count = nodes.Size();
    start_.assign(count + 1, 0);
    for (const std::array<uint32_t, 2>& a : at) {
      if (a[0] == kNone) continue;
      ++start_[a[0] + 1];
      ++start_[a[1] + 1];
    }
    for (size_t k = 0; k < count; ++k) start_[k + 1] += start_[k];
    end_.resize(start_.back());
    std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
    for (uint32_t i = 0; i < at.size(); ++i) {
      if (at[i][0] == kNone) continue;
      for (uint32_t w = 0; w < 2; ++w) end_[fill[at[i][w]]++] = 2 * i + w;
    }
  }

  // Whether a line joins the representatives a and b.
  bool Joined(uint32_t a, uint32_t b) const {
    for (uint32_t k = start_[a]; k < start_[a + 1]; ++k) {
      const uint32_t end = end_[k];
      if (at_[end / 2][1 - end % 2] == b) return true;
    }
    return false;
  }

  // The ends at representative m that a run from r may go on into, in the
  // order of the lines, into out.
  void Near(uint32_t m, const TPoint& r, std::vector<uint32_t>& out) const {
    out.clear();
    const uint32_t b = start_[m], e = start_[m + 1];
    if (e - b <= kFew) {
      out.assign(end_.begin() + b, end_.begin() + e);
      return;
    }
    const TFan& fan = FanOf(m);
    const TPoint& p = nodes_.At(m);
    double window = 0.0;
    const double toward = Angle(p, r, window);
    if (window > kNarrow || !std::isfinite(toward)) {
      out.assign(end_.begin() + b, end_.begin() + e);
      return;
    }
    out = fan.wide;
    // Narrow against narrow: within the wider of their windows, kNarrow at
    // the most, of the direction opposite the run's.
    const double lo = toward + kPi - kNarrow, hi = toward + kPi + kNarrow;
    for (const double turn : {0.0, -kTwoPi, kTwoPi}) {
      const auto from = std::lower_bound(fan.narrow.begin(), fan.narrow.end(),
                                         std::pair<double, uint32_t>{lo + turn, 0});
      for (auto it = from; it != fan.narrow.end() && it->first <= hi + turn; ++it) {
        out.push_back(it->second);
      }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  // Up to this many ends at a representative are all looked at.
  static constexpr uint32_t kFew = 64;
  // A window wider than this (a line shorter than about 1e-4) is wide.
  static constexpr double kNarrow = 1e-6;

  // The angle of the direction from p to q, and the window of angles within
  // which the tolerance's reach, twice over, could still see a line from p
  // to q go on along another (sin of the angle at most 4 tolerances over
  // its length), with a margin for the roundings of atan2.
  static double Angle(const TPoint& p, const TPoint& q, double& window) {
    const double dx = q[0] - p[0], dy = q[1] - p[1], len = std::hypot(dx, dy);
    window = len > 0.0 && std::isfinite(len) ? std::asin(std::min(1.0, 4.0 * kTol / len)) + 1e-9
                                             : kPi;
    return std::atan2(dy, dx);
  }

  // The ends at a representative where many meet: those of wide windows, in
  // order, and the others by the angle of their far ends.
  struct TFan {
    std::vector<uint32_t> wide;
    std::vector<std::pair<double, uint32_t>> narrow;
  };
  const TFan& FanOf(uint32_t m) const {
    auto found = fans_.find(m);
    if (found != fans_.end()) return found->second;
    TFan& fan = fans_[m];
    const TPoint& p = nodes_.At(m);
    for (uint32_t k = start_[m]; k < start_[m + 1]; ++k) {
      const uint32_t end = end_[k];
      double window = 0.0;
      const double angle = Angle(p, nodes_.At(at_[end / 2][1 - end % 2]), window);
      if (window > kNarrow || !std::isfinite(angle)) {
        fan.wide.push_back(end);
      } else {
        fan.narrow.push_back({angle, end});
      }
    }
    std::sort(fan.narrow.begin(), fan.narrow.end());
    return fan;
  }

  const TNodeTable& nodes_;
  const std::vector<std::array<uint32_t, 2>>& at_;
  std::vector<uint32_t> start_, end_;
  mutable std::unordered_map<uint32_t, TFan> fans_;
};

// The directions from a run's fixed end in which it may go on: a line from
// the end o to a far point g holds every point p met on the way within the
// tolerance where the angle between g - o and p - o is at most asin(tol /
// |p - o|). Angles are taken from the direction u, and the points met so
// far narrow the interval [lo, hi] they leave.
class TRunCone {
 public:
  TRunCone(const TPoint& o, const TPoint& toward) : o_(o) {
    ux_ = toward[0] - o[0];
    uy_ = toward[1] - o[1];
  }
  // The interval narrowed by the point p: false where none is left.
  bool Narrowed(const TPoint& p, double& lo, double& hi) const {
    lo = lo_;
    hi = hi_;
    const double dx = p[0] - o_[0], dy = p[1] - o_[1], d = std::hypot(dx, dy);
    if (!(d > kTol)) return std::isfinite(d);
    const double w = std::asin(std::min(1.0, kTol / d)), a = Angle(p);
    lo = std::max(lo, a - w);
    hi = std::min(hi, a + w);
    return lo <= hi;
  }
  // p, met on the way, narrows the interval (to none, where it leaves none).
  void Narrow(const TPoint& p) {
    if (!Narrowed(p, lo_, hi_)) hi_ = -HUGE_VAL;
  }
  // Whether the run may go on through p (met on the way) to g; if so, p
  // narrows the interval.
  bool Through(const TPoint& p, const TPoint& g) {
    double lo = 0.0, hi = 0.0;
    if (!Narrowed(p, lo, hi)) return false;
    const double a = Angle(g);
    if (!(a >= lo && a <= hi)) return false;
    lo_ = lo;
    hi_ = hi;
    return true;
  }

 private:
  double Angle(const TPoint& p) const {
    const double dx = p[0] - o_[0], dy = p[1] - o_[1];
    return std::atan2(Cross(ux_, uy_, dx, dy), ux_ * dx + uy_ * dy);
  }
  TPoint o_;
  double ux_ = 1.0, uy_ = 0.0;
  double lo_ = -kPi, hi_ = kPi;
};

class TRunJoin {
 public:
  TRunJoin(const TTrace& trace, const std::vector<std::array<uint32_t, 2>>& at,
           const TNodeTable& nodes)
      : trace_(trace), at_(at), nodes_(nodes) {}

  // The join of the lines read from the arrangement, on the representatives
  // of their ends. From each line in the order written that no run has taken
  // yet, a run goes on at its end, then back at its start: at the
  // representative it has reached, into the first line in that order, not
  // yet taken and on the same layer, that ends there and goes on along the
  // line the run becomes: every representative the run has met lies within
  // the tolerance of the line from its other end to the new far end
  // (TRunCone), so that a run turning slowly over many lines stops where it
  // would stray, and never into a line that would make it a line there is
  // already. So no two lines that go on from one representative along one
  // line stay apart unless a line before them in the order went on there
  // instead. A run becomes one
  // line where its first line stands, in that line's direction, with its
  // solid; should the roundings of the cone's angles have let one stray by
  // more than the tolerance all the same, it is cut into its longest
  // straight stretches (TraceRuns.h).
  std::vector<TTraceSeg> Join(std::vector<TTraceSeg> lines) const {
    const size_t n = lines.size();
    const TLineEnds ends(nodes_, at_);
    std::vector<uint8_t> taken(n, 0);
    std::vector<uint32_t> near;
    const auto far = [&](uint32_t end) { return at_[end / 2][1 - end % 2]; };
    // The end of the first line not yet taken, on the layer of line i,
    // that ends at representative m, the end the run has reached, and goes
    // on beyond it along the line the run becomes, every point met on the
    // way within the tolerance of it (cone, from the run's fixed end, the
    // representative rn); UINT32_MAX for none. Not one whose far end a line
    // joins to rn already: the run would become that line again (the sides
    // of a sliver thinner than the tolerance).
    const auto next = [&](uint32_t i, uint32_t rn, uint32_t m, TRunCone& cone) {
      const TPoint& r = nodes_.At(rn);
      ends.Near(m, r, near);
      const TPoint& p = nodes_.At(m);
      for (const uint32_t end : near) {
        const uint32_t j = end / 2;
        if (taken[j] || !trace_.OneLayer(lines[i].Source(), lines[j].Source())) continue;
        const TPoint& g = nodes_.At(far(end));
        if ((p[0] - r[0]) * (g[0] - p[0]) + (p[1] - r[1]) * (g[1] - p[1]) <= 0.0) continue;
        TRunCone tried = cone;
        if (!tried.Through(p, g) || ends.Joined(far(end), rn)) continue;
        cone = tried;
        return end;
      }
      return UINT32_MAX;
    };
    std::vector<TTraceSeg> out;
    out.reserve(n);
    TRun run, behind;  // line, and whether it runs against the run
    std::vector<uint32_t> interior;  // the points a run has met going forward
    for (uint32_t i = 0; i < n; ++i) {
      if (taken[i]) continue;
      taken[i] = 1;
      if (at_[i][0] == kNone) {
        out.push_back(lines[i]);
        continue;
      }
      run.assign(1, {static_cast<int32_t>(i), false});
      behind.clear();
      uint32_t head = at_[i][0], tail = at_[i][1];
      // Forward from the head, the points met on the way narrowing the
      // cone; then back from the tail, the cone made again from there over
      // the points the run has met.
      interior.clear();
      TRunCone ahead(nodes_.At(head), nodes_.At(tail));
      for (uint32_t end; (end = next(i, head, tail, ahead)) != UINT32_MAX;) {
        taken[end / 2] = 1;
        run.push_back({static_cast<int32_t>(end / 2), end % 2 == 1});
        interior.push_back(tail);
        tail = far(end);
      }
      TRunCone back(nodes_.At(tail), nodes_.At(head));
      for (const uint32_t m : interior) back.Narrow(nodes_.At(m));
      for (uint32_t end; (end = next(i, tail, head, back)) != UINT32_MAX;) {
        taken[end / 2] = 1;
        behind.push_back({static_cast<int32_t>(end / 2), end % 2 == 0});
        head = far(end);
      }
      run.insert(run.begin(), behind.rbegin(), behind.rend());
      if (run.size() == 1) {
        out.push_back(lines[i]);
      } else if (StraightRun(lines, run, 0, run.size())) {
        TTraceSeg joined = lines[i];
        const TPoint& a = nodes_.At(head);
        const TPoint& b = nodes_.At(tail);
        joined.x1 = a[0];
        joined.y1 = a[1];
        joined.x2 = b[0];
        joined.y2 = b[1];
        out.push_back(joined);
      } else {
        for (size_t s = 0; s < run.size();) {
          const size_t e = StraightEnd(lines, run, s);
          out.push_back(RunLine(lines, run, s, e));
          s = e;
        }
      }
    }
    return out;
  }

 private:
  const TTrace& trace_;
  const std::vector<std::array<uint32_t, 2>>& at_;
  const TNodeTable& nodes_;
};

}  // namespace

std::vector<TTraceSeg> JoinOnRepresentatives(const TTrace& trace, std::vector<TTraceSeg> lines,
                                             const std::vector<std::array<uint32_t, 2>>& at,
                                             const TNodeTable& nodes) {
  assert(at.size() == lines.size());
  return TRunJoin(trace, at, nodes).Join(std::move(lines));
}

}  // namespace vexa_trace

void TraceJoinOnRepresentatives(TTrace& trace) {
  using namespace vexa_trace;
  assert(trace.form != TTrace::TForm::kRaw && trace.store != nullptr);
  std::vector<TTraceSeg> lines = TakeLines(trace);
  const size_t n = lines.size();
  // The end points, each mapped to its representative in the order of the
  // lines; a line the line record drops joins nothing.
  TNodeTable nodes(2 * n);
  std::vector<std::array<uint32_t, 2>> at(n, {kNone, kNone});
  for (size_t i = 0; i < n; ++i) {
    const TTraceSeg& l = lines[i];
    if (Short(l.x1, l.y1, l.x2, l.y2)) continue;
    at[i] = {nodes.Node(l.x1, l.y1), nodes.Node(l.x2, l.y2)};
  }
  trace.segs = JoinOnRepresentatives(trace, std::move(lines), at, nodes);
  trace.form = TTrace::TForm::kFlat;
  TraceJoinArcs(trace);
}
