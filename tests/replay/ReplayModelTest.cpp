// Random stores against models of the replay. The polyline replay finds its
// blocks through an index; the model scans the whole order once for every
// number from 1 to the largest, and both must write the same lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "JwwGaibu.h"
#include "ReplayHelpers.h"

using namespace replaytest;

namespace {

// A small deterministic generator, the same on every platform.
class Rng {
 public:
  // Xorshift never leaves a state of zero, so the + 1 gives seed 0 a usable start. Equal seeds
  // give equal sequences, which the tests rely on to build the same store twice.
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return static_cast<uint32_t>(s_ >> 11);
  }
  int32_t In(int32_t lo, int32_t hi) {  // lo..hi inclusive
    // Needs lo <= hi, since a span of 0 would divide by zero. In(-2, 17) takes the remainder by
    // 20, 0 to 19, and shifts it to -2 to 17.
    return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1));
  }
  bool Chance(int percent) { return In(0, 99) < percent; }

 private:
  uint64_t s_;
};

int32_t Pick(int32_t arg, int32_t own) { return arg != -1 ? arg : own; }

// A forced layer group or layer counts only within 0 to 15, so 16 or -2 keeps the entity's own.
// For colour, line type and width only -1 does.
void ModelLayer(TJGdata& d, const TJwwEntAttr& att, const Args& a) {
  d.S_LGrp(a[0] >= 0 && a[0] <= 15 ? a[0] : att.LGrp);
  d.S_Lay(a[1] >= 0 && a[1] <= 15 ? a[1] : att.Lay);
  d.S_Col(Pick(a[2], att.Col), 0);
  d.S_Ltp(Pick(a[3], att.Ltp), 0);
  d.S_Wid(Pick(a[4], att.Wid));
}

// p is the number of the open block, 0 for none, and carries over between calls. k is the order
// index of the entry that may continue the block, or -1. The attributes go out before the block
// opens, so the first line's records stand ahead of "pl".
void ModelLine(TJGdata& d, const TJwwEntLine& e, int32_t k, int32_t& p, const Args& a) {
  ModelLayer(d, e.att, a);
  if (e.CrvNo > 0 && e.CrvNo != p) {
    d.S_PLineStart();
    p = e.CrvNo;
  }
  // The z flags go only with a record the writer keeps.
  if (std::fabs(e.x2 - e.x1) >= 1e-10 || std::fabs(e.y2 - e.y1) >= 1e-10) {
    d.S_Attr(e.att.Attr);
    d.S_Line(e.x1, e.y1, e.x2, e.y2);
  }
  // Returning here leaves the block open for the next line of the same number. A dropped
  // zero-length line gets here too, so it neither closes the block nor splits it.
  if (k >= 0 && k <= d.EntN - 1 && d.EntNo[k].yn == ykLine && p > 0 &&
      d.EntLine[d.EntNo[k].no].CrvNo == p) {
    return;
  }
  if (p > 0) d.S_PLineEnd();
  p = 0;
}

// The polyline replay for stores of lines and circles, loop for loop.
void ModelEntAllp(TJGdata& d, const Args& a) {
  if (d.Zusun) d.SendMem(u"bz");
  int32_t maxNo = 0;
  int32_t p = 0;
  // The first pass writes circles and single lines in store order. Of the numbered lines it only
  // notes the largest number.
  for (int32_t i = 0; i < d.EntN; ++i) {
    const TJwwEntNo& e = d.EntNo[i];
    if (e.yn == ykLine) {
      const TJwwEntLine& l = d.EntLine[e.no];
      if (l.CrvNo > 0) {
        if (l.CrvNo > maxNo) maxNo = l.CrvNo;
      } else {
        ModelLine(d, l, i + 1, p, a);
      }
    } else {
      const TJwwEntCircle& c = d.EntCirc[e.no];
      ModelLayer(d, c.att, a);
      if (c.cr > 1e-10) {
        d.S_Attr(c.att.Attr);
        d.S_Circle(c.cx, c.cy, c.cr);
      }
    }
  }
  // A number that no line carries writes nothing but still costs a full scan, so this suits only
  // small numbers; the stores here use at most 6.
  for (int32_t j = 1; j <= maxNo; ++j) {
    p = 0;
    for (int32_t i = 0; i < d.EntN; ++i) {
      if (d.EntNo[i].yn != ykLine || d.EntLine[d.EntNo[i].no].CrvNo != j) continue;
      // Look ahead for the next line of block j. With numbers 2, 1, 2 at entries 0 to 2, block 2
      // gets k = 2 at entry 0 and k = -1 at entry 2, which closes it.
      int32_t k = -1;
      for (int32_t m = i + 1; m < d.EntN; ++m) {
        if (d.EntNo[m].yn == ykLine && d.EntLine[d.EntNo[m].no].CrvNo == j) {
          k = m;
          break;
        }
      }
      ModelLine(d, d.EntLine[d.EntNo[i].no], k, p, a);
    }
  }
  d.S_LGrp(d.CurLGrp);
  d.S_Lay(d.CurLay);
}

TJwwEntAttr RandomAttr(Rng& r) {
  // Narrow ranges make neighbours often share attributes, so records left out as unchanged are
  // compared as well as written ones.
  return Att(r.In(0, 2), r.In(0, 2), r.In(1, 3), r.In(1, 2), r.In(0, 2), r.In(0, 31));
}

Args RandomArgs(Rng& r) {
  Args a = kOwn;
  // -2 to 17 reaches past both ends of the valid layer range, so refused values are tried too.
  if (r.Chance(30)) a[0] = r.In(-2, 17);
  if (r.Chance(30)) a[1] = r.In(-2, 17);
  if (r.Chance(30)) a[2] = r.In(1, 10);
  if (r.Chance(30)) a[3] = r.In(1, 3);
  if (r.Chance(30)) a[4] = r.In(0, 3);
  if (r.Chance(30)) a[5] = r.In(1, 9);
  if (r.Chance(30)) a[6] = r.In(0, 8);
  a[7] = r.In(0, 300);
  return a;
}

TEST(ReplayModel, PolylineBlocksMatchTheScanPerNumber) {
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng r(seed);
    // Each call makes its own generator from s, so both stores come out identical. Drawing from
    // the shared r instead would make them differ.
    auto build = [](TJGdata& d, uint64_t s) {
      Rng g(s);
      const int n = g.In(0, 60);
      for (int i = 0; i < n; ++i) {
        const TJwwEntAttr att = RandomAttr(g);
        if (g.Chance(80)) {
          // About three lines in ten get -1 or 0 and stay single; the rest fall into six blocks,
          // often interleaved.
          const int32_t crv = g.Chance(30) ? g.In(-1, 0) : g.In(1, 6);
          const double x = g.In(0, 3);
          const double y = g.Chance(15) ? 0 : g.In(1, 3);  // x may be 0 too: zero length
          AddLine(d, att, crv, 0, 0, x, y);
        } else {
          // A radius of 0 comes up one time in three and tries the dropped circle.
          AddCircle(d, att, g.In(0, 3), 0, g.In(0, 2));
        }
      }
      d.Zusun = g.Chance(20);
      d.WidF = g.Chance(50);
      d.CurLGrp = g.In(0, 15);
      d.CurLay = g.In(0, 15);
    };
    const Args a = RandomArgs(r);
    TJGdata got;
    TJGdata want;
    build(got, seed);
    build(want, seed);
    got.S_Init();
    want.S_Init();
    EntAllp(got, a);
    ModelEntAllp(want, a);
    ASSERT_EQ(Lines(got), Lines(want));
  }
}

// Without polylines both replays write the same lines, for every kind.
TEST(ReplayModel, WithoutPolylinesBothReplaysAgree) {
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto build = [](TJGdata& d, uint64_t s) {
      Rng g(s);
      const int n = g.In(0, 80);
      for (int i = 0; i < n; ++i) {
        d.A_LGrp(g.In(0, 2));
        d.A_Lay(g.In(0, 2));
        d.A_Col(g.Chance(30) ? 10 : g.In(1, 3), 0);
        d.A_Ltp(g.In(1, 2), 0);
        d.A_Wid(g.In(0, 2));
        d.A_PCol(g.In(1, 3), 0);
        d.A_SCol(g.In(0, 2) * 255);
        d.A_Mjs(g.In(0, 3), 2, 3, 0, g.In(1, 3), 0);
        d.A_Mbs(g.In(0, 2));
        d.A_Font(g.Chance(50) ? u"A" : u"B");
        d.A_Attr(g.In(0, 31));
        // Starting at 1 keeps lines from having zero length and circles from having radius 0.
        const double x = g.In(1, 3);
        // Draws 0 to 14, so default stands for 14 alone and the fifteen kinds are equally likely.
        switch (g.In(0, 14)) {
          case 0: d.A_Line(0, 0, x, 1); break;
          case 1: d.A_Circle(0, 0, x); break;
          case 2: d.A_Arc(0, 0, x, 0, 90, 1, 0); break;
          case 3: d.A_Text(g.In(0, 9), 0, 0, x, 0, u"t"); break;
          case 4: d.A_Ten(x, 0); break;
          case 5: d.A_Mark(x, 0, 1, 0, 1); break;
          case 6: d.A_Dim(0, 0, x, 0, 0, 1, 1, 0, u""); break;
          case 7: AddBlock(d, x, 0, u"B"); break;
          case 8: d.A_Solid2(0, 0, x, 1); break;
          case 9: d.A_Solid3(0, 0, x, 0, 0, 1); break;
          case 10: d.A_Solid4(0, 0, x, 0, x, 1, 0, 1); break;
          case 11: d.A_SolidC(0, 0, x, 1, 0, 0, 1, 100); break;
          case 12: d.A_SolidD(0, 0, x, 1, 0, 0, 1, 0); break;
          case 13: d.A_SolidO(0, 0, x + 1, 1, 0, 0, 1, 0.5); break;
          default: d.A_SolidG(0, 0, x + 1, 1, 0, 0, 1, 0.5); break;
        }
      }
      d.Zusun = g.Chance(20);
      d.WidF = g.Chance(50);
    };
    // The offset gives the arguments a sequence apart from the one that builds the store.
    Rng r(seed + 1000);
    const Args a = RandomArgs(r);
    TJGdata one;
    TJGdata two;
    build(one, seed);
    build(two, seed);
    one.S_Init();
    two.S_Init();
    EntAll(one, a);
    EntAllp(two, a);
    ASSERT_EQ(Lines(one), Lines(two));
  }
}

}  // namespace
