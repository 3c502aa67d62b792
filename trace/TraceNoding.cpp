// The noding of the arrangement (TraceArrangement.h): every straight piece
// split at every proper crossing and at every representative that lies on
// it within the tolerance, and the parts made edges, keyed exactly by their
// two representatives.
//
// Candidates are found through a uniform grid whose cells are a power of two
// near the pieces' typical length: a piece is filed in every cell that comes
// within the reach of the tolerance of it, a representative in its own cell.
// Every candidate of a cell is looked at: there is no cap that could drop
// one. A piece that would cross more cells than there are pieces and
// representatives is looked at against all of them instead, so that the
// cost stays bounded by what there is to compare.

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
#include "TraceCarriers.h"
#include "TraceEllipseCuts.h"
#include "TraceParallel.h"
#include "TracePredicates.h"
#include "TraceSpatial.h"

namespace vexa_trace {
namespace {

using TPoint = std::array<double, 2>;

// Items keyed by an unordered pair of representatives (segments, edges),
// chained from the lower of the two: per representative the newest item
// whose lower end it is, per item the one chained before it. Representatives
// are numbered as the pieces meet them, so that neighbours in the drawing
// have near numbers and the chains are read near each other, where a hash
// of the pair would be read anywhere in a table of millions.
class TPairChains {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Room for representatives below `nodes` and `items` items.
  void Reset(size_t nodes, size_t items) {
    vexa::AssignLarge(head_, nodes, kNone);
    next_.clear();
    vexa::ReserveLarge(next_, items);
  }

  // The item of the pair (a, b), or kNone; ends(item) gives an item's two
  // representatives.
  template <class Ends>
  uint32_t Find(uint32_t a, uint32_t b, Ends&& ends) const {
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    if (lo >= head_.size()) return kNone;
    for (uint32_t i = head_[lo]; i != kNone; i = next_[i]) {
      const std::pair<uint32_t, uint32_t> e = ends(i);
      if (std::max(e.first, e.second) == hi) return i;
    }
    return kNone;
  }
  // Chains item, the next in number (0, 1, ...), under the pair (a, b),
  // which no item has yet.
  void Add(uint32_t item, uint32_t a, uint32_t b) {
    assert(item == next_.size());
    const uint32_t lo = std::min(a, b);
    assert(lo < head_.size());
    next_.push_back(head_[lo]);
    head_[lo] = item;
  }

 private:
  std::vector<uint32_t> head_;  // per representative
  std::vector<uint32_t> next_;  // per item
};

// The key of the unordered pair of representatives a and b.
uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

// A straight segment between two representatives: the pieces with the same
// two are one segment, noded once.
struct TSegment {
  uint32_t a, b;
};

// The grid: cells of side `size` (a power of two), looked up by the pair of
// their coordinates. `reach` is how far from a segment a cell is taken in:
// the tolerance's reach and the rounding of the segment's coordinates.
struct TGrid {
  double size = 1.0, inv = 1.0;

  // Saturated at +-2^60, so that the differences of two cells stay
  // representable at coordinates near the largest double (and for the
  // infinity that a coordinate plus the reach may round to); a segment
  // that far across is too long to walk and is compared with every other.
  static constexpr double kCellLimit = 0x1p60;
  int64_t Cell(double v) const {
    const double c = Floor(v * inv);
    if (!(c > -kCellLimit)) return -static_cast<int64_t>(kCellLimit);
    if (!(c < kCellLimit)) return static_cast<int64_t>(kCellLimit);
    return static_cast<int64_t>(c);
  }

  // Calls f(cx, cy) for every cell that comes within `reach` of the segment
  // from p to q, each once; false, calling nothing, where they would be more
  // than `most`. Walked along the segment's major axis a column at a time:
  // a column of the cell's width holds the segment's rise over it, at most
  // the width, and twice the reach, less than a cell, so three cells at the
  // most.
  //
  // A segment whose box, widened by the reach, lies in two columns and two
  // rows at the most (most sides of a drawing, in cells at least as large
  // as the typical side) is filed in every cell of that box: the cells the
  // walk would give and perhaps one more, which only adds a candidate.
  template <class F>
  bool ForEachCell(TPoint p, TPoint q, double reach, size_t most, F&& f) const {
    const int64_t bx0 = Cell(std::min(p[0], q[0]) - reach), bx1 = Cell(std::max(p[0], q[0]) + reach);
    const int64_t by0 = Cell(std::min(p[1], q[1]) - reach), by1 = Cell(std::max(p[1], q[1]) + reach);
    if (bx1 - bx0 <= 1 && by1 - by0 <= 1 && most >= 4) {
      for (int64_t cx = bx0; cx <= bx1; ++cx) {
        for (int64_t cy = by0; cy <= by1; ++cy) f(cx, cy);
      }
      return true;
    }
    const bool steep = std::fabs(q[1] - p[1]) > std::fabs(q[0] - p[0]);
    if (steep) {
      std::swap(p[0], p[1]);
      std::swap(q[0], q[1]);
    }
    if (p[0] > q[0]) std::swap(p, q);
    const int64_t c0 = Cell(p[0] - reach), c1 = Cell(q[0] + reach);
    if (static_cast<double>(c1 - c0 + 1) * 3.0 > static_cast<double>(most)) return false;
    const double dx = q[0] - p[0], dy = q[1] - p[1];
    for (int64_t c = c0; c <= c1; ++c) {
      const double x0 = std::clamp(static_cast<double>(c) * size, p[0], q[0]);
      const double x1 = std::clamp(static_cast<double>(c + 1) * size, p[0], q[0]);
      double y0 = p[1], y1 = q[1];
      if (dx > 0.0) {
        y0 = p[1] + (x0 - p[0]) / dx * dy;
        y1 = p[1] + (x1 - p[0]) / dx * dy;
      }
      const int64_t r0 = Cell(std::min(y0, y1) - reach), r1 = Cell(std::max(y0, y1) + reach);
      for (int64_t r = r0; r <= r1; ++r) {
        if (steep) {
          f(r, c);
        } else {
          f(c, r);
        }
      }
    }
    return true;
  }
};

// The cells that every item lies in: columns x0 to x0 + w - 1, rows y0 to
// y0 + h - 1.
struct TCellSpan {
  int64_t x0 = 0, y0 = 0, w = 0, h = 0;
};

// Items filed by cell: per cell, its items in the order filed (CSR), and
// the items filed in no cell (the long ones), in order. Where the cells of
// the span are not many more than the items, every cell of it has a number
// of its own, (cx - x0) + (cy - y0) w; otherwise the cells that hold items
// are numbered through a table.
class TCellItems {
 public:
  // Files items 0 to n - 1: cells(i, f) calls f(cx, cy) for each cell of
  // item i and returns false where it has too many, which files it as long.
  template <class Cells>
  void Fill(size_t n, const TCellSpan& span, Cells&& cells) {
    dense_ = static_cast<double>(span.w) * static_cast<double>(span.h) <=
             4.0 * static_cast<double>(n) + 1024.0;
    span_ = span;
    std::vector<uint32_t> count;
    if (dense_) count.assign(static_cast<size_t>(span.w * span.h), 0);
    // Each item's cells as they are met, item by item: the cells are walked
    // once, and the items then dealt into them.
    struct TFiled {
      uint32_t cell, item;
    };
    std::vector<TFiled> filed;
    vexa::ReserveLarge(filed, 2 * n);
    for (size_t i = 0; i < n; ++i) {
      [[maybe_unused]] const size_t before = filed.size();
      const bool ok = cells(i, [&](int64_t cx, int64_t cy) {
        int32_t b = Find(cx, cy);
        if (b < 0) {
          assert(!dense_);
          b = static_cast<int32_t>(cell_.size());
          table_.Push(cx, cy, b);
          cell_.push_back({cx, cy});
          count.push_back(0);
        }
        ++count[static_cast<size_t>(b)];
        filed.push_back({static_cast<uint32_t>(b), static_cast<uint32_t>(i)});
      });
      if (!ok) {
        assert(filed.size() == before);
        long_.push_back(static_cast<uint32_t>(i));
      }
    }
    start_.assign(count.size() + 1, 0);
    for (size_t b = 0; b < count.size(); ++b) start_[b + 1] = start_[b] + count[b];
    item_.resize(start_.back());
    std::vector<uint32_t>& fill = count;
    for (size_t b = 0; b < count.size(); ++b) fill[b] = start_[b];
    for (const TFiled& f : filed) item_[fill[f.cell]++] = f.item;
  }

  size_t Cells() const { return start_.empty() ? 0 : start_.size() - 1; }
  std::array<int64_t, 2> CellAt(size_t b) const {
    if (!dense_) return cell_[b];
    const int64_t k = static_cast<int64_t>(b);
    return {span_.x0 + k % span_.w, span_.y0 + k / span_.w};
  }
  const uint32_t* Begin(size_t b) const { return item_.data() + start_[b]; }
  const uint32_t* End(size_t b) const { return item_.data() + start_[b + 1]; }
  // The cell (cx, cy)'s number, -1 where nothing is filed there.
  int32_t Find(int64_t cx, int64_t cy) const {
    if (!dense_) return table_.Find(cx, cy);
    const int64_t x = cx - span_.x0, y = cy - span_.y0;
    if (x < 0 || y < 0 || x >= span_.w || y >= span_.h) return -1;
    return static_cast<int32_t>(x + y * span_.w);
  }
  const std::vector<uint32_t>& Long() const { return long_; }

 private:
  bool dense_ = false;
  TCellSpan span_;
  TCellTable table_;
  std::vector<std::array<int64_t, 2>> cell_;
  std::vector<uint32_t> start_, item_, long_;
};

// The grid for the segments: cells a power of two at least the median
// length of (a sample of) them, and large enough that the cells of the
// farthest coordinate stay below 2^41; the reach of a look-up, the
// tolerance's and the rounding of coordinates that large.
TGrid GridFor(const TNodeTable& nodes, const std::vector<TSegment>& seg, double& reach) {
  double far = 0.0;
  for (const TPoint& p : nodes.Points()) far = std::max({far, std::fabs(p[0]), std::fabs(p[1])});
  std::vector<double> lengths;
  const size_t step = std::max<size_t>(1, seg.size() / 4096);
  for (size_t i = 0; i < seg.size(); i += step) {
    const TPoint& a = nodes.At(seg[i].a);
    const TPoint& b = nodes.At(seg[i].b);
    lengths.push_back(std::max(std::fabs(b[0] - a[0]), std::fabs(b[1] - a[1])));
  }
  double typical = 1.0;
  if (!lengths.empty()) {
    std::nth_element(lengths.begin(), lengths.begin() + static_cast<ptrdiff_t>(lengths.size() / 2),
                     lengths.end());
    typical = lengths[lengths.size() / 2];
  }
  reach = 2.0 * kReach + far * 0x1p-48;
  // Sides as long as the largest double (whose length rounds to infinity)
  // take cells of 2^1000, which the walk along a segment refuses anyway.
  const double least = std::min(std::max({typical, far * 0x1p-40, 4.0 * reach}), 0x1p1000);
  int e = 0;
  std::frexp(least, &e);
  TGrid g;
  g.size = std::ldexp(1.0, e);
  g.inv = std::ldexp(1.0, -e);
  return g;
}

// p lies within `reach` of the line through a and b: in double where the
// cross product's rounding (a part of the larger coordinates times the
// segment's size) cannot change the answer, else accurately, so that a point
// beside a side far longer than its distance from either end is judged by
// where it lies.
bool NearLine(const TPoint& a, const TPoint& b, const TPoint& p, double reach) {
  const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
  const double cross = LineCross(a[0], a[1], b[0], b[1], p[0], p[1]);
  const double far = std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(b[0]), std::fabs(b[1]),
                               std::fabs(p[0]), std::fabs(p[1])});
  const double error = 0x1p-50 * far * (std::fabs(b[0] - a[0]) + std::fabs(b[1] - a[1]));
  const double limit = reach * len;
  if (std::fabs(cross) + error <= limit) return true;
  if (std::fabs(cross) - error > limit) return false;
  return std::fabs(CrossAccurate(a[0], a[1], b[0], b[1], p[0], p[1])) <= limit;
}

// Where the segment from sa to sb crosses the line through la and lb, for
// ends on opposite sides of the line: from the signed areas A and B of its
// ends against the line, at A / (A - B) of its length from sa. The areas are
// taken in double where their rounding (the bound of Orientation) moves the
// place by less than a hundredth of the tolerance along the segment, else
// accurately (CrossAccurate), so that a crossing beside far end points or at
// coordinates of millions lies where it is. The point is measured from the
// nearer end (B / (B - A) of the length from sb where that is nearer), so
// that a crossing beside an end keeps that end's digits where the segment
// is many orders of magnitude longer than the crossing's distance from it.
// `error` receives the size of the rounding the point may carry: that of
// the end it is measured from and of its distance from it.
TPoint CrossingPoint(TPoint la, TPoint lb, TPoint sa, TPoint sb, double& error) {
  const TPoint from = sa, to = sb;
  // All four scaled by one power of two, which leaves the place as it is
  // and keeps the areas of huge coordinates finite.
  const double k = PowerOfTwoUnit(std::max({std::fabs(la[0]), std::fabs(la[1]), std::fabs(lb[0]),
                                  std::fabs(lb[1]), std::fabs(sa[0]), std::fabs(sa[1]),
                                  std::fabs(sb[0]), std::fabs(sb[1])}));
  for (TPoint* p : {&la, &lb, &sa, &sb}) {
    (*p)[0] *= k;
    (*p)[1] *= k;
  }
  constexpr double kEps = 0x1p-53;
  constexpr double kBound = (3.0 + 16.0 * kEps) * kEps;
  const auto area = [&](const TPoint& p, double& bound) {
    const double left = (lb[0] - la[0]) * (p[1] - la[1]), right = (lb[1] - la[1]) * (p[0] - la[0]);
    bound = kBound * (std::fabs(left) + std::fabs(right));
    return left - right;
  };
  double ba = 0.0, bb = 0.0;
  double a = area(sa, ba), b = area(sb, bb);
  const double length = std::fabs(sb[0] - sa[0]) + std::fabs(sb[1] - sa[1]);
  if (!((ba + bb) * length <= 0.01 * kTol * k * std::fabs(a - b)) || !std::isfinite(a - b)) {
    a = CrossAccurate(la[0], la[1], lb[0], lb[1], sa[0], sa[1]);
    b = CrossAccurate(la[0], la[1], lb[0], lb[1], sb[0], sb[1]);
  }
  const bool nearFrom = std::fabs(a) <= std::fabs(b);
  const double f = nearFrom ? a / (a - b) : b / (b - a);
  const double t = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.5;
  const TPoint& p = nearFrom ? from : to;
  const TPoint& q = nearFrom ? to : from;
  TPoint x;
  for (int i = 0; i < 2; ++i) {
    const double d = q[i] - p[i];
    // A difference beyond the largest double: the point weighed from both.
    x[i] = std::isfinite(d) ? p[i] + t * d : (1.0 - t) * p[i] + t * q[i];
  }
  error = std::max(std::fabs(p[0]), std::fabs(p[1])) +
          t * std::max(std::fabs(q[0] - p[0]), std::fabs(q[1] - p[1]));
  return x;
}

// A proper crossing of two segments, lo < hi, at (x, y).
struct TCrossing {
  uint32_t lo, hi;
  double x, y;
};

// An elliptic arc between two representatives, from parameter t0 to t1 of
// its carrier: the elliptic pieces on one carrier between the same two
// representatives share one, noded once.
struct TArcSeg {
  uint32_t carrier, from, to;
  double t0, t1;
};
// A split point of an arc: representative n, at parameter t.
struct TArcSplit {
  uint32_t n;
  double t;
};

class TNoder {
 public:
  TNoder(TArrangement& arr, const std::vector<TArrPiece>& pieces, const std::vector<TArrArc>& arcs,
         bool crossings)
      : arr_(arr), pieces_(pieces), arcs_(arcs), crossings_(crossings) {}

  void Run() {
    Segments();
    ArcSegments();
    segChains_ = TPairChains();
    grid_ = GridFor(arr_.nodes, seg_, reach_);
    Span();
    Crossings();
    ArcCrossings();
    Splits();
    // Every point is a representative by now.
    arr_.nodes.DropIndex();
    segCells_ = TCellItems();
    arcCells_ = TCellItems();
    Edges();
    assert(Noded());
  }

 private:
  TPoint At(uint32_t n) const { return arr_.nodes.At(n); }

  uint32_t FindSegment(uint32_t a, uint32_t b) const {
    return segChains_.Find(a, b, [this](uint32_t s) { return std::make_pair(seg_[s].a, seg_[s].b); });
  }

  // Every piece's segment; the pieces with the same two representatives
  // share one, in the order first given.
  void Segments() {
    segOf_.resize(pieces_.size());
    segChains_.Reset(arr_.nodes.Size(), pieces_.size());
    for (size_t i = 0; i < pieces_.size(); ++i) {
      const TArrPiece& p = pieces_[i];
      assert(p.from != p.to);
      uint32_t s = FindSegment(p.from, p.to);
      if (s == TPairChains::kNone) {
        s = static_cast<uint32_t>(seg_.size());
        seg_.push_back({p.from, p.to});
        segChains_.Add(s, p.from, p.to);
      }
      segOf_[i] = s;
    }
  }

  // The cells that the representatives, and the segments within the reach
  // of the tolerance, lie in; the crossings lie within the segments' boxes.
  void Span() {
    if (arr_.nodes.Size() == 0) return;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const TPoint& p : arr_.nodes.Points()) {
      x0 = std::min(x0, p[0]);
      y0 = std::min(y0, p[1]);
      x1 = std::max(x1, p[0]);
      y1 = std::max(y1, p[1]);
    }
    // An elliptic piece bulges beyond its representatives, and its cells
    // are taken in beyond the chords it is walked along (ArcCells) by less
    // than its larger semi-axis.
    for (const TArcSeg& a : arcSeg_) {
      const TEllipse& e = arr_.carriers[a.carrier];
      const double w = 2.0 * e.r * std::max(1.0, std::fabs(e.h)) +
                       kRoundsPerUnit * (std::fabs(e.cx) + std::fabs(e.cy));
      x0 = std::min(x0, e.cx - w);
      y0 = std::min(y0, e.cy - w);
      x1 = std::max(x1, e.cx + w);
      y1 = std::max(y1, e.cy + w);
    }
    span_.x0 = grid_.Cell(x0 - reach_);
    span_.y0 = grid_.Cell(y0 - reach_);
    span_.w = grid_.Cell(x1 + reach_) - span_.x0 + 1;
    span_.h = grid_.Cell(y1 + reach_) - span_.y0 + 1;
  }

  template <class F>
  bool SegmentCells(uint32_t s, size_t most, F&& f) const {
    return grid_.ForEachCell(At(seg_[s].a), At(seg_[s].b), reach_, most, f);
  }

  // The proper crossing of segments s < t, where they have one: each one's
  // end points strictly on the two sides of the other's line (exactly).
  bool Cross(uint32_t s, uint32_t t, TCrossing& c) const {
    const TSegment& u = seg_[s];
    const TSegment& v = seg_[t];
    if (u.a == v.a || u.a == v.b || u.b == v.a || u.b == v.b) return false;
    const TPoint a1 = At(u.a), b1 = At(u.b), a2 = At(v.a), b2 = At(v.b);
    const int o1 = Orientation(a1[0], a1[1], b1[0], b1[1], a2[0], a2[1]);
    const int o2 = Orientation(a1[0], a1[1], b1[0], b1[1], b2[0], b2[1]);
    if (o1 * o2 >= 0) return false;
    const int o3 = Orientation(a2[0], a2[1], b2[0], b2[1], a1[0], a1[1]);
    const int o4 = Orientation(a2[0], a2[1], b2[0], b2[1], b1[0], b1[1]);
    if (o3 * o4 >= 0) return false;
    // The point is found along the shorter of the two, at the place where
    // the signed areas of its ends against the longer's line (which the
    // orientations found of opposite signs) meet zero (CrossingPoint), and
    // no difference of far points taken; along the longer instead where
    // that is measured from an end so much nearer the crossing that it
    // rounds by less than a sixteenth (two huge sides crossing beside the
    // small end of one of them).
    const bool firstShorter = std::fabs(b1[0] - a1[0]) + std::fabs(b1[1] - a1[1]) <=
                              std::fabs(b2[0] - a2[0]) + std::fabs(b2[1] - a2[1]);
    const TPoint& sa = firstShorter ? a1 : a2;
    const TPoint& sb = firstShorter ? b1 : b2;
    const TPoint& la = firstShorter ? a2 : a1;
    const TPoint& lb = firstShorter ? b2 : b1;
    double error = 0.0;
    TPoint x = CrossingPoint(la, lb, sa, sb, error);
    // The longer's own rounding is at least the size of its nearer end; the
    // shorter's at most the size of its farther end and its length. Only
    // where those allow it is the point worked out along the longer too.
    const auto size = [](const TPoint& p) { return std::max(std::fabs(p[0]), std::fabs(p[1])); };
    const double shorterMost =
        std::max(size(sa), size(sb)) + std::max(std::fabs(sb[0] - sa[0]), std::fabs(sb[1] - sa[1]));
    if (!(std::min(size(la), size(lb)) >= shorterMost / 16.0)) {
      double alongLonger = 0.0;
      const TPoint y = CrossingPoint(sa, sb, la, lb, alongLonger);
      if (alongLonger < error / 16.0) {
        x = y;
        error = alongLonger;
      }
    }
    // Where that may round by more than a sixteenth of the tolerance, and
    // the ends it is measured from lie far farther out than the crossing
    // (sides far longer than its distance from the origin), the crossing is
    // worked out in double-double.
    if (error * 0x1p-52 > kTol / 16.0 &&
        error > 16.0 * std::max(std::fabs(x[0]), std::fabs(x[1]))) {
      TPoint z;
      if (CrossingAccurate(la.data(), lb.data(), sa.data(), sb.data(), z.data())) x = z;
    }
    c = TCrossing{s, t, x[0], x[1]};
    return std::isfinite(c.x) && std::isfinite(c.y);
  }

  // The segments filed in cell b + 1 are read soon: their end points are
  // fetched ahead, and the records of those in cell b + 2, which give the
  // end points to fetch next time. Cells are walked in order, and the
  // points of millions of segments lie far apart in memory.
  void PrefetchSegments(size_t b) const {
    const TPoint* points = arr_.nodes.Points().data();
    if (b + 1 < segCells_.Cells()) {
      for (const uint32_t* i = segCells_.Begin(b + 1); i != segCells_.End(b + 1); ++i) {
        __builtin_prefetch(points + seg_[*i].a);
        __builtin_prefetch(points + seg_[*i].b);
      }
    }
    if (b + 2 < segCells_.Cells()) {
      for (const uint32_t* i = segCells_.Begin(b + 2); i != segCells_.End(b + 2); ++i) __builtin_prefetch(&seg_[*i]);
    }
  }

  // A segment's end points and box, copied into a cell's scratch, and the
  // most by which a point beside the box may lie outside it that Along
  // takes: the tolerance, or where the coordinates are so large that a few
  // roundings of them exceed it, those roundings (twice over, for a point a
  // little farther out than the segment's ends).
  struct TLocal {
    uint32_t s, a, b;
    double ax, ay, bx, by, x0, y0, x1, y1, slack;
  };
  TLocal Local(uint32_t s) const {
    const TPoint a = At(seg_[s].a), b = At(seg_[s].b);
    const double far = std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(b[0]), std::fabs(b[1])});
    return TLocal{s, seg_[s].a, seg_[s].b, a[0], a[1], b[0], b[1],
                  std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]),
                  std::max(a[1], b[1]), std::max(kReach, 2.0 * kRoundsPerUnit * far)};
  }

  // The segments filed by cell; then, where crossings split them, every
  // proper crossing of two segments, found once: in the cell that
  // holds it (both segments are filed there, as it lies on both), or where
  // one of them is long, in the look at all segments. Then each becomes a
  // representative, in the order of the segments that cross, and is a split
  // point of both. A cell's segments are copied out first, and pairs whose
  // boxes do not meet are passed over there.
  void Crossings() {
    const size_t most = 4 * (seg_.size() + arr_.nodes.Size()) + 64;
    segCells_.Fill(seg_.size(), span_, [&](size_t s, auto&& f) {
      return SegmentCells(static_cast<uint32_t>(s), most, f);
    });
    if (!crossings_) return;
    // The cells are looked at in chunks side by side, each chunk's
    // crossings kept apart; they are sorted below all the same.
    std::vector<TChunkOut<TCrossing>> parts(ChunksFor(segCells_.Cells(), 256));
    ForChunks(segCells_.Cells(), parts.size(), [&](size_t chunk, size_t begin, size_t end) {
      TChunkOut<TCrossing>& found = parts[chunk];
      std::vector<TLocal> local;
      for (size_t b = begin; b < end; ++b) {
        PrefetchSegments(b);
        const std::array<int64_t, 2> cell = segCells_.CellAt(b);
        local.clear();
        for (const uint32_t* i = segCells_.Begin(b); i != segCells_.End(b); ++i) local.push_back(Local(*i));
        for (size_t i = 0; i < local.size(); ++i) {
          const TLocal& u = local[i];
          for (size_t j = i + 1; j < local.size(); ++j) {
            const TLocal& v = local[j];
            if (u.x1 < v.x0 || v.x1 < u.x0 || u.y1 < v.y0 || v.y1 < u.y0) continue;
            if (u.a == v.a || u.a == v.b || u.b == v.a || u.b == v.b) continue;
            // Two sides along the same axis are parallel, and cross nowhere.
            if ((u.ay == u.by && v.ay == v.by) || (u.ax == u.bx && v.ax == v.bx)) continue;
            TCrossing c;
            if (!Cross(std::min(u.s, v.s), std::max(u.s, v.s), c)) continue;
            if (grid_.Cell(c.x) == cell[0] && grid_.Cell(c.y) == cell[1]) found.push_back(c);
          }
        }
      }
    });
    // Then each long segment against all others, in chunks of their own.
    const std::vector<uint32_t>& longs = segCells_.Long();
    std::vector<uint8_t> isLong(seg_.size(), 0);
    for (const uint32_t l : longs) isLong[l] = 1;
    const size_t cellChunks = parts.size();
    parts.resize(cellChunks + ChunksFor(longs.size(), 1));
    ForChunks(longs.size(), parts.size() - cellChunks, [&](size_t chunk, size_t begin, size_t end) {
      TChunkOut<TCrossing>& found = parts[cellChunks + chunk];
      for (size_t i = begin; i < end; ++i) {
        const uint32_t l = longs[i];
        for (uint32_t t = 0; t < seg_.size(); ++t) {
          if (t == l || (isLong[t] && t < l)) continue;
          TCrossing c;
          if (Cross(std::min(l, t), std::max(l, t), c)) found.push_back(c);
        }
      }
    });
    // A crossing within the tolerance of an end point's representative has
    // the first of those whatever the order, since every end point's comes
    // before any crossing's: those are looked up in the chunks side by side.
    // Only the others become representatives one by one, in the order of
    // the segments that cross; each pair crosses once and is found once, so
    // that order is the same however the chunks fell.
    std::vector<TChunkOut<TSplit>> atEnds(parts.size());
    ForChunks(parts.size(), parts.size(), [&](size_t c, size_t, size_t) {
      TChunkOut<TCrossing>& part = parts[c];
      size_t rest = 0;
      for (size_t i = 0; i < part.size(); ++i) {
        if (i + 16 < part.size()) arr_.nodes.Prefetch(part[i + 16].x, part[i + 16].y);
        const TCrossing x = part[i];
        const uint32_t n = arr_.nodes.Existing(x.x, x.y);
        if (n == TNodeTable::kNone) {
          part.data()[rest++] = x;
          continue;
        }
        atEnds[c].push_back({x.lo, n});
        atEnds[c].push_back({x.hi, n});
      }
      part.Truncate(rest);
    });
    size_t rest = 0, splits = 0;
    for (const TChunkOut<TCrossing>& p : parts) rest += p.size();
    for (const TChunkOut<TSplit>& p : atEnds) splits += p.size();
    vexa::ReserveLarge(forced_, splits + 2 * rest);
    Append(forced_, atEnds);
    arr_.nodes.Expect(rest);
    constexpr size_t kAhead = 16;
    const auto byPair = [](const TCrossing& p, const TCrossing& q) {
      return p.lo != q.lo ? p.lo < q.lo : p.hi < q.hi;
    };
    ForEachMerged(parts, byPair, 4096, [&](const TCrossing* begin, const TCrossing* end) {
      for (const TCrossing* c = begin; c != end; ++c) {
        if (end - c > static_cast<ptrdiff_t>(kAhead)) arr_.nodes.Prefetch(c[kAhead].x, c[kAhead].y);
        const uint32_t n = arr_.nodes.Node(c->x, c->y);
        forced_.push_back({c->lo, n});
        forced_.push_back({c->hi, n});
      }
    });
  }

  // A segment's direction scaled by the power of two k that brings its
  // larger coordinate difference into [1/2, 1), so that no product
  // overflows, its squared length and its length.
  struct TFrame {
    double k, dx, dy, len2, len;
  };
  static TFrame FrameOf(const TPoint& a, const TPoint& b) {
    const double k = PowerOfTwoUnit(std::max(std::fabs(b[0] - a[0]), std::fabs(b[1] - a[1])));
    const double dx = (b[0] - a[0]) * k, dy = (b[1] - a[1]) * k;
    const double len2 = dx * dx + dy * dy;
    return TFrame{k, dx, dy, len2, std::sqrt(len2)};
  }

  // Whether the foot of the point p on the segment from a to b (of frame f)
  // lies strictly between its ends, and how far p lies from the segment's
  // line, times the segment's length, both scaled by f.k. Measured from the
  // nearer end, so that a point near either end keeps that end's digits,
  // which a huge segment's other end would round away.
  static bool Inside(const TPoint& a, const TPoint& b, const TFrame& f, const TPoint& p,
                     double& cross) {
    const double k = f.k, dx = f.dx, dy = f.dy;
    const double dot = (p[0] - a[0]) * k * dx + (p[1] - a[1]) * k * dy;
    if (!(dot > 0.0)) return false;
    if (dot <= 0.5 * f.len2) {
      cross = vexa_trace::Cross(dx, dy, (p[0] - a[0]) * k, (p[1] - a[1]) * k);
      return true;
    }
    const double back = -((p[0] - b[0]) * k * dx + (p[1] - b[1]) * k * dy);
    if (!(back > 0.0 && back < f.len2)) return false;
    cross = vexa_trace::Cross(dx, dy, (p[0] - b[0]) * k, (p[1] - b[1]) * k);
    return true;
  }

  // Whether the point p (representative n) lies on the segment u within
  // the tolerance, away from its ends.
  static bool Along(const TLocal& u, const TFrame& frame, uint32_t n, const TPoint& p) {
    if (n == u.a || n == u.b) return false;
    // Within the reach below of the segment, so within it of its box.
    const double slack = std::max(kReach, kRoundsPerUnit * std::max(std::fabs(p[0]), std::fabs(p[1])));
    if (p[0] < u.x0 - slack || p[0] > u.x1 + slack || p[1] < u.y0 - slack || p[1] > u.y1 + slack) {
      return false;
    }
    double cross = 0.0;
    if (!Inside({u.ax, u.ay}, {u.bx, u.by}, frame, p, cross)) return false;
    const double k = frame.k, len = frame.len;
    // The double form's error: p's difference from the end it was measured
    // from rounds by a part of the larger of their coordinates. Where that
    // could decide, the cross product is taken accurately.
    const double far = std::max({std::fabs(p[0]), std::fabs(p[1]), std::fabs(u.ax), std::fabs(u.ay),
                                 std::fabs(u.bx), std::fabs(u.by)});
    const double error = 0x1p-50 * (std::fabs(u.bx - u.ax) + std::fabs(u.by - u.ay)) * k * far * k;
    // Within the tolerance, or a few roundings of p's coordinates where they
    // are so large that a rounding exceeds it: a crossing computed two ways
    // then still lies on the sides it was computed from.
    const double reach =
        std::max(kTol, kRoundsPerUnit * std::max(std::fabs(p[0]), std::fabs(p[1]))) * k * len;
    if (std::fabs(cross) + error <= reach) return true;
    if (std::fabs(cross) - error > reach) return false;
    return std::fabs(CrossAccurate(u.ax, u.ay, u.bx, u.by, p[0], p[1])) * k * k <= reach;
  }

  // Every segment's split points in order from its a to its b: the
  // representatives on it (Along) and its crossings. A representative lies
  // in one cell, and every segment it lies on within the tolerance is filed
  // in that cell: each cell's representatives are judged against its
  // segments there; a long segment, against all representatives.
  void Splits() {
    const size_t nodes = arr_.nodes.Size();
    TCellItems nodeCells;
    nodeCells.Fill(nodes, span_, [&](size_t n, auto&& f) {
      const TPoint& p = At(static_cast<uint32_t>(n));
      f(grid_.Cell(p[0]), grid_.Cell(p[1]));
      return true;
    });
    // The crossings first, those strictly inside their segments, in the
    // list they came in.
    // Each is judged on its own, in chunks side by side.
    std::vector<TSplit> split = std::move(forced_);
    {
      std::vector<uint8_t> inside(split.size(), 0);
      ForChunks(split.size(), ChunksFor(split.size(), 1 << 14), [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
          const TSplit& sp = split[i];
          if (sp.n == seg_[sp.s].a || sp.n == seg_[sp.s].b) continue;
          const TPoint a = At(seg_[sp.s].a), b = At(seg_[sp.s].b);
          double cross = 0.0;
          inside[i] = Inside(a, b, FrameOf(a, b), At(sp.n), cross) ? 1 : 0;
        }
      });
      size_t kept = 0;
      for (size_t i = 0; i < split.size(); ++i) {
        if (inside[i]) split[kept++] = split[i];
      }
      split.resize(kept);
    }
    // A cell's segments with their frames, copied out once for all its
    // representatives; the cells, then the long segments, in chunks side
    // by side, their split points put together in the chunks' order.
    const auto localOf = [&](uint32_t s) {
      const TLocal u = Local(s);
      return std::make_pair(u, FrameOf({u.ax, u.ay}, {u.bx, u.by}));
    };
    std::vector<TChunkOut<TSplit>> cellParts(ChunksFor(segCells_.Cells(), 256));
    ForChunks(segCells_.Cells(), cellParts.size(), [&](size_t chunk, size_t begin, size_t end) {
      TChunkOut<TSplit>& found = cellParts[chunk];
      std::vector<std::pair<TPoint, uint32_t>> at;
      const auto nodesOf = [&](size_t b) {
        const std::array<int64_t, 2> cell = segCells_.CellAt(b);
        return nodeCells.Find(cell[0], cell[1]);
      };
      int32_t next = begin < end ? nodesOf(begin) : -1;
      for (size_t b = begin; b < end; ++b) {
        const int32_t nb = next;
        next = b + 1 < end ? nodesOf(b + 1) : -1;
        // The next cell's representatives, fetched while this one's are
        // judged.
        if (next >= 0) {
          const TPoint* points = arr_.nodes.Points().data();
          for (const uint32_t* n = nodeCells.Begin(static_cast<size_t>(next)); n != nodeCells.End(static_cast<size_t>(next)); ++n) {
            __builtin_prefetch(points + *n);
          }
        }
        if (nb < 0) continue;
        PrefetchSegments(b);
        // The cell's representatives side by side, and each segment against
        // them all: most lie outside its box, which a short loop over their
        // coordinates tells.
        at.clear();
        for (const uint32_t* n = nodeCells.Begin(static_cast<size_t>(nb)); n != nodeCells.End(static_cast<size_t>(nb)); ++n) {
          at.push_back({At(*n), *n});
        }
        for (const uint32_t* i = segCells_.Begin(b); i != segCells_.End(b); ++i) {
          const auto [u, frame] = localOf(*i);
          const double x0 = u.x0 - u.slack, x1 = u.x1 + u.slack, y0 = u.y0 - u.slack, y1 = u.y1 + u.slack;
          for (const auto& [p, n] : at) {
            if (p[0] < x0 || p[0] > x1 || p[1] < y0 || p[1] > y1) continue;
            if (Along(u, frame, n, p)) found.push_back({u.s, n});
          }
        }
      }
    });
    const std::vector<uint32_t>& longs = segCells_.Long();
    std::vector<TChunkOut<TSplit>> longParts(ChunksFor(longs.size(), 1));
    ForChunks(longs.size(), longParts.size(), [&](size_t chunk, size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        const auto [u, frame] = localOf(longs[i]);
        for (uint32_t n = 0; n < nodes; ++n) {
          if (Along(u, frame, n, At(n))) longParts[chunk].push_back({longs[i], n});
        }
      }
    });
    Append(split, cellParts);
    Append(split, longParts);
    // Counted out by segment, then each segment's sorted along it: two
    // points by the sign of their difference along the segment's direction,
    // which tells points apart however near they lie to each other and
    // however long the segment is. A crossing found as a representative on
    // its segment too comes twice, and is kept once.
    std::vector<uint32_t> at(seg_.size() + 1, 0);
    for (const TSplit& sp : split) ++at[sp.s + 1];
    for (size_t s = 0; s < seg_.size(); ++s) at[s + 1] += at[s];
    std::vector<uint32_t> along(split.size());
    {
      std::vector<uint32_t> fill(at.begin(), at.end() - 1);
      for (const TSplit& sp : split) along[fill[sp.s]++] = sp.n;
    }
    std::vector<TSplit>().swap(split);
    ForChunks(seg_.size(), ChunksFor(seg_.size(), 4096), [&](size_t, size_t begin, size_t end) {
      for (size_t s = begin; s < end; ++s) {
        const auto b = along.begin() + at[s], e = along.begin() + at[s + 1];
        if (e - b < 2) continue;
        const TPoint a0 = At(seg_[s].a), b0 = At(seg_[s].b);
        const double k = PowerOfTwoUnit(std::max(std::fabs(b0[0] - a0[0]), std::fabs(b0[1] - a0[1])));
        const double dx = (b0[0] - a0[0]) * k, dy = (b0[1] - a0[1]) * k;
        std::sort(b, e, [&](uint32_t m, uint32_t n) {
          const TPoint& p = At(m);
          const TPoint& q = At(n);
          const double d = (q[0] - p[0]) * dx + (q[1] - p[1]) * dy;
          return d != 0.0 ? d > 0.0 : m < n;
        });
      }
    });
    splitStart_.assign(seg_.size() + 1, 0);
    split_.clear();
    split_.reserve(along.size());
    for (size_t s = 0; s < seg_.size(); ++s) {
      const auto b = along.begin() + at[s], e = along.begin() + at[s + 1];
      for (auto j = b; j != e; ++j) {
        if (j != b && *j == *(j - 1)) continue;
        split_.push_back(*j);
      }
      splitStart_[s + 1] = static_cast<uint32_t>(split_.size());
    }
    ArcSplits(nodeCells);
  }

  // --- Elliptic pieces ------------------------------------------------------

  // Every elliptic piece's arc: the pieces on one carrier between the same
  // two representatives share one, in the order first given. Then each
  // carrier's farthest left and right points become representatives.
  void ArcSegments() {
    arcSegOf_.resize(arcs_.size());
    struct TKeyed {
      uint32_t carrier, from, to, arc;
    };
    std::vector<TKeyed> keyed(arcs_.size());
    for (uint32_t i = 0; i < arcs_.size(); ++i) {
      keyed[i] = {arcs_[i].carrier, arcs_[i].from, arcs_[i].to, i};
    }
    std::sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
      if (a.carrier != b.carrier) return a.carrier < b.carrier;
      if (a.from != b.from) return a.from < b.from;
      return a.to != b.to ? a.to < b.to : a.arc < b.arc;
    });
    std::vector<uint32_t> first(arcs_.size(), UINT32_MAX);  // per piece, the first of its key
    for (size_t k = 0; k < keyed.size(); ++k) {
      const bool same = k > 0 && keyed[k].carrier == keyed[k - 1].carrier &&
                        keyed[k].from == keyed[k - 1].from && keyed[k].to == keyed[k - 1].to;
      first[keyed[k].arc] = same ? first[keyed[k - 1].arc] : keyed[k].arc;
    }
    std::vector<uint32_t> segOfFirst(arcs_.size(), UINT32_MAX);
    for (uint32_t i = 0; i < arcs_.size(); ++i) {
      const TArrArc& a = arcs_[i];
      assert(a.t0 < a.t1 && a.t1 <= a.t0 + kTwoPi);
      uint32_t& seg = segOfFirst[first[i]];
      if (seg == UINT32_MAX) {
        seg = static_cast<uint32_t>(arcSeg_.size());
        arcSeg_.push_back({a.carrier, a.from, a.to, a.t0, a.t1});
      }
      arcSegOf_[i] = seg;
    }
    // A carrier's farthest left and right points, each the first end of a
    // piece of it that lies within a few roundings of the point (OnReach),
    // else a representative of its own: an arc drawn from its carrier's
    // extreme then starts at the extreme, where a point worked out apart
    // could lie a rounding past its start and beyond the tolerance of it.
    extreme_.resize(arr_.carriers.size());
    size_t k = 0;
    for (uint32_t c = 0; c < arr_.carriers.size(); ++c) {
      const size_t first = k;
      while (k < keyed.size() && keyed[k].carrier == c) ++k;
      const TEllipse& e = arr_.carriers[c];
      const auto extreme = [&](const TPoint& x) {
        uint32_t best = kNoNode;
        for (size_t j = first; j < k; ++j) {
          for (const uint32_t n : {keyed[j].from, keyed[j].to}) {
            const TPoint p = At(n);
            if (std::hypot(p[0] - x[0], p[1] - x[1]) <= OnReach(e, p)) best = std::min(best, n);
          }
        }
        return best != kNoNode ? best : arr_.nodes.Node(x[0], x[1]);
      };
      double left = 0.0, right = 0.0;
      CarrierXExtremes(e, left, right);
      extreme_[c] = {extreme(CarrierAt(e, left)), extreme(CarrierAt(e, right))};
    }
  }

  // How far from an arc a cell is taken in: the reach, and the most its
  // curve strays from the chords it is walked along.
  // Calls f(cx, cy) for every cell that comes within the reach of arc a,
  // each once; false where they would be more than `most`.
  template <class F>
  bool ArcCells(uint32_t a, size_t most, F&& f) const {
    const TArcSeg& g = arcSeg_[a];
    const TEllipse& e = arr_.carriers[g.carrier];
    const double w = e.r * std::max(1.0, std::fabs(e.h));
    const double sweep = g.t1 - g.t0;
    // Chords about a cell long, four at the least.
    const double chords = std::ceil(std::max(4.0, sweep * w * grid_.inv * 2.0));
    if (!(chords * 3.0 <= static_cast<double>(most))) return false;
    const int n = static_cast<int>(chords);
    const double step = sweep / n;
    const double reach = reach_ + w * step * step / 8.0 + kRoundsPerUnit * (std::fabs(e.cx) + std::fabs(e.cy) + w);
    std::vector<std::array<int64_t, 2>>& cells = cellScratch_;
    cells.clear();
    TPoint p = CarrierAt(e, g.t0);
    for (int k = 1; k <= n; ++k) {
      const TPoint q = CarrierAt(e, k == n ? g.t1 : g.t0 + step * k);
      if (!grid_.ForEachCell(p, q, reach, most, [&](int64_t cx, int64_t cy) { cells.push_back({cx, cy}); })) {
        return false;
      }
      p = q;
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    if (cells.size() > most) return false;
    for (const auto& c : cells) f(c[0], c[1]);
    return true;
  }

  // Whether the parameter t lies on arc a, strictly between its ends, and
  // how far past its start.
  bool OnArcParam(const TArcSeg& g, double t, double& past) const {
    past = PastAngle(t, g.t0);
    return past > 0.0 && past < g.t1 - g.t0;
  }

  // Where the straight segments and the arcs cross each other, and the
  // arcs one another: every crossing becomes a representative, after those
  // of the straight crossings, and a split point of both. Candidates are
  // the segments and arcs filed in the cells an arc comes near.
  void ArcCrossings() {
    if (arcSeg_.empty()) return;
    const size_t most = 4 * (seg_.size() + arr_.nodes.Size() + arcSeg_.size()) + 64;
    arcCells_.Fill(arcSeg_.size(), span_, [&](size_t a, auto&& f) {
      return ArcCells(static_cast<uint32_t>(a), most, f);
    });
    if (!crossings_) return;
    struct TArcCrossing {
      uint32_t arc, other;  // other: a segment, or kArcBit | an arc
      double x, y;
      uint32_t node;  // where it is a representative already, else kNoNode
    };
    std::vector<TArcCrossing> found;
    std::vector<uint32_t> segStamp(seg_.size(), UINT32_MAX), arcStamp(arcSeg_.size(), UINT32_MAX);
    const auto withSegment = [&](uint32_t a, uint32_t s) {
      if (segStamp[s] == a) return;
      segStamp[s] = a;
      const TArcSeg& g = arcSeg_[a];
      const TEllipse& e = arr_.carriers[g.carrier];
      const TPoint p = At(seg_[s].a), q = At(seg_[s].b);
      double t[2];
      TPoint xs[2];
      const int n = SegmentCarrierCuts(p, q, e, t, xs);
      for (int k = 0; k < n; ++k) {
        const double past = PastAngle(t[k], g.t0);
        if (!(past <= g.t1 - g.t0)) continue;
        const TPoint x = xs[k];
        if (!std::isfinite(x[0]) || !std::isfinite(x[1])) continue;
        const uint32_t near[6] = {seg_[s].a, seg_[s].b, g.from, g.to, extreme_[g.carrier][0],
                                  extreme_[g.carrier][1]};
        const uint32_t at = Meeting(x, e, near, [&](const TPoint& n) {
          return NearLine(p, q, n, OnReach(e, n));
        });
        found.push_back({a, s, x[0], x[1], at});
      }
    };
    const auto withArc = [&](uint32_t a, uint32_t b) {
      if (b <= a || arcStamp[b] == a) return;
      arcStamp[b] = a;
      const TArcSeg& g = arcSeg_[a];
      const TArcSeg& h = arcSeg_[b];
      if (g.carrier == h.carrier) return;
      const TEllipse& e = arr_.carriers[g.carrier];
      const TEllipse& f = arr_.carriers[h.carrier];
      double tau[kMaxEllipseCuts];
      const int n = EllipseCuts(e, g.t0, std::min(g.t1 - g.t0, kTwoPi), f, tau);
      for (int k = 0; k < n; ++k) {
        const TPoint x = CarrierAt(e, g.t0 + tau[k]);
        const double eps = kArcSlack / (f.r * std::min(1.0, std::fabs(f.h))) + kArcAngleFloor;
        const double past = PastAngle(CarrierParam(f, x[0], x[1]), h.t0);
        if (!(past <= h.t1 - h.t0 + eps || past >= kTwoPi - eps)) continue;
        if (!std::isfinite(x[0]) || !std::isfinite(x[1])) continue;
        const uint32_t near[6] = {g.from, g.to, h.from, h.to, extreme_[g.carrier][0], extreme_[g.carrier][1]};
        const uint32_t at = Meeting(x, e, near, [&](const TPoint& n) {
          return CarrierDistance(f, n[0], n[1]) <= OnReach(f, n);
        });
        found.push_back({a, kArcBit | b, x[0], x[1], at});
      }
    };
    const std::vector<uint32_t>& longArcs = arcCells_.Long();
    std::vector<uint8_t> isLong(arcSeg_.size(), 0);
    for (const uint32_t l : longArcs) isLong[l] = 1;
    for (uint32_t a = 0; a < arcSeg_.size(); ++a) {
      if (isLong[a]) {
        for (uint32_t s = 0; s < seg_.size(); ++s) withSegment(a, s);
        for (uint32_t b = 0; b < arcSeg_.size(); ++b) withArc(a, b);
        continue;
      }
      ArcCells(a, most, [&](int64_t cx, int64_t cy) {
        const int32_t sb = segCells_.Find(cx, cy);
        if (sb >= 0) {
          for (const uint32_t* i = segCells_.Begin(static_cast<size_t>(sb)); i != segCells_.End(static_cast<size_t>(sb)); ++i) {
            withSegment(a, *i);
          }
        }
        const int32_t ab = arcCells_.Find(cx, cy);
        if (ab >= 0) {
          for (const uint32_t* i = arcCells_.Begin(static_cast<size_t>(ab)); i != arcCells_.End(static_cast<size_t>(ab)); ++i) {
            withArc(a, *i);
          }
        }
      });
      for (const uint32_t s : segCells_.Long()) withSegment(a, s);
      // A long arc was compared with every other already, those before it
      // too.
      for (const uint32_t b : longArcs) {
        if (b > a) withArc(a, b);
      }
    }
    arr_.nodes.Expect(found.size());
    for (const TArcCrossing& c : found) {
      const uint32_t n = c.node != kNoNode ? c.node : arr_.nodes.Node(c.x, c.y);
      arcForced_.push_back({c.arc, n});
      if ((c.other & kArcBit) != 0) {
        arcForced_.push_back({c.other & ~kArcBit, n});
      } else {
        forced_.push_back({c.other, n});
      }
    }
  }

  // How near a point p taken as on a curve of carrier e (or a side beside
  // it) may lie: twice the tolerance, or a few roundings of coordinates too
  // large for it.
  static double OnReach(const TEllipse& e, const TPoint& p) {
    return std::max(2.0 * kTol, kRoundsPerUnit * (std::max(std::fabs(p[0]), std::fabs(p[1])) +
                                                  e.r * std::max(1.0, std::fabs(e.h))));
  }

  // Where a curve of carrier e meets another piece at x: the first of the
  // representatives `near` (the two pieces' ends and e's farthest left and
  // right) that lies on both (OnReach; onOther judges the other) and near
  // enough to x to be the same meeting, else kNoNode. Where
  // two curves touch, or a line touches a curve, they lie within the
  // tolerance of each other along a stretch of about sqrt(8 tol r) either
  // side, r the curve's larger semi-axis, and the touch is only known that
  // well: a piece's end in that stretch, on both, is where they meet.
  template <class OnOther>
  uint32_t Meeting(const TPoint& x, const TEllipse& e, const uint32_t (&near)[6],
                   OnOther&& onOther) const {
    const double w = e.r * std::max(1.0, std::fabs(e.h));
    const double window = std::sqrt(8.0 * kTol * w) + kTol;
    uint32_t best = kNoNode;
    for (const uint32_t n : near) {
      const TPoint p = At(n);
      if (!(std::hypot(p[0] - x[0], p[1] - x[1]) <= window)) continue;
      if (!(CarrierDistance(e, p[0], p[1]) <= OnReach(e, p)) || !onOther(p)) continue;
      best = std::min(best, n);
    }
    return best;
  }

  // Whether the representative n, at p, lies on arc g's curve within the
  // tolerance (or a few roundings of coordinates too large for it), away
  // from its ends; `past`, how far past its start.
  bool OnArc(const TArcSeg& g, uint32_t n, const TPoint& p, double& past) const {
    if (n == g.from || n == g.to) return false;
    const TEllipse& e = arr_.carriers[g.carrier];
    const double reach = std::max(kTol, kRoundsPerUnit * (std::max(std::fabs(p[0]), std::fabs(p[1])) +
                                                          e.r * std::max(1.0, std::fabs(e.h))));
    if (!(CarrierDistance(e, p[0], p[1]) <= reach)) return false;
    return OnArcParam(g, CarrierParam(e, p[0], p[1]), past);
  }

  // Every arc's split points in order along it: its carrier's farthest
  // left and right points, its crossings, and the representatives on it.
  void ArcSplits(const TCellItems& nodeCells) {
    if (arcSeg_.empty()) return;
    struct TAt {
      uint32_t arc, n;
      double past;
    };
    std::vector<TAt> split;
    std::vector<uint32_t> stamp(arr_.nodes.Size(), UINT32_MAX);
    const auto take = [&](uint32_t a, uint32_t n, bool forced) {
      if (stamp[n] == a) return;
      const TArcSeg& g = arcSeg_[a];
      double past = 0.0;
      if (forced) {
        if (n == g.from || n == g.to) return;
        const TPoint p = At(n);
        if (!OnArcParam(g, CarrierParam(arr_.carriers[g.carrier], p[0], p[1]), past)) return;
      } else if (!OnArc(g, n, At(n), past)) {
        return;
      }
      stamp[n] = a;
      split.push_back({a, n, past});
    };
    std::sort(arcForced_.begin(), arcForced_.end(),
              [](const TSplit& u, const TSplit& v) { return u.s != v.s ? u.s < v.s : u.n < v.n; });
    size_t forced = 0;
    const std::vector<uint32_t>& longArcs = arcCells_.Long();
    std::vector<uint8_t> isLong(arcSeg_.size(), 0);
    for (const uint32_t l : longArcs) isLong[l] = 1;
    const size_t nodes = arr_.nodes.Size();
    const size_t most = 4 * (seg_.size() + nodes + arcSeg_.size()) + 64;
    for (uint32_t a = 0; a < arcSeg_.size(); ++a) {
      const TArcSeg& g = arcSeg_[a];
      take(a, extreme_[g.carrier][0], true);
      take(a, extreme_[g.carrier][1], true);
      for (; forced < arcForced_.size() && arcForced_[forced].s == a; ++forced) {
        take(a, arcForced_[forced].n, true);
      }
      if (isLong[a]) {
        for (uint32_t n = 0; n < nodes; ++n) take(a, n, false);
        continue;
      }
      ArcCells(a, most, [&](int64_t cx, int64_t cy) {
        const int32_t nb = nodeCells.Find(cx, cy);
        if (nb < 0) return;
        for (const uint32_t* n = nodeCells.Begin(static_cast<size_t>(nb)); n != nodeCells.End(static_cast<size_t>(nb)); ++n) {
          take(a, *n, false);
        }
      });
    }
    std::sort(split.begin(), split.end(), [](const TAt& u, const TAt& v) {
      if (u.arc != v.arc) return u.arc < v.arc;
      return u.past != v.past ? u.past < v.past : u.n < v.n;
    });
    arcSplitStart_.assign(arcSeg_.size() + 1, 0);
    arcSplit_.clear();
    size_t k = 0;
    for (uint32_t a = 0; a < arcSeg_.size(); ++a) {
      for (; k < split.size() && split[k].arc == a; ++k) {
        arcSplit_.push_back({split[k].n, arcSeg_[a].t0 + split[k].past});
      }
      arcSplitStart_[a + 1] = static_cast<uint32_t>(arcSplit_.size());
    }
  }

  // Calls f(piece, u, v, tu, tv) for every part of every elliptic piece in
  // order: from representative u at parameter tu to v at tv, tu < tv, the
  // way its carrier's parameter grows.
  template <class F>
  void ForEachArcPart(F&& f) const {
    for (size_t i = 0; i < arcs_.size(); ++i) {
      const TArrArc& p = arcs_[i];
      const uint32_t piece = static_cast<uint32_t>(i);
      const uint32_t a = arcSegOf_[i];
      // The split points are the arc's, on the parameter of the first piece
      // that gave it; a piece whose parameter starts whole turns away (a
      // solid of the same ellipse drawn from another start) takes them on
      // its own.
      const double turns = kTwoPi * std::round((p.t0 - arcSeg_[a].t0) / kTwoPi);
      uint32_t u = p.from;
      double tu = p.t0;
      for (uint32_t k = arcSplitStart_[a]; k < arcSplitStart_[a + 1]; ++k) {
        const TArcSplit& sp = arcSplit_[k];
        const double t = sp.t + turns;
        assert(t >= tu);  // the split points in order along the piece
        if (sp.n != u) f(piece, u, sp.n, tu, t);
        u = sp.n;
        tu = t;
      }
      assert(p.to != u);  // a whole ellipse is split where it lies farthest right
      assert(p.t1 >= tu);
      f(piece, u, p.to, tu, p.t1);
    }
  }


  // The pieces in order, each as its segment's parts in its own direction;
  // the parts with the same two representatives are one edge, which takes
  // the direction and the piece of the first. Each solid's changes of
  // winding are added up per edge, so that a side run out and back changes
  // nothing.
  void Edges() {
    std::vector<TArrEdge>& edges = arr_.edges;
    vexa::ReserveLarge(edges, seg_.size() + split_.size());
    // The parts with the same two representatives are one edge, found
    // through the chains of their lower one.
    TPairChains chains;
    chains.Reset(arr_.nodes.Size(), seg_.size() + split_.size());
    const auto edgeOf = [&](uint32_t u, uint32_t v, uint32_t piece) {
      const uint32_t found = chains.Find(
          u, v, [&edges](uint32_t e) { return std::make_pair(edges[e].from, edges[e].to); });
      if (found != TPairChains::kNone) {
        // An edge takes the direction and the piece of the first piece that
        // gives it in the selection's order, whatever the order the pieces
        // are noded in.
        TArrEdge& g = edges[found];
        if (Precedes(piece, g.piece)) g = {u, v, piece};
        return found;
      }
      const uint32_t e = static_cast<uint32_t>(edges.size());
      edges.push_back({u, v, piece});
      chains.Add(e, u, v);
      return e;
    };
    // First the edges, each counting the parts it is made of; then the
    // parts' changes filed by edge, in the pieces' order. A solid's pieces
    // come together, so its changes to an edge lie together in the edge's
    // run, and are added up there.
    std::vector<uint32_t>& start = arr_.contributionStart;
    std::vector<uint32_t> count;
    vexa::ReserveLarge(count, seg_.size() + split_.size());
    // Each part's edge, in the order met, for the second pass. The pieces of
    // a segment that nothing splits (most, in a tiling two a segment) are
    // one edge, found once.
    std::vector<uint32_t> partEdge;
    size_t parts = 0;  // at most, a part between each two split points
    for (const uint32_t s : segOf_) parts += splitStart_[s + 1] - splitStart_[s] + 1;
    vexa::ReserveLarge(partEdge, parts);
    std::vector<uint32_t> segEdge(seg_.size(), TPairChains::kNone);
    ForEachPart([&](uint32_t i, uint32_t u, uint32_t v) {
      const uint32_t s = segOf_[i];
      uint32_t e = TPairChains::kNone;
      if (splitStart_[s] != splitStart_[s + 1]) {
        e = edgeOf(u, v, i);
      } else if (segEdge[s] == TPairChains::kNone) {
        e = segEdge[s] = edgeOf(u, v, i);
      } else {
        e = segEdge[s];
        TArrEdge& g = edges[e];
        if (Precedes(i, g.piece)) g = {u, v, i};
      }
      assert(e == chains.Find(u, v, [&edges](uint32_t f) {
        return std::make_pair(edges[f].from, edges[f].to);
      }));
      if (e == count.size()) count.push_back(0);
      ++count[e];
      partEdge.push_back(e);
    });
    vexa::Release(segEdge);
    // The elliptic edges after the straight ones: one per carrier and pair
    // of representatives in the order of its parameter.
    arr_.firstArc = edges.size();
    std::unordered_map<TArcKey, uint32_t, TArcKeyHash> arcEdge;
    const auto arcEdgeOf = [&](uint32_t i, uint32_t u, uint32_t v, double tu, double tv) {
      const TArcKey key{arcs_[i].carrier, u, v};
      const auto [it, added] = arcEdge.try_emplace(key, static_cast<uint32_t>(edges.size()));
      if (added) {
        edges.push_back({u, v, i});
        arr_.arcEdges.push_back({arcs_[i].carrier, tu, tv});
      } else if (ArcPrecedes(i, edges[it->second].piece)) {
        edges[it->second].piece = i;
        arr_.arcEdges[it->second - arr_.firstArc] = {arcs_[i].carrier, tu, tv};
      }
      return it->second;
    };
    ForEachArcPart([&](uint32_t i, uint32_t u, uint32_t v, double tu, double tv) {
      const uint32_t e = arcEdgeOf(i, u, v, tu, tv);
      if (e == count.size()) count.push_back(0);
      ++count[e];
    });
    vexa::AssignLarge(start, edges.size() + 1, 0u);
    for (size_t e = 0; e < edges.size(); ++e) start[e + 1] = start[e] + count[e];
    std::vector<TArrContribution>& out = arr_.contribution;
    vexa::ReserveLarge(out, start.back());
    out.resize(start.back());
    std::vector<uint32_t>& fill = count;
    std::copy(start.begin(), start.end() - 1, fill.begin());
    size_t part = 0;
    ForEachPart([&](uint32_t i, uint32_t u, [[maybe_unused]] uint32_t v) {
      const uint32_t e = partEdge[part++];
      const int32_t side = pieces_[i].side;
      out[fill[e]++] = {pieces_[i].solid, edges[e].from == u ? side : -side};
    });
    vexa::Release(partEdge);
    ForEachArcPart([&](uint32_t i, uint32_t u, uint32_t v, double tu, double tv) {
      const uint32_t e = arcEdgeOf(i, u, v, tu, tv);
      out[fill[e]++] = {arcs_[i].solid, arcs_[i].side};
    });
    vexa::Release(count);
    // Each run's changes of one solid added up, the sums of zero dropped,
    // and the runs closed up.
    uint32_t to = 0;
    for (size_t e = 0; e < edges.size(); ++e) {
      const uint32_t b = start[e], end = start[e + 1];
      start[e] = to;
      for (uint32_t k = b; k < end;) {
        const uint32_t solid = out[k].solid;
        int32_t sum = 0;
        for (; k < end && out[k].solid == solid; ++k) sum += out[k].delta;
        if (sum != 0) out[to++] = {solid, sum};
      }
    }
    start.back() = to;
    out.resize(to);
  }

  // Whether piece i comes before piece j in the selection's order: by
  // solid, then in the solid's own order (the pieces of a solid come
  // together, in its order).
  bool Precedes(uint32_t i, uint32_t j) const {
    const uint32_t si = pieces_[i].solid, sj = pieces_[j].solid;
    return si != sj ? si < sj : i < j;
  }
  bool ArcPrecedes(uint32_t i, uint32_t j) const {
    const uint32_t si = arcs_[i].solid, sj = arcs_[j].solid;
    return si != sj ? si < sj : i < j;
  }

  // An elliptic edge's key: its carrier and its two representatives in the
  // order of the carrier's parameter.
  struct TArcKey {
    uint32_t carrier, from, to;
    bool operator==(const TArcKey&) const = default;
  };
  struct TArcKeyHash {
    size_t operator()(const TArcKey& k) const {
      uint64_t h = (uint64_t{k.from} << 32 | k.to) * 0x9E3779B97F4A7C15ULL;
      h ^= (h >> 29) + uint64_t{k.carrier} * 0xBF58476D1CE4E5B9ULL;
      return static_cast<size_t>(h ^ (h >> 32));
    }
  };

  // Calls f(piece, u, v) for every part of every piece in order, from u to
  // v in the piece's direction: its segment's split points between its ends.
  template <class F>
  void ForEachPart(F&& f) const {
    for (size_t i = 0; i < pieces_.size(); ++i) {
      const TArrPiece& p = pieces_[i];
      const uint32_t piece = static_cast<uint32_t>(i);
      const uint32_t s = segOf_[i];
      const uint32_t b = splitStart_[s], e = splitStart_[s + 1];
      if (b == e) {
        f(piece, p.from, p.to);
        continue;
      }
      const bool forward = p.from == seg_[s].a;
      uint32_t u = p.from;
      for (uint32_t k = 0; k < e - b; ++k) {
        const uint32_t v = split_[forward ? b + k : e - 1 - k];
        if (v != u) f(piece, u, v);
        u = v;
      }
      if (p.to != u) f(piece, u, p.to);
    }
  }

  // The noding's promise, checked in debug builds where the edges are few
  // enough to compare in pairs: no two edges have the same key, and where
  // crossings split them, no two cross except at a representative they
  // share.
  bool Noded() const {
    const std::vector<TArrEdge>& edges = arr_.edges;
    const size_t straight = std::min(edges.size(), arr_.firstArc);
    if (straight > 4096) return true;
    for (size_t i = 0; i < straight; ++i) {
      const TPoint a1 = At(edges[i].from), b1 = At(edges[i].to);
      for (size_t j = i + 1; j < straight; ++j) {
        const TArrEdge& u = edges[i];
        const TArrEdge& v = edges[j];
        if (PairKey(u.from, u.to) == PairKey(v.from, v.to)) return false;
        if (!crossings_ || u.from == v.from || u.from == v.to || u.to == v.from || u.to == v.to) {
          continue;
        }
        const TPoint a2 = At(v.from), b2 = At(v.to);
        const int o1 = Orientation(a1[0], a1[1], b1[0], b1[1], a2[0], a2[1]);
        const int o2 = Orientation(a1[0], a1[1], b1[0], b1[1], b2[0], b2[1]);
        const int o3 = Orientation(a2[0], a2[1], b2[0], b2[1], a1[0], a1[1]);
        const int o4 = Orientation(a2[0], a2[1], b2[0], b2[1], b1[0], b1[1]);
        if (o1 * o2 < 0 && o3 * o4 < 0) return false;
      }
    }
    return true;
  }


  TArrangement& arr_;
  const std::vector<TArrPiece>& pieces_;
  const std::vector<TArrArc>& arcs_;
  const bool crossings_;
  std::vector<TSegment> seg_;
  TPairChains segChains_;
  std::vector<uint32_t> segOf_;  // per piece
  TGrid grid_;
  double reach_ = 0.0;
  TCellSpan span_;
  TCellItems segCells_;
  // A split point of a segment: segment s at representative n.
  struct TSplit {
    uint32_t s, n;
  };
  std::vector<TSplit> forced_;  // the crossings, each on its two segments
  std::vector<uint32_t> splitStart_, split_;

  static constexpr uint32_t kArcBit = 0x80000000u;
  static constexpr uint32_t kNoNode = UINT32_MAX;
  std::vector<TArcSeg> arcSeg_;
  std::vector<uint32_t> arcSegOf_;                   // per elliptic piece
  std::vector<std::array<uint32_t, 2>> extreme_;     // per carrier, farthest left and right
  TCellItems arcCells_;
  mutable std::vector<std::array<int64_t, 2>> cellScratch_;
  std::vector<TSplit> arcForced_;  // the arcs' crossings: arc s at representative n
  std::vector<uint32_t> arcSplitStart_;
  std::vector<TArcSplit> arcSplit_;
};

}  // namespace

void NodePieces(TArrangement& arr, const std::vector<TArrPiece>& pieces,
                const std::vector<TArrArc>& arcs, bool crossings) {
  TNoder(arr, pieces, arcs, crossings).Run();
}

}  // namespace vexa_trace
