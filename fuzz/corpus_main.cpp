// replay_NAME CORPUS...: the corpus of the harness fuzz_NAME run through it
// without libFuzzer, with any compiler. Exit status 0 when every file passed
// the harness's checks (a failed check aborts), 1 when a corpus was missing,
// empty or unreadable.
#include <cstdio>

#include "CorpusReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS...\n", argv[0]);
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    const int files = vexa_fuzz::ReplayCorpus(argv[i], LLVMFuzzerTestOneInput);
    if (files <= 0) {
      std::fprintf(stderr, "%s: no corpus files could be read\n", argv[i]);
      return 1;
    }
    std::printf("%s: %d files passed\n", argv[i], files);
  }
  return 0;
}
