// A selection whose near-collinear edges once made --merge-overlaps write two
// overlapping lines: tests/data/tracer/merge-sliver.txt, a row of thin
// triangles and quadrilaterals along y = 0 whose last edge ends 5e-11 off the
// line (within the tolerance, so on it). Every stretch must be written once.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "TracePieceChecks.h"
#include "Tracer.h"

namespace {

TEST(MergeSliver, WritesEachStretchOnce) {
  const std::filesystem::path file =
      std::filesystem::path(VEXA_TEST_DATA) / "tracer" / "merge-sliver.txt";
  for (const char* option : {"merge-overlaps", "outline"}) {
    SCOPED_TRACE(option);
    TJGdata JG;
    ASSERT_TRUE(JG.OpenTempFile(file.u16string()));
    JG.S_Init();
    ASSERT_GT(JG.EntSld3N + JG.EntSld4N, 0);
    TraceOptions options;
    ASSERT_TRUE(SetTraceOption(options, option));
    const TTrace trace = TraceSolids(JG, options);
    const trace_check::Pieces pieces = trace_check::CollectPieces(JG, trace);
    EXPECT_EQ(trace_check::FindOverlap(pieces, 1e-9, 1e-9, 1e-9), "");

    // The stretch from 301.15 to 301.25 on y = 0 that the last edges share:
    // one piece covers it.
    int covering = 0;
    for (const TTraceSeg& s : pieces.lines) {
      const bool onLine = std::fabs(s.y1) < 1e-9 && std::fabs(s.y2) < 1e-9;
      const double lo = std::fmin(s.x1, s.x2), hi = std::fmax(s.x1, s.x2);
      if (onLine && lo < 301.2 && hi > 301.2) ++covering;
    }
    EXPECT_EQ(covering, 1);
  }
}

}  // namespace
