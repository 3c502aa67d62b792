// The window's behaviour through the headless toolkit: the component table,
// the counts, every way to close it and what each leaves on disk.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "Switches.h"
#include "TextFile.h"

using namespace vexa::ui;
namespace hl = vexa::ui::headless;

namespace {

// A selection of every solid kind, plus kinds that are neither counted nor
// traced: a two-point solid and a second circle solid.
const std::string kSelection =
    "bz\r\n"
    "lg2\r\n"
    "ly5\r\n"
    "lc3\r\n"
    "lt2\r\n"
    "sl 0 0 10 0 10 10\r\n"
    "sl 0 0 10 10 0 10\r\n"
    "sl 20 0 30 0 30 10 20 10\r\n"
    "sc 0 0 5 1 0 0 6.28318530717959 100\r\n"
    "so 0 0 10 1 0 0 0 5\r\n"
    "sg 0 0 10 1 0 0 0 5\r\n"
    "se 0 0 5 1 0 0 1 100\r\n"
    "sl 0 0 1 1\r\n";

// The reply to kSelection after OK without the diagonal option.
const std::string kReply =
    "bz\r\n"
    "lg2\r\n"
    "ly5\r\n"
    "lc3\r\n"
    "lt2\r\n"
    "ci 0 0 5\r\n"
    "ci 0 0 10\r\n"
    "ci 0 0 5\r\n"
    "ci 0 0 10\r\n"
    "ci 0 0 5\r\n"
    "0 0 10 0\r\n"
    "10 0 10 10\r\n"
    "10 10 0 0\r\n"
    "10 10 0 10\r\n"
    "0 10 0 0\r\n"
    "20 0 30 0\r\n"
    "30 0 30 10\r\n"
    "30 10 20 10\r\n"
    "20 10 20 0\r\n";

const std::string kDefaultSettings = "\xEF\xBB\xBF" "50\r\n50\r\n0\r\n";

struct ComponentRow {
  const char16_t* name;
  const char16_t* parent;
  Rect bounds;  // left, top, right, bottom in the parent's client area
  const char16_t* caption;
};

}  // namespace

TEST_F(FormTest, ComponentsAreLaidOutAsDesigned) {
  TForm1 form;
  const FormProps& p = form.Props();
  EXPECT_EQ(form.Name(), u"Form1");
  EXPECT_EQ(p.caption, u"Vexa - Morvane");
  EXPECT_EQ(form.ChildArea(), (Rect{0, 0, 284, 227}));
  EXPECT_EQ(p.color, Rgb(192, 220, 192));
  EXPECT_EQ(p.font.name, u"Tahoma");
  EXPECT_EQ(p.font.height, 13);
  EXPECT_TRUE(p.minimizeBox);
  EXPECT_FALSE(p.maximizeBox);

  const std::vector<ComponentRow> table = {
      {u"Panel1", u"Form1", {0, 0, 284, 186}, u""},
      {u"Panel2", u"Form1", {0, 186, 284, 227}, u""},
      {u"Label1", u"Panel1", {8, 8, 101, 24}, u"三角形ソリッド："},
      {u"Label2", u"Panel1", {8, 32, 101, 48}, u"四角形ソリッド："},
      {u"Label3", u"Panel1", {8, 56, 71, 72}, u"円ソリッド："},
      {u"Label4", u"Panel1", {8, 80, 96, 96}, u"円環ソリッド１："},
      {u"Label5", u"Panel1", {8, 104, 96, 120}, u"円環ソリッド２："},
      {u"LabelA1", u"Panel1", {136, 8, 181, 24}, u""},
      {u"LabelA2", u"Panel1", {136, 32, 181, 48}, u""},
      {u"LabelA3", u"Panel1", {136, 56, 181, 72}, u""},
      {u"LabelA4", u"Panel1", {136, 80, 181, 96}, u""},
      {u"LabelA5", u"Panel1", {136, 104, 181, 120}, u""},
      {u"CheckBox1", u"Panel1", {8, 128, 265, 145}, u"四角形ソリッドの対角線を作図する"},
      {u"Label6", u"Panel1", {8, 152, 265, 168}, u"※ソリッドの区分線を意図的に残します"},
      {u"LabelM", u"Panel1", {1, 169, 283, 185}, u""},
      {u"Button1", u"Panel2", {4, 4, 89, 39}, u"ＯＫ (&Y)"},
      {u"Button2", u"Panel2", {100, 4, 230, 39}, u"キャンセル (&N)"},
  };
  const auto all = form.AllControls();
  ASSERT_EQ(all.size(), 17u);
  for (const ComponentRow& row : table) {
    SCOPED_TRACE(testing::Message() << "table row " << (&row - table.data()));
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const Control* c) { return c->Name() == row.name; });
    ASSERT_NE(it, all.end());
    const Control& c = **it;
    EXPECT_EQ(c.Parent()->Name(), row.parent);
    EXPECT_EQ(c.BoundsRect(), row.bounds);
    EXPECT_EQ(c.Caption(), row.caption);
    EXPECT_EQ(c.ShownColor(), clMoneyGreen);  // labels show on their panel's colour
  }
  EXPECT_EQ(form.Panel1.Props().align, Align::Client);
  EXPECT_EQ(form.Panel2.Props().align, Align::Bottom);
  EXPECT_EQ(form.LabelM.Props().align, Align::Bottom);
  EXPECT_EQ(form.LabelM.Props().alignment, TextAlign::Center);
  EXPECT_EQ(form.Panel1.TabOrder(), 0);
  EXPECT_EQ(form.Panel2.TabOrder(), 1);
  EXPECT_EQ(form.Button1.TabOrder(), 0);
  EXPECT_EQ(form.Button2.TabOrder(), 1);
  EXPECT_EQ(form.TabStops(),
            (std::vector<Control*>{&form.CheckBox1, &form.Button1, &form.Button2}));
  EXPECT_EQ(form.DefaultButton(), &form.Button1);
  EXPECT_EQ(form.CancelButton(), &form.Button2);
  EXPECT_EQ(form.FindMnemonic(u'y'), &form.Button1);
  EXPECT_EQ(form.FindMnemonic(u'N'), &form.Button2);
}

TEST_F(FormTest, ShowCountsTheFiveSolidKinds) {
  Write(Exchange(), kSelection);
  TForm1& form = ShowForm();
  EXPECT_TRUE(form.Visible());
  ASSERT_NE(form.JG, nullptr);
  EXPECT_EQ(form.LabelA1.Caption(), u"2 個");
  EXPECT_EQ(form.LabelA2.Caption(), u"1 個");
  EXPECT_EQ(form.LabelA3.Caption(), u"1 個");
  EXPECT_EQ(form.LabelA4.Caption(), u"1 個");
  EXPECT_EQ(form.LabelA5.Caption(), u"1 個");
  EXPECT_EQ(form.LabelM.Caption(), u"");
  EXPECT_FALSE(form.OKflag);
  EXPECT_EQ(form.AppPath, dir_.u16string() + std::u16string(1, fs::path::preferred_separator));
  EXPECT_EQ(form.DatFile, Settings().u16string());
  EXPECT_EQ(form.ActiveControl(), &form.CheckBox1);
}

// Every way of closing: OK writes the reply, the others leave the exchange
// file as the host wrote it. The store is gone and the settings are saved
// after each.
struct CloseCase {
  const char* name;
  std::function<void(TForm1&)> act;
  bool ok;
};

class CloseTest : public FormTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, WritesReplyOnlyAfterOkAndSettingsAlways) {
  Write(Exchange(), kSelection);
  hl::ClearMessages();
  TForm1& form = ShowForm();
  GetParam().act(form);
  EXPECT_TRUE(hl::Messages().empty());
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.OKflag, GetParam().ok);
  EXPECT_EQ(form.JG, nullptr);
  EXPECT_EQ(Read(Exchange()), GetParam().ok ? kReply : kSelection);
  EXPECT_EQ(Read(Settings()), kDefaultSettings);

  // A closed window takes no more input.
  Write(Exchange(), kSelection);
  hl::Press(form, hl::Key::Enter);
  hl::Click(form.Button1);
  EXPECT_EQ(Read(Exchange()), kSelection);
}

INSTANTIATE_TEST_SUITE_P(
    Form, CloseTest,
    testing::Values(
        CloseCase{"Enter", [](TForm1& f) { hl::Press(f, hl::Key::Enter); }, true},
        CloseCase{"Escape", [](TForm1& f) { hl::Press(f, hl::Key::Escape); }, false},
        CloseCase{"AltY", [](TForm1& f) { hl::PressAlt(f, u'y'); }, true},
        CloseCase{"AltN", [](TForm1& f) { hl::PressAlt(f, u'n'); }, false},
        CloseCase{"ClickOk", [](TForm1& f) { hl::Click(f.Button1); }, true},
        CloseCase{"ClickCancel", [](TForm1& f) { hl::Click(f.Button2); }, false},
        CloseCase{"CloseBox", [](TForm1& f) { hl::ClickCloseBox(f); }, false},
        // Tab from the check box to OK, and on to Cancel: Enter presses the
        // focused button.
        CloseCase{"TabEnter",
                  [](TForm1& f) {
                    hl::Press(f, hl::Key::Tab);
                    hl::Press(f, hl::Key::Enter);
                  },
                  true},
        CloseCase{"TabTabEnter",
                  [](TForm1& f) {
                    hl::Press(f, hl::Key::Tab);
                    hl::Press(f, hl::Key::Tab);
                    hl::Press(f, hl::Key::Enter);
                  },
                  false},
        CloseCase{"ShiftTabSpace",
                  [](TForm1& f) {
                    hl::Press(f, hl::Key::ShiftTab);
                    hl::Press(f, hl::Key::Space);
                  },
                  false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

TEST_F(FormTest, OptionAddsTheDiagonalAndIsRemembered) {
  Write(Exchange(), kSelection);
  TForm1& form = ShowForm();
  hl::Press(form, hl::Key::Space);  // the check box has the focus
  EXPECT_TRUE(form.CheckBox1.Checked());
  hl::Press(form, hl::Key::Enter);  // Enter on the check box is OK
  EXPECT_EQ(Read(Exchange()), kReply + "20 0 30 10\r\n");
  EXPECT_EQ(Read(Settings()), kBom + "50\r\n50\r\n1\r\n");
}

TEST_F(FormTest, ClickingTheCheckBoxTwiceLeavesItOff) {
  Write(Exchange(), kSelection);
  TForm1& form = ShowForm();
  hl::Click(form.CheckBox1);
  hl::Click(form.CheckBox1);
  hl::PressAlt(form, u'Y');
  EXPECT_EQ(Read(Exchange()), kReply);
}

// Without a selection the host's current attributes are the store's starting
// values: layer group 0, layer 0, colour 1, line type 1.
TEST_F(FormTest, NoExchangeFileShowsZerosAndOkWritesTheAttributesOnly) {
  TForm1& form = ShowForm();
  for (const Control* c : {&form.LabelA1, &form.LabelA2, &form.LabelA3, &form.LabelA4,
                           &form.LabelA5}) {
    EXPECT_EQ(c->Caption(), u"0 個");
  }
  hl::Press(form, hl::Key::Enter);
  EXPECT_EQ(Read(Exchange()), "lg0\r\nly0\r\nlc1\r\nlt1\r\n");
  EXPECT_EQ(Read(Settings()), kDefaultSettings);
}

TEST_F(FormTest, SelectionWithoutSolidsGetsTheHostsCurrentAttributes) {
  // UTF-8 with the mark: the reply is UTF-8 too. The width record appears
  // because the file had one.
  Write(Exchange(), kBom + "lg3\r\nlyA\r\nlc4\r\nlt5\r\nlw2\r\nlc7\r\n0 0 1 1\r\nci 0 0 1\r\n");
  TForm1& form = ShowForm();
  EXPECT_EQ(form.LabelA1.Caption(), u"0 個");
  hl::Press(form, hl::Key::Enter);
  EXPECT_EQ(Read(Exchange()), kBom + "lg3\r\nlyA\r\nlc4\r\nlt5\r\nlw2\r\n");
}

TEST_F(FormTest, OkOnAnEmptyFileWritesAttributesAndNoBz) {
  Write(Exchange(), "");
  TForm1& form = ShowForm();
  hl::PressAlt(form, u'Y');
  EXPECT_EQ(Read(Exchange()), "lg0\r\nly0\r\nlc1\r\nlt1\r\n");
}

// A reply that cannot be saved (here a folder holds the exchange file's name)
// is the one case that shows a message: OK would otherwise look as if it had
// worked. Cancel shows nothing, and the settings are saved either way.
TEST_F(FormTest, ReplyThatCannotBeSavedIsReported) {
  fs::create_directory(Exchange());
  hl::ClearMessages();
  hl::Press(ShowForm(), hl::Key::Escape);
  EXPECT_TRUE(hl::Messages().empty());
  hl::Press(ShowForm(), hl::Key::Enter);
  ASSERT_EQ(hl::Messages().size(), 1u);
  EXPECT_EQ(hl::Messages()[0].text,
            u"ソリッドの外形線を書き込めませんでした。\n図面は元のままです。");
  EXPECT_EQ(hl::Messages()[0].kind, MessageKind::Error);
  EXPECT_TRUE(fs::is_directory(Exchange()));
  EXPECT_EQ(Read(Settings()), kDefaultSettings);
  hl::ClearMessages();
}

// --- Switches of the command line ------------------------------------------------

struct SwitchCase {
  const char* name;
  std::vector<std::u16string> args;
  bool merge, outline, colours, join, polylines;
  std::u16string caption;
  bool layers = false;
  // The note under the check box.
  std::u16string note = u"※ソリッドの区分線を意図的に残します";
};

class SwitchTest : public FormTest, public testing::WithParamInterface<SwitchCase> {};

// The label has one line of full-width characters, each as wide as the font
// is high: every caption must fit into its width.
TEST_P(SwitchTest, SetsOptionsAndLabel) {
  const SwitchCase& c = GetParam();
  hl::ClearMessages();
  const TraceOptions options = ReadSwitches(c.args);
  EXPECT_TRUE(hl::Messages().empty());
  EXPECT_EQ(options.merge, c.merge);
  EXPECT_EQ(options.outline, c.outline);
  EXPECT_EQ(options.colours, c.colours);
  EXPECT_EQ(options.join, c.join);
  EXPECT_EQ(options.polylines, c.polylines);
  EXPECT_EQ(options.sourceLayers, c.layers);
  EXPECT_FALSE(options.diagonals);
  form_ = std::make_unique<TForm1>();
  form_->Switches = options;
  form_->Show();
  EXPECT_EQ(form_->LabelM.Caption(), c.caption);
  EXPECT_EQ(form_->Label6.Caption(), c.note);
  EXPECT_LE(static_cast<int>(c.note.size()) * form_->Props().font.height,
            form_->Label6.BoundsRect().Width());
  EXPECT_LE(static_cast<int>(c.caption.size()) * form_->Props().font.height,
            form_->LabelM.BoundsRect().Width());
}

INSTANTIATE_TEST_SUITE_P(
    Form, SwitchTest,
    testing::Values(
        SwitchCase{"None", {}, false, false, false, false, false, u""},
        SwitchCase{"Outline", {u"/outline"}, false, true, false, false, false, u"外形線のみ", false,
                   u"※ソリッドの外形線だけを作図します"},
        SwitchCase{"AllInAnyOrderAndCase",
                   {u"/POLYLINES", u"--Outline", u"/merge"}, true, true, false, false, true,
                   u"重複線を統合・外形線のみ・連続線", false, u"※ソリッドの外形線だけを作図します"},
        SwitchCase{"DashesAndTwice", {u"--merge", u"--MERGE", u"--polylines"}, true, false,
                   false, false, true, u"重複線を統合・連続線"},
        // The colour borders imply the outline: the tracer switches it on, the
        // label names it.
        SwitchCase{"ColoursNameTheOutline", {u"/Colours"}, false, false, true, false, false,
                   u"外形線のみ・色の境界", false, u"※外形線と色の境界だけを作図します"},
        SwitchCase{"Layers", {u"--LAYERS"}, false, false, false, false, false, u"元のレイヤ", true},
        SwitchCase{"Join", {u"--join"}, false, false, false, true, false, u"線の連結"},
        SwitchCase{"FourStillInFull", {u"/join", u"/polylines", u"/colours", u"/outline"},
                   false, true, true, true, true, u"外形線のみ・色の境界・線の連結・連続線", false,
                   u"※外形線と色の境界だけを作図します"},
        SwitchCase{"OutlineJoinLayers", {u"/outline", u"/join", u"/layers"}, false, true, false,
                   true, false, u"外形線のみ・線の連結・元のレイヤ", true,
                   u"※ソリッドの外形線だけを作図します"},
        // All five in full would be 26 characters, wider than the label.
        SwitchCase{"EveryOneInShortWords",
                   {u"/merge", u"/outline", u"/colours", u"/join", u"/polylines"}, true, true,
                   true, true, true, u"重複統合・外形線・色境界・連結・連続線", false,
                   u"※外形線と色の境界だけを作図します"},
        SwitchCase{"TooLongWithoutOutlineGiven",
                   {u"/merge", u"/colours", u"/join", u"/polylines"}, true, false, true, true,
                   true, u"重複統合・外形線・色境界・連結・連続線", false,
                   u"※外形線と色の境界だけを作図します"},
        // All six in short words would be 24 characters.
        SwitchCase{"AllSixInShortestWords",
                   {u"/merge", u"/outline", u"/colours", u"/join", u"/polylines", u"/layers"},
                   true, true, true, true, true, u"統合・外形・色境・連結・連続・元レイヤ", true,
                   u"※外形線と色の境界だけを作図します"}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

TEST_F(FormTest, UnknownSwitchesAreNamedInOneMessageAndIgnored) {
  hl::ClearMessages();
  const TraceOptions options =
      ReadSwitches({u"/outline", u"/merge-overlaps", u"/colour-borders", u"-polylines",
                    u"plan.txt", u"/"});
  EXPECT_TRUE(options.outline);
  EXPECT_FALSE(options.merge);
  EXPECT_FALSE(options.colours);
  EXPECT_FALSE(options.polylines);
  ASSERT_EQ(hl::Messages().size(), 1u);
  const std::u16string& text = hl::Messages()[0].text;
  EXPECT_EQ(hl::Messages()[0].kind, MessageKind::Warning);
  for (const std::u16string_view part :
       {u"「/merge-overlaps」「/colour-borders」「-polylines」「plan.txt」「/」",
        u"/merge　重複線を統合", u"/outline　外形線のみ", u"/colours　色の境界",
        u"/join　線の連結", u"/polylines　連続線", u"/layers　元のレイヤ"}) {
    EXPECT_NE(text.find(part), std::u16string::npos) << vexa::Utf16ToUtf8(part);
  }
  EXPECT_EQ(text.find(u"「/outline」"), std::u16string::npos);
}

// The switches reach the trace on OK; the diagonal of the check box has no
// effect with the outline, and the settings file is as without switches.
TEST_F(FormTest, OkTracesWithTheSwitches) {
  Write(Exchange(), kSelection);
  form_ = std::make_unique<TForm1>();
  form_->Switches = ReadSwitches({u"/outline", u"/polylines"});
  form_->Show();
  hl::Click(form_->CheckBox1);
  hl::Press(*form_, hl::Key::Enter);
  EXPECT_EQ(Read(Exchange()),
            "bz\r\nlg2\r\nly5\r\nlc3\r\nlt2\r\n"
            // The circle and the rings fill the disc of radius 10, which covers
            // the square at the origin up to its far sides: three quarters of the
            // circle are left, and the square's far sides.
            "ci 0 0 10 90 0 1 0\r\n"
            "pl\r\n10 0 10 10\r\n10 10 0 10\r\n#\r\n"
            "pl\r\n20 0 30 0\r\n30 0 30 10\r\n30 10 20 10\r\n20 10 20 0\r\n#\r\n");
  EXPECT_EQ(Read(Settings()), kBom + "50\r\n50\r\n1\r\n");
}
