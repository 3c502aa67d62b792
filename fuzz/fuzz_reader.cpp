// Fuzzer of the exchange-file reader: the input is the whole file, read
// through OpenTempFile (loader, code pages and all); whatever it holds, the
// store must come out sound. A violated invariant aborts with its description.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../tests/reader/StoreInvariants.h"
#include "JwwGaibu.h"

namespace {

// The file the inputs go through: one per process, so that parallel fuzzing
// jobs do not share it, on a memory file system where there is one.
struct InputFile {
  std::filesystem::path path;
  InputFile() {
    std::error_code ec;
    std::filesystem::path dir = "/dev/shm";
    if (!std::filesystem::is_directory(dir, ec)) dir = std::filesystem::temp_directory_path();
    path = dir / ("vexa_fuzz_reader_" + std::to_string(std::random_device{}()) + ".txt");
  }
  ~InputFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

const std::filesystem::path& InputPath() {
  static const InputFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& path = InputPath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return 0;
  }
  TJGdata jg;
  if (!jg.OpenTempFile(path.u16string())) {
    std::fprintf(stderr, "the input file could not be read back\n");
    std::abort();
  }
  const std::string fault = vexa_test::CheckStoreInvariants(jg);
  if (!fault.empty()) {
    std::fprintf(stderr, "store invariant violated: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
