// Files and the Esc key: the MyFunc front over the platform services.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Keyboard.h"
#include "MyFunc.h"

namespace fs = std::filesystem;

namespace {

class MyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vexa_myfunc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Creates a file in the test folder and returns its full name.
  std::u16string MakeFile(const std::u16string& name) {
    const fs::path p = dir_ / fs::path(name);
    std::ofstream(p, std::ios::binary) << "x";
    return p.u16string();
  }
  std::u16string Name(const std::u16string& name) const { return (dir_ / fs::path(name)).u16string(); }

  fs::path dir_;
};

TEST_F(MyFileTest, ExistsOnlyForFiles) {
  const std::u16string file = MakeFile(u"JWC_TEMP.TXT");
  EXPECT_TRUE(MyFileExists(file));
  EXPECT_FALSE(MyFileExists(Name(u"missing.txt")));
  EXPECT_FALSE(MyFileExists(dir_.u16string()));  // a folder is not a file
  EXPECT_FALSE(MyFileExists(u""));
}

TEST_F(MyFileTest, DeletesAFileOnce) {
  const std::u16string file = MakeFile(u"\u56F3\u9762.txt");  // a non-ASCII name
  ASSERT_TRUE(MyFileExists(file));
  EXPECT_TRUE(MyDeleteFile(file));
  EXPECT_FALSE(MyFileExists(file));
  EXPECT_FALSE(MyDeleteFile(file));  // already gone
  EXPECT_FALSE(MyDeleteFile(u""));
  EXPECT_FALSE(MyDeleteFile(Name(u"missing.txt")));
}

TEST(MyEscPressed, FollowsTheKeyState) {
  vexa::SetEscKeyProbe([] { return true; });
  EXPECT_TRUE(MyEscPressed());
  vexa::SetEscKeyProbe([] { return false; });
  EXPECT_FALSE(MyEscPressed());
  vexa::SetEscKeyProbe(nullptr);
}

}  // namespace
