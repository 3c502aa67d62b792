// The solid tracer on large selections: a million solids, mostly triangles
// and quadrilaterals tiling a grid (so that most edges are shared), with
// circle and ring solids scattered over it, traced with each set of options;
// the picture of vexa-cli --svg of the same selection beside it. Also the
// indexed edge list against the plain scan it replaces, on sizes the scan can
// still manage.
//
// VEXA_BENCH_SOLIDS_FILE=PATH writes the million-solid grid as an exchange
// file instead and runs nothing (bench/time-trace-options.sh times vexa-cli
// on it).

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <tuple>
#include <random>
#include <vector>

#include "JwwGaibu.h"
#include "Svg.h"
#include "TextFile.h"
#include "Tracer.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Files the solid just appended to an array in the order list, as the reader
// does (the tracer does not need it; the picture of vexa-cli --svg does).
void Order(TJGdata& JG, int32_t yn, int32_t count) {
  TJGdata::AppendSlot(JG.EntNo, JG.EntN) = TJwwEntNo{yn, count - 1};
}

// A grid of cells: two of every three cells are quadrilaterals, the third is
// split into two triangles along a diagonal; every 16th cell also carries a
// round solid (circle solids of every code, rings of both kinds).
void FillGrid(TJGdata& JG, int side) {
  const double cell = 0.25;
  int k = 0;
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i, ++k) {
      const double x0 = i * cell, y0 = j * cell, x1 = (i + 1) * cell, y1 = (j + 1) * cell;
      if (k % 3 == 2) {
        TJwwEntSld3& a = TJGdata::AppendSlot(JG.EntSld3, JG.EntSld3N);
        a.x1 = x0, a.y1 = y0, a.x2 = x1, a.y2 = y0, a.x3 = x1, a.y3 = y1;
        Order(JG, ykSld3, JG.EntSld3N);
        TJwwEntSld3& b = TJGdata::AppendSlot(JG.EntSld3, JG.EntSld3N);
        b.x1 = x1, b.y1 = y1, b.x2 = x0, b.y2 = y1, b.x3 = x0, b.y3 = y0;
        Order(JG, ykSld3, JG.EntSld3N);
      } else {
        TJwwEntSld4& q = TJGdata::AppendSlot(JG.EntSld4, JG.EntSld4N);
        q.x1 = x0, q.y1 = y0, q.x2 = x1, q.y2 = y0, q.x3 = x1, q.y3 = y1, q.x4 = x0, q.y4 = y1;
        Order(JG, ykSld4, JG.EntSld4N);
      }
      if (k % 16 == 0) {
        const double cx = x0 + cell / 2, cy = y0 + cell / 2, r = cell * 0.4;
        const double sa = (k % 7) * kPi / 7, da = (k % 5 + 1) * kPi / 5;
        switch ((k / 16) % 6) {
          case 0: {
            TJwwEntSldC& c = TJGdata::AppendSlot(JG.EntSldC, JG.EntSldCN);
            c.cx = cx, c.cy = cy, c.cr = r, c.he = 1, c.fl = 100;
            Order(JG, ykSldC, JG.EntSldCN);
            break;
          }
          case 1:
          case 2:
          case 3: {
            static const int32_t codes[] = {5, -1, 0};
            TJwwEntSldC& c = TJGdata::AppendSlot(JG.EntSldC, JG.EntSldCN);
            c.cx = cx, c.cy = cy, c.cr = r, c.he = 0.7, c.ka = 0.3, c.sa = sa, c.da = da;
            c.fl = codes[(k / 16) % 6 - 1];
            Order(JG, ykSldC, JG.EntSldCN);
            break;
          }
          case 4: {
            TJwwEntSldD& o = TJGdata::AppendSlot(JG.EntSldO, JG.EntSldON);
            o.cx = cx, o.cy = cy, o.cr = r, o.he = 1, o.sa = sa, o.da = da, o.ri = r / 2;
            Order(JG, ykSldO, JG.EntSldON);
            break;
          }
          default: {
            TJwwEntSldD& g = TJGdata::AppendSlot(JG.EntSldG, JG.EntSldGN);
            g.cx = cx, g.cy = cy, g.cr = r, g.he = 0.6, g.sa = sa, g.da = -da, g.ri = r / 2;
            Order(JG, ykSldG, JG.EntSldGN);
            break;
          }
        }
      }
    }
  }
}

// The sets of options timed, by the second argument of BM_TraceSolids.
const TraceOptions kOptionSets[] = {
    {},
    {.diagonals = true},
    {.merge = true},
    {.outline = true},
    {.polylines = true},
    {.outline = true, .polylines = true},
};

void BM_TraceSolids(benchmark::State& state) {
  TJGdata JG;
  FillGrid(JG, static_cast<int>(state.range(0)));
  const int64_t solids = JG.EntSld3N + JG.EntSld4N + JG.EntSldCN + JG.EntSldON + JG.EntSldGN;
  for (auto _ : state) {
    JG.t_MemN = 0;
    JG.t_Mem.clear();
    JG.S_Init();
    WriteTrace(JG, TraceSolids(JG, kOptionSets[state.range(1)]));
    benchmark::DoNotOptimize(JG.t_MemN);
  }
  state.counters["solids"] = static_cast<double>(solids);
  state.counters["records"] = static_cast<double>(JG.t_MemN);
  state.SetItemsProcessed(state.iterations() * solids);
}
// Side 870: 756,900 cells, 1,056,507 solids. Second argument: the options
// none, diagonals, merge, outline, polylines, outline with polylines.
BENCHMARK(BM_TraceSolids)
    ->Args({100, 0})
    ->Args({870, 0})
    ->Args({870, 1})
    ->Args({870, 2})
    ->Args({870, 3})
    ->Args({870, 4})
    ->Args({870, 5})
    ->Unit(benchmark::kMillisecond);

// The picture of vexa-cli --svg of the same grid and of its trace, written to a
// temporary file: beside BM_TraceSolids, what drawing the trace costs.
void BM_SvgPicture(benchmark::State& state) {
  TJGdata JG;
  FillGrid(JG, static_cast<int>(state.range(0)));
  JG.S_Init();
  BuildReplyHeader(JG);
  const TTrace trace = TraceSolids(JG, TraceOptions{});
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "vexa_bench_picture.svg";
  for (auto _ : state) {
    vexa::FileOut out;
    const bool written =
        out.Open(file.u16string()) &&
        vexa_cli::WriteSvg(JG, trace, "", [&out](std::string_view b) { return out.Write(b); }) &&
        out.Commit();
    if (!written) state.SkipWithError("the picture could not be written");
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  std::filesystem::remove(file);
}
BENCHMARK(BM_SvgPicture)->Arg(100)->Arg(870)->Unit(benchmark::kMillisecond);

// Edges of a grid of triangles, each shared edge added twice, in the order a
// tracer meets them.
std::vector<std::array<double, 4>> GridEdges(int side) {
  std::vector<std::array<double, 4>> e;
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const double x0 = i, y0 = j, x1 = i + 1, y1 = j + 1;
      e.push_back({x0, y0, x1, y0});
      e.push_back({x1, y0, x1, y1});
      e.push_back({x1, y1, x0, y0});
      e.push_back({x1, y1, x0, y1});
      e.push_back({x0, y1, x0, y0});
      e.push_back({x0, y0, x1, y1});
    }
  }
  return e;
}

void BM_EdgeListIndexed(benchmark::State& state) {
  const auto edges = GridEdges(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TSenList L;
    L.SetCapacity(edges.size());
    for (const auto& e : edges) L.AddSen(e[0], e[1], e[2], e[3]);
    benchmark::DoNotOptimize(L.SenN);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(edges.size()));
}
BENCHMARK(BM_EdgeListIndexed)->Arg(20)->Arg(60)->Arg(400)->Unit(benchmark::kMillisecond);

// The tracer's own way in: the edges in batches (AddSens).
void BM_EdgeListBatched(benchmark::State& state) {
  const auto grid = GridEdges(static_cast<int>(state.range(0)));
  std::vector<TSenField> edges;
  edges.reserve(grid.size());
  for (const auto& e : grid) edges.push_back(TSenField{e[0], e[1], e[2], e[3], 0});
  for (auto _ : state) {
    TSenList L;
    L.SetCapacity(edges.size());
    L.AddSens(edges.data(), edges.size());
    benchmark::DoNotOptimize(L.SenN);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(edges.size()));
}
BENCHMARK(BM_EdgeListBatched)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EdgeListLinearScan(benchmark::State& state) {
  const auto edges = GridEdges(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TSenList L;
    L.SetCapacity(edges.size());
    for (const auto& e : edges) L.AddSenLinear(e[0], e[1], e[2], e[3]);
    benchmark::DoNotOptimize(L.SenN);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(edges.size()));
}
BENCHMARK(BM_EdgeListLinearScan)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);

// The grid of side 870 as an exchange file, written by the library's own
// solid records after the header a host writes.
bool WriteGridFile(const char* path) {
  TJGdata grid;
  FillGrid(grid, 870);
  TJGdata out;
  out.S_Init();
  out.SendMem(u"hk 0");
  out.SendMem(u"bz");
  out.S_LGrp(0);
  out.S_Lay(0);
  out.S_Col(1, 0);
  for (int32_t i = 0; i < grid.EntSld3N; ++i) {
    const TJwwEntSld3& s = grid.EntSld3[static_cast<size_t>(i)];
    out.S_Solid3(s.x1, s.y1, s.x2, s.y2, s.x3, s.y3);
  }
  for (int32_t i = 0; i < grid.EntSld4N; ++i) {
    const TJwwEntSld4& s = grid.EntSld4[static_cast<size_t>(i)];
    out.S_Solid4(s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4);
  }
  for (int32_t i = 0; i < grid.EntSldCN; ++i) {
    const TJwwEntSldC& s = grid.EntSldC[static_cast<size_t>(i)];
    out.S_SolidC(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.fl);
  }
  using RingWriter = void (TJGdata::*)(double, double, double, double, double, double, double,
                                       double);
  for (const auto& [rings, n, write] :
       {std::tuple{&grid.EntSldO, grid.EntSldON, RingWriter{&TJGdata::S_SolidO}},
        std::tuple{&grid.EntSldG, grid.EntSldGN, RingWriter{&TJGdata::S_SolidG}}}) {
    for (int32_t i = 0; i < n; ++i) {
      const TJwwEntSldD& s = (*rings)[static_cast<size_t>(i)];
      (out.*write)(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.ri);
    }
  }
  const std::string p(path);
  return out.SaveTempFile(std::u16string(p.begin(), p.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* path = std::getenv("VEXA_BENCH_SOLIDS_FILE")) {
    if (!WriteGridFile(path)) {
      std::fprintf(stderr, "%s could not be written\n", path);
      return 1;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
