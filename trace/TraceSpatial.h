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
  const double y = Floor(v * scale + shift);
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

}  // namespace vexa_trace
