// The tracer's spatial tools, shared by its passes: cells of a grid, an
// open-addressed table from a pair of cells to the newest item filed there,
// and hash mixing. The tolerance and the reach of a look-up (kTol, kReach)
// are TracePredicates.h's. Internal to the trace library.
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "Memory.h"
#include "TracePredicates.h"

namespace vexa_trace {

// Items looked at in one cell, the newest first. Real drawings have one or two
// in a cell; a file crowding thousands into one (lines a thousandth of a unit
// apart) would otherwise make a look-up linear. Beyond, an item makes a cell
// entry of its own.
inline constexpr int kMaxCandidates = 32;
// Cells are kept below 2^62 in magnitude.
inline constexpr double kCellLimit = 4611686018427387904.0;

// Shorter than the tolerance in both coordinates: the line record drops it.
inline bool Short(double x1, double y1, double x2, double y2) { return SamePoint(x1, y1, x2, y2); }

// The cell of v on a grid of 1/scale, moved by `shift` cells; false where
// there is none (beyond 2^62 cells, or not finite). The cell is a monotone
// function of v, so every value within the tolerance of v lies in the cells
// from that of v - kReach to that of v + kReach.
inline bool CellOf(double v, double scale, int64_t& cell, double shift = 0.0) {
  const double y = std::floor(v * scale + shift);
  if (!(std::fabs(y) < kCellLimit)) return false;
  cell = static_cast<int64_t>(y);
  return true;
}

// A 64-bit finaliser: every input bit reaches every output bit.
inline uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// The hash of a pair of cells.
inline uint64_t MixPair(int64_t a, int64_t b) {
  uint64_t h = static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ULL;
  h ^= static_cast<uint64_t>(b) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 29;
  return h;
}

// Open-addressed table from a pair of cells to the newest item filed there;
// the caller chains older items through an array of its own.
class TCellTable {
 public:
  // A table that takes `expected` cells before it first grows. Small to
  // begin with: a small selection traced again and again makes and clears
  // it each time, and a large one grows it by doubling.
  explicit TCellTable(size_t expected = 0) {
    size_t size = 64;
    while (size / 2 < expected) size *= 2;
    // Looked up at random: in large pages where it can be.
    vexa::AssignLarge(slot_, size, TSlot{0, 0, -1});
  }

  int32_t Find(int64_t a, int64_t b) const {
    for (size_t at = Home(a, b); slot_[at].head >= 0; at = (at + 1) & (slot_.size() - 1)) {
      if (slot_[at].a == a && slot_[at].b == b) return slot_[at].head;
    }
    return -1;
  }

  // Files the item under (a, b) and returns the item filed there before, -1 none.
  int32_t Push(int64_t a, int64_t b, int32_t item) {
    assert(item >= 0);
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
    return static_cast<size_t>(MixPair(a, b)) & (slot_.size() - 1);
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

// The points where lines end, each end point joined to the first point made
// that it lies within the tolerance of (in both coordinates). The points are
// filed by their cells in an open-addressed table of their own that holds
// only the newest point of each cell (4 bytes a slot): a slot's cells are
// those of its point, found again from its coordinates.
class TPoints {
 public:
  explicit TPoints(size_t expected) {
    size_t size = 1024;
    while (size / 2 < expected) size *= 2;
    // Looked up at random: in large pages where it can be.
    vexa::AssignLarge(slot_, size, int32_t{-1});
    point_.reserve(expected);
    next_.reserve(expected);
  }
  // Join(x, y) comes soon: the slot of its cell is fetched ahead. Always
  // inlined: a function that only fetches has no effect the compiler can
  // see, so a call of it left standing would be dropped as dead.
  [[gnu::always_inline]] void Prefetch(double x, double y) const {
    int64_t cx = 0, cy = 0;
    if (Cell(x, cx) && Cell(y, cy)) __builtin_prefetch(&slot_[Home(cx, cy)]);
  }

  int32_t Join(double x, double y) {
    int64_t cx = 0, cy = 0;
    // Every value within the tolerance of x lies in the cells from that of
    // x - kReach to that of x + kReach (rounding and floor are monotone),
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
          for (int32_t p = Find(gx, gy); p >= 0 && seen < kMaxCandidates;
               p = next_[static_cast<size_t>(p)], ++seen) {
            const auto& q = point_[static_cast<size_t>(p)];
            if (p < best && SamePoint(q[0], q[1], x, y)) best = p;
          }
        }
      }
      if (best != INT32_MAX) return best;
    }
    const int32_t p = static_cast<int32_t>(point_.size());
    point_.push_back({x, y});
    next_.push_back(indexed ? Push(cx, cy, p) : -1);
    return p;
  }
  size_t Size() const { return point_.size(); }

 private:
  static constexpr double kPointScale = 1048576.0;  // cells of 2^-20
  static bool Cell(double v, int64_t& cell) { return CellOf(v, kPointScale, cell, 0.5); }

  size_t Home(int64_t a, int64_t b) const {
    return static_cast<size_t>(MixPair(a, b)) & (slot_.size() - 1);
  }

  // Whether the slot's point lies in the cells (a, b).
  bool In(int32_t head, int64_t a, int64_t b) const {
    const auto& q = point_[static_cast<size_t>(head)];
    int64_t qa = 0, qb = 0;
    return Cell(q[0], qa) && Cell(q[1], qb) && qa == a && qb == b;
  }

  // The newest point filed under (a, b); -1 none.
  int32_t Find(int64_t a, int64_t b) const {
    for (size_t at = Home(a, b); slot_[at] >= 0; at = (at + 1) & (slot_.size() - 1)) {
      if (In(slot_[at], a, b)) return slot_[at];
    }
    return -1;
  }

  // Files the point under its cells (a, b); returns the point filed there
  // before, -1 none.
  int32_t Push(int64_t a, int64_t b, int32_t item) {
    assert(item >= 0);
    if (2 * (used_ + 1) > slot_.size()) Grow();
    size_t at = Home(a, b);
    while (slot_[at] >= 0 && !In(slot_[at], a, b)) at = (at + 1) & (slot_.size() - 1);
    if (slot_[at] < 0) ++used_;
    const int32_t before = slot_[at];
    slot_[at] = item;
    return before;
  }

  void Grow() {
    std::vector<int32_t> old;
    vexa::AssignLarge(old, 2 * slot_.size(), int32_t{-1});
    old.swap(slot_);
    for (int32_t head : old) {
      if (head < 0) continue;
      const auto& q = point_[static_cast<size_t>(head)];
      int64_t a = 0, b = 0;
      Cell(q[0], a);
      Cell(q[1], b);
      size_t at = Home(a, b);
      while (slot_[at] >= 0) at = (at + 1) & (slot_.size() - 1);
      slot_[at] = head;
    }
  }

  std::vector<int32_t> slot_;  // per slot: the newest point of its cells, -1 empty
  size_t used_ = 0;
  std::vector<std::array<double, 2>> point_;
  std::vector<int32_t> next_;
};

}  // namespace vexa_trace
