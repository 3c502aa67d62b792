// What a backend of the form toolkit provides. Exactly one backend is linked
// into a program (win32 or headless); Form.cpp calls these.
#pragma once

#include "ui/Form.h"

namespace vexa::ui::backend {

void Initialize();
// The outer window rectangle of a form whose client area starts at the
// form's client size, for a window placed at (left, top).
Rect WindowRect(const FormProps& props, int left, int top);
// The screen rule of Form::SetPosition.
Rect KeepVisible(const Rect& window);

// Creates the form's windows (hidden) unless they exist.
void Realise(Form& form);
// Releases them.
void Destroy(Form& form);
// A control is going away before its form's windows: its window must no
// longer reach it.
void Unlink(Control& control);
void ShowForm(Form& form);
void HideForm(Form& form);
void MoveForm(Form& form);
void UpdateCaption(Control& control);
void UpdateChecked(Control& control);

// A modal message box owned by the form (none: no owner).
void ShowMessage(Form* owner, const std::u16string& caption, const std::u16string& text,
                 MessageKind kind);

// Runs the message loop of the shown main form until Quit.
int RunLoop(Form& mainForm);
void Quit();

}  // namespace vexa::ui::backend
