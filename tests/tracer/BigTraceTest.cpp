// Traces too big for the shortcuts of small ones: the reply written from a
// trace that is used again and from one that is not (whose pieces and links
// are given back while they are written), and polygons left out of a big
// selection.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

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

}  // namespace
