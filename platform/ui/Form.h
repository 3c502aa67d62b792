// The small form toolkit: an application object, fixed-size forms with panels,
// labels, push buttons and check boxes at fixed pixel positions.
//
// A form is written in portable code as a description: every component is a
// member built from a small struct of properties and registers itself with its
// parent; events are std::function callbacks. The values live here. A backend
// realises them (win32: real windows; headless: nothing but these values,
// driven by tests) and copies the user's changes back: the check box state,
// the window position, the focused control.
//
// Positions and sizes are pixels, never scaled with the screen's resolution.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa::ui {

// A colour as 0x00BBGGRR: red in the low byte.
using Color = uint32_t;
constexpr Color Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
constexpr Color clMoneyGreen = Rgb(192, 220, 192);
// A control of this colour shows its parent's colour.
constexpr Color clParentColor = 0xFF000000u;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A monitor of the screen: its whole area and the part not covered by task
// bars (virtual-screen pixels).
struct Monitor {
  Rect bounds;
  Rect workArea;
};

// The rectangles share at least one pixel.
bool Overlaps(const Rect& a, const Rect& b);
// The window moved (not resized) so that it lies inside the area; a window
// larger than the area keeps its left or top edge on the area's.
Rect ClampInto(const Rect& window, const Rect& area);
// Where a window must go so that the user can see it: unchanged when it shares
// a pixel with any monitor's work area; otherwise clamped into the work area
// of the monitor nearest to it (ties go to the first). No monitors: unchanged.
Rect KeepOnScreen(const Rect& window, const std::vector<Monitor>& monitors);

struct FontDesc {
  std::u16string name = u"Tahoma";
  int height = 13;  // character height in pixels (without internal leading)
};

enum class ControlKind { Panel, Label, Button, CheckBox };
// Docking inside the parent: Bottom takes the full width at the bottom of
// what is left, Client takes all that is left after the docked siblings.
enum class Align { None, Bottom, Client };
enum class TextAlign { Left, Center };
// What happens after the close event: None keeps the form open, Hide (the
// default) and Free close it; a closed main form ends the program.
enum class CloseAction { None, Hide, Free };

class Form;
class Control;

// The base of forms and controls: a name, a parent and the children.
class Component {
 public:
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  const std::u16string& Name() const { return name_; }
  Component* Parent() const { return parent_; }
  // Children in creation order.
  const std::vector<Control*>& Controls() const { return children_; }
  // Children in tab order (creation order among equal tab orders).
  std::vector<Control*> ControlsInTabOrder() const;
  // The area the children are placed in, in this component's own client
  // coordinates (a panel's bevel is not part of it).
  virtual Rect ChildArea() const = 0;
  // The colour it shows, its parent's when it has none of its own.
  virtual Color ShownColor() const = 0;
  Form& OwnerForm();

  void* native = nullptr;  // the backend's window

 protected:
  Component(std::u16string name, Component* parent);

 private:
  friend class Control;
  std::u16string name_;
  Component* parent_;
  std::vector<Control*> children_;
};

using NotifyEvent = std::function<void(Component* Sender)>;
using CloseEvent = std::function<void(Component* Sender, CloseAction& Action)>;

// The properties of one control, as a form description gives them.
struct ControlProps {
  std::u16string name{};
  int left = 0, top = 0, width = 0, height = 0;  // in the parent's child area
  std::u16string caption{};  // "&" marks the mnemonic letter of buttons
  Align align = Align::None;
  TextAlign alignment = TextAlign::Left;
  Color color = clParentColor;
  int tabOrder = 0;        // among the parent's children
  bool isDefault = false;  // push button pressed by Enter
  bool isCancel = false;   // push button pressed by Esc
  bool checked = false;    // check box
  int bevelWidth = 1;      // panels: a raised bevel of this width
};

class Control : public Component {
 public:
  Control(ControlKind kind, Component& parent, ControlProps props);
  ~Control() override;

  ControlKind Kind() const { return kind_; }
  const ControlProps& Props() const { return props_; }
  // Position and size in the parent's client coordinates, after docking.
  Rect BoundsRect() const;
  Rect ChildArea() const override;
  Color ShownColor() const override;
  int TabOrder() const { return props_.tabOrder; }
  // Push buttons and check boxes take the focus.
  bool TabStop() const;
  // The upper-case mnemonic letter of a button or check box, 0 if none.
  char16_t Mnemonic() const;

  const std::u16string& Caption() const { return caption_; }
  void SetCaption(std::u16string caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

  NotifyEvent OnClick;

  // For backends: the user clicked (a check box's new state already noted).
  void NoteChecked(bool checked) { checked_ = checked; }
  void Clicked();

 private:
  ControlKind kind_;
  ControlProps props_;
  std::u16string caption_;
  bool checked_;
};

struct Panel : Control {
  Panel(Component& parent, ControlProps props)
      : Control(ControlKind::Panel, parent, std::move(props)) {}
};
struct Label : Control {
  Label(Component& parent, ControlProps props)
      : Control(ControlKind::Label, parent, std::move(props)) {}
};
struct Button : Control {
  Button(Component& parent, ControlProps props)
      : Control(ControlKind::Button, parent, std::move(props)) {}
};
struct CheckBox : Control {
  CheckBox(Component& parent, ControlProps props)
      : Control(ControlKind::CheckBox, parent, std::move(props)) {}
};

// A form: a top-level window with a single fixed border, a caption and a
// system menu, never resized.
struct FormProps {
  std::u16string name{};
  std::u16string caption{};
  int left = 0, top = 0;  // design position of the window
  int clientWidth = 0, clientHeight = 0;
  Color color = clMoneyGreen;
  FontDesc font{};
  bool minimizeBox = true;
  bool maximizeBox = false;
};

class Form : public Component {
 public:
  explicit Form(FormProps props);
  ~Form() override;

  const FormProps& Props() const { return props_; }
  Rect ChildArea() const override;
  Color ShownColor() const override { return props_.color; }

  NotifyEvent OnShow;
  CloseEvent OnClose;

  // Shows the form: creates its windows, fires OnShow, makes it visible and
  // focuses the first control in tab order.
  void Show();
  // Closes the form as the close box does: fires OnClose with Hide; unless
  // the handler answers None the form is hidden, and a closed main form ends
  // the application's message loop. Nothing happens when it is not shown.
  void Close();
  bool Visible() const { return visible_; }

  // The window's outer rectangle on the screen.
  const Rect& BoundsRect() const { return bounds_; }
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  // Moves the window's top-left corner; a position that would put the window
  // out of sight on every monitor is moved onto the nearest one.
  void SetPosition(int left, int top);

  // Controls that take the focus, in tab order (depth first by tab order).
  std::vector<Control*> TabStops() const;
  Control* ActiveControl() const { return active_; }
  Control* DefaultButton() const;
  Control* CancelButton() const;
  // The first visible button or check box whose mnemonic is the letter.
  Control* FindMnemonic(char16_t letter) const;

  // For backends.
  void NoteBounds(const Rect& bounds) { bounds_ = bounds; }
  void NoteActive(Control* control) { active_ = control; }
  // Every control in creation order, depth first.
  std::vector<Control*> AllControls() const;

 private:
  FormProps props_;
  Rect bounds_;
  bool visible_ = false;
  bool closing_ = false;
  Control* active_ = nullptr;
};

// The icon of a message box.
enum class MessageKind { Information, Warning, Error };

// The application object: title, taskbar button, the forms and the message
// loop. One per program.
class Application {
 public:
  static Application& Instance();

  // Prepares the backend (common controls, window class).
  void Initialize();
  // The main form gets its own taskbar button.
  bool MainFormOnTaskBar = false;
  // The program's name where the system shows it; the main form's window
  // takes it when its own caption is empty.
  std::u16string Title;

  // Creates a form owned by the application; the first one becomes the main
  // form.
  template <class F>
  void CreateForm(F*& ref) {
    auto form = std::make_unique<F>();
    ref = form.get();
    Adopt(std::move(form));
  }
  Form* MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until it closes; the
  // forms are freed then. (The headless backend has no loop: it returns
  // after showing the form, and the caller drives it.)
  int Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Shows a modal message box with an OK button, the application's title as
  // its caption and the icon of the kind, over the main form when it is
  // shown. Returns when the user has closed it.
  void ShowMessage(const std::u16string& text, MessageKind kind = MessageKind::Information);

  // The full path of the program's file. Tests replace it with SetExeName;
  // an empty name restores the real one.
  std::u16string ExeName() const;
  void SetExeName(std::u16string path) { exeName_ = std::move(path); }

 private:
  Application() = default;
  void Adopt(std::unique_ptr<Form> form);

  std::vector<std::unique_ptr<Form>> forms_;
  Form* mainForm_ = nullptr;
  bool terminated_ = false;
  std::u16string exeName_;
};

}  // namespace vexa::ui
