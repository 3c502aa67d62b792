// The form toolkit's own rules that TForm1 does not exercise.
#include <gtest/gtest.h>

#include "ui/Form.h"
#include "ui/headless/Headless.h"

using namespace vexa::ui;
namespace hl = vexa::ui::headless;

// Builds small forms straight from the toolkit's classes and drives them with headless input,
// checking closing, access keys, docking and message boxes. Controls attach to the parent given to
// their constructor, and shown messages collect in one shared list that has to be cleared around a
// test.
TEST(Toolkit, CloseHandlerCanKeepTheFormOpen) {
  Form form({.name = u"F", .clientWidth = 100, .clientHeight = 50});
  int closes = 0;
  form.OnClose = [&](Component*, CloseAction& action) {
    // Only the first close is refused; the second leaves action at its default, which closes the
    // form.
    if (++closes == 1) action = CloseAction::None;
  };
  form.Show();
  hl::ClickCloseBox(form);
  EXPECT_TRUE(form.Visible());
  hl::ClickCloseBox(form);
  EXPECT_FALSE(form.Visible());
  hl::ClickCloseBox(form);  // closed: no further event
  EXPECT_EQ(closes, 2);
}

// Bottom panels stack upwards in creation order: 30 high gives 70 to 100, the next 20 gives 50 to
// 70. The client panel takes what remains, although it was created first.
TEST(Toolkit, MnemonicsAndDocking) {
  Form form({.name = u"F", .clientWidth = 200, .clientHeight = 100});
  Panel top(form, {.name = u"Top", .align = Align::Client});
  Panel bottom(form, {.name = u"Bottom", .height = 30, .align = Align::Bottom});
  Panel lower(form, {.name = u"Lower", .height = 20, .align = Align::Bottom});
  // A doubled && is a literal ampersand, so the key comes from the later &c.
  Button plain(bottom, {.name = u"B1", .caption = u"Fish && &chips"});
  Button none(bottom, {.name = u"B2", .caption = u"A&&B"});
  CheckBox box(top, {.name = u"C", .caption = u"&x"});
  Label label(top, {.name = u"L", .caption = u"&z"});
  EXPECT_EQ(plain.Mnemonic(), u'C');
  EXPECT_EQ(none.Mnemonic(), 0);
  EXPECT_EQ(box.Mnemonic(), u'X');
  EXPECT_EQ(label.Mnemonic(), 0);  // labels take no focus
  EXPECT_EQ(bottom.BoundsRect(), (Rect{0, 70, 200, 100}));
  EXPECT_EQ(lower.BoundsRect(), (Rect{0, 50, 200, 70}));
  EXPECT_EQ(top.BoundsRect(), (Rect{0, 0, 200, 50}));
  EXPECT_EQ(top.ChildArea(), (Rect{1, 1, 199, 49}));

  form.Show();
  hl::PressAlt(form, u'x');
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(form.ActiveControl(), &box);
}

TEST(Toolkit, MessageBoxTakesTheApplicationTitle) {
  Application& app = Application::Instance();
  const std::u16string title = app.Title;
  app.Title.assign(1, u'T');  // (a literal here trips a false -Werror=restrict of g++ 12)
  hl::ClearMessages();
  app.ShowMessage(u"text", MessageKind::Error);
  // Restored before the assertions, since a failing ASSERT_EQ leaves the test at once.
  app.Title = title;
  ASSERT_EQ(hl::Messages().size(), 1u);
  const hl::ShownMessage& m = hl::Messages()[0];
  EXPECT_EQ(m.caption, u"T");
  EXPECT_EQ(m.text, u"text");
  EXPECT_EQ(m.kind, MessageKind::Error);
  EXPECT_FALSE(m.owned);  // no main form shown
  hl::ClearMessages();
}
