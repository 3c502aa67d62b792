// Throughput of the exchange-file reader on a large selection, beside `wc -w`
// on the same file in the same run.
//
// The program writes an exchange file of a million mixed records (about 80 MB:
// lines, circles, arcs, texts, points, solids of every kind, dimensions and the
// attribute records between them, numbers with up to 15 significant digits as
// the host writes them) to the temporary folder, then times
//   - BM_Read: a new store reading the file (OpenTempFile), the whole job;
//   - BM_ForEachLine: only the platform's line reader, as the reader uses it
//     (bytes to UTF-16 lines, each handed on and dropped);
//   - BM_LoadLines: the platform's loader that keeps every line as a string;
//   - BM_WcW: `wc -w` on the file, as the yardstick of one pass over the text.
// Bytes per second are the file's size over the time. VEXA_BENCH_RECORDS sets
// another number of records.
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "JwwGaibu.h"
#include "TextFile.h"

namespace {

std::filesystem::path g_file;
int64_t g_size = 0;

class Numbers {
 public:
  // Coordinates of a drawing: mostly reals with many digits, some integers.
  std::string Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    const uint64_t r = state_ >> 11;
    char buf[40];
    if (r % 5 == 0) {
      std::snprintf(buf, sizeof buf, "%d", static_cast<int>(r % 20000) - 10000);
    } else {
      const double v = (static_cast<double>(r % 100000000) / 10000.0 - 5000.0) * 1.000000123;
      std::snprintf(buf, sizeof buf, "%.15g", v);
    }
    return buf;
  }
  uint64_t Small(uint64_t n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return (state_ >> 33) % n;
  }

 private:
  uint64_t state_ = 0x853C49E6748FEA9BULL;
};

std::string Values(Numbers& num, int n) {
  std::string s;
  // Appended piece by piece: `" " + Next()` inserts at the front of a
  // temporary, where GCC 12 at -O3 warns of an overlapping copy (-Wrestrict)
  // that cannot happen.
  for (int i = 0; i < n; ++i) {
    s += ' ';
    s += num.Next();
  }
  return s;
}

// Writes the test file and returns its size in bytes.
int64_t WriteSelection(const std::filesystem::path& path, int records) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "\xEF\xBB\xBF" << "file=C:\\JWW\\bench.jww\r\nhk 0\r\nhzs 841 594\r\nbz\r\n"
      << "hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n"
      << "lg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\n";
  Numbers num;
  std::string chunk;
  for (int i = 0; i < records; ++i) {
    const uint64_t kind = num.Small(100);
    if (kind < 30) {
      chunk += Values(num, 4).substr(1);
    } else if (kind < 38) {
      chunk += "ci" + Values(num, 3);
    } else if (kind < 43) {
      chunk += "ci" + Values(num, 7);
    } else if (kind < 48) {
      chunk += "ch" + Values(num, 4) + " \"\xE6\x96\x87\xE5\xAD\x97 text " + std::to_string(i);
    } else if (kind < 50) {
      chunk += "pt" + Values(num, 2);
    } else if (kind < 65) {
      chunk += "sl" + Values(num, 6);
    } else if (kind < 80) {
      chunk += "sl" + Values(num, 8);
    } else if (kind < 84) {
      chunk += "sc" + Values(num, 7) + " 100";
    } else if (kind < 87) {
      chunk += "so" + Values(num, 8);
    } else if (kind < 89) {
      chunk += "sg" + Values(num, 8);
    } else if (kind < 91) {
      chunk += "msg\r\n" + Values(num, 4).substr(1) + "\r\ncs" + Values(num, 4) + " \"1000";
    } else if (kind < 93) {
      chunk += "pl\r\n" + Values(num, 4).substr(1) + "\r\n" + Values(num, 4).substr(1) +
               "\r\n#";
    } else if (kind < 96) {
      chunk += "lc" + std::to_string(num.Small(9) + 1);
    } else if (kind < 98) {
      chunk += "lc10 " + std::to_string(num.Small(16777216));
    } else {
      chunk += "ly" + std::to_string(num.Small(10));
    }
    chunk += "\r\n";
    if (chunk.size() > (1 << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
  out.close();
  return static_cast<int64_t>(std::filesystem::file_size(path));
}

void BM_Read(benchmark::State& state) {
  for (auto _ : state) {
    TJGdata jg;
    jg.OpenTempFile(g_file.u16string());
    benchmark::DoNotOptimize(jg.EntN);
  }
  state.SetBytesProcessed(state.iterations() * g_size);
}

void BM_ForEachLine(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t units = 0;
    bool bom = false;
    vexa::ForEachTextLine(g_file.u16string(), bom,
                          [&](std::u16string_view line) { units += line.size(); });
    benchmark::DoNotOptimize(units);
  }
  state.SetBytesProcessed(state.iterations() * g_size);
}

void BM_LoadLines(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::u16string> lines;
    bool bom = false;
    vexa::LoadTextLines(g_file.u16string(), lines, bom);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(state.iterations() * g_size);
}

void BM_WcW(benchmark::State& state) {
  const std::string command = "wc -w '" + g_file.string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("wc -w failed");
  }
  state.SetBytesProcessed(state.iterations() * g_size);
}

}  // namespace

int main(int argc, char** argv) {
  int records = 1000000;
  if (const char* n = std::getenv("VEXA_BENCH_RECORDS")) records = std::atoi(n);
  // VEXA_BENCH_FILE names the file to write and keeps it afterwards (for
  // profiling the reader on it); by default it is a temporary file.
  const char* keep = std::getenv("VEXA_BENCH_FILE");
  g_file = keep ? std::filesystem::path(keep)
                : std::filesystem::temp_directory_path() / "vexa_bench_reader.txt";
  g_size = WriteSelection(g_file, records);
  std::fprintf(stderr, "exchange file: %d records, %.1f MB\n", records, g_size / 1e6);

  benchmark::RegisterBenchmark("BM_Read", BM_Read)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("BM_ForEachLine", BM_ForEachLine)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_LoadLines", BM_LoadLines)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_WcW", BM_WcW)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!keep) std::filesystem::remove(g_file);
  return 0;
}
