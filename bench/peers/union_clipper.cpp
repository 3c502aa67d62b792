// The union of the overlapping grid's squares with Clipper, for the bench:
//   union_clipper N
// makes the N x N squares of bench/make-overlap-grid.sh in memory (side 3 at
// a step of 2.5, x from 10000, y from 0), as integer coordinates in
// thousandths, unites them (non-zero fill) and prints the seconds the union
// alone took, then the result's rings and area as a check: the union is one
// square of side 2.5 N + 0.5.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "clipper.hpp"

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  if (n <= 0) {
    std::fprintf(stderr, "usage: %s N\n", argv[0]);
    return 2;
  }
  ClipperLib::Paths squares;
  squares.reserve(static_cast<size_t>(n * n));
  for (long j = 0; j < n; ++j) {
    const ClipperLib::cInt y0 = j * 2500, y1 = y0 + 3000;
    for (long i = 0; i < n; ++i) {
      const ClipperLib::cInt x0 = 10000000 + i * 2500, x1 = x0 + 3000;
      squares.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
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
