// The edge list: every straight boundary once, in the order first added.
// The trace's dedupe pass fills it; the trace model keeps it as its straight
// pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "JwwGaibu.h"
#include "TracePieces.h"

// One collected straight edge.
struct TSenField {
  double x1 = 0.0, y1 = 0.0;  // first end point, as first added
  double x2 = 0.0, y2 = 0.0;  // second end point, as first added
  int32_t num = 0;            // how many times the edge was added
};

// Where an edge of the list keeps its coordinates: copied into the list
// (kOwn), or left in two corners of a triangle (kSld3) or quadrilateral
// (kSld4) solid of the store, which the list reads back when it needs them.
// An edge kept in a solid costs the list 12 bytes instead of 40.
struct TSenRef {
  enum : uint8_t { kOwn, kSld3, kSld4 };
  uint8_t kind = kOwn;
  uint8_t from = 0, to = 0;  // the corners (0 for x1, y1) the edge runs between
  uint32_t index = 0;        // the solid's index in EntSld3 or EntSld4
};

// The edge list: every straight boundary once, in the order first added.
//
// Two edges are the same when all four coordinates differ by less than 1e-10,
// in the same direction or reversed; the first matching entry in insertion
// order takes the repeat and keeps its own coordinates. Candidates are found
// through a hash of coarse cells of both end points, so adding stays constant
// time however long the list grows; AddSenLinear is the plain scan over all
// entries with exactly the same result, kept as the reference.
class TSenList {
 public:
  int32_t SenN = 0;  // the entries held

  // Entry i (i < SenN) with its coordinates as first added.
  TSenField Sen(size_t i) const { return Coords(entry_[i]); }
  // The same as a straight piece, with the solid it came from where the list
  // knows it (entries kept in a solid's corners, and own coordinates given
  // with their solid); its side is 0.
  TTraceSeg Seg(size_t i) const;

  // Empties the list and allocates it, and its index, for n edges at once, of
  // which at most `copied` are kept by the list itself. Adding more than n
  // still works (the list grows), but the tracer never needs to.
  void SetCapacity(size_t n, size_t copied = SIZE_MAX);
  // The solids that edges added with a TSenRef of kind kSld3 and kSld4 lie
  // in. They must stay where they are, unchanged, while the list holds them.
  void SetSolids(const TJwwEntSld3* sld3, const TJwwEntSld4* sld4) {
    sld3_ = sld3;
    sld4_ = sld4;
  }
  bool HoldsSolids(const TJwwEntSld3* sld3, const TJwwEntSld4* sld4) const {
    return sld3_ == sld3 && sld4_ == sld4;
  }
  // Takes `own` as the coordinates the list keeps itself: an edge added with
  // the TSenRef {kOwn, 0, 0, i} is kept at own[i] (which must hold exactly its
  // coordinates) instead of being copied. Call it on an empty list.
  void AdoptOwn(std::vector<TTraceSeg> own);
  // The coordinates kept in the list at index i.
  const TTraceSeg& Own(size_t i) const { return own_[i]; }
  // Adds the edge (x1, y1) -> (x2, y2), or counts it again if it is there.
  void AddSen(double x1, double y1, double x2, double y2);
  // The same by scanning the entries in order: the reference for the index.
  // A new entry is filed in the index all the same, so both may be mixed.
  void AddSenLinear(double x1, double y1, double x2, double y2);
  // Adds the n edges e[0..n) (their coordinates; num is not read) in order,
  // with the same result as n calls of AddSen, but faster for many edges. With
  // `where`, a new entry keeps its coordinates where where[i] says, which must
  // hold exactly e[i]'s (for kOwn, the adopted coordinates at its index);
  // without, in the list.
  void AddSens(const TSenField* e, size_t n) { AddSens(e, nullptr, n); }
  void AddSens(const TSenField* e, const TSenRef* where, size_t n);
  // Releases the entries and the index.
  void Release();
  // Releases the index alone, once nothing more is added: the entries stay.
  // Adding again afterwards builds the index anew.
  void ReleaseIndex();

 private:
  struct TEntry {
    TSenRef where;
    int32_t num;
  };

  TSenField Coords(const TEntry& entry) const;
  void Add(const TSenField& e, const TSenRef* where);
  int32_t Append(const TSenField& e, const TSenRef* where);
  void NewEntry(const TSenField& e, const TSenRef* where);
  int32_t FindIndexed(double x1, double y1, double x2, double y2) const;
  int32_t FindInKey(const int64_t* key, uint64_t h, double x1, double y1, double x2, double y2,
                    int32_t best) const;
  void AddOneKey(const TSenField& e, const TSenRef* where, const int64_t* key, uint64_t h);
  void Grow(size_t need = 0);
  void Rehash(size_t capacity);
  void Insert(int32_t i);

  struct TSlot {
    uint32_t tag;  // high half of the key's hash
    int32_t head;  // newest entry with the key, -1 for an empty slot
  };
  std::vector<TEntry> entry_;     // the entries, SenN of them
  std::vector<TTraceSeg> own_;    // coordinates of the entries kept in the list
  const TJwwEntSld3* sld3_ = nullptr;
  const TJwwEntSld4* sld4_ = nullptr;
  std::vector<TSlot> slot_;    // open-addressed table of the keys in use
  std::vector<int32_t> next_;  // per entry: the next older entry of the same key, -1 none
  size_t mask_ = 0;
  size_t capacity_ = 0;  // entries the table takes before it grows
};

