// The reader fuzzer's seed corpus as a plain test: every file goes through
// the fuzzer's own harness (it reads into a sound store, or the harness
// aborts with the fault), also under compilers without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>

#include "CorpusReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(Corpus, EverySeedReadsIntoASoundStore) {
  const std::filesystem::path dir =
      std::filesystem::path(VEXA_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "reader";
  EXPECT_GT(vexa_fuzz::ReplayCorpus(dir, LLVMFuzzerTestOneInput), 30);
}

}  // namespace
