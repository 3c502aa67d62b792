// Properties of the trace options merge, outline and polylines on random
// tilings, shared by the tracer tests and the pipeline fuzzer.
//
// A tiling lies on the integer lattice: rows of unit height cut into runs of
// one to three cells, each run a quadrilateral, two triangles, a hole, or a
// solid without area on its bottom edge; corners start anywhere and run
// either way, some solids are drawn twice, and the whole may be transposed so
// that the runs stand upright. Runs of neighbouring rows meet in
// T-junctions and overlaps. Every edge is then a whole number of lattice
// steps, so lines compare exactly through the steps they cover:
//   - no two written straight lines cover one step (no overlap);
//   - merge: the steps written are the steps of the solids' edges;
//   - outline: they are the steps with a solid's area on one side only;
//     from the arrangement, the very lines of the union, in its order (and
//     of the merge, for the merge);
//   - join (the outline and the merge from the arrangement): no two lines
//     that go on from one point along one line stay apart;
//   - polylines: every block runs end to end through points where exactly
//     two written lines meet, and the blocks and plain lines together are
//     the lines written without the option.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "JwwGaibu.h"
#include "Tracer.h"
#include "TracerTestUtil.h"

namespace outline_check {

using Point = std::pair<int64_t, int64_t>;
using Step = std::pair<Point, Point>;  // lower point first
using Polygon = std::vector<Point>;

struct Tiling {
  std::vector<Polygon> solids;  // in the order they are in the store
  std::string text;             // the solids, to print with a fault
};

// Fills an empty store with the tiling of the seed; triangles and
// quadrilaterals go to their arrays in the order made.
inline Tiling MakeTiling(TJGdata& JG, uint64_t seed) {
  std::mt19937_64 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  const int cols = 2 + pick(5), rows = 2 + pick(5);
  const int64_t ox = pick(11) - 5, oy = pick(11) - 5;
  const bool upright = pick(2) == 1;
  Tiling t;
  std::vector<Polygon> made;
  auto add = [&](Polygon p) {
    const size_t turn = static_cast<size_t>(pick(static_cast<int>(p.size())));
    std::rotate(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(turn), p.end());
    if (pick(2) == 1) std::reverse(p.begin(), p.end());
    for (Point& q : p) {
      q.first += ox;
      q.second += oy;
      if (upright) std::swap(q.first, q.second);
    }
    made.push_back(p);
    if (pick(7) == 0) made.push_back(p);  // drawn twice
  };
  for (int64_t y = 0; y < rows; ++y) {
    for (int64_t x = 0; x < cols;) {
      const int64_t w = std::min<int64_t>(1 + pick(3), cols - x);
      const int kind = pick(20);
      if (kind < 11) {
        add({{x, y}, {x + w, y}, {x + w, y + 1}, {x, y + 1}});
      } else if (kind < 17) {
        add({{x, y}, {x + w, y}, {x + w, y + 1}});
        add({{x, y}, {x + w, y + 1}, {x, y + 1}});
      } else if (kind < 19) {
        // a hole
      } else {
        add({{x, y}, {x + w, y}, {x + w + 1, y}});  // no area
      }
      x += w;
    }
  }
  // The store keeps triangles before quadrilaterals, and so does the trace.
  std::stable_partition(made.begin(), made.end(), [](const Polygon& p) { return p.size() == 3; });
  std::ostringstream os;
  for (const Polygon& p : made) {
    os << (p.size() == 3 ? "tri" : "quad");
    for (const Point& q : p) os << ' ' << q.first << ' ' << q.second;
    os << '\n';
    if (p.size() == 3) {
      tracer_test::AddTri(JG, p[0].first, p[0].second, p[1].first, p[1].second, p[2].first,
                          p[2].second);
    } else {
      tracer_test::AddQuad(JG, p[0].first, p[0].second, p[1].first, p[1].second, p[2].first,
                           p[2].second, p[3].first, p[3].second);
    }
  }
  t.solids = made;
  t.text = os.str();
  return t;
}

// The lattice steps of the segment from a to b, each with the lower point first.
inline std::vector<Step> Steps(Point a, Point b) {
  const int64_t dx = b.first - a.first, dy = b.second - a.second;
  const int64_t g = std::gcd(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  std::vector<Step> out;
  for (int64_t k = 0; k < g; ++k) {
    Point p{a.first + dx / g * k, a.second + dy / g * k};
    Point q{a.first + dx / g * (k + 1), a.second + dy / g * (k + 1)};
    out.push_back(p < q ? Step{p, q} : Step{q, p});
  }
  return out;
}

struct Line {
  Point a, b;
};

// The reply's straight lines, plain and in blocks; a fault when a record is
// neither a line, a block marker nor a curve, or a number is not a whole one.
struct Reply {
  std::vector<Line> plain;
  std::vector<std::vector<Line>> blocks;
  std::vector<Line> all;  // every line in reply order
  std::string fault;
};

inline Reply ReadReply(const TJGdata& JG) {
  Reply r;
  bool inBlock = false;
  for (const std::string& rec : tracer_test::ReplyLines(JG)) {
    if (rec == "pl") {
      if (inBlock) r.fault = "pl inside a block";
      inBlock = true;
      r.blocks.emplace_back();
      continue;
    }
    if (rec == "#") {
      if (!inBlock) r.fault = "# outside a block";
      inBlock = false;
      continue;
    }
    if (rec.rfind("ci ", 0) == 0) continue;
    std::istringstream in(rec);
    double v[4];
    std::string rest;
    if (!(in >> v[0] >> v[1] >> v[2] >> v[3]) || (in >> rest)) {
      r.fault = "not a line record: " + rec;
      continue;
    }
    for (double d : v) {
      if (d != std::floor(d)) r.fault = "not on the lattice: " + rec;
    }
    const Line l{{static_cast<int64_t>(v[0]), static_cast<int64_t>(v[1])},
                 {static_cast<int64_t>(v[2]), static_cast<int64_t>(v[3])}};
    r.all.push_back(l);
    (inBlock ? r.blocks.back() : r.plain).push_back(l);
  }
  if (inBlock) r.fault = "a block without #";
  return r;
}

inline std::string Trace(TJGdata& JG, const TraceOptions& o, Reply& r) {
  JG.StopJwwGaibu();  // an empty reply buffer
  JG.S_Init();
  WriteTrace(JG, TraceSolids(JG, o));
  r = ReadReply(JG);
  return r.fault;
}

inline std::string Name(const TraceOptions& o) {
  std::string n;
  if (o.merge) n += " merge";
  if (o.outline) n += " outline";
  if (o.polylines) n += " polylines";
  if (o.join) n += " join";
  if (o.arrangement) n += " arrangement";
  return n.empty() ? " default" : n;
}

inline bool SameLines(const std::vector<Line>& p, const std::vector<Line>& q) {
  return std::equal(p.begin(), p.end(), q.begin(), q.end(),
                    [](const Line& a, const Line& b) { return a.a == b.a && a.b == b.b; });
}

// The steps of the lines, each once; a fault when a step is covered twice.
inline std::string StepsOnce(const std::vector<Line>& lines, std::set<Step>& steps) {
  for (const Line& l : lines) {
    for (const Step& s : Steps(l.a, l.b)) {
      if (!steps.insert(s).second) {
        return "two lines overlap at the step " + std::to_string(s.first.first) + "," +
               std::to_string(s.first.second) + " - " + std::to_string(s.second.first) + "," +
               std::to_string(s.second.second);
      }
    }
  }
  return {};
}

// The unordered segments of the lines, as a sorted list.
inline std::vector<std::pair<Point, Point>> Unordered(const std::vector<Line>& lines) {
  std::vector<std::pair<Point, Point>> out;
  for (const Line& l : lines) out.push_back(l.a < l.b ? std::pair{l.a, l.b} : std::pair{l.b, l.a});
  std::sort(out.begin(), out.end());
  return out;
}

inline std::string CheckPolylines(const Reply& chained, const Reply& plain) {
  if (Unordered(chained.all) != Unordered(plain.all)) {
    return "the blocks and lines are not the lines written without polylines";
  }
  std::map<Point, int> degree;
  for (const Line& l : chained.all) {
    ++degree[l.a];
    ++degree[l.b];
  }
  for (const auto& block : chained.blocks) {
    if (block.size() < 2) return "a block of fewer than two lines";
    for (size_t i = 0; i + 1 < block.size(); ++i) {
      if (block[i].b != block[i + 1].a) return "a block's lines do not run end to end";
      if (degree[block[i].b] != 2) return "a block runs on where other than two lines meet";
    }
  }
  return {};
}

// Two lines meet end to end along one line: they share an end point, and
// their far ends lie on opposite sides of it on one line.
inline std::string Unjoined(const std::vector<Line>& lines) {
  std::map<Point, std::vector<std::pair<Point, size_t>>> far;  // per end point, the far ends
  for (size_t i = 0; i < lines.size(); ++i) {
    far[lines[i].a].push_back({lines[i].b, i});
    far[lines[i].b].push_back({lines[i].a, i});
  }
  for (const auto& [p, ends] : far) {
    for (size_t i = 0; i < ends.size(); ++i) {
      for (size_t j = i + 1; j < ends.size(); ++j) {
        const int64_t ax = ends[i].first.first - p.first, ay = ends[i].first.second - p.second;
        const int64_t bx = ends[j].first.first - p.first, by = ends[j].first.second - p.second;
        if (ax * by - ay * bx == 0 && ax * bx + ay * by < 0) {
          return "lines " + std::to_string(ends[i].second) + " and " + std::to_string(ends[j].second) +
                 " meet end to end at " + std::to_string(p.first) + "," + std::to_string(p.second);
        }
      }
    }
  }
  return {};
}

// The option sets CheckTiling tries: plain, merge, outline, then each with
// polylines (the outline also with diagonals), then the outline from the
// arrangement, alone, with polylines and with the join, and the merge from
// the arrangement, alone and with the join.
constexpr int kTilingOptionSets = 11;

// Checks the options on the tiling of the seed: every set of them, or only
// the set numbered `only` (below kTilingOptionSets); empty, or the fault
// with the tiling.

inline std::string CheckTiling(uint64_t seed, int only = -1) {
  TJGdata JG;
  const Tiling t = MakeTiling(JG, seed);

  // What the lines should cover: the steps of the edges, and those filled
  // on one side only (the filled side by the turn of each solid).
  std::set<Step> edges;
  std::map<Step, std::pair<int, int>> filled;  // left, right of the step's direction
  for (const Polygon& p : t.solids) {
    int64_t twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      const Point& a = p[i];
      const Point& b = p[(i + 1) % p.size()];
      twice += a.first * b.second - b.first * a.second;
    }
    for (size_t i = 0; i < p.size(); ++i) {
      const Point a = p[i], b = p[(i + 1) % p.size()];
      for (const Step& s : Steps(a, b)) {
        edges.insert(s);
        if (twice == 0) continue;
        const bool along = a < b;  // the step runs as the edge does
        const bool left = (twice > 0) == along;
        (left ? filled[s].first : filled[s].second) += 1;
      }
    }
  }
  std::set<Step> boundary;
  for (const auto& [s, lr] : filled) {
    if ((lr.first > 0) != (lr.second > 0)) boundary.insert(s);
  }

  std::string fault;
  for (int k = 0; k < kTilingOptionSets && fault.empty(); ++k) {
    if (only >= 0 && k != only) continue;
    TraceOptions o;
    o.merge = k == 1 || k == 4 || k >= 9;
    o.outline = k == 2 || k == 5 || (k >= 6 && k <= 8);
    o.diagonals = k == 5;  // no effect with the outline
    o.polylines = (k >= 3 && k <= 5) || k == 7;
    o.arrangement = k >= 6;
    o.join = k == 8 || k == 10;
    Reply r;
    fault = Trace(JG, o, r);
    if (!fault.empty()) break;
    if (o.arrangement && !o.join) {
      // The lines of the union's outline, or of the merge, in its order and
      // directions.
      TraceOptions u = o;
      u.arrangement = false;
      Reply before;
      fault = Trace(JG, u, before);
      if (fault.empty() && !SameLines(r.all, before.all)) fault = "not the lines without it";
    }
    if (o.merge || o.outline) {
      std::set<Step> written;
      fault = StepsOnce(r.all, written);
      if (fault.empty() && o.merge && written != edges) {
        fault = "the lines do not cover the edges exactly";
      }
      if (fault.empty() && o.outline && written != boundary) {
        fault = "the lines are not the pieces filled on one side only";
      }
    }
    if (fault.empty() && o.join) fault = Unjoined(r.all);
    if (fault.empty() && o.polylines) {
      TraceOptions without = o;
      without.polylines = false;
      Reply plain;
      fault = Trace(JG, without, plain);
      if (fault.empty()) fault = CheckPolylines(r, plain);
    }
    if (!fault.empty()) fault = "options" + Name(o) + ": " + fault;
  }
  if (fault.empty()) return {};
  return fault + "\nseed " + std::to_string(seed) + ", solids:\n" + t.text;
}

}  // namespace outline_check
