// The union of the overlapping solids' squares with Clipper, for the bench:
//   union_clipper N
//   union_clipper --file FILE
// The first makes the N x N squares of bench/make-overlap-grid.sh in memory
// (side 3 at a step of 2.5, x from 10000, y from 0); the union is one square
// of side 2.5 N + 0.5. The second reads the quadrilaterals ("sl" records of
// eight coordinates) of an exchange file, such as those of
// bench/make-random-squares.sh, before the clock starts. Either way the
// coordinates are integers in thousandths (the file's rounded to the nearest)
// and the squares are united with the non-zero fill, whatever their turn; it
// prints the seconds the union alone took, then the result's rings and area
// (holes count negative) as a check.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "clipper.hpp"
#include "sl_records.hpp"

int main(int argc, char** argv) {
  const bool from_file = argc > 1 && std::strcmp(argv[1], "--file") == 0;
  const long n = from_file ? 0 : argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  if (from_file ? argc != 3 : n <= 0) {
    std::fprintf(stderr, "usage: %s N | --file FILE\n", argv[0]);
    return 2;
  }
  ClipperLib::Paths squares;
  if (from_file) {
    std::vector<bench_peers::Quad> quads;
    if (!bench_peers::read_sl_records(argv[2], quads)) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 2;
    }
    squares.reserve(quads.size());
    const auto milli = [](double v) { return static_cast<ClipperLib::cInt>(std::llround(v * 1000)); };
    for (const auto& q : quads) {
      squares.push_back({{milli(q[0]), milli(q[1])},
                         {milli(q[2]), milli(q[3])},
                         {milli(q[4]), milli(q[5])},
                         {milli(q[6]), milli(q[7])}});
    }
  } else {
    squares.reserve(static_cast<size_t>(n * n));
    for (long j = 0; j < n; ++j) {
      const ClipperLib::cInt y0 = j * 2500, y1 = y0 + 3000;
      for (long i = 0; i < n; ++i) {
        const ClipperLib::cInt x0 = 10000000 + i * 2500, x1 = x0 + 3000;
        squares.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
      }
    }
  }
  const auto start = std::chrono::steady_clock::now();
  ClipperLib::Clipper clipper;
  clipper.AddPaths(squares, ClipperLib::ptSubject, true);
  ClipperLib::Paths result;
  clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double area = 0.0;
  for (const auto& ring : result) area += ClipperLib::Area(ring);
  std::printf("%.3f\n", seconds);
  std::printf("rings %zu area %.6f\n", result.size(), area / 1e6);
  return 0;
}
