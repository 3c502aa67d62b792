// Replays a corpus through a harness; see CorpusReplay.h.
#include "CorpusReplay.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace vexa_fuzz {

int ReplayCorpus(const std::filesystem::path& path, HarnessEntry entry) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    for (const auto& item : std::filesystem::recursive_directory_iterator(path, ec))
      if (item.is_regular_file()) files.push_back(item.path());
    if (ec) return -1;
  } else {
    files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return -1;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Named before it runs, so that the file of a failed check shows beside
    // the harness's report.
    std::fprintf(stderr, "%s\n", file.string().c_str());
    entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  return static_cast<int>(files.size());
}

}  // namespace vexa_fuzz
