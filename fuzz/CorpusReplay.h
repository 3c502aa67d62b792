// A fuzz harness's corpus as a regression test: every file of a corpus run
// through the harness's own entry point, so that the checks the fuzzer makes
// hold for every input it has kept (seeds and the inputs of faults once
// found). A violated check aborts inside the harness, as it does when fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace vexa_fuzz {

using HarnessEntry = int (*)(const uint8_t* data, size_t size);

// Runs each regular file below path (or path itself when it is a file), in
// the order of their names, through entry. Returns the number of files run,
// -1 when a file could not be read.
int ReplayCorpus(const std::filesystem::path& path, HarnessEntry entry);

}  // namespace vexa_fuzz
