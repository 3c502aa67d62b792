// The edge list of the solid tracer and its spatial index.
//
// An entry matches a new edge when each of the four coordinate differences,
// computed in double, is below 1e-10 (same direction), or the same with the
// new edge reversed. The lowest matching index wins.
//
// The index files every entry under the cells of its four coordinates, with
// the two end points in a fixed order so that an edge and its reverse share
// one key. The cell of a coordinate is a monotone function of its value, so
// every value within the tolerance of v lies in the cells from
// Cell(v - kReach) to Cell(v + kReach): rounding is monotone, and a computed
// difference below 1e-10 means a true difference below 1.0000001e-10, less
// than kReach. Probing the keys of those cells (one or two per coordinate)
// therefore finds every entry that the plain scan would accept, in either
// direction, and each candidate is confirmed with the scan's own test.

#include "TracerEdges.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

#include "Memory.h"
#include "TracePredicates.h"
#include "TraceSpatial.h"

namespace {

using vexa_trace::kReach;
using vexa_trace::AllFinite;
using vexa_trace::SamePoint;
using vexa_trace::Mix;

constexpr double kCellScale = 1048576.0;     // 2^20: cells of about 9.5e-7
constexpr double kGridLimit = 4294967296.0;  // 2^32

// Monotone (non-decreasing) map of a finite coordinate to its cell. Within
// +-2^32 the cell is the value on a grid of 2^-20 (scaling by a power of two
// is exact, the shift by 0.5 puts integers and ordinary decimals mid-cell).
// Beyond, neighbouring doubles lie more than 1e-10 apart, so only equal
// values can match: the cell is the value's own bit pattern, which orders
// like the value and lies beyond every grid cell (above 2^62).
int64_t Cell(double v) {
  if (v > -kGridLimit && v < kGridLimit) {
    // floor by truncation: |y| < 2^53, so the conversion is exact.
    const double y = v * kCellScale + 0.5;
    const int64_t t = static_cast<int64_t>(y);
    return static_cast<double>(t) > y ? t - 1 : t;
  }
  const double mag = std::fabs(v);
  uint64_t bits = 0;
  std::memcpy(&bits, &mag, sizeof bits);
  return v > 0.0 ? static_cast<int64_t>(bits) : -static_cast<int64_t>(bits);
}

struct Key {
  int64_t c[4];
  bool operator==(const Key& o) const {
    return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && c[3] == o.c[3];
  }
};

uint64_t Hash(const Key& k) {
  uint64_t h = static_cast<uint64_t>(k.c[0]);
  h = Mix(h) + static_cast<uint64_t>(k.c[1]);
  h = Mix(h) + static_cast<uint64_t>(k.c[2]);
  h = Mix(h) + static_cast<uint64_t>(k.c[3]);
  return Mix(h);
}

// The high half of the hash, kept in the slot to skip most foreign cells
// without recomputing their keys.
uint32_t Tag(uint64_t h) { return static_cast<uint32_t>(h >> 32); }

// The key of an edge with the end point cells (a1, a2) and (b1, b2): the
// smaller pair first, so that both directions give the same key.
Key MakeKey(int64_t a1, int64_t a2, int64_t b1, int64_t b2) {
  if (a1 > b1 || (a1 == b1 && a2 > b2)) return Key{{b1, b2, a1, a2}};
  return Key{{a1, a2, b1, b2}};
}

Key KeyOf(const TSenField& e) {
  return MakeKey(Cell(e.x1), Cell(e.y1), Cell(e.x2), Cell(e.y2));
}

// The scan's test for one entry: same direction first, then reversed.
bool Matches(const TSenField& e, double x1, double y1, double x2, double y2) {
  if (SamePoint(e.x1, e.y1, x1, y1) && SamePoint(e.x2, e.y2, x2, y2)) return true;
  return SamePoint(e.x2, e.y2, x1, y1) && SamePoint(e.x1, e.y1, x2, y2);
}

// The corners of the solids, in the order of their fields.
constexpr double TJwwEntSld3::*kSld3X[3] = {&TJwwEntSld3::x1, &TJwwEntSld3::x2, &TJwwEntSld3::x3};
constexpr double TJwwEntSld3::*kSld3Y[3] = {&TJwwEntSld3::y1, &TJwwEntSld3::y2, &TJwwEntSld3::y3};
constexpr double TJwwEntSld4::*kSld4X[4] = {&TJwwEntSld4::x1, &TJwwEntSld4::x2, &TJwwEntSld4::x3,
                                           &TJwwEntSld4::x4};
constexpr double TJwwEntSld4::*kSld4Y[4] = {&TJwwEntSld4::y1, &TJwwEntSld4::y2, &TJwwEntSld4::y3,
                                           &TJwwEntSld4::y4};

}  // namespace

TSenField TSenList::Coords(const TEntry& entry) const {
  const TSenRef& w = entry.where;
  switch (w.kind) {
    case TSenRef::kSld3: {
      const TJwwEntSld3& s = sld3_[w.index];
      return TSenField{s.*kSld3X[w.from], s.*kSld3Y[w.from], s.*kSld3X[w.to], s.*kSld3Y[w.to],
                       entry.num};
    }
    case TSenRef::kSld4: {
      const TJwwEntSld4& s = sld4_[w.index];
      return TSenField{s.*kSld4X[w.from], s.*kSld4Y[w.from], s.*kSld4X[w.to], s.*kSld4Y[w.to],
                       entry.num};
    }
    default: {
      const TTraceSeg& f = own_[w.index];
      return TSenField{f.x1, f.y1, f.x2, f.y2, entry.num};
    }
  }
}

TTraceSeg TSenList::Seg(size_t i) const {
  const TSenRef& w = entry_[i].where;
  if (w.kind == TSenRef::kOwn) {
    TTraceSeg s = own_[w.index];
    s.side = 0;
    return s;
  }
  const TSenField f = Coords(entry_[i]);
  TTraceSeg s{f.x1, f.y1, f.x2, f.y2, w.index,
              w.kind == TSenRef::kSld3 ? TSolidKind::kSld3 : TSolidKind::kSld4, 0};
  return s;
}

void TSenList::AdoptOwn(std::vector<TTraceSeg> own) {
  assert(SenN == 0 && own_.empty());
  own_ = std::move(own);
}

// The entries are reserved for all n; the table only for half of them, as
// solids that tile share most of their edges: it grows if more come.
void TSenList::SetCapacity(size_t n, size_t copied) {
  Release();
  vexa::ReserveLarge(entry_, n);
  own_.reserve(copied < n ? copied : n);
  Rehash(n / 2);
}

void TSenList::Release() {
  vexa::Release(entry_);
  vexa::Release(own_);
  ReleaseIndex();
  SenN = 0;
}

void TSenList::ReleaseIndex() {
  vexa::Release(slot_);
  vexa::Release(next_);
  mask_ = 0;
  capacity_ = 0;
}

// Sizes the table for at least `capacity` entries at a load of at most three
// quarters (it then takes entries up to that load) and files the entries
// there are.
void TSenList::Rehash(size_t capacity) {
  size_t size = 16;
  while (size / 4 * 3 < capacity) size *= 2;
  // The table is looked up at random: it goes in large pages where it can.
  vexa::AssignLarge(slot_, size, TSlot{0, -1});
  mask_ = size - 1;
  capacity_ = size / 4 * 3;
  vexa::Release(next_);
  vexa::ReserveLarge(next_, capacity_);
  for (int32_t i = 0; i < SenN; ++i) Insert(i);
}

void TSenList::Insert(int32_t i) {
  const TSenField e = Sen(static_cast<size_t>(i));
  next_.push_back(-1);
  // An entry with a coordinate that is not finite can never match: its
  // differences are NaN or infinite. It stays out of the index.
  if (!AllFinite({e.x1, e.y1, e.x2, e.y2})) return;
  const Key k = KeyOf(e);
  const uint64_t h = Hash(k);
  size_t at = static_cast<size_t>(h) & mask_;
  while (slot_[at].head >= 0 &&
         !(slot_[at].tag == Tag(h) && KeyOf(Sen(static_cast<size_t>(slot_[at].head))) == k)) {
    at = (at + 1) & mask_;
  }
  next_[static_cast<size_t>(i)] = slot_[at].head;
  slot_[at] = TSlot{Tag(h), i};
}

// Room in the table for at least `need` entries (one more than now by
// default): the capacity doubles, the table is built anew. The entries grow
// as a vector does.
void TSenList::Grow(size_t need) {
  const size_t held = capacity_ > static_cast<size_t>(SenN) ? capacity_ : static_cast<size_t>(SenN);
  size_t grown = held < 8 ? 16 : 2 * held;
  if (grown < need) grown = need;
  Rehash(grown);
}

// Adds e as a new entry with num 1, kept where `where` says (in the list
// without), but does not file it in the index.
void TSenList::NewEntry(const TSenField& e, const TSenRef* where) {
  TEntry entry{where != nullptr ? *where : TSenRef{}, 1};
  if (where == nullptr) {
    entry.where.index = static_cast<uint32_t>(own_.size());
    own_.push_back(TTraceSeg{e.x1, e.y1, e.x2, e.y2});
  }
  // Coordinates kept elsewhere are exactly the edge's.
  assert(Coords(entry).x1 == e.x1 || std::isnan(e.x1));
  assert(Coords(entry).y2 == e.y2 || std::isnan(e.y2));
  entry_.push_back(entry);
  ++SenN;
}

int32_t TSenList::Append(const TSenField& e, const TSenRef* where) {
  if (static_cast<size_t>(SenN) >= capacity_) Grow();
  const int32_t i = SenN;
  NewEntry(e, where);
  Insert(i);
  return i;
}

int32_t TSenList::FindIndexed(double x1, double y1, double x2, double y2) const {
  if (SenN == 0 || !AllFinite({x1, y1, x2, y2})) return -1;
  int32_t best = -1;
  // Cell ranges of the four coordinates of the new edge.
  const double v[4] = {x1, y1, x2, y2};
  int64_t lo[4], hi[4];
  for (int k = 0; k < 4; ++k) {
    lo[k] = Cell(v[k] - kReach);
    hi[k] = Cell(v[k] + kReach);
  }
  int64_t c[4];
  for (c[0] = lo[0]; c[0] <= hi[0]; ++c[0]) {
    for (c[1] = lo[1]; c[1] <= hi[1]; ++c[1]) {
      for (c[2] = lo[2]; c[2] <= hi[2]; ++c[2]) {
        for (c[3] = lo[3]; c[3] <= hi[3]; ++c[3]) {
          const Key k = MakeKey(c[0], c[1], c[2], c[3]);
          const int32_t j = FindInKey(k.c, Hash(k), x1, y1, x2, y2, best);
          if (j >= 0 && (best < 0 || j < best)) best = j;
        }
      }
    }
  }
  return best;
}

// The lowest matching entry filed under key k (hash h), or -1.
int32_t TSenList::FindInKey(const int64_t* key, uint64_t h, double x1, double y1, double x2,
                            double y2, int32_t best) const {
  const Key k{{key[0], key[1], key[2], key[3]}};
  for (size_t at = static_cast<size_t>(h) & mask_; slot_[at].head >= 0; at = (at + 1) & mask_) {
    const int32_t head = slot_[at].head;
    if (slot_[at].tag != Tag(h) || !(KeyOf(Sen(static_cast<size_t>(head))) == k)) continue;
    int32_t found = -1;
    for (int32_t j = head; j >= 0; j = next_[static_cast<size_t>(j)]) {
      if ((best < 0 || j < best) && Matches(Sen(static_cast<size_t>(j)), x1, y1, x2, y2)) {
        found = j;
      }
    }
    return found;
  }
  return -1;
}

// The common case of AddSens: every coordinate's cell range is one cell, so
// the edge has one key to look under, and a new entry is filed at the slot
// the look-up ended on (the key's own, or the empty one after its run).
void TSenList::AddOneKey(const TSenField& e, const TSenRef* where, const int64_t* key,
                         uint64_t h) {
  if (static_cast<size_t>(SenN) >= capacity_) Grow();
  const Key k{{key[0], key[1], key[2], key[3]}};
  size_t at = static_cast<size_t>(h) & mask_;
  for (; slot_[at].head >= 0; at = (at + 1) & mask_) {
    if (slot_[at].tag != Tag(h)) continue;
    // Every entry that matches e has e's key (each of its coordinates lies in
    // the one cell of e's), so a match found under a slot with the same tag
    // is under e's own key, and the lowest is the one sought. Without a match
    // the slot's key decides whether this is the key to file e under.
    const int32_t head = slot_[at].head;
    int32_t found = -1;
    for (int32_t j = head; j >= 0; j = next_[static_cast<size_t>(j)]) {
      if (Matches(Sen(static_cast<size_t>(j)), e.x1, e.y1, e.x2, e.y2)) found = j;
    }
    if (found >= 0) {
      ++entry_[static_cast<size_t>(found)].num;
      return;
    }
    if (KeyOf(Sen(static_cast<size_t>(head))) == k) break;
  }
  const int32_t i = SenN;
  NewEntry(e, where);
  next_.push_back(slot_[at].head);
  slot_[at] = TSlot{Tag(h), i};
}

void TSenList::AddSens(const TSenField* e, const TSenRef* where, size_t n) {
  // In batches: the keys of a batch are worked out first and their slots
  // fetched ahead, so that the table's cache misses overlap; the edges are
  // then added in order, each as AddSen adds it.
  constexpr size_t kBatch = 32;
  struct TPending {
    int64_t key[4];
    uint64_t h;
    bool one;  // a single key to look under
  };
  TPending p[kBatch];
  for (size_t b = 0; b < n; b += kBatch) {
    const size_t m = n - b < kBatch ? n - b : kBatch;
    if (static_cast<size_t>(SenN) + m > capacity_) Grow(static_cast<size_t>(SenN) + m);
    for (size_t i = 0; i < m; ++i) {
      const TSenField& x = e[b + i];
      TPending& q = p[i];
      q.one = AllFinite({x.x1, x.y1, x.x2, x.y2});
      if (!q.one) continue;
      const double v[4] = {x.x1, x.y1, x.x2, x.y2};
      int64_t c[4];
      for (int k = 0; k < 4; ++k) {
        c[k] = Cell(v[k] - kReach);
        if (Cell(v[k] + kReach) != c[k]) q.one = false;
      }
      if (!q.one) continue;
      const Key k = MakeKey(c[0], c[1], c[2], c[3]);
      std::memcpy(q.key, k.c, sizeof q.key);
      q.h = Hash(k);
      __builtin_prefetch(&slot_[static_cast<size_t>(q.h) & mask_]);
    }
    // The newest entry under each key's home slot, fetched ahead too: an
    // edge that is there already is usually found under it.
    for (size_t i = 0; i < m; ++i) {
      if (!p[i].one) continue;
      const TSlot& home = slot_[static_cast<size_t>(p[i].h) & mask_];
      if (home.head >= 0 && home.tag == Tag(p[i].h)) {
        __builtin_prefetch(&entry_[static_cast<size_t>(home.head)]);
      }
    }
    for (size_t i = 0; i < m; ++i) {
      const TSenField& x = e[b + i];
      const TSenRef* w = where != nullptr ? where + b + i : nullptr;
      if (p[i].one) {
        AddOneKey(x, w, p[i].key, p[i].h);
      } else {
        Add(x, w);
      }
    }
  }
}

void TSenList::Add(const TSenField& e, const TSenRef* where) {
  // An index released before is built anew before it is looked up.
  if (capacity_ == 0) Grow();
  const int32_t i = FindIndexed(e.x1, e.y1, e.x2, e.y2);
  if (i >= 0) {
    ++entry_[static_cast<size_t>(i)].num;
  } else {
    Append(e, where);
  }
}

void TSenList::AddSen(double x1, double y1, double x2, double y2) {
  Add(TSenField{x1, y1, x2, y2, 0}, nullptr);
}

void TSenList::AddSenLinear(double x1, double y1, double x2, double y2) {
  for (int32_t i = 0; i < SenN; ++i) {
    if (Matches(Sen(static_cast<size_t>(i)), x1, y1, x2, y2)) {
      ++entry_[static_cast<size_t>(i)].num;
      return;
    }
  }
  Append(TSenField{x1, y1, x2, y2, 0}, nullptr);
}
