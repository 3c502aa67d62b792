// Replay of a large selection: S_EntAllp on 100,000 entities among which
// 10,000 polylines of three lines each, against the same store with the
// polyline numbers cleared, and against the same polylines numbered sparsely
// up to 2,000,000,000. The three should take times of the same order: the
// polyline blocks are found through an index, not one scan of the store per
// polyline number.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "JwwGaibu.h"

namespace {

constexpr int kEntities = 100000;
constexpr int kPolylines = 10000;
constexpr int kLinesPerPolyline = 3;

// Polylines, each three consecutive lines, spread evenly among circles,
// single lines and solids. stride spaces the polyline numbers (0: none).
void BuildStore(TJGdata& d, int32_t stride) {
  const int others = kEntities - kPolylines * kLinesPerPolyline;
  const int othersPerPolyline = others / kPolylines;
  int32_t crv = 0;
  for (int p = 0; p < kPolylines; ++p) {
    const double x = p % 1000;
    const double y = p / 1000;
    d.A_LGrp(p % 16);
    d.A_Col(1 + p % 9, 0);
    for (int k = 0; k < othersPerPolyline; ++k) {
      switch (k % 3) {
        case 0: d.A_Circle(x, y, 0.25 + k); break;
        case 1: d.A_Line(x, y, x + 0.5, y + k); break;
        default: d.A_Solid3(x, y, x + 1, y, x, y + 1 + k); break;
      }
    }
    crv += stride;
    for (int k = 0; k < kLinesPerPolyline; ++k) {
      d.A_Line(x + k, y, x + k + 1, y + 0.5);
      d.EntLine[static_cast<size_t>(d.EntLineN) - 1].CrvNo = crv;
    }
  }
}

void Replay(benchmark::State& state, int32_t stride) {
  TJGdata d;
  BuildStore(d, stride);
  d.WidF = true;
  for (auto _ : state) {
    d.StopJwwGaibu();
    d.S_Init();
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    benchmark::DoNotOptimize(d.t_MemN);
  }
  state.counters["entities"] = d.EntN;
  state.counters["records"] = d.t_MemN;
}

void BM_EntAllp_10000Polylines(benchmark::State& state) { Replay(state, 1); }
void BM_EntAllp_NoPolylines(benchmark::State& state) { Replay(state, 0); }
void BM_EntAllp_10000PolylinesSparseNumbers(benchmark::State& state) {
  Replay(state, 2000000000 / kPolylines);
}

BENCHMARK(BM_EntAllp_10000Polylines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntAllp_NoPolylines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntAllp_10000PolylinesSparseNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
