// The union of the overlapping solids' squares with GEOS (its C API), for the
// bench:
//   union_geos N
//   union_geos --file FILE
// The first makes the N x N squares of bench/make-overlap-grid.sh in memory
// (side 3 at a step of 2.5, x from 10000, y from 0); the union is one square
// of side 2.5 N + 0.5. The second reads the quadrilaterals ("sl" records of
// eight coordinates) of an exchange file, such as those of
// bench/make-random-squares.sh, before the clock starts. Either way the
// squares become polygons of one collection, united by GEOSUnaryUnion; it
// prints the seconds the union alone took, then the result's polygons and
// area as a check.
#include <geos_c.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sl_records.hpp"

namespace {

GEOSGeometry* polygon(GEOSContextHandle_t h, const double (&xs)[4], const double (&ys)[4]) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 5, 2);
  for (unsigned k = 0; k < 5; ++k) GEOSCoordSeq_setXY_r(h, seq, k, xs[k % 4], ys[k % 4]);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const bool from_file = argc > 1 && std::strcmp(argv[1], "--file") == 0;
  const long n = from_file ? 0 : argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  if (from_file ? argc != 3 : n <= 0) {
    std::fprintf(stderr, "usage: %s N | --file FILE\n", argv[0]);
    return 2;
  }
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> squares;
  if (from_file) {
    std::vector<bench_peers::Quad> quads;
    if (!bench_peers::read_sl_records(argv[2], quads)) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 2;
    }
    squares.reserve(quads.size());
    for (const auto& q : quads) {
      const double xs[4] = {q[0], q[2], q[4], q[6]}, ys[4] = {q[1], q[3], q[5], q[7]};
      squares.push_back(polygon(h, xs, ys));
    }
  } else {
    squares.reserve(static_cast<size_t>(n * n));
    for (long j = 0; j < n; ++j) {
      const double y0 = j * 2.5, y1 = y0 + 3;
      for (long i = 0; i < n; ++i) {
        const double x0 = 10000 + i * 2.5, x1 = x0 + 3;
        const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        squares.push_back(polygon(h, xs, ys));
      }
    }
  }
  GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, squares.data(),
                                                  static_cast<unsigned>(squares.size()));
  const auto start = std::chrono::steady_clock::now();
  GEOSGeometry* united = GEOSUnaryUnion_r(h, all);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (united == nullptr) {
    std::fprintf(stderr, "GEOS could not unite the squares\n");
    return 1;
  }
  double area = 0.0;
  GEOSArea_r(h, united, &area);
  std::printf("%.3f\n", seconds);
  std::printf("polygons %d area %.6f\n", GEOSGetNumGeometries_r(h, united), area);
  GEOSGeom_destroy_r(h, united);
  GEOSGeom_destroy_r(h, all);
  GEOS_finish_r(h);
  return 0;
}
