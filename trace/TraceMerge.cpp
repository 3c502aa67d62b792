// The merge pass, with and without outline: the raw straight pieces made
// into clean stretches (TracePasses.h).
//
// Collinear edges are found through a table of cells of their normalised line
// (the direction as an angle in [0, pi), the signed distance of the line from
// the origin). Each group has a reference edge, the first of its edges; an
// edge joins the first group, in the order the groups were made, whose
// reference it lies on one line with, found among the groups filed in the
// neighbouring cells of its own line. The cells are wide (angles of about
// 1.2e-8, distances of 1/4096), so edges on one line within the tolerance
// fall into neighbouring cells unless one is very short or far from the
// origin compared with its length; the exact test decides (see
// kMaxCandidates for cells crowded with lines). Such loose edges come last,
// each compared with the loose edges before it and with every group's
// reference (up to a budget): it joins the group, among those whose edge it
// shares a stretch with, whose line it lies nearest, else the first on its
// line. Within a group
// every end point is projected onto the reference line, the projections are
// sorted and gathered into split points, and each stretch between two
// neighbouring split points is a piece, covered by the edges that span it.

#include "Memory.h"
#include "TracePasses.h"
#include "TracePredicates.h"
#include "TraceRaw.h"
#include "TraceSpatial.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <utility>

namespace {

using vexa::Release;
using namespace vexa_trace;

constexpr int64_t kAngleCells = int64_t{1} << 28;
constexpr double kAngleCell = std::numbers::pi / static_cast<double>(kAngleCells);
constexpr double kOffsetScale = 4096.0;  // cells of 1/4096 for the line's distance
// Comparisons of loose edges with groups, in all (TMerger::Group): enough for
// thousands of short edges among thousands of lines, bounded for any file.
constexpr size_t kLooseBudget = size_t{1} << 24;

// --- Merge and outline -----------------------------------------------------------

// Coordinates small enough that differences, lengths and projections of
// edges stay finite; an edge beyond makes a group of its own.
bool Moderate(const TTraceSeg& e) {
  constexpr double kLimit = 1e100;
  return std::fabs(e.x1) < kLimit && std::fabs(e.y1) < kLimit && std::fabs(e.x2) < kLimit &&
         std::fabs(e.y2) < kLimit;
}

// The cross product of e's direction and (px, py) less e's start: the
// distance of the point from e's line times e's length (LineCross).
double Cross(const TTraceSeg& e, double px, double py) {
  return LineCross(e.x1, e.y1, e.x2, e.y2, px, py);
}

// (px, py) lies within the tolerance of the line through e, whose length is len.
bool NearLine(const TTraceSeg& e, double len, double px, double py) {
  return OnLine(e.x1, e.y1, e.x2, e.y2, len, px, py);
}

// The length of e as hypot gives it: along an axis that is the other
// difference's magnitude, exactly, found without the call.
double Length(const TTraceSeg& e) {
  const double dx = e.x2 - e.x1, dy = e.y2 - e.y1;
  if (dy == 0.0) return std::fabs(dx);
  if (dx == 0.0) return std::fabs(dy);
  return std::hypot(dx, dy);
}

// The point a, or its foot on the line through e where it lies farther from
// it than the tolerance; a as it is where the numbers overflow (an edge
// beyond Moderate). len is e's length, or negative until it is wanted: most
// points lie exactly on the line, which needs none.
std::array<double, 2> OntoLine(const TTraceSeg& e, double& len, const std::array<double, 2>& a) {
  const double cross = Cross(e, a[0], a[1]);
  if (cross == 0.0) return a;
  if (len < 0.0) len = Length(e);
  if (!std::isfinite(len) || CrossWithin(cross, len)) return a;  // NearLine
  const double ux = (e.x2 - e.x1) / len, uy = (e.y2 - e.y1) / len;
  const double t = (a[0] - e.x1) * ux + (a[1] - e.y1) * uy;
  const std::array<double, 2> foot{e.x1 + t * ux, e.y1 + t * uy};
  return std::isfinite(foot[0]) && std::isfinite(foot[1]) ? foot : a;
}

// How far (px, py) lies from the line through e (whose length is len).
double LineOffset(const TTraceSeg& e, double len, double px, double py) {
  return std::fabs(Cross(e, px, py)) / len;
}

// One of the edges lies on the other's line: both its end points within the
// tolerance of it. Not both ways, as a short edge that ends a little off the
// line (within the tolerance) has a line that leaves the other edge's far end
// behind; it is still on the line and must share its stretches.
bool OnOneLine(const TTraceSeg& a, double lenA, const TTraceSeg& b, double lenB) {
  return (NearLine(a, lenA, b.x1, b.y1) && NearLine(a, lenA, b.x2, b.y2)) ||
         (NearLine(b, lenB, a.x1, a.y1) && NearLine(b, lenB, a.x2, a.y2));
}

// Edge o, on one line with e (of length len), shares a stretch longer than
// the tolerance with it: their projections onto e's direction overlap so.
bool SharesStretch(const TTraceSeg& e, double len, const TTraceSeg& o) {
  const double ux = (e.x2 - e.x1) / len, uy = (e.y2 - e.y1) / len;
  const double t1 = (o.x1 - e.x1) * ux + (o.y1 - e.y1) * uy;
  const double t2 = (o.x2 - e.x1) * ux + (o.y2 - e.y1) * uy;
  return std::min(len, std::max(t1, t2)) - std::max(0.0, std::min(t1, t2)) > kTol;
}

// The angle cell of the direction pi/2, as atan2 gives it for (0, 1).
const int64_t kUpCell = static_cast<int64_t>(std::atan2(1.0, 0.0) / kAngleCell);

// The cells of the edge's normalised line; false when it has none (the
// numbers overflow), and the edge then makes a group of its own. A direction
// along an axis has its angle without atan2, which gives +-0 for (+-0, x > 0)
// and pi/2 for (y > 0, +-0) whatever x and y are.
bool LineCells(const TTraceSeg& e, double len, int64_t& angle, double& offset) {
  double ux = (e.x2 - e.x1) / len;
  double uy = (e.y2 - e.y1) / len;
  if (uy < 0.0 || (uy == 0.0 && ux < 0.0)) {
    ux = -ux;
    uy = -uy;
  }
  offset = ux * e.y1 - uy * e.x1;
  int64_t offsetCell = 0;
  if (!CellOf(offset, kOffsetScale, offsetCell)) return false;
  if (uy == 0.0 && ux > 0.0) {
    angle = 0;
  } else if (ux == 0.0 && uy > 0.0) {
    angle = kUpCell;
  } else {
    angle = static_cast<int64_t>(std::atan2(uy, ux) / kAngleCell);
  }
  angle = std::clamp<int64_t>(angle, 0, kAngleCells - 1);
  return true;
}

// The size of a cache of lines met lately for a selection of n edges: n,
// within 64 and most, rounded up to a power of two.
size_t CacheSize(size_t n, size_t most) {
  assert(most >= 64 && (most & (most - 1)) == 0);
  size_t size = 64;
  while (size < n && size < most) size *= 2;
  return size;
}

// The groups filed in the nine cells around a line's cells (three angles,
// three distances each), as Place walks them: the newest of each cell, -1
// where none is or the cell cannot be had. Kept for the lines met lately, as
// a tiling puts thousands of edges on each of a few lines, which would each
// look the same nine cells up again. A kept entry stands while no group has
// been filed under any of its three angles since it was made: filing bumps
// the stamp of the angle's slot (slots shared by several angles only make
// entries go stale sooner), so an entry gives what the table would. As many
// entries as edges, within 64 and 4096 (a power of two): a small selection,
// traced again and again, does not make and clear the whole cache each time.
class TNeighbourhoods {
 public:
  explicit TNeighbourhoods(size_t edges)
      : entry_(CacheSize(edges, kEntries)), stamp_(CacheSize(edges, kStamps), 0) {}

  const int32_t* Heads(const TCellTable& table, int64_t angle, double offset) {
    int64_t cell = 0;
    CellOf(offset, kOffsetScale, cell);
    // Across 0 and pi the normalised direction turns round, and the distance
    // changes its sign with it: the neighbour there has cells of its own.
    const bool wraps = angle == 0 || angle == kAngleCells - 1;
    int64_t turned = kNone;
    if (wraps && !CellOf(-offset, kOffsetScale, turned)) turned = kFailed;
    TEntry& en = entry_[static_cast<size_t>(MixPair(angle, cell)) & (entry_.size() - 1)];
    const uint32_t newest = std::max({Stamp(angle == 0 ? kAngleCells - 1 : angle - 1), Stamp(angle),
                                      Stamp(angle == kAngleCells - 1 ? 0 : angle + 1)});
    if (en.angle == angle && en.cell == cell && en.turned == turned && en.made >= newest &&
        en.used) {
      return en.head;
    }
    en.angle = angle;
    en.cell = cell;
    en.turned = turned;
    en.made = filed_;
    en.used = true;
    int k = 0;
    for (int64_t da = -1; da <= 1; ++da) {
      int64_t a = angle + da;
      int64_t c = cell;
      if (a < 0 || a >= kAngleCells) {
        a = (a + kAngleCells) % kAngleCells;
        c = turned;
      }
      for (int64_t dc = -1; dc <= 1; ++dc) {
        en.head[k++] = c == kFailed ? -1 : table.Find(a, c + dc);
      }
    }
    return en.head;
  }

  // A group was filed under the angle.
  void Filed(int64_t angle) { stamp_[Slot(angle)] = ++filed_; }

 private:
  static constexpr size_t kEntries = 4096, kStamps = 1024;
  static constexpr int64_t kNone = INT64_MIN, kFailed = INT64_MIN + 1;
  struct TEntry {
    int64_t angle = 0, cell = 0, turned = 0;
    uint32_t made = 0;
    bool used = false;
    int32_t head[9];
  };
  size_t Slot(int64_t angle) const {
    return static_cast<size_t>(Mix(static_cast<uint64_t>(angle))) & (stamp_.size() - 1);
  }
  uint32_t Stamp(int64_t angle) const { return stamp_[Slot(angle)]; }

  std::vector<TEntry> entry_;
  std::vector<uint32_t> stamp_;
  uint32_t filed_ = 0;
};

// The raw pieces in order (ForEachPolygonPiece, then the round solids'
// edges), each made when it is asked for: the polygons' sides from the
// store's corners, the round solids' edges from the trace. Only the finite
// polygons' indices and filled sides are held, 8 bytes a polygon instead of
// 40 bytes a side. With sides, a self-crossing quadrilateral gives the two
// halves of each of its crossing sides (PolygonSides), two pieces more than
// the others; those few are listed in split_ as well.
class TRawEdges {
 public:
  // With facts (which imply sides), the polygons are known without a look.
  TRawEdges(const TTrace& trace, bool sides, const TPolygonFacts* facts)
      : JG_(*trace.store), round_(trace.roundEdges), per_(trace.diagonals ? 5 : 4) {
    const size_t n3 = UsedCount(JG_.EntSld3, JG_.EntSld3N);
    const size_t n4 = UsedCount(JG_.EntSld4, JG_.EntSld4N);
    assert(facts == nullptr || (sides && facts->size() == n3 + n4));
    for (size_t i = 0; i < n3 + n4; ++i) {
      const bool quad = i >= n3;
      const TTraceSource src{quad ? TSolidKind::kSld4 : TSolidKind::kSld3,
                             static_cast<uint32_t>(quad ? i - n3 : i)};
      TPolygons& list = quad ? quad_ : tri_;
      if (facts != nullptr) {
        const uint8_t fact = (*facts)[i];
        if (fact == 0) continue;
        if (FactCrossed(fact)) split_.push_back(static_cast<uint32_t>(list.size()));
        list.Add(TPolygon{src.index, FactSide(fact)}, quad ? n4 : n3);
        continue;
      }
      double x[4], y[4];
      const int n = PolygonCorners(JG_, src, x, y);
      if (!AllFinite(x, n) || !AllFinite(y, n)) continue;
      const TPolygonSides filled = sides ? PolygonSides(x, y, n) : TPolygonSides{};
      if (filled.crossed >= 0) split_.push_back(static_cast<uint32_t>(list.size()));
      // Sides not split all have one filled side.
      list.Add(TPolygon{src.index, filled.side[0]}, quad ? n4 : n3);
    }
  }

  size_t size() const {
    return 3 * tri_.size() + per_ * quad_.size() + 2 * split_.size() + round_.size();
  }

  // Calls f(i, piece) for every piece in order, as operator[] gives them.
  template <class F>
  void ForEach(F&& f) const {
    size_t i = 0;
    // Each polygon's corners read once for all its pieces.
    const auto pieces = [&](TSolidKind kind, const TPolygon& p, bool split) {
      TCorners c;
      const int count = Read(kind, p, split, c);
      for (int k = 0; k < count; ++k) f(i++, c.Piece(k));
    };
    for (size_t t = 0; t < tri_.size(); ++t) pieces(TSolidKind::kSld3, tri_[t], false);
    size_t nextSplit = 0;
    for (size_t q = 0; q < quad_.size(); ++q) {
      const bool split = nextSplit < split_.size() && split_[nextSplit] == q;
      nextSplit += split;
      pieces(TSolidKind::kSld4, quad_[q], split);
    }
    for (const TTraceSeg& e : round_) f(i++, e);
    assert(i == size());
  }

  TTraceSeg operator[](size_t i) const {
    if (i < 3 * tri_.size()) return Piece(TSolidKind::kSld3, tri_[i / 3], false, static_cast<int>(i % 3));
    i -= 3 * tri_.size();
    if (i >= per_ * quad_.size() + 2 * split_.size()) {
      return round_[i - per_ * quad_.size() - 2 * split_.size()];
    }
    // The split quadrilaterals whose pieces start at i or before: the b-th
    // of them starts at split_[b] * per_ + 2 * b.
    size_t lo = 0, hi = split_.size();
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (split_[mid] * per_ + 2 * mid <= i) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (lo > 0) {
      const size_t start = split_[lo - 1] * per_ + 2 * (lo - 1);
      if (i - start < per_ + 2) {
        return Piece(TSolidKind::kSld4, quad_[split_[lo - 1]], true, static_cast<int>(i - start));
      }
    }
    const size_t at = i - 2 * lo;
    // Divisions by constants, which the compiler makes cheap.
    const size_t q = per_ == 4 ? at / 4 : at / 5, k = at - q * per_;
    return Piece(TSolidKind::kSld4, quad_[q], false, static_cast<int>(k));
  }

 private:
  struct TPolygon {
    uint32_t index;
    int8_t side;
  };

  // A polygon's corners and filled sides, as read from the store.
  struct TCorners {
    double x[4], y[4];
    int n;
    TPolygonSides filled;
    TTraceSource src;

    TTraceSeg Piece(int k) const {
      int from, to;
      return PolygonPiece(x, y, n, filled, src, k, from, to);
    }
  };

  // Reads polygon p into c, and returns the number of its pieces; a
  // self-crossing quadrilateral (split) has its sides found again, the
  // others all fill p.side.
  int Read(TSolidKind kind, const TPolygon& p, bool split, TCorners& c) const {
    c.src = TTraceSource{kind, p.index};
    c.n = PolygonCorners(JG_, c.src, c.x, c.y);
    c.filled = split ? PolygonSides(c.x, c.y, c.n) : TPolygonSides::All(p.side);
    assert(split == (c.filled.crossed >= 0));
    return PolygonPieceCount(c.n, c.filled, per_ == 5);
  }

  // Piece k of polygon p (PolygonPiece), looked up at random: one that
  // crosses nothing without its sides found.
  TTraceSeg Piece(TSolidKind kind, const TPolygon& p, bool split, int k) const {
    if (split) {
      TCorners c;
      [[maybe_unused]] const int count = Read(kind, p, split, c);
      assert(k < count);
      return c.Piece(k);
    }
    double x[4], y[4];
    const TTraceSource src{kind, p.index};
    const int n = PolygonCorners(JG_, src, x, y);
    assert(k < PolygonPieceCount(n, TPolygonSides{}, per_ == 5));
    int from, to;
    return PlainPolygonPiece(x, y, n, p.side, src, k, from, to);
  }

  const TJGdata& JG_;
  const std::vector<TTraceSeg>& round_;
  const size_t per_;  // raw pieces of a quadrilateral not split
  // The finite polygons of one kind, in order: listed from the first that
  // has a filled side or follows one left out; before, only counted (the
  // polygon at position i is the store's i-th, without a filled side).
  class TPolygons {
   public:
    size_t size() const { return counted_ + list_.size(); }
    TPolygon operator[](size_t i) const {
      return i < counted_ ? TPolygon{static_cast<uint32_t>(i), 0} : list_[i - counted_];
    }
    // Polygon p comes next, of the `total` of its kind; one left out before
    // it shows in its index.
    void Add(TPolygon p, size_t total) {
      if (list_.empty() && p.side == 0 && p.index == counted_) {
        ++counted_;
        return;
      }
      if (list_.capacity() == 0) vexa::ReserveLarge(list_, total - counted_);
      list_.push_back(p);
    }

   private:
    size_t counted_ = 0;
    std::vector<TPolygon> list_;
  };

  TPolygons tri_, quad_;
  std::vector<uint32_t> split_;  // positions in quad_ of those split, in order
};

// One end point of a group's edge, projected onto the reference line.
struct TEnd {
  double t;
  int32_t member;  // position of the edge in the group (edges in their order)
  int32_t which;   // 0 start, 1 end
};

class TMerger {
 public:
  TMerger(const TRawEdges& edges, bool outline, TPieceFilter* filter, const TSolidRanks* ranks)
      : refSeen_(CacheSize(edges.size(), kSeen)), edges_(edges), outline_(outline),
        filter_(filter), ranks_(ranks) {}

  std::vector<TTraceSeg> Run() {
    Group();
    // Each group's edges in order, linked through group_ itself: an edge's
    // entry, read before it is written, becomes the next edge of its group
    // (-1 after the last); each group starts at its reference edge, its
    // first. What found the groups goes, next_ keeping each group's last
    // edge met.
    const size_t groups = ref_.size();
    Release(refLen_);
    std::vector<int32_t>& last = next_;
    size_t members = 0;
    for (size_t i = 0; i < group_.size(); ++i) {
      const int32_t g = group_[i];
      if (g < 0) continue;
      ++members;
      const size_t gg = static_cast<size_t>(g);
      if (ref_[gg] != static_cast<int32_t>(i)) group_[static_cast<size_t>(last[gg])] = static_cast<int32_t>(i);
      last[gg] = static_cast<int32_t>(i);
    }
    for (size_t g = 0; g < groups; ++g) group_[static_cast<size_t>(last[g])] = -1;
    Release(next_);
    vexa::ReserveLarge(line_, members);
    vexa::ReserveLarge(pieceFirst_, members);
    if (filter_ != nullptr) vexa::ReserveLarge(pieceAlong_, members);
    std::vector<int32_t> m;
    for (size_t g = 0; g < groups; ++g) {
      m.clear();
      for (int32_t i = ref_[g]; i >= 0; i = group_[static_cast<size_t>(i)]) m.push_back(i);
      if (m.size() == 1) {
        Alone(m[0]);
      } else {
        Split(m.data(), m.size());
      }
    }
    // The pieces hold all that is left to do: the rest goes before they
    // are put in order, which lowers the peak of a big trace.
    Release(ref_);
    Release(m);
    Release(ends_);
    Release(tops_);
    Release(sideRuns_);
    Release(byStart_);
    Release(startAt_);
    if (filter_ == nullptr) {
      PutInOrder();
    } else {
      Release(group_);
      std::vector<uint32_t> order = Order(edges_.size());
      Release(pieceFirst_);
      Release(pieceAlong_);
      // In place: the piece at position k goes to where order puts it, one
      // cycle of the permutation at a time.
      for (size_t k = 0; k < order.size(); ++k) {
        if (order[k] == k) continue;
        const TTraceSeg held = line_[k];
        size_t at = k;
        while (order[at] != k) {
          const size_t from = order[at];
          line_[at] = line_[from];
          order[at] = static_cast<uint32_t>(at);
          at = from;
        }
        line_[at] = held;
        order[at] = static_cast<uint32_t>(at);
      }
    }
    return std::move(line_);
  }

 private:
  // Gives every edge that the line record would write a group: group_[i].
  // Edges whose line's cells are certain come first, in order; then the
  // loose ones (Loose), each compared with the loose edges before it and
  // with every group made so far while budgets of such comparisons last, and
  // looked up by its cells where none is on its line.
  void Group() {
    const size_t n = edges_.size();
    vexa::AssignLarge(group_, n, int32_t{-1});
    TCellTable table;
    TNeighbourhoods near(n);
    std::vector<uint32_t> loose;
    edges_.ForEach([&](size_t i, const TTraceSeg& e) {
      if (Short(e.x1, e.y1, e.x2, e.y2)) return;
      const double len = Length(e);
      int64_t angle = 0;
      double offset = 0.0;
      if (!Moderate(e) || !LineCells(e, len, angle, offset)) {
        group_[i] = NewGroup(i, len);
        return;
      }
      if (Loose(e, len)) {
        loose.push_back(static_cast<uint32_t>(i));
        return;
      }
      group_[i] = Place(table, near, i, e, len, angle, offset);
    });
    size_t budget = kLooseBudget, memberBudget = kLooseBudget;
    std::vector<double> looseLen;  // per loose edge in order, its length
    looseLen.reserve(loose.size());
    for (size_t l = 0; l < loose.size(); ++l) {
      const uint32_t i = loose[l];
      const TTraceSeg e = edges_[i];
      const double len = Length(e);
      looseLen.push_back(len);
      // The groups of the loose edges before it and of the references on
      // its line. Of those whose edge shares a stretch with it, the one
      // whose line it lies nearest: near a point where lines cross (a
      // needle's tip, the corners of tiny solids) a short edge lies on
      // several of them, and must go with the one it runs along, or the
      // stretch they share is written twice. Else the first reference on
      // its line, else the first loose edge's.
      int32_t along = -1, firstRef = -1, firstLoose = -1;
      double nearest = INFINITY;
      auto consider = [&](const TTraceSeg& o, double oLen, int32_t g, int32_t& first) {
        if (!OnOneLine(o, oLen, e, len)) return;
        if (first < 0) first = g;
        if (!SharesStretch(e, len, o)) return;
        const double off = std::max(LineOffset(o, oLen, e.x1, e.y1), LineOffset(o, oLen, e.x2, e.y2));
        if (off < nearest) {
          nearest = off;
          along = g;
        }
      };
      if (l <= memberBudget) {
        memberBudget -= l;
        for (size_t k = 0; k < l; ++k) {
          assert(group_[loose[k]] >= 0);  // every loose edge before has its group
          consider(edges_[loose[k]], looseLen[k], group_[loose[k]], firstLoose);
        }
      }
      if (ref_.size() <= budget) {
        budget -= ref_.size();
        for (size_t g = 0; g < ref_.size(); ++g) {
          consider(edges_[static_cast<size_t>(ref_[g])], refLen_[g], static_cast<int32_t>(g), firstRef);
        }
      }
      // (A sliver's long side joins the group of its short end, whose
      // reference may be too short for the other long side to meet the
      // test; on the first's line, it must join it too.)
      group_[i] = along >= 0 ? along : firstRef >= 0 ? firstRef : firstLoose;
      if (group_[i] >= 0) continue;
      int64_t angle = 0;
      double offset = 0.0;
      LineCells(e, len, angle, offset);
      group_[i] = Place(table, near, i, e, len, angle, offset);
    }
    Release(refSeen_);
    // A group starts at its first edge in order (Run links them so), which a
    // loose edge may be.
    for (uint32_t i : loose) {
      int32_t& first = ref_[static_cast<size_t>(group_[i])];
      first = std::min(first, static_cast<int32_t>(i));
    }
  }

  // Group g's reference edge; the few lines of a tiling are met again and
  // again, and kept at hand.
  const TTraceSeg& Reference(int32_t g) {
    TSeen& s = refSeen_[static_cast<size_t>(g) & (refSeen_.size() - 1)];
    if (s.group != g) {
      s.group = g;
      s.edge = edges_[static_cast<size_t>(ref_[static_cast<size_t>(g)])];
    }
    return s.edge;
  }

  // An edge so short (or so far from the origin for its length) that a line
  // within the tolerance of both its ends may lie in cells of angle or
  // distance beyond those next to its own: its direction is known to within
  // 2 kReach / len, which moves its distance by as much times that of its end
  // from the origin. Half a cell each, as the group's reference may be off
  // by as much the other way.
  static bool Loose(const TTraceSeg& e, double len) {
    const double turn = 2.0 * kReach / len;
    return turn > kAngleCell / 2.0 ||
           turn * std::hypot(e.x1, e.y1) + kReach > 0.5 / kOffsetScale;
  }

  // The group edge i joins: the first made, among those filed in the cells
  // next to its line's (angle, offset), whose reference it lies on one line
  // with; else a new group, filed.
  int32_t Place(TCellTable& table, TNeighbourhoods& near, size_t i, const TTraceSeg& e, double len,
                int64_t angle, double offset) {
    const int32_t* heads = near.Heads(table, angle, offset);
    int32_t best = INT32_MAX;
    for (int h = 0; h < 9; ++h) {
      int seen = 0;
      for (int32_t g = heads[h]; g >= 0 && seen < kMaxCandidates;
           g = next_[static_cast<size_t>(g)], ++seen) {
        if (g >= best) continue;
        if (OnOneLine(Reference(g), refLen_[static_cast<size_t>(g)], e, len)) best = g;
      }
    }
    if (best != INT32_MAX) return best;
    const int32_t g = NewGroup(i, len);
    int64_t cell = 0;
    CellOf(offset, kOffsetScale, cell);
    next_[static_cast<size_t>(g)] = table.Push(angle, cell, g);
    near.Filed(angle);
    return g;
  }

  int32_t NewGroup(size_t i, double len) {
    ref_.push_back(static_cast<int32_t>(i));
    refLen_.push_back(len);
    next_.push_back(-1);
    return static_cast<int32_t>(ref_.size() - 1);
  }

  // The pieces in the order of their first edge, then of their start along
  // it. No two pieces share both, so the order is that of one sort on the two
  // keys. With a filter: few pieces (an outline) are sorted so; many are
  // counted out by first edge (the edges are numbered 0 to edges - 1), and
  // the few pieces of one edge sorted by their start.
  std::vector<uint32_t> Order(size_t edges) const {
    const size_t pieces = pieceFirst_.size();
    std::vector<uint32_t> order(pieces);
    if (pieces < edges / 16) {
      for (size_t k = 0; k < pieces; ++k) order[k] = static_cast<uint32_t>(k);
      std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (pieceFirst_[a] != pieceFirst_[b]) return pieceFirst_[a] < pieceFirst_[b];
        if (pieceAlong_[a] != pieceAlong_[b]) return pieceAlong_[a] < pieceAlong_[b];
        return a < b;
      });
      return order;
    }
    std::vector<uint32_t> end(edges + 1, 0);  // becomes: where each edge's pieces end
    for (uint32_t first : pieceFirst_) ++end[first + 1];
    for (size_t e = 0; e < edges; ++e) end[e + 1] += end[e];
    for (size_t k = 0; k < pieces; ++k) order[end[pieceFirst_[k]]++] = static_cast<uint32_t>(k);
    size_t begin = 0;
    for (size_t e = 0; e < edges; ++e) {
      if (end[e] - begin > 1) {
        std::sort(order.begin() + static_cast<ptrdiff_t>(begin),
                  order.begin() + static_cast<ptrdiff_t>(end[e]),
                  [&](uint32_t a, uint32_t b) { return pieceAlong_[a] < pieceAlong_[b]; });
      }
      begin = end[e];
    }
    return order;
  }

  // Without a filter, the same order with less memory: the pieces of each
  // edge came in the order of their stretches along the group's reference
  // direction, which is the order along an edge that runs that way and the
  // reverse of it along one that runs against it. The pieces are counted out
  // by first edge in group_'s memory (no longer needed), each piece's first
  // edge becomes its place, and they are moved there in place.
  void PutInOrder() {
    const size_t pieces = line_.size();
    assert(pieces < kAgainst);
    std::vector<int32_t>& at = group_;  // per edge: where its pieces go
    std::fill(at.begin(), at.end(), 0);
    for (uint32_t first : pieceFirst_) ++at[first & kFirst];
    int32_t sum = 0;
    for (int32_t& a : at) {
      const int32_t count = a;
      a = sum;
      sum += count;
    }
    // The direction goes into the top bit of the edge's entry, which its
    // count never reaches.
    std::vector<uint32_t>& place = pieceFirst_;
    for (uint32_t& p : place) {
      const size_t e = p & kFirst;
      const uint32_t a = static_cast<uint32_t>(at[e]) | (p & kAgainst);
      p = a & kFirst;
      at[e] = static_cast<int32_t>(a + 1);
    }
    // One cycle of the permutation at a time.
    for (size_t k = 0; k < pieces; ++k) {
      while (place[k] != k) {
        const uint32_t to = place[k];
        std::swap(line_[k], line_[to]);
        std::swap(place[k], place[to]);
      }
    }
    Release(pieceFirst_);
    // at[e] is where edge e's pieces end, at[e - 1] where they begin.
    uint32_t begin = 0;
    for (const int32_t a : at) {
      const uint32_t end = static_cast<uint32_t>(a) & kFirst;
      if ((static_cast<uint32_t>(a) & kAgainst) != 0 && end - begin > 1) {
        std::reverse(line_.begin() + begin, line_.begin() + end);
      }
      begin = end;
    }
    Release(group_);
  }

  // An edge alone on its line is one piece, unchanged.
  void Alone(int32_t i) {
    const TTraceSeg& e = edges_[static_cast<size_t>(i)];
    if (outline_ && e.side == 0) return;
    TSideTops tops;
    if (ranks_ != nullptr) Take(tops, e.side, Rank(e), e.Source());
    Emit(i, 0.0, false, e, tops);
  }

  uint64_t Rank(const TTraceSeg& e) const {
    const std::vector<uint64_t>& r = (*ranks_)[static_cast<size_t>(e.kind)];
    return e.index < r.size() ? r[e.index] : 0;
  }

  // The solid of rank `rank` on the given side (+1 left, -1 right, 0 none),
  // where it is above the top there.
  static void Take(TSideTops& tops, int side, uint64_t rank, TTraceSource solid) {
    if (side > 0 && rank > tops.leftRank) {
      tops.leftRank = rank;
      tops.left = solid;
    } else if (side < 0 && rank > tops.rightRank) {
      tops.rightRank = rank;
      tops.right = solid;
    }
  }

  // A piece, its first edge, and where it starts along that edge; against:
  // the edge runs against the group's reference direction.
  void Add(int32_t first, double along, bool against, const TTraceSeg& line) {
    line_.push_back(line);
    if (filter_ != nullptr) {
      pieceFirst_.push_back(static_cast<uint32_t>(first));
      pieceAlong_.push_back(along);
    } else {
      pieceFirst_.push_back(static_cast<uint32_t>(first) | (against ? kAgainst : 0));
    }
  }

  // A piece goes out as it is, or as the parts of it the filter keeps, in
  // order along it.
  void Emit(int32_t first, double along, bool against, const TTraceSeg& piece,
            const TSideTops& tops) {
    if (filter_ == nullptr) {
      Add(first, along, against, piece);
      return;
    }
    parts_.clear();
    filter_->Keep(piece, tops, parts_);
    for (const TTraceSeg& part : parts_) {
      const double offset = std::hypot(part.x1 - piece.x1, part.y1 - piece.y1);
      Add(first, along + offset, against, part);
    }
  }

  void Split(const int32_t* m, size_t n) {
    // The group's edges, made once.
    member_.clear();
    for (size_t k = 0; k < n; ++k) member_.push_back(edges_[static_cast<size_t>(m[k])]);
    const TTraceSeg& r = member_[0];
    const double len = Length(r);
    const double ux = (r.x2 - r.x1) / len, uy = (r.y2 - r.y1) / len;
    ends_.clear();
    for (size_t k = 0; k < n; ++k) {
      const TTraceSeg& e = member_[k];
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
      const TTraceSeg& e = member_[static_cast<size_t>(x.member)];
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
      // Paint the stretches not yet painted; free_ leads past painted ones.
      for (int32_t j = Free(lo); j < hi; j = Free(j + 1)) {
        first_[static_cast<size_t>(j)] = static_cast<int32_t>(k);
        free_[static_cast<size_t>(j)] = j + 1;
      }
    }
    // The filled sides, each solid's once: the pieces of one solid come one
    // after another, and where several of them lie along the line their sides
    // add up first, so that a spike (a side run out and back) fills nothing,
    // and its solid is seen on neither side.
    sideRuns_.clear();
    for (size_t k = 0; k < n;) {
      size_t end = k + 1;
      while (end < n && SameSolid(member_[end], member_[k])) ++end;
      assert(m[end - 1] - m[k] < 7);  // a solid gives seven raw pieces at the most
      if (end == k + 1) {
        Fill(runOf_[2 * k], runOf_[2 * k + 1], member_[k].side, k);
      } else {
        FillOneSolid(k, end);
      }
      k = end;
    }
    if (ranks_ != nullptr) Tops(runs);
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
      const TTraceSeg& e = member_[static_cast<size_t>(k)];
      // The split points are ends of the group's edges. Where the group fans
      // out from a short reference (its edges each on one line with it, not
      // with one another) the end of one edge may lie off another's line by
      // more than the tolerance; the stretch then ends at the foot of that
      // point on the line of the edge that covers it, and not on a chord
      // across the fan.
      double elen = -1.0;  // not yet wanted
      const std::array<double, 2> p = OntoLine(e, elen, runPoint_[forward ? j : j + 1]);
      const std::array<double, 2> q = OntoLine(e, elen, runPoint_[forward ? j + 1 : j]);
      if (Short(p[0], p[1], q[0], q[1])) continue;
      const double along = forward ? runT_[j] : -runT_[j + 1];
      // The filled side, where only one is, turned to the stretch's direction.
      int8_t side = 0;
      if ((left > 0) != (right > 0)) side = (left > 0) == forward ? 1 : -1;
      TSideTops tops;
      if (ranks_ != nullptr) {
        tops = tops_[j];
        if (!forward) {
          std::swap(tops.leftRank, tops.rightRank);
          std::swap(tops.left, tops.right);
        }
      }
      Emit(first, along, !forward, TTraceSeg{p[0], p[1], q[0], q[1], e.index, e.kind, side}, tops);
    }
  }

  // The tops of every stretch of the group, along the reference direction:
  // a sweep over the stretches, with the solids' filled runs (sideRuns_) that
  // span the stretch in two heaps by rank (one per filled side), a run
  // leaving its heap once the sweep is past it. Each run goes in and out once.
  void Tops(size_t runs) {
    tops_.assign(runs, TSideTops{});
    // Counted out by first stretch, in the order they were made.
    startAt_.assign(runs + 1, 0);
    for (const TSideRun& r : sideRuns_) ++startAt_[static_cast<size_t>(r.lo) + 1];
    for (size_t j = 0; j < runs; ++j) startAt_[j + 1] += startAt_[j];
    byStart_.resize(sideRuns_.size());
    for (size_t k = 0; k < sideRuns_.size(); ++k) {
      byStart_[startAt_[static_cast<size_t>(sideRuns_[k].lo)]++] = static_cast<uint32_t>(k);
    }
    using TEntry = std::pair<uint64_t, int32_t>;  // rank, position in sideRuns_
    std::vector<TEntry> heap[2];
    size_t next = 0;
    for (size_t j = 0; j + 1 < runs; ++j) {
      for (; next < byStart_.size() && sideRuns_[byStart_[next]].lo == static_cast<int32_t>(j); ++next) {
        const TSideRun& r = sideRuns_[byStart_[next]];
        std::vector<TEntry>& h = heap[r.side > 0 ? 0 : 1];
        h.push_back({Rank(member_[static_cast<size_t>(r.member)]), static_cast<int32_t>(byStart_[next])});
        std::push_heap(h.begin(), h.end());
      }
      for (int s = 0; s < 2; ++s) {
        std::vector<TEntry>& h = heap[s];
        while (!h.empty() && sideRuns_[static_cast<size_t>(h.front().second)].hi <= static_cast<int32_t>(j)) {
          std::pop_heap(h.begin(), h.end());
          h.pop_back();
        }
        if (h.empty()) continue;
        const TSideRun& r = sideRuns_[static_cast<size_t>(h.front().second)];
        Take(tops_[j], s == 0 ? 1 : -1, h.front().first, member_[static_cast<size_t>(r.member)].Source());
      }
    }
  }

  static bool SameSolid(const TTraceSeg& a, const TTraceSeg& b) {
    return a.kind == b.kind && a.index == b.index;
  }

  // Stretches a to b (split points; from the lower to the higher) filled on
  // the side `side` of the direction from a to b, by the solid of member k.
  void Fill(int32_t a, int32_t b, int32_t side, size_t k) {
    if (a == b || side == 0) return;
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    const int8_t along = side * (b > a ? 1 : -1) > 0 ? 1 : -1;  // of the reference direction
    std::vector<int32_t>& filled = along > 0 ? left_ : right_;
    ++filled[static_cast<size_t>(lo)];
    --filled[static_cast<size_t>(hi)];
    if (ranks_ != nullptr) sideRuns_.push_back(TSideRun{lo, hi, static_cast<int32_t>(k), along});
  }

  // The filled sides of one solid's pieces member_[from..to) of a group:
  // between each two neighbouring ends of them, the sides of the pieces that
  // span the stretch, turned to the line's direction, added up.
  void FillOneSolid(size_t from, size_t to) {
    solidRuns_.clear();
    for (size_t k = from; k < to; ++k) {
      solidRuns_.push_back(runOf_[2 * k]);
      solidRuns_.push_back(runOf_[2 * k + 1]);
    }
    std::sort(solidRuns_.begin(), solidRuns_.end());
    for (size_t e = 0; e + 1 < solidRuns_.size(); ++e) {
      const int32_t lo = solidRuns_[e], hi = solidRuns_[e + 1];
      if (lo == hi) continue;
      int32_t net = 0;
      for (size_t k = from; k < to; ++k) {
        const int32_t a = runOf_[2 * k], b = runOf_[2 * k + 1];
        if (std::min(a, b) <= lo && hi <= std::max(a, b)) {
          net += member_[k].side * (b > a ? 1 : -1);
        }
      }
      Fill(lo, hi, net > 0 ? 1 : net < 0 ? -1 : 0, from);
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

  static constexpr size_t kSeen = 4096;
  struct TSeen {
    int32_t group = -1;
    TTraceSeg edge;
  };
  std::vector<TSeen> refSeen_;  // as many as edges, within 64 and kSeen (CacheSize)
  const TRawEdges& edges_;
  const bool outline_;
  TPieceFilter* filter_;
  const TSolidRanks* ranks_;
  std::vector<TTraceSeg> parts_;
  std::vector<int32_t> group_;  // per edge: its group, -1 for an edge not written
  std::vector<int32_t> ref_;    // per group: its reference edge
  std::vector<double> refLen_;  // per group: the length of its reference edge
  std::vector<int32_t> next_;   // per group: the group filed before it in the same cell
  // The pieces: each line, the first edge that covers it, and its start
  // along that edge, for the order.
  // Without a filter the order along an edge is known from its direction
  // alone, kept in the first edge's top bit.
  static constexpr uint32_t kAgainst = uint32_t{1} << 31, kFirst = kAgainst - 1;
  std::vector<TTraceSeg> line_;
  std::vector<uint32_t> pieceFirst_;
  std::vector<double> pieceAlong_;  // with a filter
  // Scratch of Split, kept between groups.
  std::vector<TEnd> ends_;
  std::vector<TTraceSeg> member_;
  std::vector<int32_t> runOf_, runKey_, count_, left_, right_, first_, free_, solidRuns_;
  std::vector<double> runT_;
  std::vector<std::array<double, 2>> runPoint_;
  std::vector<TSideTops> tops_;
  // A run of stretches lo to hi that one solid (that of member) fills on
  // one side (+1 left, -1 right of the reference direction).
  struct TSideRun {
    int32_t lo, hi, member;
    int8_t side;
  };
  std::vector<TSideRun> sideRuns_;
  std::vector<uint32_t> byStart_;  // positions in sideRuns_, by first stretch
  std::vector<uint32_t> startAt_;
};

}  // namespace

void TraceMerge(TTrace& trace, bool outline) { vexa_trace::MergePieces(trace, outline, nullptr, nullptr); }

namespace vexa_trace {

void MergePieces(TTrace& trace, bool outline, TPieceFilter* filter, const TSolidRanks* ranks,
                 const TPolygonFacts* facts) {
  assert(trace.form == TTrace::TForm::kRaw && trace.store != nullptr);
  // Every raw piece with its coordinates, in order, the polygons' sides with
  // their filled sides for the outline and the colours.
  {
    const TRawEdges edges(trace, outline || ranks != nullptr, facts);
    trace.segs = TMerger(edges, outline, filter, ranks).Run();
  }
  Release(trace.roundEdges);
  trace.form = TTrace::TForm::kFlat;
}

}  // namespace vexa_trace
