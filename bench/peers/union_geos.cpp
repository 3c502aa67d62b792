// The union of the overlapping grid's squares with GEOS (its C API), for the
// bench:
//   union_geos N
// makes the N x N squares of bench/make-overlap-grid.sh in memory (side 3 at
// a step of 2.5, x from 10000, y from 0) as polygons of one collection,
// unites them (GEOSUnaryUnion) and prints the seconds the union alone took,
// then the result's polygons and area as a check: the union is one square of
// side 2.5 N + 0.5.
#include <geos_c.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  if (n <= 0) {
    std::fprintf(stderr, "usage: %s N\n", argv[0]);
    return 2;
  }
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> squares;
  squares.reserve(static_cast<size_t>(n * n));
  for (long j = 0; j < n; ++j) {
    const double y0 = j * 2.5, y1 = y0 + 3;
    for (long i = 0; i < n; ++i) {
      const double x0 = 10000 + i * 2.5, x1 = x0 + 3;
      const double xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 5, 2);
      for (unsigned k = 0; k < 5; ++k) GEOSCoordSeq_setXY_r(h, seq, k, xs[k], ys[k]);
      squares.push_back(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0));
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
