// A TForm1 in a folder of its own: the program's path points into a fresh
// temporary folder, where the tests put the exchange file and the settings
// file and read back what the form wrote.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

#include "Unit1.h"
#include "ui/Form.h"
#include "ui/headless/Headless.h"

namespace fs = std::filesystem;

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = fs::temp_directory_path() / ("vexa_form_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    vexa::ui::Application::Instance().SetExeName((dir_ / "Vexa.exe").u16string());
  }

  void TearDown() override {
    form_.reset();
    vexa::ui::Application::Instance().SetExeName(u"");
    vexa::ui::headless::SetMonitors({});
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path Exchange() const { return dir_ / "JWC_TEMP.TXT"; }
  fs::path Settings() const { return dir_ / "Vexa.dat"; }

  static void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Creates and shows the form, as the program does after start-up.
  TForm1& ShowForm() {
    form_ = std::make_unique<TForm1>();
    form_->Show();
    return *form_;
  }

  fs::path dir_;
  std::unique_ptr<TForm1> form_;
};

namespace vexa::ui {
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
}  // namespace vexa::ui

inline const std::string kBom = "\xEF\xBB\xBF";
