// The representatives of the points of an arrangement: the first step of the
// outline engine (TraceArrangement.h), and of the line ends that the join
// and the chains meet. Internal to the trace library.
#pragma once

#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Memory.h"
#include "TracePredicates.h"
#include "TraceSpatial.h"

namespace vexa_trace {

// Each point asked for, in the order asked, is mapped to the first
// representative made before it that lies within the tolerance of it
// (SamePoint), or becomes a representative of its own. This is a function of
// the points and their order, and so transitive where "within the tolerance"
// is not: after it, two points are one exactly where their representatives
// are. A representative keeps the coordinates of the point that made it, so
// that the numbers a drafter drew come back as they were (never a point of a
// grid).
//
// Representatives are filed by cells of 2^-31 (about 4.7 tolerances), the
// grid moved by half a cell so that ordinary decimals lie mid-cell and are
// looked up in one cell. No two representatives lie within the tolerance of
// each other, so a cell holds 25 at the most and a look-up is bounded with no
// cap on its candidates. A coordinate of 2^31 or more in magnitude has
// neighbours no nearer than 2^-22, far beyond the tolerance: it is filed
// under its own value, and only an equal one is within the tolerance of it.
class TNodeTable {
 public:
  explicit TNodeTable(size_t expected = 0) { Reserve(expected); }

  // Room for `expected` representatives without growing; called before the
  // first Node.
  void Reserve(size_t expected) {
    assert(at_.empty());
    size_t size = 1024;
    while (size / 2 < expected) size *= 2;
    vexa::AssignLarge(slot_, size, TSlot{});
    vexa::ReserveLarge(at_, expected);
    vexa::ReserveLarge(next_, expected);
  }

  // Room for `more` representatives beyond those there are, grown once.
  void Expect(size_t more) {
    const size_t want = 2 * (used_ + more);
    if (want <= slot_.size()) return;
    size_t size = slot_.size();
    while (size < want) size *= 2;
    Rehash(size);
    vexa::ReserveLarge(at_, at_.size() + more);
    vexa::ReserveLarge(next_, next_.size() + more);
  }

  // Node(x, y) comes soon: the slot of its cell is fetched ahead. Always
  // inlined: a function that only fetches has no effect the compiler can
  // see, so a call of it left standing would be dropped as dead.
  [[gnu::always_inline]] void Prefetch(double x, double y) const {
    TSpan sx, sy;
    if (!Span(x, sx) || !Span(y, sy)) return;
    // The cells within the tolerance: one most of the time, up to four
    // beside a cell's edge.
    for (int64_t gx = sx.lo; gx <= sx.hi; ++gx) {
      for (int64_t gy = sy.lo; gy <= sy.hi; ++gy) __builtin_prefetch(&slot_[Home(gx, gy)]);
    }
  }

  // The representative of (x, y). A point with a coordinate that is not a
  // number is within the tolerance of nothing and makes one of its own.
  uint32_t Node(double x, double y) {
    assert(!slot_.empty());  // not after DropIndex
    TSpan sx, sy;
    const bool indexed = Span(x, sx) && Span(y, sy);
    if (indexed) {
      const uint32_t best = First(x, y, sx, sy);
      if (best != kNone) return best;
    }
    const uint32_t p = static_cast<uint32_t>(at_.size());
    at_.push_back({x, y});
    next_.push_back(indexed ? Push(sx.own, sy.own, p) : kEmpty);
    return p;
  }

  // The first representative made so far that lies within the tolerance of
  // (x, y), kNone where there is none: what Node gives where it makes none.
  // It changes nothing, so threads may ask it side by side while no Node is
  // asked for.
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t Existing(double x, double y) const {
    assert(!slot_.empty());  // not after DropIndex
    TSpan sx, sy;
    if (!Span(x, sx) || !Span(y, sy)) return kNone;
    return First(x, y, sx, sy);
  }

  // Gives back the look-up's memory once no more points are to be asked
  // for; At and Points stay.
  void DropIndex() {
    vexa::Release(slot_);
    vexa::Release(next_);
    used_ = 0;
  }

  size_t Size() const { return at_.size(); }
  const std::array<double, 2>& At(uint32_t n) const { return at_[n]; }
  const std::vector<std::array<double, 2>>& Points() const { return at_; }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct TSlot {
    uint32_t head = kEmpty, tag = 0;
  };
  static constexpr double kScale = 2147483648.0;  // 2^31 cells a unit
  static constexpr double kFar = 2147483648.0;    // from here on, filed by value

  // The cells a coordinate and its neighbours within the tolerance lie in.
  struct TSpan {
    int64_t lo = 0, hi = 0, own = 0;
  };
  static bool Span(double v, TSpan& s) {
    if (!std::isfinite(v)) return false;
    if (std::fabs(v) >= kFar) {
      std::memcpy(&s.own, &v, sizeof v);
      s.lo = s.hi = s.own;
      return true;
    }
    // Rounding and floor are monotone: every value within kReach of v lies
    // in the cells from that of v - kReach to that of v + kReach.
    s.own = Cell(v);
    s.lo = Cell(v - kReach);
    s.hi = Cell(v + kReach);
    return true;
  }
  // The first representative within the tolerance of (x, y), in the cells
  // its spans give; kEmpty where none is.
  uint32_t First(double x, double y, const TSpan& sx, const TSpan& sy) const {
    uint32_t best = kEmpty;
    for (int64_t gx = sx.lo; gx <= sx.hi; ++gx) {
      for (int64_t gy = sy.lo; gy <= sy.hi; ++gy) {
        for (uint32_t p = Find(gx, gy); p != kEmpty; p = next_[p]) {
          if (p < best && SamePoint(at_[p][0], at_[p][1], x, y)) best = p;
        }
      }
    }
    return best;
  }

  static int64_t Cell(double v) { return static_cast<int64_t>(Floor(v * kScale + 0.5)); }
  // The cell a representative is filed under.
  static void OwnCells(const std::array<double, 2>& p, int64_t& a, int64_t& b) {
    TSpan sx, sy;
    Span(p[0], sx);
    Span(p[1], sy);
    a = sx.own;
    b = sy.own;
  }

  size_t Home(int64_t a, int64_t b) const {
    return static_cast<size_t>(MixPair(a, b)) & (slot_.size() - 1);
  }
  // A slot's tag: the hash's upper half, so that a slot of other cells is
  // passed over without reading its representative's point (far off in
  // memory) nearly every time.
  static uint32_t Tag(int64_t a, int64_t b) { return static_cast<uint32_t>(MixPair(a, b) >> 32); }
  bool In(const TSlot& slot, uint32_t tag, int64_t a, int64_t b) const {
    if (slot.tag != tag) return false;
    int64_t qa = 0, qb = 0;
    OwnCells(at_[slot.head], qa, qb);
    return qa == a && qb == b;
  }
  // The slot that holds (a, b), or the empty one where it would go.
  size_t SlotOf(int64_t a, int64_t b) const {
    const uint32_t tag = Tag(a, b);
    size_t at = Home(a, b);
    while (slot_[at].head != kEmpty && !In(slot_[at], tag, a, b)) at = (at + 1) & (slot_.size() - 1);
    return at;
  }
  // The newest representative filed under (a, b).
  uint32_t Find(int64_t a, int64_t b) const { return slot_[SlotOf(a, b)].head; }
  // Files p under (a, b); returns the representative filed there before.
  uint32_t Push(int64_t a, int64_t b, uint32_t p) {
    if (2 * (used_ + 1) > slot_.size()) Grow();
    TSlot& slot = slot_[SlotOf(a, b)];
    if (slot.head == kEmpty) ++used_;
    const uint32_t before = slot.head;
    slot = TSlot{p, Tag(a, b)};
    return before;
  }
  void Grow() { Rehash(2 * slot_.size()); }
  // Files every representative again in order, so that the points are read
  // one after another (the slots of those ahead fetched early) and the last
  // of each cell, its newest, is what its slot keeps; the chains stay.
  void Rehash(size_t size) {
    vexa::AssignLarge(slot_, size, TSlot{});
    used_ = 0;
    constexpr size_t kAhead = 16;
    for (size_t p = 0; p < at_.size(); ++p) {
      if (p + kAhead < at_.size()) Prefetch(at_[p + kAhead][0], at_[p + kAhead][1]);
      TSpan sx, sy;
      if (!Span(at_[p][0], sx) || !Span(at_[p][1], sy)) continue;
      TSlot& slot = slot_[SlotOf(sx.own, sy.own)];
      if (slot.head == kEmpty) ++used_;
      slot = TSlot{static_cast<uint32_t>(p), Tag(sx.own, sy.own)};
    }
  }

  std::vector<TSlot> slot_;  // per slot: the newest representative of its cells
  size_t used_ = 0;
  std::vector<std::array<double, 2>> at_;
  std::vector<uint32_t> next_;  // per representative: the one filed before it in its cells
};

}  // namespace vexa_trace
