// Helpers of the reader tests: exchange files written to a temporary folder
// and read into a store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "JwwGaibu.h"
#include "StoreInvariants.h"

namespace vexa_test {

inline const std::string kBom = "\xEF\xBB\xBF";

// A file name of its own for the running test, so that test programs and
// cases may run side by side.
inline std::filesystem::path TempPath(const std::string& tag = "") {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "vexa_reader_";
  if (info != nullptr) name += std::string(info->test_suite_name()) + "_" + info->name();
  name += tag + ".txt";
  for (char& c : name)
    if (c == '/') c = '_';
  return std::filesystem::temp_directory_path() / name;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the bytes as an exchange file, reads it into jg and removes it.
inline bool ReadBytes(TJGdata& jg, const std::string& bytes) {
  const std::filesystem::path path = TempPath();
  WriteBytes(path, bytes);
  const bool ok = jg.OpenTempFile(path.u16string());
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return ok;
}

// Reads UTF-8 text (written with the byte order mark, so that its decoding
// does not depend on the machine's code page).
inline bool ReadText(TJGdata& jg, const std::string& text) { return ReadBytes(jg, kBom + text); }

inline std::filesystem::path DataPath(const std::string& name) {
  return std::filesystem::path(VEXA_TEST_DATA) / "reader" / name;
}

}  // namespace vexa_test
