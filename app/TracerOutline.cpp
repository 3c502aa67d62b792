// Merge, outline and polylines: the tracer's straight edges made into clean
// lines. See TracerOutline.h for what each stage returns.
//
// Collinear edges are found through a table of cells of their normalised line
// (the direction as an angle in [0, pi), the signed distance of the line from
// the origin). Each group has a reference edge, the first of its edges; an
// edge joins the first group, in the order the groups were made, whose
// reference it lies on one line with, found among the groups filed in the
// neighbouring cells of its own line. The cells are wide (angles of about
// 1.2e-8, distances of 1/4096), so edges on one line within the tolerance
// fall into neighbouring cells unless both are very short or far from the
// origin compared with their length; the exact test decides (see
// kMaxCandidates for cells crowded with lines). Within a group
// every end point is projected onto the reference line, the projections are
// sorted and gathered into split points, and each stretch between two
// neighbouring split points is a piece, covered by the edges that span it.

#include "TracerOutline.h"

#include "Memory.h"
#include "Tracer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <utility>

namespace {

using vexa::Release;

constexpr double kTol = kTraceTol;
constexpr int64_t kAngleCells = int64_t{1} << 28;
constexpr double kAngleCell = std::numbers::pi / static_cast<double>(kAngleCells);
constexpr double kOffsetScale = 4096.0;      // cells of 1/4096 for the line's distance
constexpr double kPointScale = 1048576.0;    // cells of 2^-20 for the chain's points
constexpr double kReach = 2e-10;             // beyond the tolerance and its rounding
// Groups (or points) looked at in one cell, the newest first. Real drawings
// have one or two lines in a cell; a file crowding thousands of distinct
// lines into one (lines a thousandth of a unit apart) would otherwise make
// the grouping quadratic. Beyond, an edge starts a group of its own (a point
// a point of its own).
constexpr int kMaxCandidates = 32;
constexpr double kCellLimit = 4611686018427387904.0;  // 2^62

// Shorter than the tolerance in both coordinates: the line record drops it.
bool Short(double x1, double y1, double x2, double y2) {
  return std::fabs(x2 - x1) < kTol && std::fabs(y2 - y1) < kTol;
}

// The cell of v on a grid of 1/scale, moved by `shift` cells; false where
// there is none (beyond 2^62 cells, or not finite). The cell is a monotone
// function of v.
bool CellOf(double v, double scale, int64_t& cell, double shift = 0.0) {
  const double y = std::floor(v * scale + shift);
  if (!(std::fabs(y) < kCellLimit)) return false;
  cell = static_cast<int64_t>(y);
  return true;
}

// Open-addressed table from a pair of cells to the newest item filed there;
// the caller chains older items through an array of its own.
class TCellTable {
 public:
  // A table that takes `expected` cells before it first grows.
  explicit TCellTable(size_t expected = 0) {
    size_t size = 1024;
    while (size / 2 < expected) size *= 2;
    // Looked up at random: in large pages where it can be.
    vexa::AssignLarge(slot_, size, TSlot{0, 0, -1});
  }

  // Fetches the slot where a look-up of (a, b) starts into the cache ahead of
  // time, so that the misses of many look-ups overlap. Always inlined: a
  // function that only fetches has no effect the compiler can see, so a call
  // of it left standing would be dropped as dead.
  [[gnu::always_inline]] void Prefetch(int64_t a, int64_t b) const {
    __builtin_prefetch(&slot_[Home(a, b)]);
  }

  int32_t Find(int64_t a, int64_t b) const {
    for (size_t at = Home(a, b); slot_[at].head >= 0; at = (at + 1) & (slot_.size() - 1)) {
      if (slot_[at].a == a && slot_[at].b == b) return slot_[at].head;
    }
    return -1;
  }

  // Files the item under (a, b) and returns the item filed there before, -1 none.
  int32_t Push(int64_t a, int64_t b, int32_t item) {
    if (2 * (used_ + 1) > slot_.size()) Grow();
    size_t at = Home(a, b);
    while (slot_[at].head >= 0 && !(slot_[at].a == a && slot_[at].b == b)) {
      at = (at + 1) & (slot_.size() - 1);
    }
    if (slot_[at].head < 0) ++used_;
    const int32_t before = slot_[at].head;
    slot_[at] = TSlot{a, b, item};
    return before;
  }

 private:
  struct TSlot {
    int64_t a, b;
    int32_t head;  // -1: empty
  };

  size_t Home(int64_t a, int64_t b) const {
    uint64_t h = static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<uint64_t>(b) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 29;
    return static_cast<size_t>(h) & (slot_.size() - 1);
  }

  void Grow() {
    std::vector<TSlot> old;
    vexa::AssignLarge(old, 2 * slot_.size(), TSlot{0, 0, -1});
    old.swap(slot_);
    for (const TSlot& s : old) {
      if (s.head < 0) continue;
      size_t at = Home(s.a, s.b);
      while (slot_[at].head >= 0) at = (at + 1) & (slot_.size() - 1);
      slot_[at] = s;
    }
  }

  std::vector<TSlot> slot_;
  size_t used_ = 0;
};

// --- Merge and outline -----------------------------------------------------------

// Coordinates small enough that differences, lengths and projections of
// edges stay finite; an edge beyond makes a group of its own.
bool Moderate(const TTraceEdge& e) {
  constexpr double kLimit = 1e100;
  return std::fabs(e.x1) < kLimit && std::fabs(e.y1) < kLimit && std::fabs(e.x2) < kLimit &&
         std::fabs(e.y2) < kLimit;
}

// (px, py) lies within the tolerance of the line through e, whose length is len.
bool NearLine(const TTraceEdge& e, double len, double px, double py) {
  const double cross = (e.x2 - e.x1) * (py - e.y1) - (e.y2 - e.y1) * (px - e.x1);
  return std::fabs(cross) <= kTol * len;
}

bool OnOneLine(const TTraceEdge& a, double lenA, const TTraceEdge& b, double lenB) {
  return NearLine(a, lenA, b.x1, b.y1) && NearLine(a, lenA, b.x2, b.y2) &&
         NearLine(b, lenB, a.x1, a.y1) && NearLine(b, lenB, a.x2, a.y2);
}

// The cells of the edge's normalised line; false when it has none (the
// numbers overflow), and the edge then makes a group of its own.
bool LineCells(const TTraceEdge& e, double len, int64_t& angle, double& offset) {
  double ux = (e.x2 - e.x1) / len;
  double uy = (e.y2 - e.y1) / len;
  if (uy < 0.0 || (uy == 0.0 && ux < 0.0)) {
    ux = -ux;
    uy = -uy;
  }
  offset = ux * e.y1 - uy * e.x1;
  int64_t offsetCell = 0;
  if (!CellOf(offset, kOffsetScale, offsetCell)) return false;
  angle = static_cast<int64_t>(std::atan2(uy, ux) / kAngleCell);
  angle = std::clamp<int64_t>(angle, 0, kAngleCells - 1);
  return true;
}

struct TPiece {
  int32_t first;  // the first edge that covers the piece
  double along;   // its start along that edge, for the order
  TTraceLine line;
};

// One end point of a group's edge, projected onto the reference line.
struct TEnd {
  double t;
  int32_t member;  // position of the edge in the group (edges in their order)
  int32_t which;   // 0 start, 1 end
};

class TMerger {
 public:
  TMerger(std::vector<TTraceEdge> edges, bool outline) : edges_(std::move(edges)), outline_(outline) {}

  std::vector<TTraceLine> Run() {
    Group();
    // Members of each group in the order of the edges.
    const size_t groups = ref_.size();
    std::vector<int32_t> start(groups + 1, 0);
    for (int32_t g : group_) {
      if (g >= 0) ++start[static_cast<size_t>(g) + 1];
    }
    for (size_t g = 0; g < groups; ++g) start[g + 1] += start[g];
    std::vector<int32_t> members(static_cast<size_t>(start[groups]));
    {
      std::vector<int32_t> fill(start.begin(), start.end() - 1);
      for (size_t i = 0; i < group_.size(); ++i) {
        if (group_[i] >= 0) members[static_cast<size_t>(fill[static_cast<size_t>(group_[i])]++)] = static_cast<int32_t>(i);
      }
    }
    // The groups are known: what found them goes.
    Release(group_);
    Release(ref_);
    Release(next_);
    vexa::ReserveLarge(pieces_, members.size());
    for (size_t g = 0; g < groups; ++g) {
      const int32_t* m = members.data() + start[g];
      const size_t n = static_cast<size_t>(start[g + 1] - start[g]);
      if (n == 1) {
        Alone(m[0]);
      } else {
        Split(m, n);
      }
    }
    // The pieces hold all that is left to do: the edges and the rest go
    // before the lines are made, which lowers the peak of a big trace.
    const size_t edges = edges_.size();
    Release(edges_);
    Release(len_);
    Release(members);
    Release(start);
    Release(ends_);
    const std::vector<uint32_t> order = Order(edges);
    std::vector<TTraceLine> out;
    vexa::ReserveLarge(out, pieces_.size());
    for (uint32_t k : order) out.push_back(pieces_[k].line);
    return out;
  }

 private:
  // Gives every edge that the line record would write a group: group_[i].
  void Group() {
    const size_t n = edges_.size();
    group_.assign(n, -1);
    len_.assign(n, 0.0);
    TCellTable table;
    for (size_t i = 0; i < n; ++i) {
      const TTraceEdge& e = edges_[i];
      if (Short(e.x1, e.y1, e.x2, e.y2)) continue;
      const double len = std::hypot(e.x2 - e.x1, e.y2 - e.y1);
      len_[i] = len;
      int64_t angle = 0;
      double offset = 0.0;
      if (!Moderate(e) || !LineCells(e, len, angle, offset)) {
        group_[i] = NewGroup(i);
        continue;
      }
      int32_t best = INT32_MAX;
      for (int64_t da = -1; da <= 1; ++da) {
        int64_t a = angle + da;
        double c = offset;
        // Across 0 and pi the normalised direction turns round, and the
        // distance changes its sign with it.
        if (a < 0 || a >= kAngleCells) {
          a = (a + kAngleCells) % kAngleCells;
          c = -c;
        }
        int64_t cell = 0;
        if (!CellOf(c, kOffsetScale, cell)) continue;
        for (int64_t dc = -1; dc <= 1; ++dc) {
          int seen = 0;
          for (int32_t g = table.Find(a, cell + dc); g >= 0 && seen < kMaxCandidates;
               g = next_[static_cast<size_t>(g)], ++seen) {
            const size_t r = static_cast<size_t>(ref_[static_cast<size_t>(g)]);
            if (g < best && OnOneLine(edges_[r], len_[r], e, len)) best = g;
          }
        }
      }
      if (best != INT32_MAX) {
        group_[i] = best;
        continue;
      }
      const int32_t g = NewGroup(i);
      int64_t cell = 0;
      CellOf(offset, kOffsetScale, cell);
      next_[static_cast<size_t>(g)] = table.Push(angle, cell, g);
      group_[i] = g;
    }
  }

  int32_t NewGroup(size_t i) {
    ref_.push_back(static_cast<int32_t>(i));
    next_.push_back(-1);
    return static_cast<int32_t>(ref_.size() - 1);
  }

  // The pieces in the order of their first edge, then of their start along
  // it: counted out by first edge (the edges are numbered 0 to edges - 1),
  // and the few pieces of one edge sorted by their start. No two pieces share
  // both, so the order is that of one sort on the two keys.
  std::vector<uint32_t> Order(size_t edges) const {
    std::vector<uint32_t> end(edges + 1, 0);  // becomes: where each edge's pieces end
    for (const TPiece& p : pieces_) ++end[static_cast<size_t>(p.first) + 1];
    for (size_t e = 0; e < edges; ++e) end[e + 1] += end[e];
    std::vector<uint32_t> order(pieces_.size());
    for (size_t k = 0; k < pieces_.size(); ++k) {
      order[end[static_cast<size_t>(pieces_[k].first)]++] = static_cast<uint32_t>(k);
    }
    size_t begin = 0;
    for (size_t e = 0; e < edges; ++e) {
      if (end[e] - begin > 1) {
        std::sort(order.begin() + static_cast<ptrdiff_t>(begin),
                  order.begin() + static_cast<ptrdiff_t>(end[e]),
                  [&](uint32_t a, uint32_t b) { return pieces_[a].along < pieces_[b].along; });
      }
      begin = end[e];
    }
    return order;
  }

  // An edge alone on its line is one piece, unchanged.
  void Alone(int32_t i) {
    const TTraceEdge& e = edges_[static_cast<size_t>(i)];
    if (outline_ && e.side == 0) return;
    pieces_.push_back(TPiece{i, 0.0, TTraceLine{e.x1, e.y1, e.x2, e.y2}});
  }

  void Split(const int32_t* m, size_t n) {
    const TTraceEdge& r = edges_[static_cast<size_t>(m[0])];
    const double len = len_[static_cast<size_t>(m[0])];
    const double ux = (r.x2 - r.x1) / len, uy = (r.y2 - r.y1) / len;
    ends_.clear();
    for (size_t k = 0; k < n; ++k) {
      const TTraceEdge& e = edges_[static_cast<size_t>(m[k])];
      const int32_t mk = static_cast<int32_t>(k);
      ends_.push_back(TEnd{(e.x1 - r.x1) * ux + (e.y1 - r.y1) * uy, mk, 0});
      ends_.push_back(TEnd{(e.x2 - r.x1) * ux + (e.y2 - r.y1) * uy, mk, 1});
    }
    // In order of t, then of member and which: the ends were made in the order
    // of member and which, so a stable sort on t alone gives that order.
    std::stable_sort(ends_.begin(), ends_.end(),
                     [](const TEnd& a, const TEnd& b) { return a.t < b.t; });
    // Split points: projections within the tolerance of a point's first one
    // are that point, which takes the coordinates of the first end given there.
    runOf_.assign(2 * n, 0);
    runT_.clear();
    runPoint_.clear();
    runKey_.clear();
    for (const TEnd& x : ends_) {
      const int32_t key = 2 * x.member + x.which;
      const TTraceEdge& e = edges_[static_cast<size_t>(m[x.member])];
      const double px = x.which == 0 ? e.x1 : e.x2;
      const double py = x.which == 0 ? e.y1 : e.y2;
      if (runT_.empty() || !(x.t - runT_.back() <= kTol)) {
        runT_.push_back(x.t);
        runPoint_.push_back({px, py});
        runKey_.push_back(key);
      } else if (key < runKey_.back()) {
        runPoint_.back() = {px, py};
        runKey_.back() = key;
      }
      runOf_[static_cast<size_t>(key)] = static_cast<int32_t>(runT_.size() - 1);
    }
    const size_t runs = runT_.size();
    if (runs < 2) return;
    // Coverage of each stretch j (from split point j to j + 1): edges, edges
    // filled on the left and on the right of the reference direction, and the
    // first edge that spans it.
    count_.assign(runs, 0);
    left_.assign(runs, 0);
    right_.assign(runs, 0);
    first_.assign(runs, -1);
    free_.resize(runs);
    for (size_t j = 0; j < runs; ++j) free_[j] = static_cast<int32_t>(j);
    for (size_t k = 0; k < n; ++k) {
      const int32_t a = runOf_[2 * k], b = runOf_[2 * k + 1];
      if (a == b) continue;
      const int32_t lo = std::min(a, b), hi = std::max(a, b);
      ++count_[static_cast<size_t>(lo)];
      --count_[static_cast<size_t>(hi)];
      const int32_t side = edges_[static_cast<size_t>(m[k])].side * (b > a ? 1 : -1);
      if (side > 0) {
        ++left_[static_cast<size_t>(lo)];
        --left_[static_cast<size_t>(hi)];
      } else if (side < 0) {
        ++right_[static_cast<size_t>(lo)];
        --right_[static_cast<size_t>(hi)];
      }
      // Paint the stretches not yet painted; free_ leads past painted ones.
      for (int32_t j = Free(lo); j < hi; j = Free(j + 1)) {
        first_[static_cast<size_t>(j)] = static_cast<int32_t>(k);
        free_[static_cast<size_t>(j)] = j + 1;
      }
    }
    int32_t count = 0, left = 0, right = 0;
    for (size_t j = 0; j + 1 < runs; ++j) {
      count += count_[j];
      left += left_[j];
      right += right_[j];
      if (count == 0) continue;
      if (outline_ && (left > 0) == (right > 0)) continue;
      const int32_t k = first_[j];
      const int32_t first = m[k];
      const bool forward = runOf_[2 * static_cast<size_t>(k) + 1] > runOf_[2 * static_cast<size_t>(k)];
      const auto& p = runPoint_[forward ? j : j + 1];
      const auto& q = runPoint_[forward ? j + 1 : j];
      if (Short(p[0], p[1], q[0], q[1])) continue;
      const double along = forward ? runT_[j] : -runT_[j + 1];
      pieces_.push_back(TPiece{first, along, TTraceLine{p[0], p[1], q[0], q[1]}});
    }
  }

  // The first stretch from j on that is not painted (free_ as a disjoint-set
  // forest with path halving); runs - 1 when there is none.
  int32_t Free(int32_t j) {
    const int32_t end = static_cast<int32_t>(free_.size()) - 1;
    while (j < end && free_[static_cast<size_t>(j)] != j) {
      const int32_t up = free_[static_cast<size_t>(j)];
      if (up < end) free_[static_cast<size_t>(j)] = free_[static_cast<size_t>(up)];
      j = up;
    }
    return std::min(j, end);
  }

  std::vector<TTraceEdge> edges_;
  const bool outline_;
  std::vector<int32_t> group_;  // per edge: its group, -1 for an edge not written
  std::vector<double> len_;     // per edge: its length
  std::vector<int32_t> ref_;    // per group: its reference edge
  std::vector<int32_t> next_;   // per group: the group filed before it in the same cell
  std::vector<TPiece> pieces_;
  // Scratch of Split, kept between groups.
  std::vector<TEnd> ends_;
  std::vector<int32_t> runOf_, runKey_, count_, left_, right_, first_, free_;
  std::vector<double> runT_;
  std::vector<std::array<double, 2>> runPoint_;
};

// --- Polylines ----------------------------------------------------------------------

// The points where lines end, each end point joined to the first point made
// that it lies within the tolerance of (in both coordinates).
class TPoints {
 public:
  explicit TPoints(size_t expected) : table_(expected) { point_.reserve(expected); next_.reserve(expected); }
  // Join(x, y) comes soon: the slot of its cell is fetched ahead (always
  // inlined, as TCellTable::Prefetch).
  [[gnu::always_inline]] void Prefetch(double x, double y) const {
    int64_t cx = 0, cy = 0;
    if (Cell(x, cx) && Cell(y, cy)) table_.Prefetch(cx, cy);
  }

  int32_t Join(double x, double y) {
    int64_t cx = 0, cy = 0;
    // Every value within the tolerance of x lies in the cells from that of
    // x - 2e-10 to that of x + 2e-10 (rounding and floor are monotone),
    // mostly one cell: the grid is moved by half a cell so that whole numbers
    // and ordinary decimals (multiples of 2^-k) lie mid-cell, not on a border
    // where their neighbourhood would take four cells.
    int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    const bool indexed = Cell(x, cx) && Cell(y, cy) && Cell(x - kReach, x0) &&
                         Cell(x + kReach, x1) && Cell(y - kReach, y0) && Cell(y + kReach, y1);
    if (indexed) {
      int32_t best = INT32_MAX;
      for (int64_t gx = x0; gx <= x1; ++gx) {
        for (int64_t gy = y0; gy <= y1; ++gy) {
          int seen = 0;
          for (int32_t p = table_.Find(gx, gy); p >= 0 && seen < kMaxCandidates;
               p = next_[static_cast<size_t>(p)], ++seen) {
            const auto& q = point_[static_cast<size_t>(p)];
            if (p < best && std::fabs(q[0] - x) < kTol && std::fabs(q[1] - y) < kTol) best = p;
          }
        }
      }
      if (best != INT32_MAX) return best;
    }
    const int32_t p = static_cast<int32_t>(point_.size());
    point_.push_back({x, y});
    next_.push_back(indexed ? table_.Push(cx, cy, p) : -1);
    return p;
  }
  size_t Size() const { return point_.size(); }

 private:
  static bool Cell(double v, int64_t& cell) { return CellOf(v, kPointScale, cell, 0.5); }

  TCellTable table_;
  std::vector<std::array<double, 2>> point_;
  std::vector<int32_t> next_;
};

void WriteLine(TJGdata& JG, const TTraceLine& l, bool reversed) {
  if (reversed) {
    JG.S_Line(l.x2, l.y2, l.x1, l.y1);
  } else {
    JG.S_Line(l.x1, l.y1, l.x2, l.y2);
  }
}

void WriteChains(TJGdata& JG, const std::vector<TTraceLine>& lines) {
  const size_t n = lines.size();
  // Per line its two end points; per point the number of line ends there and
  // the first two of them (2 * line + end).
  std::vector<std::array<int32_t, 2>> at(n, {-1, -1});
  // Lines that tile share their end points, two to four lines at a point.
  TPoints points(n / 2);
  std::vector<int32_t> degree;
  std::vector<std::array<int32_t, 2>> ends;
  constexpr size_t kAhead = 8;  // lines whose end points are fetched ahead
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      points.Prefetch(lines[i + kAhead].x1, lines[i + kAhead].y1);
      points.Prefetch(lines[i + kAhead].x2, lines[i + kAhead].y2);
    }
    const TTraceLine& l = lines[i];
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
    if (chain.size() + back.size() == 1) {
      WriteLine(JG, lines[i], false);
      continue;
    }
    JG.S_PLineStart();
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
      WriteLine(JG, lines[static_cast<size_t>(it->first)], it->second);
    }
    for (const auto& [line, reversed] : chain) {
      WriteLine(JG, lines[static_cast<size_t>(line)], reversed);
    }
    JG.S_PLineEnd();
  }
}

}  // namespace

std::vector<TTraceLine> MergeTraceEdges(std::vector<TTraceEdge> edges, bool outline) {
  return TMerger(std::move(edges), outline).Run();
}

void WriteTraceLines(TJGdata& JG, const std::vector<TTraceLine>& lines, bool polylines) {
  if (polylines) {
    WriteChains(JG, lines);
    return;
  }
  for (const TTraceLine& l : lines) JG.S_Line(l.x1, l.y1, l.x2, l.y2);
}
