// The settings file beside the program: the window's left and top edge and
// the diagonal option, read when the window is shown and written on closing.
#include <string>
#include <vector>

#include "FormFixture.h"

using namespace vexa::ui;
namespace hl = vexa::ui::headless;

namespace {

// Runs the window against prepared settings files and checks both directions: which position and
// check mark it takes on when shown, and which text it leaves when closed. Order matters, because
// the file must be written before ShowForm and read back only after a closing input. The
// parameterised cases cover parsing and the move onto a visible work area; the later tests change
// the monitors, drag the window or block the file, and the last one calls KeepOnScreen directly.
struct SettingsCase {
  const char* name;
  const char* file;  // nullptr: no settings file
  // Expected after any move onto the screen, so these can differ from the numbers in the file.
  int left, top;
  bool checked;
};

class OpenDatFileTest : public FormTest, public testing::WithParamInterface<SettingsCase> {};

}  // namespace

TEST_P(OpenDatFileTest, AppliesTheSavedValues) {
  const SettingsCase& c = GetParam();
  // A null file leaves the settings absent, while "" creates an empty one; both must end in the
  // defaults.
  if (c.file != nullptr) Write(Settings(), c.file);
  TForm1& form = ShowForm();
  EXPECT_EQ(form.Left(), c.left);
  EXPECT_EQ(form.Top(), c.top);
  EXPECT_EQ(form.CheckBox1.Checked(), c.checked);
}

// Each missing line keeps its own default, so "300" alone gives 300, 50. A line that is present
// but not a number gives 0 instead, not 50. The last function supplies the test names, which must
// be unique.
INSTANTIATE_TEST_SUITE_P(
    Form, OpenDatFileTest,
    testing::Values(
        SettingsCase{"NoFile", nullptr, 50, 50, false},
        SettingsCase{"EmptyFile", "", 50, 50, false},
        SettingsCase{"Utf8", "\xEF\xBB\xBF" "120\r\n240\r\n1\r\n", 120, 240, true},
        SettingsCase{"AnsiLf", "120\n240\n0\n", 120, 240, false},
        SettingsCase{"TwoLines", "300\r\n200\r\n", 300, 200, false},
        SettingsCase{"OneLine", "300\r\n", 300, 50, false},
        SettingsCase{"NotANumberIsZero", "abc\r\n70\r\n", 0, 70, false},
        SettingsCase{"TrueTicks", "10\r\n20\r\ntrue\r\n", 10, 20, true},
        SettingsCase{"OneTicks", "10\r\n20\r\n1\r\n", 10, 20, true},
        SettingsCase{"OtherTextLeavesItOff", "10\r\n20\r\nyes\r\n", 10, 20, false},
        SettingsCase{"FurtherLinesIgnored", "10\r\n20\r\n1\r\n999\r\nx\r\n", 10, 20, true},
        SettingsCase{"Negative", "-100\r\n20\r\n", -100, 20, false},
        // Out of sight on the default screen (1920 x 1080, task bar 40 px):
        // moved onto it; a window partly visible stays where it was.
        SettingsCase{"FarRightBelow", "5000\r\n5000\r\n", 1920 - 284, 1040 - 227, false},
        SettingsCase{"FarLeft", "-3000\r\n100\r\n", 0, 100, false},
        SettingsCase{"PartlyVisible", "1900\r\n-200\r\n", 1900, -200, false},
        SettingsCase{"OnlyOnTheTaskBar", "100\r\n1040\r\n", 100, 1040 - 227, false}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

TEST_F(FormTest, FirstRunWritesTheDefaultsFile) {
  TForm1& form = ShowForm();
  hl::Press(form, hl::Key::Escape);
  // The mark EF BB BF, then 50, 50 and 0 as ASCII digits, each line ended by 0D 0A.
  const std::string expected = "\xEF\xBB\xBF\x35\x30\x0D\x0A\x35\x30\x0D\x0A\x30\x0D\x0A";
  EXPECT_EQ(Read(Settings()), expected);
}

TEST_F(FormTest, SavesWhereTheUserLeftTheWindow) {
  Write(Settings(), "10\r\n20\r\n1\r\n");
  TForm1& form = ShowForm();
  // Saving does not clamp: -700 and 3000 are stored as they are, although showing the window there
  // again would move it.
  hl::Drag(form, -700, 3000);  // the user may put it anywhere
  hl::Click(form.CheckBox1);
  hl::ClickCloseBox(form);
  EXPECT_EQ(Read(Settings()), kBom + "-700\r\n3000\r\n0\r\n");
}

TEST_F(FormTest, SecondMonitorPositionIsKept) {
  hl::SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                   {{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}}});
  Write(Settings(), "-1000\r\n300\r\n");
  TForm1& form = ShowForm();
  EXPECT_EQ(form.Left(), -1000);
  EXPECT_EQ(form.Top(), 300);
}

// Each axis is clamped by itself: -2000 becomes 0 while 500 stays, since 500 + 227 still fits into
// the height of 1040.
TEST_F(FormTest, WindowOfARemovedMonitorComesToTheNearestOne) {
  hl::SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                   {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}}});
  Write(Settings(), "-2000\r\n500\r\n");
  TForm1& form = ShowForm();
  EXPECT_EQ(form.Left(), 0);
  EXPECT_EQ(form.Top(), 500);
  // Destroys the first window, so the reference form must not be used from here on.
  form_.reset();

  Write(Settings(), "4000\r\n1500\r\n");
  TForm1& again = ShowForm();
  EXPECT_EQ(again.Left(), 3200 - 284);
  EXPECT_EQ(again.Top(), 1024 - 227);
}

TEST_F(FormTest, SettingsFileThatIsAFolderIsNeitherReadNorReplaced) {
  fs::create_directory(Settings());
  TForm1& form = ShowForm();
  EXPECT_EQ(form.Left(), 50);
  hl::Press(form, hl::Key::Escape);
  EXPECT_TRUE(fs::is_directory(Settings()));
}

// Right and bottom edges are exclusive, so a window whose top is 90 does not overlap a work area
// ending at 90 and moves up to 70. The size is kept even when it does not fit: the 200 x 200
// window gets the area's left and top edge, 100 and 0, and hangs over the other two sides.
TEST(KeepOnScreen, MovesOnlyWindowsOutOfSight) {
  const std::vector<Monitor> two = {{{0, 0, 100, 100}, {0, 0, 100, 90}},
                                    {{100, 0, 200, 50}, {100, 0, 200, 50}}};
  struct Row {
    Rect in, out;
  };
  const std::vector<Row> rows = {
      {{10, 10, 30, 30}, {10, 10, 30, 30}},      // inside
      {{90, 80, 110, 100}, {90, 80, 110, 100}},  // one corner pixel inside
      {{0, 90, 20, 110}, {0, 70, 20, 90}},       // touching the work area only
      {{150, 60, 170, 80}, {150, 30, 170, 50}},  // below the small monitor
      {{-50, 10, -30, 30}, {0, 10, 20, 30}},     // left of the first
      {{300, 300, 500, 500}, {100, 0, 300, 200}},  // larger than the area
  };
  for (const Row& r : rows) {
    const Rect got = KeepOnScreen(r.in, two);
    EXPECT_EQ(got, r.out) << r.in.left << "," << r.in.top << " -> " << got.left << ","
                          << got.top;
  }
  // With no monitors there is nothing to move to, and the rectangle comes back unchanged.
  EXPECT_EQ(KeepOnScreen({-50, 10, -30, 30}, {}), (Rect{-50, 10, -30, 30}));
}
