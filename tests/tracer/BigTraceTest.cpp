// Traces too big for the shortcuts of small ones: the reply written from a
// trace that is used again and from one that is not (whose pieces and links
// are given back while they are written), polygons left out of a big
// selection, and the arrangement worked out on one thread and on several.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "TraceParallel.h"
#include "Tracer.h"
#include "TracerTestUtil.h"

namespace {

using namespace tracer_test;

// A side x side grid of cells of 2.5 units: quadrilaterals, every seventh
// cell two triangles, every 1000th quadrilateral one whose sides cross. The
// cell `hole` (if any) gets the quadrilateral `holeQuad` instead.
void FillGrid(TJGdata& JG, int side, int hole = -1, const double* holeQuad = nullptr) {
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const int k = j * side + i;
      const double x0 = 100 + 2.5 * i, y0 = 2.5 * j, x1 = x0 + 2.5, y1 = y0 + 2.5;
      if (k == hole) {
        if (holeQuad != nullptr) {
          const double* q = holeQuad;
          AddQuad(JG, q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
        }
      } else if (k % 7 == 3) {
        AddTri(JG, x0, y0, x1, y0, x1, y1);
        AddTri(JG, x1, y1, x0, y1, x0, y0);
      } else if (k % 1000 == 500) {
        AddQuad(JG, x0, y0, x1, y1, x1, y0, x0, y1);
      } else {
        AddQuad(JG, x0, y0, x1, y0, x1, y1, x0, y1);
      }
    }
  }
}

// The reply to a store that FillGrid(JG, grid...) fills.
template <class... Grid>
std::vector<std::string> Reply(const TraceOptions& options, bool consume, Grid... grid) {
  TJGdata JG;
  FillGrid(JG, grid...);
  JG.S_Init();
  if (consume) {
    WriteTrace(JG, TraceSolids(JG, options));
  } else {
    const TTrace trace = TraceSolids(JG, options);
    WriteTrace(JG, trace);
  }
  return ReplyLines(JG);
}

const TraceOptions kOptionSets[] = {
    {.merge = true},
    {.diagonals = true, .merge = true},
    {.polylines = true},
    {.merge = true, .polylines = true},
    {.outline = true},
};

TEST(BigTrace, ReplyIsTheSameWhetherTheTraceIsKeptOrNot) {
  // More pieces and links than are written between two give-backs.
  for (const TraceOptions& options : kOptionSets) {
    const std::vector<std::string> kept = Reply(options, false, 200);
    if (!options.outline) {
      ASSERT_GT(kept.size(), 70000u);
    }
    EXPECT_EQ(Reply(options, true, 200), kept);
  }
}

TEST(BigTrace, PolygonWithCornerNotFiniteIsLeftOutAsIfAbsent) {
  // The polygons after one left out are no longer the store's in order.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double bad[8] = {100, 0, nan, 0, 102.5, 2.5, 100, 2.5};
  for (const int hole : {0, 77, 60 * 60 - 1}) {
    SCOPED_TRACE(hole);
    for (const TraceOptions& options : kOptionSets) {
      EXPECT_EQ(Reply(options, true, 60, hole, bad), Reply(options, true, 60, hole, nullptr));
    }
  }
}

// Squares of two sizes at scattered centres and angles, two deep on
// average, with circles and rings among them: enough cells, segments and
// representatives for the noding and the labels to be cut into chunks.
void FillScatter(TJGdata& JG) {
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1p-53;
  };
  for (int i = 0; i < 4000; ++i) {
    const double cx = 120 * next(), cy = 120 * next(), a = 6.283185307179586 * next();
    const double h = i % 5 == 0 ? 1.6 : 0.9;
    double x[4], y[4];
    for (int k = 0; k < 4; ++k) {
      const double t = a + 1.5707963267948966 * k;
      x[k] = cx + h * std::cos(t);
      y[k] = cy + h * std::sin(t);
    }
    if (i % 9 == 4) {
      AddTri(JG, x[0], y[0], x[1], y[1], x[2], y[2]);
    } else {
      AddQuad(JG, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]);
    }
    if (i % 50 == 7) AddCircle(JG, cx, cy, 1.1, 1, 0, 0, 0, 0);
    if (i % 80 == 11) AddRing(JG, i % 160 == 11, cx, cy, 1.3, 0.7, a, 0, 0, 0.6);
  }
}

TEST(BigTrace, ArrangementIsTheSameOnOneThreadAndOnSeveral) {
  const auto reply = [](const TraceOptions& options, size_t workers) {
    vexa_trace::SetWorkers(workers);
    TJGdata JG;
    FillScatter(JG);
    JG.S_Init();
    WriteTrace(JG, TraceSolids(JG, options));
    vexa_trace::SetWorkers(0);
    return ReplyLines(JG);
  };
  for (const TraceOptions& options :
       {TraceOptions{.outline = true, .arrangement = true},
        TraceOptions{.colours = true, .arrangement = true},
        TraceOptions{.colours = true, .join = true, .arrangement = true}}) {
    const std::vector<std::string> one = reply(options, 1);
    ASSERT_GT(one.size(), 3000u);
    EXPECT_EQ(reply(options, 2), one);
    EXPECT_EQ(reply(options, 5), one);
  }
}

}  // namespace
