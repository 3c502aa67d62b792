// Fuzzer of the tracer's geometry passes: the input is read as solids put
// straight into a store (no exchange file, no reader), traced with options
// drawn from it, and the trace model checked:
//   - every number of every piece is finite;
//   - a second trace of the same store gives the same model, bit for bit
//     (for one input in eight);
//   - every piece lies on some solid's boundary (straight pieces covered by
//     solids' edges on their line, elliptic ones on solids' curves);
//   - with merge, outline or colour borders, no two straight pieces overlap;
//     with outline or colour borders, no two elliptic pieces either;
//   - with join (and no overlaps), no two pieces of one line or one ellipse
//     meet end to end;
//   - on polygons with whole coordinates within 32 of 0: the outline has
//     filled area on one side of each straight piece only, colour borders
//     a different colour seen on each side; and the outline alone closes
//     into loops: every end point is met by an even number of ends. And
//     where a solid's side divides so, a piece is written.
// Fine tolerances (the overlap, join and loop checks) are applied only where
// rounding stays far below them: coordinates within 1000 of 0.
//
// The input, byte by byte (missing bytes read as 0):
//   options: bits 0-2 the option set (kOptionSets), bit 3 the grid mode
//            (polygons only, whole coordinates within 32 of 0), bit 4 with
//            the arrangement (the outline and colour borders read from the
//            noded, labelled arrangement instead of the union, unless a
//            round solid is too large or too flat for it, and the merge of
//            any selection from the arrangement noded without crossings;
//            the other sets are traced as without it);
//   then solids, each a kind byte k and an attribute byte a, then its values:
//     k % 8: 0-2 quadrilateral (8 coordinates), 3-4 triangle (6), 5 circle
//            solid, 6 ring-1, 7 ring-2 (centre 2 coordinates, radius, flatness,
//            tilt, start, sweep, then code or inner radius: 7 bytes);
//     a % 4: colour 2, 3, or 10 with one of two RGB values;
//     (a >> 2) & 3 == 3: the solid's values scaled by the factor the next byte
//            picks, huge or tiny;
//     (a >> 4) & 1: its coordinates moved by a few 1e-12 (nearly parallel and
//            nearly touching edges);
//     (a >> 5) == 7: instead, the solid before repeated 8 * (next byte) times
//            (kMaxRepeated copies in all at most).
// VEXA_FUZZ_ARRANGEMENT=1 reads bit 4 as set on every input, and passes over
// selections with round solids under the join, whose arcs today's engine
// joins.
// VEXA_FUZZ_DUMP=1 prints the solids read, one a line in the form of the
// tracer's case file (tests/data/tracer/cases.txt), angles in radians, then
// the pieces written.
// A coordinate byte b is b as a signed number halved (within 64 of 0), or in
// the grid mode the signed number's remainder by 33.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "../tests/tracer/TracePieceChecks.h"
#include "JwwGaibu.h"
#include "TracePasses.h"
#include "Tracer.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Solids read from one input, and copies of them: enough for every case of
// overlap and for crowds of copies (more candidates than the union's crowd
// of 16), few enough for a thousand inputs a second under the sanitizers
// (the unit tests trace a solid drawn ten thousand times). While fuzzing,
// fuzz/geometry.options bounds an input to a few solids; the corpus holds
// longer ones. Copies cost the most: each is a candidate of every piece.
constexpr int kMaxSolids = 48;
constexpr int kMaxRepeated = 20;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "geometry property violated: %s\n", what.c_str());
  std::abort();
}

// what() describes the fault; made only where there is one, as a check
// runs for every piece of every input.
template <class What>
void Check(bool ok, What&& what) {
  if (!ok) Fail(what());
}

struct TOptionSet {
  const char* name;
  TraceOptions options;
};

constexpr TOptionSet kOptionSets[8] = {
    {"outline", {.outline = true}},
    {"colour-borders", {.outline = true, .colours = true}},
    {"outline join", {.outline = true, .join = true}},
    {"colour-borders join", {.outline = true, .colours = true, .join = true}},
    {"merge-overlaps join", {.merge = true, .join = true}},
    {"join", {.join = true}},
    {"outline polylines", {.outline = true, .polylines = true}},
    {"colour-borders join polylines",
     {.outline = true, .colours = true, .join = true, .polylines = true}},
};

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  int8_t Signed() { return static_cast<int8_t>(Next()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Fills the store from the input; returns the largest magnitude of its
// values (1 at least), and whether it is a grid-mode input of polygons only.
struct TRead {
  double scale = 1.0;
  bool grid = false;
  int options = 0;
  bool arrangement = false;
  // The solids came in the order the tracer takes their kinds (triangles,
  // quadrilaterals, circle solids, ring-1, ring-2), so that the order of the
  // input and that of the kinds agree on which solid is the last.
  bool kindOrder = true;
};

// A new last element of one of the store's arrays, the array just as long
// as its count: the store's own AppendSlot makes room for a thousand at
// once, which costs more than the trace of a few solids.
template <class T>
T& Append(std::vector<T>& arr, int32_t& count) {
  assert(arr.size() == static_cast<size_t>(count));
  arr.resize(static_cast<size_t>(++count));
  return arr.back();
}

// The solid just appended, also as the last entry of the store's order list.
void Order(TJGdata& JG, int32_t yn, int32_t count) {
  TJwwEntNo& e = Append(JG.EntNo, JG.EntN);
  e.yn = yn;
  e.no = count - 1;
}

TRead ReadSolids(TJGdata& JG, Bytes& in) {
  TRead r;
  const uint8_t head = in.Next();
  r.options = head & 7;
  r.grid = (head & 8) != 0;
  // VEXA_FUZZ_ARRANGEMENT=1 sets the bit on every input, for a run aimed at
  // the arrangement.
  r.arrangement = (head & 16) != 0 || std::getenv("VEXA_FUZZ_ARRANGEMENT") != nullptr;
  static constexpr double kScales[8] = {1e-9, 1e-6, 1e3, 1e6, 1e12, 1e15, 1e100, 1e-100};
  static constexpr double kFlat[8] = {1, 1, 1, 0.5, 2, -1, -0.5, 0.25};
  static constexpr int32_t kCodes[8] = {100, 5, 0, -1, 3, 100, 5, 0};
  static constexpr int32_t kCol[4] = {2, 3, 10, 10};
  static constexpr int32_t kRgb[4] = {0, 0, 255, 65280};
  int solids = 0, repeated = 0;
  int lastKind = -1, highestKind = -1;
  while (in.More() && solids < kMaxSolids) {
    const uint8_t k = in.Next(), a = in.Next();
    if ((a >> 5) == 7) {  // the solid before, again and again
      const int n = 8 * in.Next();
      // A copy first: appending may move the array.
      auto again = [&JG](auto& array, int32_t& count, int32_t yn) {
        const auto copy = array[static_cast<size_t>(count - 1)];
        Append(array, count) = copy;
        Order(JG, yn, count);
      };
      for (int i = 0; i < n && lastKind >= 0 && repeated < kMaxRepeated; ++i, ++repeated) {
        switch (lastKind) {
          case 0: again(JG.EntSld3, JG.EntSld3N, ykSld3); break;
          case 1: again(JG.EntSld4, JG.EntSld4N, ykSld4); break;
          case 2: again(JG.EntSldC, JG.EntSldCN, ykSldC); break;
          case 3: again(JG.EntSldO, JG.EntSldON, ykSldO); break;
          default: again(JG.EntSldG, JG.EntSldGN, ykSldG); break;
        }
        r.kindOrder = r.kindOrder && lastKind >= highestKind;
      }
      continue;
    }
    ++solids;
    const double factor = (!r.grid && ((a >> 2) & 3) == 3) ? kScales[in.Next() & 7] : 1.0;
    const bool jitter = !r.grid && ((a >> 4) & 1) != 0;
    int jitters = 0;
    auto coord = [&]() {
      const int8_t b = in.Signed();
      double v = r.grid ? static_cast<double>(b % 33) : b / 2.0;
      v *= factor;
      if (jitter) v += ((++jitters % 3) - 1) * 4e-12;
      r.scale = std::max(r.scale, std::fabs(v));
      return v;
    };
    int kind = k % 8;
    if (r.grid && kind >= 5) kind -= 5;  // polygons only
    const int rank = kind <= 2 ? 1 : kind <= 4 ? 0 : kind - 3;
    r.kindOrder = r.kindOrder && rank >= highestKind;
    highestKind = std::max(highestKind, rank);
    const int32_t col = kCol[a & 3], rgb = kRgb[a & 3];
    if (kind <= 4) {
      double v[8];
      const int n = kind <= 2 ? 8 : 6;
      for (int i = 0; i < n; ++i) v[i] = coord();
      if (n == 8) {
        TJwwEntSld4& s = Append(JG.EntSld4, JG.EntSld4N);
        s.x1 = v[0], s.y1 = v[1], s.x2 = v[2], s.y2 = v[3], s.x3 = v[4], s.y3 = v[5];
        s.x4 = v[6], s.y4 = v[7];
        s.att.Col = col;
        s.Color = rgb;
        Order(JG, ykSld4, JG.EntSld4N);
        lastKind = 1;
      } else {
        TJwwEntSld3& s = Append(JG.EntSld3, JG.EntSld3N);
        s.x1 = v[0], s.y1 = v[1], s.x2 = v[2], s.y2 = v[3], s.x3 = v[4], s.y3 = v[5];
        s.att.Col = col;
        s.Color = rgb;
        Order(JG, ykSld3, JG.EntSld3N);
        lastKind = 0;
      }
      continue;
    }
    const double cx = coord(), cy = coord();
    const double cr = (1 + in.Next()) / 4.0 * factor;
    const double he = kFlat[in.Next() & 7];
    // Angles: whole multiples of 15 degrees, so that curves meet exactly, or
    // any of 256 steps of a turn.
    auto angle = [&in](int range) {
      const int8_t b = in.Signed();
      return (b & 1) ? (b >> 1) % range * (kPi / 12) : b * (kPi / 128);
    };
    const double ka = angle(24), sa = angle(24), da = angle(26);
    const uint8_t last = in.Next();
    r.scale = std::max(r.scale, std::max(std::fabs(cx), std::fabs(cy)) +
                                    2.0 * std::max(cr, last / 4.0 * factor));
    if (kind == 5) {
      TJwwEntSldC& s = Append(JG.EntSldC, JG.EntSldCN);
      s.cx = cx, s.cy = cy, s.cr = cr, s.he = he, s.ka = ka, s.sa = sa, s.da = da;
      s.fl = kCodes[last & 7];
      s.att.Col = col;
      s.Color = rgb;
      Order(JG, ykSldC, JG.EntSldCN);
      lastKind = 2;
    } else {
      TJwwEntSldD& s = kind == 7 ? Append(JG.EntSldG, JG.EntSldGN) : Append(JG.EntSldO, JG.EntSldON);
      s.cx = cx, s.cy = cy, s.cr = cr, s.he = he, s.ka = ka, s.sa = sa, s.da = da;
      s.ri = last / 4.0 * factor;
      s.att.Col = col;
      s.Color = rgb;
      Order(JG, kind == 7 ? ykSldG : ykSldO, kind == 7 ? JG.EntSldGN : JG.EntSldON);
      lastKind = kind == 7 ? 4 : 3;
    }
  }
  r.grid = r.grid && JG.EntSldCN + JG.EntSldON + JG.EntSldGN == 0;
  return r;
}

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

bool Same(const TTraceSeg& a, const TTraceSeg& b) {
  return Bits(a.x1) == Bits(b.x1) && Bits(a.y1) == Bits(b.y1) && Bits(a.x2) == Bits(b.x2) &&
         Bits(a.y2) == Bits(b.y2) && a.index == b.index && a.kind == b.kind && a.side == b.side;
}

bool Same(const TTraceArc& a, const TTraceArc& b) {
  return a.circle == b.circle && Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) &&
         Bits(a.r) == Bits(b.r) && Bits(a.sa) == Bits(b.sa) && Bits(a.ea) == Bits(b.ea) &&
         Bits(a.h) == Bits(b.h) && Bits(a.ka) == Bits(b.ka) && a.source.kind == b.source.kind &&
         a.source.index == b.source.index;
}

void CheckSameModel(const TTrace& a, const TTrace& b) {
  Check(a.LineCount() == b.LineCount(),
        [] { return std::string("two traces differ in their number of straight pieces"); });
  for (size_t i = 0; i < a.LineCount(); ++i) {
    Check(Same(a.Line(i), b.Line(i)),
          [&] { return std::string("two traces differ at straight piece " + std::to_string(i)); });
  }
  Check(a.arcs.solids.size() == b.arcs.solids.size() &&
            a.arcs.pieces.size() == b.arcs.pieces.size(),
        [] { return std::string("two traces differ in their number of elliptic pieces"); });
  for (size_t i = 0; i < a.arcs.solids.size(); ++i) {
    Check(a.arcs.solids[i].kind == b.arcs.solids[i].kind &&
              a.arcs.solids[i].index == b.arcs.solids[i].index,
          [&] { return std::string("two traces differ at round solid " + std::to_string(i)); });
  }
  for (size_t i = 0; i < a.arcs.pieces.size(); ++i) {
    Check(Same(a.arcs.pieces[i], b.arcs.pieces[i]),
          [&] { return std::string("two traces differ at elliptic piece " + std::to_string(i)); });
  }
  Check(a.chains.size() == b.chains.size(),
        [] { return std::string("two traces differ in their chains"); });
  for (size_t i = 0; i < a.chains.size(); ++i) {
    Check(a.chains[i].line == b.chains[i].line && a.chains[i].reversed == b.chains[i].reversed &&
              a.chains[i].last == b.chains[i].last,
          [&] { return std::string("two traces differ at chain link " + std::to_string(i)); });
  }
}

void CheckFinite(const trace_check::Pieces& p) {
  for (const TTraceSeg& s : p.lines) {
    Check(std::isfinite(s.x1) && std::isfinite(s.y1) && std::isfinite(s.x2) && std::isfinite(s.y2),
          [&] { return std::string("a number that is not finite: " + trace_check::Describe(s)); });
  }
  for (const TTraceArc& a : p.arcs) {
    Check(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.r) && std::isfinite(a.sa) &&
              std::isfinite(a.ea) && std::isfinite(a.h) && std::isfinite(a.ka),
          [&] { return std::string("a number that is not finite: " + trace_check::Describe(a)); });
  }
}

// How many times the polygon winds around p (p on none of its sides).
int Winding(const trace_check::Pt* c, int n, trace_check::Pt p) {
  int w = 0;
  for (int i = 0; i < n; ++i) {
    const trace_check::Pt a = c[i], b = c[(i + 1) % n];
    const double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y <= p.y && b.y > p.y && cross > 0) ++w;
    if (a.y > p.y && b.y <= p.y && cross < 0) --w;
  }
  return w;
}

// The colour seen at p: that of the last polygon, triangles before
// quadrilaterals, whose area covers p (the colour number, with the RGB value
// for colour 10); -1 where none does.
int64_t Seen(const TJGdata& JG, trace_check::Pt p) {
  auto key = [](const TJwwEntAttr& att, int32_t rgb) {
    return att.Col == 10 ? (int64_t{10} << 32) | static_cast<uint32_t>(rgb) : att.Col;
  };
  for (int32_t i = JG.EntSld4N; i-- > 0;) {
    const TJwwEntSld4& s = JG.EntSld4[static_cast<size_t>(i)];
    const trace_check::Pt c[4] = {{s.x1, s.y1}, {s.x2, s.y2}, {s.x3, s.y3}, {s.x4, s.y4}};
    if (Winding(c, 4, p) != 0) return key(s.att, s.Color);
  }
  for (int32_t i = JG.EntSld3N; i-- > 0;) {
    const TJwwEntSld3& s = JG.EntSld3[static_cast<size_t>(i)];
    const trace_check::Pt c[3] = {{s.x1, s.y1}, {s.x2, s.y2}, {s.x3, s.y3}};
    if (Winding(c, 3, p) != 0) return key(s.att, s.Color);
  }
  return -1;
}

// On polygons with whole coordinates within 32 of 0, a piece's point at a
// fraction no crossing of such sides can fall on (not its middle: pieces
// joined across the crossing of a self-crossing quadrilateral have it there)
// lies at least about 6e-7 from every side that does not run through it:
// points 1e-8 to either side of it see what the piece divides. The outline
// divides filled from empty; colour borders divide two colours seen.
void CheckSides(const TJGdata& JG, const trace_check::Pieces& p, bool colours,
                const std::string& with) {
  for (const TTraceSeg& s : p.lines) {
    const double len = trace_check::LineLength(s);
    if (!(len > 1e-6)) continue;
    const double nx = -(s.y2 - s.y1) / len * 1e-8, ny = (s.x2 - s.x1) / len * 1e-8;
    constexpr double f = 0.5071067811865;
    const double mx = s.x1 + f * (s.x2 - s.x1), my = s.y1 + f * (s.y2 - s.y1);
    const int64_t left = Seen(JG, {mx + nx, my + ny}), right = Seen(JG, {mx - nx, my - ny});
    const bool divides = colours ? left != right : (left >= 0) != (right >= 0);
    Check(divides, [&] {
      const char* seen = colours ? "the same colour" : left >= 0 ? "filled" : "empty";
      return trace_check::Describe(s) + " divides nothing: " + seen + " on both sides" + with;
    });
  }
}

// The converse on the same inputs: where a solid's side divides (as above),
// a piece is written. Three points along each side are judged, at fractions
// no crossing of whole coordinates within 32 of 0 can fall on, and only
// where no other side passes within 1e-7 (so that points 1e-8 off the side
// see only it). Up to 200 sides, as the cost grows with their square.
void CheckComplete(const TJGdata& JG, const trace_check::Boundaries& b,
                   const trace_check::Pieces& p, bool colours, const std::string& with) {
  if (b.edges.size() > 200) return;
  for (const TTraceSeg& e : b.edges) {
    const double len = trace_check::LineLength(e);
    if (!(len > 1e-6)) continue;
    const double nx = -(e.y2 - e.y1) / len * 1e-8, ny = (e.x2 - e.x1) / len * 1e-8;
    for (double f : {0.2071067811865, 0.5071067811865, 0.8071067811865}) {
      const trace_check::Pt q{e.x1 + f * (e.x2 - e.x1), e.y1 + f * (e.y2 - e.y1)};
      bool alone = true;
      for (const TTraceSeg& o : b.edges) {
        if (trace_check::LineLength(o) > 1e-6 && !trace_check::Collinear(e, o, 1e-9) &&
            trace_check::SegmentDistance(o, q) < 1e-7) {
          alone = false;
        }
      }
      if (!alone) continue;
      const int64_t left = Seen(JG, {q.x + nx, q.y + ny}), right = Seen(JG, {q.x - nx, q.y - ny});
      const bool divides = colours ? left != right : (left >= 0) != (right >= 0);
      if (!divides) continue;
      bool written = false;
      for (const TTraceSeg& s : p.lines) written = written || trace_check::SegmentDistance(s, q) < 1e-9;
      Check(written, [&] {
        return std::string("nothing written at " + trace_check::Num(q.x) + " " +
                           trace_check::Num(q.y) + " on " + trace_check::Describe(e) +
                           ", which divides " + (colours ? "two colours" : "filled from empty") +
                           with);
      });
    }
  }
}

// The solids read, to stderr, for finding out what a failing input holds:
// VEXA_FUZZ_DUMP=1 fuzz_geometry INPUT.
void Dump(const TJGdata& JG, const TRead& read, const char* options) {
  std::fprintf(stderr, "options %s, scale %g, grid %d\n", options, read.scale, read.grid ? 1 : 0);
  for (int32_t i = 0; i < JG.EntSld3N; ++i) {
    const TJwwEntSld3& s = JG.EntSld3[static_cast<size_t>(i)];
    std::fprintf(stderr, "tri %.17g %.17g %.17g %.17g %.17g %.17g col %d\n", s.x1, s.y1, s.x2,
                 s.y2, s.x3, s.y3, s.att.Col);
  }
  for (int32_t i = 0; i < JG.EntSld4N; ++i) {
    const TJwwEntSld4& s = JG.EntSld4[static_cast<size_t>(i)];
    std::fprintf(stderr, "quad %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g col %d\n", s.x1,
                 s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4, s.att.Col);
  }
  for (int32_t i = 0; i < JG.EntSldCN; ++i) {
    const TJwwEntSldC& s = JG.EntSldC[static_cast<size_t>(i)];
    std::fprintf(stderr, "circle %.17g %.17g %.17g %.17g %.17g %.17g %.17g %d col %d\n", s.cx,
                 s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.fl, s.att.Col);
  }
  auto rings = [](const char* kind, const TJwwEntSldD* arr, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const TJwwEntSldD& s = arr[i];
      std::fprintf(stderr, "%s %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g col %d\n", kind,
                   s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.ri, s.att.Col);
    }
  };
  rings("ring1", JG.EntSldO.data(), JG.EntSldON);
  rings("ring2", JG.EntSldG.data(), JG.EntSldGN);
}

// The pieces written, to stderr, after the solids.
void DumpPieces(const trace_check::Pieces& p) {
  for (const TTraceSeg& s : p.lines) std::fprintf(stderr, "  %s\n", trace_check::Describe(s).c_str());
  for (const TTraceArc& a : p.arcs) std::fprintf(stderr, "  %s\n", trace_check::Describe(a).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TJGdata JG;
  JG.S_Init();
  Bytes in(data, size);
  const TRead read = ReadSolids(JG, in);
  const TOptionSet& set = kOptionSets[read.options];
  TraceOptions o = set.options;
  o.arrangement = read.arrangement;
  // A run aimed at the arrangement passes over selections with round solids
  // where it leaves their curves to today's engines: the join of arcs, and
  // the union for round solids outside its domain.
  if (std::getenv("VEXA_FUZZ_ARRANGEMENT") != nullptr &&
      ((o.join && JG.EntSldCN + JG.EntSldON + JG.EntSldGN > 0) || !TraceArrangeTakesSolids(JG))) {
    return 0;
  }
  const std::string name = std::string(set.name) + (o.arrangement ? " arrangement" : "");
  const std::string with = " (" + name + ")";

  if (std::getenv("VEXA_FUZZ_DUMP") != nullptr) Dump(JG, read, name.c_str());
  const TTrace trace = TraceSolids(JG, o);
  // The second trace doubles the cost of an input: one input in eight, by a
  // hash of its bytes (so that a find is found again), is traced twice.
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  if (hash % 8 == 0) CheckSameModel(trace, TraceSolids(JG, o));
  const trace_check::Pieces pieces = trace_check::CollectPieces(JG, trace);
  CheckFinite(pieces);

  if (std::getenv("VEXA_FUZZ_DUMP") != nullptr) DumpPieces(pieces);
  const trace_check::Boundaries bounds = trace_check::SolidBoundaries(JG);
  const std::string off = trace_check::FindOffBoundary(pieces, bounds, 1e-7 * read.scale, 1e-6);
  Check(off.empty(), [&] { return std::string(off + with); });

  if (read.scale > 1e3) return 0;  // rounding may reach the fine tolerances below
  const bool apart = o.merge || o.outline || o.colours;  // pieces that may not overlap
  if (apart) {
    trace_check::Pieces judged = pieces;
    if (!o.outline && !o.colours) judged.arcs.clear();  // merge leaves the curves alone
    const std::string overlap = trace_check::FindOverlap(judged, 2e-11, 1e-9, 1e-6, &bounds);
    Check(overlap.empty(), [&] { return std::string(overlap + with); });
  }
  if (o.join && apart) {
    const std::string unjoined = trace_check::FindUnjoined(pieces, 2e-11);
    Check(unjoined.empty(), [&] { return std::string(unjoined + with); });
  }
  if (read.grid && (o.outline || o.colours) && (read.kindOrder || !o.colours)) {
    CheckSides(JG, pieces, o.colours, with);
    CheckComplete(JG, bounds, pieces, o.colours, with);
  }
  if (o.outline && !o.colours && read.grid) {
    const std::string open = trace_check::FindOpenEnd(pieces, 1e-9);
    Check(open.empty(), [&] { return std::string(open + with); });
  }
  return 0;
}

// Undefined behaviour is a fault like any other: stop at the first report
// instead of printing it and running on.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}

// Where a block was allocated and freed is kept to five calls, not thirty:
// walking the stack at every allocation took a sixth of the time of an
// input. A find is run again with ASAN_OPTIONS=malloc_context_size=30 for
// the whole stacks.
extern "C" const char* __asan_default_options() { return "malloc_context_size=5"; }
