// The headless backend of the form toolkit: forms live in memory only, and
// tests play the user. Keys follow the dialog rules of the win32 backend:
// Tab and Shift+Tab move the focus in tab order, Enter presses the focused
// push button or else the default button, Esc presses the cancel button,
// Space presses the focused control, Alt with a letter presses the control
// with that mnemonic. Input to a form that is not shown is ignored.
#pragma once

#include <string>
#include <vector>

#include "ui/Form.h"

namespace vexa::ui::headless {

enum class Key { Tab, ShiftTab, Enter, Escape, Space };

void Press(Form& form, Key key);
void PressAlt(Form& form, char16_t letter);
// A mouse click on a button or check box (a check box toggles).
void Click(Control& control);
// The window's close box (the same as Alt+F4 or the system menu's Close).
void ClickCloseBox(Form& form);
// The user drags the window to a new place; no screen rule applies.
void Drag(Form& form, int left, int top);

// The message boxes shown so far, oldest first; each was closed at once.
struct ShownMessage {
  std::u16string caption;
  std::u16string text;
  MessageKind kind;
  bool owned;  // shown over the main form
};
const std::vector<ShownMessage>& Messages();
void ClearMessages();

// The screen. Default: one monitor of 1920 x 1080 pixels whose bottom 40
// pixels are a task bar. An empty list restores the default.
void SetMonitors(std::vector<Monitor> monitors);
const std::vector<Monitor>& Monitors();

}  // namespace vexa::ui::headless
