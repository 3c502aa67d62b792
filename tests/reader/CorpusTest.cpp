// The reader fuzzer's seed corpus as a plain test: every file reads into a
// sound store, also under compilers without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>

#include "ReaderTestUtil.h"

namespace {

TEST(Corpus, EverySeedReadsIntoASoundStore) {
  const std::filesystem::path dir =
      std::filesystem::path(VEXA_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "reader";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    TJGdata jg;
    EXPECT_TRUE(jg.OpenTempFile(entry.path().u16string())) << entry.path();
    EXPECT_EQ(vexa_test::CheckStoreInvariants(jg), "") << entry.path();
    ++files;
  }
  EXPECT_GT(files, 30);
}

}  // namespace
