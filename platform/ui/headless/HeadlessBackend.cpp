// The headless backend: no windows; the form's own values are the state, and
// the functions of Headless.h stand in for the user.
#include <algorithm>

#include "ui/Backend.h"
#include "ui/headless/Headless.h"

namespace vexa::ui {

namespace {

// Simulates a screen and a user in memory. Realise only marks a form as having a window; after
// that the form's own values hold everything. The input functions act on a visible form by noting
// the new focus, bounds or check state on it, then calling the handlers directly. The monitor list
// and the message log are shared by all forms and last as long as the program.
std::vector<Monitor> DefaultMonitors() {
  return {Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
}

// Returned by reference, so that a list assigned by SetMonitors is the one KeepVisible reads next.
std::vector<Monitor>& Screen() {
  static std::vector<Monitor> monitors = DefaultMonitors();
  return monitors;
}

std::vector<headless::ShownMessage>& MessageLog() {
  static std::vector<headless::ShownMessage> log;
  return log;
}

// A token standing for the form's window, so that the portable code knows
// the form is realised.
int realisedToken = 0;

}  // namespace

namespace backend {

void Initialize() {}

// Headless windows have no frame: the window is its client area.
Rect WindowRect(const FormProps& props, int left, int top) {
  return {left, top, left + props.clientWidth, top + props.clientHeight};
}

Rect KeepVisible(const Rect& window) { return KeepOnScreen(window, Screen()); }

// Every form gets the same address: only null or not null counts, and nothing reads through the
// pointer.
void Realise(Form& form) { form.native = &realisedToken; }
void Destroy(Form& form) { form.native = nullptr; }
void Unlink(Control& control) { control.native = nullptr; }
void ShowForm(Form&) {}
void HideForm(Form&) {}
void MoveForm(Form&) {}
void UpdateCaption(Control&) {}
void UpdateChecked(Control&) {}
void ShowMessage(Form* owner, const std::u16string& caption, const std::u16string& text,
                 MessageKind kind) {
  // Only whether there was an owner is kept, so an entry never points to a form that is gone.
  MessageLog().push_back({caption, text, kind, owner != nullptr});
}
int RunLoop(Form&) { return 0; }
void Quit() {}

}  // namespace backend

namespace headless {

namespace {

void Press(Control* control) {
  if (control == nullptr) return;
  // The mark flips before Clicked, so that the click handler reads the new state.
  if (control->Kind() == ControlKind::CheckBox) control->NoteChecked(!control->Checked());
  control->Clicked();
}

void MoveFocus(Form& form, bool forward) {
  const auto stops = form.TabStops();
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), form.ActiveControl());
  size_t i = 0;
  if (it == stops.end()) {
    // With the focus outside the tab stops, Tab starts at the first one and Shift+Tab at the last.
    i = forward ? 0 : stops.size() - 1;
  } else {
    const size_t at = size_t(it - stops.begin());
    // The size is added before 1 is taken off so that the unsigned index cannot wrap: with 3
    // stops, going back from 0 gives (0 + 3 - 1) % 3 = 2.
    i = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
  }
  form.NoteActive(stops[i]);
}

}  // namespace

void Press(Form& form, Key key) {
  if (!form.Visible()) return;
  Control* focus = form.ActiveControl();
  switch (key) {
    case Key::Tab:
      MoveFocus(form, true);
      break;
    case Key::ShiftTab:
      MoveFocus(form, false);
      break;
    case Key::Enter:
      // A focused button takes Enter ahead of the default button.
      if (focus != nullptr && focus->Kind() == ControlKind::Button) {
        Press(focus);
      } else {
        Press(form.DefaultButton());
      }
      break;
    case Key::Escape:
      Press(form.CancelButton());
      break;
    case Key::Space:
      Press(focus);
      break;
  }
}

void PressAlt(Form& form, char16_t letter) {
  if (!form.Visible()) return;
  Control* c = form.FindMnemonic(letter);
  if (c == nullptr) return;
  form.NoteActive(c);
  Press(c);
}

void Click(Control& control) {
  Form& form = control.OwnerForm();
  // A control that is not a tab stop ignores the click, and the focus stays where it was.
  if (!form.Visible() || !control.TabStop()) return;
  form.NoteActive(&control);
  Press(&control);
}

void ClickCloseBox(Form& form) { form.Close(); }

void Drag(Form& form, int left, int top) {
  if (!form.Visible()) return;
  const Rect b = form.BoundsRect();
  // The size is kept: a 300 by 200 form dragged to (50, 60) gets the bounds {50, 60, 350, 260}.
  form.NoteBounds({left, top, left + b.Width(), top + b.Height()});
}

void SetMonitors(std::vector<Monitor> monitors) {
  // An empty list brings back the default monitor, so KeepVisible has at least one to work with.
  Screen() = monitors.empty() ? DefaultMonitors() : std::move(monitors);
}

const std::vector<Monitor>& Monitors() { return Screen(); }

const std::vector<ShownMessage>& Messages() { return MessageLog(); }
void ClearMessages() { MessageLog().clear(); }

}  // namespace headless
}  // namespace vexa::ui
