// Reading the quadrilateral solids of an exchange file for the bench's peers
// (union_geos --file, union_clipper --file): every "sl" record of eight
// coordinates, the corners in order; other lines are skipped. The peers read
// the file before they start the clock.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench_peers {

using Quad = std::array<double, 8>;  // x0 y0 x1 y1 x2 y2 x3 y3

// The quadrilaterals of the file at path, or false when it cannot be read.
inline bool read_sl_records(const char* path, std::vector<Quad>& quads) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char line[1024];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "sl ", 3) != 0) continue;
    Quad q;
    const char* p = line + 3;
    bool whole = true;
    for (double& v : q) {
      char* end = nullptr;
      v = std::strtod(p, &end);
      if (end == p) {
        whole = false;
        break;
      }
      p = end;
    }
    if (whole) quads.push_back(q);
  }
  std::fclose(f);
  return true;
}

}  // namespace bench_peers
