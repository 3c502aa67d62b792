// The outline and the colour borders judged by GEOS, an independent library
// of polygon operations, on random scenes of overlapping solids.
//
// Each solid's filled area is built in GEOS: a triangle or quadrilateral as
// its polygon (a self-crossing quadrilateral as the polygons of both loops,
// through GEOS's repair), a round solid as the region its own plain records
// enclose, its curves cut into 4096 chords a turn (the region between the
// loops, for rings). The reference is then
//   - the outline: the boundary of the union of the areas;
//   - colour borders: the boundaries of the area seen in each colour (each
//     solid's area less those of the later solids of other colours, gathered
//     by colour: the colour number, and the RGB value with colour 10), as
//     one linework.
// Every piece the trace writes must lie on the reference (its end points and
// points between), and the pieces' total length must be the reference's.
// GEOS's colour borders may hold seams and copies of a border where the
// areas it made meet again; there every point of the reference across which
// the colour seen changes (by GEOS's point-in-polygon) must lie on a piece,
// and the colour seen must change across every piece. No two pieces may
// overlap, the outline's pieces must close into loops, and
// with join no two straight pieces on one line may meet end to end. Every
// piece must also lie on some solid's own boundary. A fault prints the seed
// and the scene in the tracer's case file format.
// Every scene is judged on both engines: the union, and the noded, labelled
// arrangement (the option arrangement).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "../tracer/TracePieceChecks.h"
#include "../tracer/TracerTestUtil.h"
#include "Geos.h"
#include "Tracer.h"

namespace {

using geos_test::Geos;
using geos_test::XY;
using namespace trace_check;
using namespace tracer_test;

constexpr double kPi = std::numbers::pi;
constexpr int kChordsPerTurn = 4096;
// The grid of the overlays that make the colour borders of round solids:
// below the chords' own error (2.4e-6), far below the round judge's 1e-4.
// Without it, areas whose chords meet at a shallow angle leave spikes and
// slivers in the linework.
constexpr double kGrid = 1e-6;

std::string Fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// A random source whose draws are the same with every standard library.
class Draw {
 public:
  explicit Draw(uint64_t seed) : rng_(seed) {}
  int Int(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  double Real(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(rng_() >> 11) * 0x1p-53;
  }
  double Half(int maxHalves) { return Int(maxHalves + 1) / 2.0; }

 private:
  std::mt19937_64 rng_;
};

// A round solid's filled area: its curves (as chords) and straight edges
// chained into closed loops, the loops taken by the even-odd rule.
Geos::Geom RoundArea(const Geos& geos, const TRoundOutline& o) {
  std::vector<std::vector<XY>> runs, loops;
  for (int i = 0; i < o.nc; ++i) {
    const auto& c = o.curve[i];
    const TTraceArc a{c.circle, c.x, c.y, c.r, c.sa, c.ea, c.h, c.ka, {}};
    const int n = std::max(8, static_cast<int>(std::ceil(kChordsPerTurn * SweepDeg(a) / 360.0)));
    std::vector<XY> pts;
    for (int k = 0; k <= n; ++k) {
      const Pt p = ArcAt(a, static_cast<double>(k) / n);
      pts.push_back({p.x, p.y});
    }
    if (Whole(a)) {
      pts.pop_back();
      loops.push_back(pts);
    } else {
      runs.push_back(pts);
    }
  }
  const double tol = 1e-9;
  auto near = [tol](XY a, XY b) { return std::hypot(a.x - b.x, a.y - b.y) <= tol; };
  for (int i = 0; i < o.ne; ++i) {
    const XY a{o.edge[i].x1, o.edge[i].y1}, b{o.edge[i].x2, o.edge[i].y2};
    if (!near(a, b)) runs.push_back({a, b});
  }
  while (!runs.empty()) {
    std::vector<XY> loop = runs.back();
    runs.pop_back();
    while (!near(loop.front(), loop.back())) {
      size_t k = 0;
      while (k < runs.size() && !near(runs[k].front(), loop.back()) &&
             !near(runs[k].back(), loop.back())) {
        ++k;
      }
      if (k == runs.size()) throw std::runtime_error("a round solid's boundary is not closed");
      if (!near(runs[k].front(), loop.back())) std::reverse(runs[k].begin(), runs[k].end());
      loop.insert(loop.end(), runs[k].begin() + 1, runs[k].end());
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k));
    }
    loop.pop_back();
    if (loop.size() >= 3) loops.push_back(loop);
  }
  Geos::Geom area = geos.Empty();
  for (const auto& loop : loops) {
    area = geos.SymDifference(area.get(), geos.Area(geos.Polygon(loop).get()).get());
  }
  return area;
}

// A scene: the store with its solids, and for each solid in the store's
// order of kinds (as the tracer takes them) its area and colour.
class Scene {
 public:
  explicit Scene(const Geos& geos) : geos_(geos) { JG.S_Init(); }

  TJGdata JG;
  std::string text;

  void Colour(TJwwEntAttr& att, int32_t& rgb, int32_t col, int32_t value) {
    att.Col = col;
    rgb = value;
    colour_ = col == 10 ? (int64_t{10} << 32) | static_cast<uint32_t>(value) : col;
    text += " col " + std::to_string(col) + " rgb " + std::to_string(value) + "\n";
  }

  void Polygon(const std::vector<XY>& p, int32_t col, int32_t rgb) {
    std::string line = p.size() == 3 ? "tri" : "quad";
    for (const XY& q : p) {
      line += ' ';
      line += Fmt(q.x);
      line += ' ';
      line += Fmt(q.y);
    }
    text += line;
    if (p.size() == 3) {
      AddTri(JG, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
      auto& s = JG.EntSld3[static_cast<size_t>(JG.EntSld3N - 1)];
      Colour(s.att, s.Color, col, rgb);
      tri_.push_back({geos_.Area(geos_.Polygon(p).get()), colour_});
    } else {
      AddQuad(JG, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
      auto& s = JG.EntSld4[static_cast<size_t>(JG.EntSld4N - 1)];
      Colour(s.att, s.Color, col, rgb);
      quad_.push_back({geos_.Area(geos_.Polygon(p).get()), colour_});
    }
  }

  void Circle(double cx, double cy, double cr, double he, double ka, double sa, double da,
              int32_t fl, int32_t col, int32_t rgb) {
    text += "circle " + Fmt(cx) + " " + Fmt(cy) + " " + Fmt(cr) + " " + Fmt(he) + " " + Fmt(ka) +
            " " + Fmt(sa) + " " + Fmt(da) + " " + std::to_string(fl);
    AddCircle(JG, cx, cy, cr, he, ka, sa, da, fl);
    auto& s = JG.EntSldC[static_cast<size_t>(JG.EntSldCN - 1)];
    Colour(s.att, s.Color, col, rgb);
    round_[0].push_back({RoundArea(geos_, TraceOutlineCircle(s)), colour_});
  }

  void Ring(bool second, double cx, double cy, double cr, double he, double ka, double sa,
            double da, double ri, int32_t col, int32_t rgb) {
    text += std::string(second ? "ring2 " : "ring1 ") + Fmt(cx) + " " + Fmt(cy) + " " + Fmt(cr) +
            " " + Fmt(he) + " " + Fmt(ka) + " " + Fmt(sa) + " " + Fmt(da) + " " + Fmt(ri);
    AddRing(JG, second, cx, cy, cr, he, ka, sa, da, ri);
    auto& s = second ? JG.EntSldG[static_cast<size_t>(JG.EntSldGN - 1)]
                     : JG.EntSldO[static_cast<size_t>(JG.EntSldON - 1)];
    Colour(s.att, s.Color, col, rgb);
    round_[second ? 2 : 1].push_back(
        {RoundArea(geos_, second ? TraceOutlineRing2(s) : TraceOutlineRing1(s)), colour_});
  }

  bool Round() const { return !round_[0].empty() || !round_[1].empty() || !round_[2].empty(); }

  // The colour seen at p: that of the last solid, in the order traced, whose
  // area holds p; -1 where none does.
  int64_t ColourAt(XY p) const {
    const Geos::Geom point = geos_.Point(p);
    int64_t colour = -1;
    for (const auto* list : {&tri_, &quad_, &round_[0], &round_[1], &round_[2]}) {
      for (const Entry& e : *list) {
        if (GEOSIntersects_r(geos_.h(), e.area.get(), point.get()) == 1) colour = e.colour;
      }
    }
    return colour;
  }

  // Whether the colour seen changes across the stretch from a to b at the
  // point a fraction t along it: the colours a little off it on either side
  // differ.
  bool BorderAt(XY a, XY b, double t = 0.5) const {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (!(len > 0.0)) return true;
    constexpr double kOff = 1e-6;
    const double nx = -dy / len * kOff, ny = dx / len * kOff;
    const XY at{a.x + t * dx, a.y + t * dy};
    return ColourAt({at.x + nx, at.y + ny}) != ColourAt({at.x - nx, at.y - ny});
  }

  // The reference linework of the options: the union's boundary, or the
  // borders of the colours seen.
  Geos::Geom Reference(bool colours) const {
    std::vector<const Entry*> order;  // the selection's order: by kind, as traced
    for (const auto* list : {&tri_, &quad_, &round_[0], &round_[1], &round_[2]}) {
      for (const Entry& e : *list) order.push_back(&e);
    }
    if (!colours) {
      std::vector<Geos::Geom> areas;
      for (const Entry* e : order) areas.push_back(geos_.Clone(e->area.get()));
      return BoundaryOf(geos_.Union(std::move(areas)));
    }
    // A point shows colour c where a solid of colour c covers it and no
    // later solid of another colour does: the area of c is the union of its
    // solids' areas, each less the later solids' of other colours. (Taking
    // off the later solids of its own colour as well gives the same area,
    // but leaves GEOS seams where the pieces meet again.)
    const double grid = Round() ? kGrid : 0.0;
    std::map<int64_t, std::vector<Geos::Geom>> seen;
    for (size_t i = 0; i < order.size(); ++i) {
      std::vector<Geos::Geom> later;
      for (size_t j = i + 1; j < order.size(); ++j) {
        if (order[j]->colour != order[i]->colour) later.push_back(geos_.Clone(order[j]->area.get()));
      }
      const Geos::Geom covered = later.empty() ? geos_.Empty() : geos_.Union(std::move(later), grid);
      seen[order[i]->colour].push_back(geos_.Difference(order[i]->area.get(), covered.get(), grid));
    }
    std::vector<Geos::Geom> borders;
    for (auto& [colour, areas] : seen) borders.push_back(BoundaryOf(geos_.Union(std::move(areas), grid)));
    return geos_.Union(std::move(borders), grid);
  }

 private:
  struct Entry {
    Geos::Geom area;
    int64_t colour;
  };
  Geos::Geom BoundaryOf(Geos::Geom area) const {
    if (GEOSisEmpty_r(geos_.h(), area.get()) == 1) return geos_.Own(GEOSGeom_createEmptyLineString_r(geos_.h()));
    return geos_.Boundary(area.get());
  }

  const Geos& geos_;
  int64_t colour_ = 0;
  std::vector<Entry> tri_, quad_, round_[3];
};

// Solids' colours: numbers, and colour 10 with two RGB values; colour 3 with
// two RGB values that must not count.
void DrawColour(Draw& d, int32_t& col, int32_t& rgb) {
  static constexpr int32_t kCol[5] = {2, 3, 10, 10, 3};
  static constexpr int32_t kRgb[5] = {0, 0, 255, 65280, 1};
  const int k = d.Int(5);
  col = kCol[k];
  rgb = kRgb[k];
}

// Triangles, rectangles and free quadrilaterals (some of which cross
// themselves) on half units in a box 12 wide, so that edges overlap, touch and
// cross often; now and then a solid is drawn twice. With `apart`, each solid
// is moved 20 further along x than the one before, so that none meets another.
void PolygonScene(Scene& s, uint64_t seed, bool apart) {
  Draw d(seed);
  const int n = 2 + d.Int(7);
  std::vector<XY> last;
  for (int i = 0; i < n; ++i) {
    std::vector<XY> p;
    const int kind = d.Int(8);
    if (!last.empty() && d.Int(8) == 0 && !apart) {
      p = last;
    } else if (kind < 4) {
      double x0 = d.Half(24), x1 = d.Half(24), y0 = d.Half(24), y1 = d.Half(24);
      if (x0 == x1) x1 += 1.5;
      if (y0 == y1) y1 += 1.5;
      p = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      std::rotate(p.begin(), p.begin() + d.Int(4), p.end());
      if (d.Int(2) == 1) std::reverse(p.begin(), p.end());
    } else {
      const int corners = kind < 6 ? 3 : 4;
      for (int k = 0; k < corners; ++k) p.push_back({d.Half(24), d.Half(24)});
    }
    int32_t col = 0, rgb = 0;
    DrawColour(d, col, rgb);
    last = p;
    if (apart) {
      for (XY& q : p) q.x += 20.0 * i;
    }
    s.Polygon(p, col, rgb);
  }
}

// Circle solids (whole, sectors, segments, tangent corners), rings of both
// kinds whole and partial, some flattened and tilted, and rectangles, at
// real positions in a box 20 wide; with `apart`, each moved 40 further along
// x than the one before.
void RoundScene(Scene& s, uint64_t seed, bool apart) {
  Draw d(seed);
  const int n = 2 + d.Int(5);
  for (int i = 0; i < n; ++i) {
    int32_t col = 0, rgb = 0;
    DrawColour(d, col, rgb);
    const double cx = d.Real(0, 20) + (apart ? 40.0 * i : 0.0), cy = d.Real(0, 20), cr = d.Real(2, 8);
    const double he = d.Int(3) == 0 ? d.Real(0.5, 0.9) : 1.0, ka = d.Real(0, 2 * kPi);
    const double sa = d.Real(0, 2 * kPi);
    const double da = d.Real(30, 300) / 180.0 * kPi * (d.Int(2) ? 1.0 : -1.0);
    switch (d.Int(7)) {
      case 0:
        s.Circle(cx, cy, cr, he, ka, 0, 0, 100, col, rgb);
        break;
      case 1:
        s.Circle(cx, cy, cr, he, ka, sa, da, 0, col, rgb);
        break;
      case 2:
        s.Circle(cx, cy, cr, he, ka, sa, da, 5, col, rgb);
        break;
      case 3:
        s.Circle(cx, cy, cr, he, ka, sa, d.Real(20, 85) / 180.0 * kPi, -1, col, rgb);
        break;
      case 4:
        s.Ring(false, cx, cy, cr, he, ka, sa, d.Int(2) ? 2 * kPi : da, cr * d.Real(0.3, 0.8), col,
               rgb);
        break;
      case 5:
        s.Ring(true, cx, cy, cr, he, ka, sa, d.Int(2) ? 2 * kPi : da, cr * d.Real(0.5, 0.8), col,
               rgb);
        break;
      default: {
        const double w = d.Real(2, 12), h = d.Real(2, 12);
        s.Polygon({{cx, cy}, {cx + w, cy}, {cx + w, cy + h}, {cx, cy + h}}, col, rgb);
      }
    }
  }
}

struct TOptionSet {
  std::string name;
  TraceOptions options;
};

void PrintTo(const TOptionSet& o, std::ostream* os) { *os << o.name; }

// Tolerances: distance from the reference, relative length, and the
// closeness of piece ends that make one point.
struct TTolerance {
  double distance, length, ends;
};

// Whether p lies within tol of a piece.
bool OnPieces(const Pieces& pieces, Pt p, double tol) {
  for (const TTraceSeg& l : pieces.lines) {
    if (SegmentDistance(l, p) <= tol) return true;
  }
  for (const TTraceArc& a : pieces.arcs) {
    double t = 0.0;
    if (OnEllipse(a, p, tol, &t) && InRange(a, t, 0.0)) return true;
    if (Dist(ArcAt(a, 0.0), p) <= tol || Dist(ArcAt(a, 1.0), p) <= tol) return true;
  }
  return false;
}

// A point of the linework (its vertices and the middles of its segments)
// that lies on no piece, or an empty string.
// With a scene, only the points of GEOS's linework across which the colour
// seen changes are judged (seven along each stretch, not its ends): its
// overlays may leave seams inside an area of one colour where the pieces
// they made meet again, and a stretch may run on along such a seam.
std::string FindUncovered(const Geos& geos, const GEOSGeometry* g, const Pieces& pieces, double tol,
                          const Scene* borders = nullptr) {
  const int type = GEOSGeomTypeId_r(geos.h(), g);
  if (type != GEOS_LINESTRING && type != GEOS_LINEARRING) {
    for (int i = 0; i < GEOSGetNumGeometries_r(geos.h(), g); ++i) {
      std::string fault = FindUncovered(geos, GEOSGetGeometryN_r(geos.h(), g, i), pieces, tol, borders);
      if (!fault.empty()) return fault;
    }
    return "";
  }
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(geos.h(), g);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(geos.h(), seq, &n);
  Pt last{0.0, 0.0};
  for (unsigned i = 0; i < n; ++i) {
    Pt p{0.0, 0.0};
    GEOSCoordSeq_getXY_r(geos.h(), seq, i, &p.x, &p.y);
    if (borders == nullptr) {
      for (const Pt q : {p, Pt{(p.x + last.x) / 2.0, (p.y + last.y) / 2.0}}) {
        if (!OnPieces(pieces, q, tol)) {
          return "GEOS's linework at " + Fmt(q.x) + " " + Fmt(q.y) + " lies on no piece";
        }
        if (i == 0) break;
      }
    } else {
      for (int k = 1; i > 0 && k < 8; ++k) {
        const Pt q{last.x + (p.x - last.x) * k / 8.0, last.y + (p.y - last.y) * k / 8.0};
        if (borders->BorderAt({last.x, last.y}, {p.x, p.y}, k / 8.0) && !OnPieces(pieces, q, tol)) {
          return "GEOS's border at " + Fmt(q.x) + " " + Fmt(q.y) + " lies on no piece";
        }
      }
    }
    last = p;
  }
  return "";
}

// The first fault of the trace of the scene, or an empty string.
std::string Judge(const Geos& geos, Scene& s, const TraceOptions& options, TTolerance tol) {
  const TTrace trace = TraceSolids(s.JG, options);
  const Pieces pieces = CollectPieces(s.JG, trace);
  const Geos::Geom ref = s.Reference(options.colours);
  const double refLength = geos.Length(ref.get());
  const geos_test::Near near(geos, ref.get());
  for (const TTraceSeg& l : pieces.lines) {
    if (!Written(l)) continue;
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      const XY p{l.x1 + f * (l.x2 - l.x1), l.y1 + f * (l.y2 - l.y1)};
      const double dist = near.Distance(p);
      if (!(dist <= tol.distance)) {
        return Describe(l) + ": its point at " + Fmt(f) + " lies " + Fmt(dist) +
               " off GEOS's linework";
      }
    }
  }
  for (const TTraceArc& a : pieces.arcs) {
    for (int k = 0; k <= 8; ++k) {
      const Pt q = ArcAt(a, k / 8.0);
      const double dist = near.Distance({q.x, q.y});
      if (!(dist <= tol.distance)) {
        return Describe(a) + ": its point at " + Fmt(k / 8.0) + " lies " + Fmt(dist) +
               " off GEOS's linework";
      }
    }
  }
  const double length = TotalLength(pieces);
  // The colour borders come from the areas on their two sides, made by
  // different overlays rounded to the grid: GEOS's linework may hold one
  // border twice, its copies a grid step apart, and its length count it
  // twice. There every point of GEOS's linework must lie on a piece instead
  // (and no two pieces lie over one another, below).
  if (options.colours) {
    const std::string missing = FindUncovered(geos, ref.get(), pieces, tol.distance, s.Round() ? nullptr : &s);
    if (!missing.empty()) return missing;
    // Each straight piece is a border: the colour seen changes across it,
    // at two of three points along it (one may be a point where solids'
    // sides cross, as the middle of a line joined from two halves).
    for (const TTraceSeg& l : pieces.lines) {
      if (!Written(l) || s.Round()) continue;
      int across = 0;
      for (double t : {0.3, 0.5, 0.7}) across += s.BorderAt({l.x1, l.y1}, {l.x2, l.y2}, t) ? 1 : 0;
      if (across < 2) return Describe(l) + ": the same colour is seen on both sides";
    }
  } else if (!(std::fabs(length - refLength) <= tol.length * std::max(1.0, refLength))) {
    return "the pieces are " + Fmt(length) + " long, GEOS's linework " + Fmt(refLength);
  }
  std::string fault = FindOverlap(pieces, 1e-9, 1e-9, 1e-7);
  if (fault.empty() && options.join) fault = FindUnjoined(pieces, 1e-9);
  if (fault.empty() && !options.colours) fault = FindOpenEnd(pieces, tol.ends);
  if (fault.empty()) fault = FindOffBoundary(pieces, SolidBoundaries(s.JG), 1e-9, 1e-7);
  return fault;
}

TraceOptions Options(const char* names) {
  TraceOptions o;
  std::string all = names;
  for (size_t at = 0; at < all.size();) {
    const size_t end = std::min(all.find(' ', at), all.size());
    SetTraceOption(o, all.substr(at, end - at));
    at = end + 1;
  }
  return o;
}

const TOptionSet kOptionSets[] = {
    {"outline", Options("outline")},
    {"outline_join", Options("outline join")},
    {"colour_borders", Options("colour-borders")},
    {"colour_borders_join", Options("colour-borders join")},
};

// Each option set as it is, then with the arrangement.
std::vector<TOptionSet> OnBothEngines() {
  std::vector<TOptionSet> sets(std::begin(kOptionSets), std::end(kOptionSets));
  for (const TOptionSet& set : kOptionSets) {
    TOptionSet arranged = set;
    arranged.name += "_arrangement";
    arranged.options.arrangement = true;
    sets.push_back(arranged);
  }
  return sets;
}

std::string SetName(const testing::TestParamInfo<TOptionSet>& info) { return info.param.name; }

class PolygonUnion : public testing::TestWithParam<TOptionSet> {};

void JudgePolygonScenes(const TraceOptions& options, bool apart) {
  const Geos geos;
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    Scene s(geos);
    PolygonScene(s, seed, apart);
    const std::string fault = Judge(geos, s, options, {1e-7, 1e-9, 1e-9});
    ASSERT_EQ(fault, "") << "seed " << seed << ", solids:\n" << s.text;
  }
}

TEST_P(PolygonUnion, IsGeosLinework) { JudgePolygonScenes(GetParam().options, false); }

// Solids that meet nowhere: each keeps its own boundary.
TEST_P(PolygonUnion, ApartIsGeosLinework) { JudgePolygonScenes(GetParam().options, true); }

class RoundUnion : public testing::TestWithParam<TOptionSet> {};

// The reference's chords lie up to 8 * (1 - cos(pi / 4096)), about 2.4e-6,
// inside the curves; crossings move along shallow curves by more.
void JudgeRoundScenes(const TraceOptions& options, bool apart) {
  const Geos geos;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    Scene s(geos);
    RoundScene(s, seed, apart);
    const std::string fault = Judge(geos, s, options, {1e-4, 1e-4, 1e-7});
    ASSERT_EQ(fault, "") << "seed " << seed << ", solids:\n" << s.text;
  }
}

TEST_P(RoundUnion, IsNearGeosLinework) { JudgeRoundScenes(GetParam().options, false); }

TEST_P(RoundUnion, ApartIsNearGeosLinework) { JudgeRoundScenes(GetParam().options, true); }

INSTANTIATE_TEST_SUITE_P(Options, PolygonUnion, testing::ValuesIn(OnBothEngines()), SetName);
INSTANTIATE_TEST_SUITE_P(Options, RoundUnion, testing::ValuesIn(OnBothEngines()), SetName);

}  // namespace
