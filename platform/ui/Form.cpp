// The portable half of the form toolkit: the component tree, docking, tab
// order, mnemonics, showing and closing, and the application object.
#include "ui/Form.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "FileSystem.h"
#include "ui/Backend.h"

namespace vexa::ui {

// --- Screen -------------------------------------------------------------------

bool Overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The far edge is limited first and the near edge last, so the near edge wins when the window does
// not fit. For an area from 0 to 1920 and a window 2000 wide at left 100, min gives -80 and max
// then gives 0.
Rect ClampInto(const Rect& window, const Rect& area) {
  const int w = window.Width();
  const int h = window.Height();
  int left = std::min(window.left, area.right - w);
  int top = std::min(window.top, area.bottom - h);
  left = std::max(left, area.left);
  top = std::max(top, area.top);
  return {left, top, left + w, top + h};
}

namespace {

// Squared distance between two rectangles (0 when they touch or overlap).
int64_t DistanceSquared(const Rect& a, const Rect& b) {
  // For each axis at most one of the two gaps is positive, and 0 wins when the spans meet. The
  // operands are widened before subtracting so that far-apart int coordinates do not overflow.
  const int64_t dx = std::max<int64_t>({0, int64_t{b.left} - a.right, int64_t{a.left} - b.right});
  const int64_t dy = std::max<int64_t>({0, int64_t{b.top} - a.bottom, int64_t{a.top} - b.bottom});
  return dx * dx + dy * dy;
}

}  // namespace

Rect KeepOnScreen(const Rect& window, const std::vector<Monitor>& monitors) {
  if (monitors.empty()) return window;
  for (const Monitor& m : monitors) {
    if (Overlaps(window, m.workArea)) return window;
  }
  const Monitor* nearest = &monitors.front();
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const Monitor& m : monitors) {
    // Distance goes to the whole monitor although the visibility test above uses the work area. A
    // window lying entirely behind a task bar is thus at distance 0 from its own monitor and is
    // clamped back into that one.
    const int64_t d = DistanceSquared(window, m.bounds);
    if (d < best) {
      best = d;
      nearest = &m;
    }
  }
  return ClampInto(window, nearest->workArea);
}

// --- Components ---------------------------------------------------------------

Component::Component(std::u16string name, Component* parent)
    : name_(std::move(name)), parent_(parent) {}

std::vector<Control*> Component::ControlsInTabOrder() const {
  // Sorts a copy: children_ must stay in creation order, because docking in Control::BoundsRect
  // depends on it.
  std::vector<Control*> kids = children_;
  std::stable_sort(kids.begin(), kids.end(), [](const Control* a, const Control* b) {
    return a->TabOrder() < b->TabOrder();
  });
  return kids;
}

Form& Component::OwnerForm() {
  Component* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  // The cast holds because a Control always has a parent, so the root of the tree is a Form.
  return static_cast<Form&>(*c);
}

Control::Control(ControlKind kind, Component& parent, ControlProps props)
    : Component(props.name, &parent),
      kind_(kind),
      props_(std::move(props)),
      caption_(props_.caption),
      checked_(props_.checked) {
  // The parent keeps a plain pointer and the destructor goes back through Parent(), so the parent
  // must outlive the control.
  parent.children_.push_back(this);
}

Control::~Control() {
  if (native != nullptr) backend::Unlink(*this);
  auto& siblings = Parent()->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
}

Rect Control::BoundsRect() const {
  const Rect declared{props_.left, props_.top, props_.left + props_.width,
                      props_.top + props_.height};
  if (props_.align == Align::None) return declared;
  // Bottom-docked siblings take their strips from the bottom of the parent's
  // child area in creation order; a client-docked one gets what is left.
  Rect rest = Parent()->ChildArea();
  // With a child area 300 high and bottom strips of 40 and then 20, the first gets 260 to 300, the
  // second 240 to 260 and a client control 0 to 240. A bottom control returns inside the loop, so
  // only client controls see every strip taken off, even those created later.
  for (const Control* c : Parent()->Controls()) {
    if (c->props_.align != Align::Bottom) continue;
    const Rect strip{rest.left, rest.bottom - c->props_.height, rest.right, rest.bottom};
    if (c == this) return strip;
    rest.bottom = strip.top;
  }
  return rest;
}

Rect Control::ChildArea() const {
  const Rect b = BoundsRect();
  const int bevel = kind_ == ControlKind::Panel ? props_.bevelWidth : 0;
  // Relative to the control itself, not its parent: a 200 by 50 panel with a bevel of 1 gives 1,
  // 1, 199, 49.
  return {bevel, bevel, b.Width() - bevel, b.Height() - bevel};
}

Color Control::ShownColor() const {
  // Climbs until an ancestor has its own colour; the form ends the climb by returning its own.
  return props_.color != clParentColor ? props_.color : Parent()->ShownColor();
}

bool Control::TabStop() const {
  return kind_ == ControlKind::Button || kind_ == ControlKind::CheckBox;
}

char16_t Control::Mnemonic() const {
  if (!TabStop()) return 0;
  // Stopping one short leaves a trailing "&" without a mnemonic and copes with an empty caption.
  // "R&&D &Go" skips the pair and yields G.
  for (size_t i = 0; i + 1 < caption_.size(); ++i) {
    if (caption_[i] != u'&') continue;
    const char16_t c = caption_[i + 1];
    if (c == u'&') {
      ++i;  // "&&" is a literal ampersand
      continue;
    }
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
  }
  return 0;
}

void Control::SetCaption(std::u16string caption) {
  caption_ = std::move(caption);
  // The form's window decides, not the control's; until the form is realised only the stored value
  // changes.
  if (OwnerForm().native != nullptr) backend::UpdateCaption(*this);
}

void Control::SetChecked(bool checked) {
  checked_ = checked;
  if (OwnerForm().native != nullptr) backend::UpdateChecked(*this);
}

void Control::Clicked() {
  // Calling an empty std::function would throw, so a control without a handler is skipped.
  if (OnClick) OnClick(this);
}

// --- Forms ----------------------------------------------------------------------

Form::Form(FormProps props)
    : Component(props.name, nullptr),
      props_(std::move(props)),
      bounds_(backend::WindowRect(props_, props_.left, props_.top)) {}

Form::~Form() {
  // Controls that are members of a derived form are already destroyed here, since derived members
  // go before the base destructor runs.
  if (native != nullptr) backend::Destroy(*this);
}

Rect Form::ChildArea() const { return {0, 0, props_.clientWidth, props_.clientHeight}; }

void Form::Show() {
  if (visible_) return;
  backend::Realise(*this);
  // The handler runs after Realise but before visible_ is set, so a Close() from inside it does
  // nothing.
  if (OnShow) OnShow(this);
  visible_ = true;
  // The focused control is kept when a form is hidden and shown again; only a form without one
  // starts at its first tab stop.
  if (active_ == nullptr) {
    const auto stops = TabStops();
    if (!stops.empty()) active_ = stops.front();
  }
  backend::ShowForm(*this);
}

void Form::Close() {
  if (!visible_ || closing_) return;
  // Keeps a handler that calls Close() itself from firing OnClose again.
  closing_ = true;
  CloseAction action = CloseAction::Hide;
  if (OnClose) OnClose(this, action);
  closing_ = false;
  // Hide and Free take the same path from here: neither deletes the form, which stays with its
  // owner.
  if (action == CloseAction::None) return;
  visible_ = false;
  backend::HideForm(*this);
  Application& app = Application::Instance();
  if (app.MainForm() == this) app.Terminate();
}

void Form::SetPosition(int left, int top) {
  // The size comes from the form's properties, so only the corner changes. This also works before
  // the windows exist, as bounds_ is updated regardless.
  bounds_ = backend::KeepVisible(backend::WindowRect(props_, left, top));
  if (native != nullptr) backend::MoveForm(*this);
}

namespace {

void CollectTabStops(const Component& parent, std::vector<Control*>& out) {
  // Tab orders compare only between siblings: a button with order 5 in a panel with order 0 still
  // comes before the panel's sibling with order 1.
  for (Control* c : parent.ControlsInTabOrder()) {
    if (c->TabStop()) out.push_back(c);
    CollectTabStops(*c, out);
  }
}

void CollectAll(const Component& parent, std::vector<Control*>& out) {
  for (Control* c : parent.Controls()) {
    out.push_back(c);
    CollectAll(*c, out);
  }
}

}  // namespace

std::vector<Control*> Form::TabStops() const {
  std::vector<Control*> out;
  CollectTabStops(*this, out);
  return out;
}

std::vector<Control*> Form::AllControls() const {
  std::vector<Control*> out;
  CollectAll(*this, out);
  return out;
}

Control* Form::DefaultButton() const {
  // If several buttons carry the mark, the first in creation order, depth first, wins.
  for (Control* c : AllControls()) {
    if (c->Kind() == ControlKind::Button && c->Props().isDefault) return c;
  }
  return nullptr;
}

Control* Form::CancelButton() const {
  for (Control* c : AllControls()) {
    if (c->Kind() == ControlKind::Button && c->Props().isCancel) return c;
  }
  return nullptr;
}

Control* Form::FindMnemonic(char16_t letter) const {
  if (letter >= u'a' && letter <= u'z') letter = char16_t(letter - u'a' + u'A');
  for (Control* c : AllControls()) {
    // The letter must not be 0, because Mnemonic() answers 0 for controls that have none.
    if (c->Mnemonic() == letter) return c;
  }
  return nullptr;
}

// --- Application ------------------------------------------------------------------

Application& Application::Instance() {
  static Application app;
  return app;
}

void Application::Initialize() { backend::Initialize(); }

void Application::Adopt(std::unique_ptr<Form> form) {
  // Ownership goes to forms_; mainForm_ only points into it. It is set after the form's
  // constructor has finished, so MainForm() is still null while the first form is being built.
  if (mainForm_ == nullptr) mainForm_ = form.get();
  forms_.push_back(std::move(form));
}

int Application::Run() {
  if (mainForm_ == nullptr) return 0;
  mainForm_->Show();
  // An OnShow handler may already have called Terminate(), in which case the loop is not entered.
  const int rc = terminated_ ? 0 : backend::RunLoop(*mainForm_);
  if (terminated_) {
    // Cleared before the forms are freed so that it never points to a deleted form. Pointers
    // filled in by CreateForm are invalid afterwards. If the loop returns without Terminate(), the
    // forms stay alive.
    mainForm_ = nullptr;
    forms_.clear();
  }
  return rc;
}

void Application::Terminate() {
  terminated_ = true;
  backend::Quit();
}

void Application::ShowMessage(const std::u16string& text, MessageKind kind) {
  // During the main form's OnShow it does not yet count as visible, so a message shown from there
  // has no owner.
  Form* owner = mainForm_ != nullptr && mainForm_->Visible() ? mainForm_ : nullptr;
  backend::ShowMessage(owner, Title, text, kind);
}

std::u16string Application::ExeName() const {
  return exeName_.empty() ? vexa::ProgramPath() : exeName_;
}

}  // namespace vexa::ui
