// A fresh folder per test, removed with everything in it afterwards, and small
// helpers to put bytes into files and read them back.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#ifdef _WIN32
#include <process.h>
#define VEXA_TEST_PID _getpid()
#else
#include <unistd.h>
#define VEXA_TEST_PID getpid()
#endif

namespace vexa {
namespace fs = std::filesystem;
}

namespace vexa::test {

// A derived fixture that overrides TearDown must call this one as well, or its folder stays
// behind.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Shared by all tests of the process; with the process id it keeps parallel runs apart, as in
    // vexa-platform-4711-0-FileExists.
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("vexa-platform-" + std::to_string(VEXA_TEST_PID) + "-" +
            std::to_string(counter++) + "-" + info->name());
    // A process id can recur, so leftovers go first; create_directories returns true only if it
    // made the folder.
    fs::remove_all(dir_);
    ASSERT_TRUE(fs::create_directories(dir_));
  }
  void TearDown() override {
    std::error_code ec;
    // Without write permission on the folder its entries could not be removed. The error code
    // keeps a failed cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // Names are UTF-8 on every platform; a plain narrow string would be read in the code page on
  // Windows.
  fs::path Path(const std::string& name) const { return dir_ / fs::u8path(name); }
  std::u16string U16(const std::string& name) const { return Path(name).u16string(); }

  static void WriteBytes(const fs::path& p, const std::string& bytes) {
    // Binary mode keeps Windows from turning \n into \r\n.
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good());
  }
  static std::string ReadBytes(const fs::path& p) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // The names in the test's folder.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const auto u8 = e.path().filename().u8string();
      names.insert(std::string(u8.begin(), u8.end()));
    }
    return names;
  }

  fs::path dir_;
};

}  // namespace vexa::test
