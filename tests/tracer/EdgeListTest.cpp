// The edge list: the indexed AddSen against the plain scan, and the
// whole-turn reduction of angles against the literal stepping.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Tracer.h"

namespace {

struct TEdge {
  double x1, y1, x2, y2;
};

std::string Hex(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

// Both lists must hold the same entries, bit for bit, with the same counts.
void ExpectSameList(const TSenList& a, const TSenList& b, const std::vector<TEdge>& input) {
  ASSERT_EQ(a.SenN, b.SenN);
  for (int32_t i = 0; i < a.SenN; ++i) {
    const TSenField p = a.Sen(static_cast<size_t>(i));
    const TSenField q = b.Sen(static_cast<size_t>(i));
    const bool same = std::bit_cast<uint64_t>(p.x1) == std::bit_cast<uint64_t>(q.x1) &&
                      std::bit_cast<uint64_t>(p.y1) == std::bit_cast<uint64_t>(q.y1) &&
                      std::bit_cast<uint64_t>(p.x2) == std::bit_cast<uint64_t>(q.x2) &&
                      std::bit_cast<uint64_t>(p.y2) == std::bit_cast<uint64_t>(q.y2) &&
                      p.num == q.num;
    if (!same) {
      std::string dump;
      for (const TEdge& e : input) {
        dump += Hex(e.x1) + " " + Hex(e.y1) + " " + Hex(e.x2) + " " + Hex(e.y2) + "\n";
      }
      FAIL() << "entry " << i << ": indexed " << Hex(p.x1) << " " << Hex(p.y1) << " "
             << Hex(p.x2) << " " << Hex(p.y2) << " num " << p.num << ", scan " << Hex(q.x1)
             << " " << Hex(q.y1) << " " << Hex(q.x2) << " " << Hex(q.y2) << " num " << q.num
             << "\ninput:\n" << dump;
    }
  }
}

void RunBoth(const std::vector<TEdge>& edges, size_t capacity) {
  // The index dropped a third of the way, and built anew.
  TSenList indexed, linear;
  indexed.SetCapacity(capacity);
  linear.SetCapacity(capacity);
  for (size_t i = 0; i < edges.size(); ++i) {
    const TEdge& e = edges[i];
    if (i == edges.size() / 3) indexed.ReleaseIndex();
    indexed.AddSen(e.x1, e.y1, e.x2, e.y2);
    linear.AddSenLinear(e.x1, e.y1, e.x2, e.y2);
  }
  // The same edges through AddSens, in batches of uneven sizes (one batch
  // longer than AddSens's own), with the index dropped and rebuilt half-way.
  TSenList batched;
  batched.SetCapacity(capacity);
  std::vector<TSenField> fields;
  for (const TEdge& e : edges) fields.push_back(TSenField{e.x1, e.y1, e.x2, e.y2, 0});
  size_t at = 0;
  for (size_t step = 1; at < fields.size(); step = step % 40 + 7) {
    const size_t n = std::min(step, fields.size() - at);
    batched.AddSens(fields.data() + at, n);
    at += n;
    if (at >= fields.size() / 2 && at - n < fields.size() / 2) batched.ReleaseIndex();
  }
  // And once more with the coordinates left in solids: edge i runs between
  // two corners of triangle or quadrilateral i, corners chosen so that every
  // pair of fields is used, in either order.
  std::vector<TJwwEntSld3> sld3(edges.size());
  std::vector<TJwwEntSld4> sld4(edges.size());
  std::vector<TSenRef> where;
  for (size_t i = 0; i < edges.size(); ++i) {
    const TEdge& e = edges[i];
    const auto from = static_cast<uint8_t>(i % 4);
    const auto to = static_cast<uint8_t>((from + 1 + i / 4 % 3) % 4);
    double x[4] = {}, y[4] = {};
    x[from] = e.x1, y[from] = e.y1;
    x[to] = e.x2, y[to] = e.y2;
    if (i % 2 == 0 && from < 3 && to < 3) {
      sld3[i] = TJwwEntSld3{{}, 0, x[0], y[0], x[1], y[1], x[2], y[2]};
      where.push_back(TSenRef{TSenRef::kSld3, from, to, static_cast<uint32_t>(i)});
    } else {
      sld4[i] = TJwwEntSld4{{}, 0, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]};
      where.push_back(TSenRef{TSenRef::kSld4, from, to, static_cast<uint32_t>(i)});
    }
  }
  TSenList kept;
  kept.SetCapacity(capacity, 0);
  kept.SetSolids(sld3.data(), sld4.data());
  kept.AddSens(fields.data(), where.data(), fields.size());
  ExpectSameList(batched, linear, edges);
  ExpectSameList(indexed, linear, edges);
  ExpectSameList(kept, linear, edges);
}

TEST(EdgeList, FirstMatchingEntryTakesTheRepeat) {
  // Entries 0 and 1 are two edges (1.5e-10 apart); a third edge lies within
  // the tolerance of both and counts on entry 0, reversed or not.
  TSenList L;
  L.SetCapacity(8);
  L.AddSen(0, 0, 10, 0);
  L.AddSen(1.5e-10, 0, 10, 0);
  L.AddSen(0.75e-10, 0, 10, 0);
  L.AddSen(10, 0, 0.75e-10, 0);
  ASSERT_EQ(L.SenN, 2);
  EXPECT_EQ(L.Sen(0).num, 3);
  EXPECT_EQ(L.Sen(1).num, 1);
  EXPECT_EQ(L.Sen(0).x1, 0.0);  // keeps its first coordinates

  // The lower entry wins even when it matches only reversed and a later one
  // matches in the same direction.
  TSenList R;
  R.SetCapacity(8);
  R.AddSen(10, 0, 0, 0);
  R.AddSen(-1.5e-10, 0, 10, 0);  // not the reverse of entry 0: 1.5e-10 off
  R.AddSen(-0.75e-10, 0, 10, 0);
  ASSERT_EQ(R.SenN, 2);
  EXPECT_EQ(R.Sen(0).num, 2);
  EXPECT_EQ(R.Sen(1).num, 1);
}

TEST(EdgeList, EdgesWithNonFiniteCoordinatesNeverMatch) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TSenList L;
  L.SetCapacity(2);
  L.AddSen(inf, 0, 1, 1);
  L.AddSen(inf, 0, 1, 1);
  L.AddSen(nan, 0, 1, 1);
  L.AddSen(nan, 0, 1, 1);
  L.AddSen(1, 1, inf, 0);
  EXPECT_EQ(L.SenN, 5);  // grown past the capacity
}

TEST(EdgeList, GrowsPastItsCapacityAndStillFindsOldEntries) {
  TSenList L;
  L.SetCapacity(1);
  for (int i = 0; i < 100; ++i) L.AddSen(i, 0, i + 1, 0);
  for (int i = 0; i < 100; ++i) L.AddSen(i + 1, 0, i, 0);
  ASSERT_EQ(L.SenN, 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(L.Sen(static_cast<size_t>(i)).num, 2);
}

// Random edges on a small lattice, moved by offsets around the tolerance and
// by a few units in the last place, so that many edges lie within a hair of
// each other, of the tolerance and of the index's cell boundaries.
std::vector<TEdge> RandomEdges(std::mt19937_64& rng, size_t n, double scale) {
  const double cellHalf = 0.5 / 1048576.0;  // the index's cell edges lie at (k +- 0.5) * 2^-20
  const double offsets[] = {0.0,     1e-10,  -1e-10, 0.5e-10, -0.5e-10, 0.999e-10,
                            1.001e-10, 2e-10, -2e-10, 1e-11,   cellHalf, -cellHalf};
  std::uniform_int_distribution<int> lattice(-3, 3);
  std::uniform_int_distribution<size_t> pick(0, std::size(offsets) - 1);
  std::uniform_int_distribution<int> ulps(-3, 3);
  std::uniform_int_distribution<int> coin(0, 3);
  auto coord = [&]() {
    double v = lattice(rng) * scale;
    if (coin(rng) != 0) v += offsets[pick(rng)];
    if (coin(rng) == 0) v += offsets[pick(rng)];
    for (int k = ulps(rng); k != 0; k += k > 0 ? -1 : 1) {
      v = std::nextafter(v, k > 0 ? HUGE_VAL : -HUGE_VAL);
    }
    return v;
  };
  std::vector<TEdge> edges;
  for (size_t i = 0; i < n; ++i) {
    if (!edges.empty() && coin(rng) == 0) {
      // A repeat of an earlier edge, maybe reversed, maybe nudged.
      std::uniform_int_distribution<size_t> earlier(0, edges.size() - 1);
      TEdge e = edges[earlier(rng)];
      if (coin(rng) < 2) e = TEdge{e.x2, e.y2, e.x1, e.y1};
      if (coin(rng) == 0) e.x1 += offsets[pick(rng)];
      if (coin(rng) == 0) e.y2 += offsets[pick(rng)];
      edges.push_back(e);
    } else {
      edges.push_back(TEdge{coord(), coord(), coord(), coord()});
    }
  }
  return edges;
}

TEST(EdgeList, IndexFindsWhatTheScanFinds) {
  std::mt19937_64 rng(20240611);
  // Lattices from the tolerance's own size to beyond 2^32, where the index
  // files values by their bit patterns.
  const double scales[] = {1e-10, 1.5e-10, 1e-9, 1.0 / 1048576.0, 0.1, 1.0, 10.0,
                           1e6,   4294967296.0, 1e12, 1e300};
  for (double scale : scales) {
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE("scale " + Hex(scale) + " round " + std::to_string(round));
      const std::vector<TEdge> edges = RandomEdges(rng, 300, scale);
      RunBoth(edges, round % 2 == 0 ? edges.size() : 7);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(EdgeList, IndexHandlesExtremeValuesLikeTheScan) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double big = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double lim = 4294967296.0;  // where the index switches to bit patterns
  const double values[] = {0.0,  -0.0,  tiny, -tiny, 1e-300, big,  -big, inf, -inf, nan,
                           lim,  -lim,  std::nextafter(lim, 0.0), std::nextafter(-lim, 0.0),
                           lim + 1e-10, 1e15, 1e15 + 0.125, -1e15};
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<size_t> pick(0, std::size(values) - 1);
  for (int round = 0; round < 50; ++round) {
    std::vector<TEdge> edges;
    for (int i = 0; i < 200; ++i) {
      edges.push_back(TEdge{values[pick(rng)], values[pick(rng)], values[pick(rng)],
                            values[pick(rng)]});
    }
    RunBoth(edges, edges.size());
    if (HasFatalFailure()) return;
  }
}

// The whole-turn stepping as written for the arc angles.
double SteppedTurns(double a) {
  while (a >= 360.0) a -= 360.0;
  while (a < 0.0) a += 360.0;
  return a;
}

TEST(AngleReduction, EqualsWholeTurnStepping) {
  std::vector<double> values = {0.0, -0.0, 360.0, -360.0, 720.0, -720.0, 359.99999999999994,
                                -1e-20, -1e-300, 1e-20, 90.0, -90.0, 450.0, -450.0,
                                360.0 * 2777, -360.0 * 2777, 999999.9999, -999999.9999};
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  std::uniform_real_distribution<double> narrow(-1e-9, 1e-9);
  std::uniform_int_distribution<int> turns(-2000, 2000);
  for (int i = 0; i < 20000; ++i) values.push_back(wide(rng));
  for (int i = 0; i < 5000; ++i) values.push_back(turns(rng) * 360.0 + narrow(rng));
  for (int i = 0; i < 5000; ++i) {
    values.push_back(std::nextafter(turns(rng) * 360.0, i % 2 ? HUGE_VAL : -HUGE_VAL));
  }
  values.push_back(3.6e9 + 0.1);   // a few long walks
  values.push_back(-3.6e9 - 0.1);
  for (double v : values) {
    const double want = SteppedTurns(v);
    const double got = TraceReduceTurns(v);
    ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
        << Hex(v) << " gives " << Hex(got) << ", stepping " << Hex(want);
  }
}

TEST(AngleReduction, EndsForEveryValue) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {1e17, -1e17, 1e300, -1e300, std::numeric_limits<double>::max()}) {
    const double r = TraceReduceTurns(v);
    EXPECT_TRUE(r >= 0.0 && r < 360.0) << Hex(v) << " gives " << Hex(r);
    EXPECT_EQ(r, std::fmod(std::fmod(v, 360.0) + 360.0, 360.0)) << Hex(v);
  }
  EXPECT_TRUE(std::isnan(TraceReduceTurns(inf)));
  EXPECT_TRUE(std::isnan(TraceReduceTurns(-inf)));
  EXPECT_TRUE(std::isnan(TraceReduceTurns(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
