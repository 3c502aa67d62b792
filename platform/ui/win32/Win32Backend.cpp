// The win32 backend: real windows made with CreateWindowExW at the exact
// pixel positions of the form description (no dialog templates, which would
// place controls in dialog units), one window class and one window procedure
// for forms and panels, standard BUTTON and STATIC controls for the rest, the
// dialog keyboard (Tab, Enter, Esc, Alt+letter) through IsDialogMessageW.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <vector>

#include "ui/Backend.h"

namespace vexa::ui {

namespace {

// Turns a form and its tree of controls into real windows and feeds what the user does back into
// them. Realise allocates a FormWindow, hangs it on the form's native pointer and creates the
// windows from the outside in; Destroy undoes this. Each window carries its Component in
// GWLP_USERDATA, which is how WindowProc gets from a handle to the object. Clicks arrive as
// WM_COMMAND and are matched to controls by id through the form's map. RunLoop must run on the
// thread that made the windows, since their messages are queued there.
constexpr wchar_t kClassName[] = L"VexaWindow";
// The program's icon in its resources.
constexpr int kIconId = 1;
// Control ids: the default and cancel buttons take the ids that the dialog
// keyboard sends for Enter and Esc, the others count up from here.
constexpr int kFirstControlId = 100;

// The windows of one form and the GDI objects they share.
struct FormWindow {
  HWND hwnd = nullptr;
  HFONT font = nullptr;
  // One brush for each colour, made on first use and deleted in Destroy.
  std::map<Color, HBRUSH> brushes;
  // Holds the controls of all panels too, so ids are unique within the whole form.
  std::map<int, Control*> byId;
  // Saved when the form is deactivated. It may be a stale handle by the time the form is active
  // again, hence the IsWindow test there.
  HWND lastFocus = nullptr;
  int nextId = kFirstControlId;
};

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

const wchar_t* Wide(const std::u16string& s) {
  // Works because wchar_t is 16 bits wide on Windows. The pointer is good only while the string
  // lives unchanged.
  return reinterpret_cast<const wchar_t*>(s.c_str());
}

// Null before Realise and after Destroy, so callers test it.
FormWindow* Native(const Form& form) { return static_cast<FormWindow*>(form.native); }

Component* ComponentOf(HWND hwnd) {
  // The stored value must have been cast to Component* first: a Form* or Control* put there
  // directly could have another address.
  return reinterpret_cast<Component*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

DWORD FormStyle(const FormProps& p) {
  // There is no sizing border. WS_CLIPCHILDREN keeps the background fill from painting over the
  // controls. WindowRect computes the frame from this same style.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (p.minimizeBox) style |= WS_MINIMIZEBOX;
  if (p.maximizeBox) style |= WS_MAXIMIZEBOX;
  return style;
}

// The brush stays the property of the form's map; callers must not delete it.
HBRUSH BrushFor(FormWindow& fw, Color color) {
  auto it = fw.brushes.find(color);
  if (it != fw.brushes.end()) return it->second;
  HBRUSH brush = CreateSolidBrush(color);
  fw.brushes.emplace(color, brush);
  return brush;
}

// Fills a form's or panel's client area with its colour and draws a panel's
// raised bevel.
void PaintBackground(Component& self, HWND hwnd, HDC dc) {
  FormWindow* fw = Native(self.OwnerForm());
  if (fw == nullptr) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, BrushFor(*fw, self.ShownColor()));
  auto* control = dynamic_cast<Control*>(&self);
  if (control != nullptr && control->Props().bevelWidth > 0) {
    for (int i = 0; i < control->Props().bevelWidth; ++i) {
      DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT);
      // Each pass draws an edge one pixel wide and steps inward, so a bevel width of 2 gives two
      // nested edges.
      InflateRect(&rc, -1, -1);
    }
  }
}

Control* ControlById(Form& form, int id) {
  FormWindow* fw = Native(form);
  if (fw == nullptr) return nullptr;
  auto it = fw->byId.find(id);
  if (it != fw->byId.end()) return it->second;
  return nullptr;
}

void OnCommand(Component& self, WPARAM wp) {
  // The high word is the notification code. The dialog keyboard's Enter and Esc also carry
  // BN_CLICKED, so they pass this test.
  if (HIWORD(wp) != BN_CLICKED) return;
  Form& form = self.OwnerForm();
  if (!form.Visible()) return;
  Control* c = ControlById(form, LOWORD(wp));
  if (c == nullptr) {
    // Enter and Esc reach the form as IDOK and IDCANCEL even when no control
    // bears those ids.
    if (LOWORD(wp) == IDOK) c = form.DefaultButton();
    // This also serves a button that is both default and cancel: it was created with IDOK, so Esc
    // finds no IDCANCEL in the map.
    if (LOWORD(wp) == IDCANCEL) c = form.CancelButton();
  }
  if (c == nullptr) return;
  if (c->Kind() == ControlKind::CheckBox) {
    // The check box has already toggled itself when the click arrives, so its state is read back
    // rather than flipped.
    c->NoteChecked(SendMessageW(static_cast<HWND>(c->native), BM_GETCHECK, 0, 0) ==
                   BST_CHECKED);
  }
  c->Clicked();
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
    // The pointer is stored at this early message so that the later ones sent during creation
    // already find their component.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  Component* self = ComponentOf(hwnd);
  // Reached by messages that come before WM_NCCREATE, and by those that come after Destroy or
  // Unlink has cleared the pointer.
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  // Null for a panel, which shares this procedure; the cases that concern only forms test for it.
  Form* form = dynamic_cast<Form*>(self);

  switch (msg) {
    case WM_ERASEBKGND:
      PaintBackground(*self, hwnd, reinterpret_cast<HDC>(wp));
      // A nonzero result tells Windows that the background is done.
      return 1;
    case WM_PRINTCLIENT:
      PaintBackground(*self, hwnd, reinterpret_cast<HDC>(wp));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also marks the area as painted; without it WM_PAINT would come again and again.
      HDC dc = BeginPaint(hwnd, &ps);
      PaintBackground(*self, hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels and the check box show on their panel's colour.
      FormWindow* fw = Native(self->OwnerForm());
      if (fw == nullptr) break;
      // lp is the handle of the control about to be drawn, not of the window receiving the
      // message.
      Component* child = ComponentOf(reinterpret_cast<HWND>(lp));
      const Color color = child != nullptr ? child->ShownColor() : self->ShownColor();
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      // The colour behind the text and the returned brush must match, or the text would stand on a
      // patch of another colour.
      SetBkColor(dc, color);
      return reinterpret_cast<LRESULT>(BrushFor(*fw, color));
    }
    case WM_COMMAND:
      // A panel receives the clicks of its own children, and OnCommand looks them up through the
      // owner form.
      OnCommand(*self, wp);
      return 0;
    case WM_CLOSE:
      // The close box, Alt+F4 and the system menu: the form decides.
      if (form != nullptr) {
        // The message stops here because the default handling would destroy the window without
        // asking the form.
        form->Close();
        return 0;
      }
      break;
    case WM_MOVE:
      if (form != nullptr) {
        RECT rc;
        // The whole window's rectangle is read because lp gives only the position of the client
        // area.
        GetWindowRect(hwnd, &rc);
        form->NoteBounds({rc.left, rc.top, rc.right, rc.bottom});
      }
      break;
    case WM_ACTIVATE:
      // Keep the focused control across switches to other programs.
      if (form != nullptr) {
        FormWindow* fw = Native(*form);
        if (fw != nullptr && LOWORD(wp) == WA_INACTIVE) {
          HWND focus = GetFocus();
          // Only a focus inside this form is remembered.
          if (focus != nullptr && IsChild(hwnd, focus)) fw->lastFocus = focus;
        } else if (fw != nullptr && fw->lastFocus != nullptr && IsWindow(fw->lastFocus)) {
          SetFocus(fw->lastFocus);
          // Returning here skips the default handling, which would put the focus on the form's own
          // window.
          return 0;
        }
      }
      break;
    case WM_SETFOCUS:
      // When the form's own window gets the focus, it is passed on to the active control, so that
      // keys reach it.
      if (form != nullptr && form->ActiveControl() != nullptr &&
          form->ActiveControl()->native != nullptr) {
        SetFocus(static_cast<HWND>(form->ActiveControl()->native));
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

bool RegisterWindowClass() {
  static bool registered = false;
  // Both Initialize and Realise come here, and registering the same name twice would fail. After a
  // failure the next call tries again.
  if (registered) return true;
  // No background brush is set: WindowProc fills the background itself.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON),
                                           GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  wc.hIconSm = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(kIconId),
                                             IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  wc.lpszClassName = kClassName;
  registered = RegisterClassExW(&wc) != 0;
  return registered;
}

// Creates the windows of the parent's children, in tab order so that the
// dialog keyboard visits them in that order, each panel's children after it.
void CreateChildren(FormWindow& fw, Component& parent, HWND parentHwnd) {
  for (Control* c : parent.ControlsInTabOrder()) {
    const ControlProps& p = c->Props();
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    int id = 0;
    switch (c->Kind()) {
      case ControlKind::Panel:
        // A panel uses the form's class so that WindowProc paints it and receives its children's
        // notifications.
        cls = kClassName;
        style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        // Without this style the dialog keyboard would treat the panel as a single control and not
        // step into its children.
        exStyle = WS_EX_CONTROLPARENT;
        break;
      case ControlKind::Label:
        style |= p.alignment == TextAlign::Center ? SS_CENTER : SS_LEFTNOWORDWRAP;
        break;
      case ControlKind::Button:
        cls = L"BUTTON";
        style |= WS_TABSTOP | (p.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        // Default wins over cancel when a button is both. 0 means that an ordinary id is given
        // below.
        id = p.isDefault ? IDOK : p.isCancel ? IDCANCEL : 0;
        break;
      case ControlKind::CheckBox:
        cls = L"BUTTON";
        style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
    }
    // Counting starts at 100, clear of IDOK and IDCANCEL: the first such control gets 100, the
    // next 101.
    if (id == 0) id = fw.nextId++;
    const Rect b = c->BoundsRect();
    // For a child window the menu argument carries the control id. The position is relative to the
    // parent's client area.
    HWND hwnd = CreateWindowExW(exStyle, cls, Wide(c->Caption()), style, b.left, b.top,
                                b.Width(), b.Height(), parentHwnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(),
                                static_cast<Component*>(c));
    // A control whose window cannot be made is skipped together with its children; the rest of the
    // form is still built.
    if (hwnd == nullptr) continue;
    // BUTTON and STATIC have their own window procedures, which do not store the creation
    // parameter, so it is set here for them.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<Component*>(c)));
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fw.font), FALSE);
    if (c->Kind() == ControlKind::CheckBox) {
      SendMessageW(hwnd, BM_SETCHECK, c->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    c->native = hwnd;
    fw.byId[id] = c;
    // The new window becomes the parent, while fw stays the same, so nested controls share the
    // form's font, map and id counter.
    CreateChildren(fw, *c, hwnd);
  }
}

}  // namespace

namespace backend {

void Initialize() {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);
  RegisterWindowClass();
}

Rect WindowRect(const FormProps& props, int left, int top) {
  RECT rc{0, 0, props.clientWidth, props.clientHeight};
  AdjustWindowRectEx(&rc, FormStyle(props), FALSE, WS_EX_CONTROLPARENT);
  // The adjusted rectangle starts at negative coordinates, so only its size is used. If the frame
  // takes 3 pixels at each side, a client width of 400 gives -3 to 403, thus 406.
  return {left, top, left + (rc.right - rc.left), top + (rc.bottom - rc.top)};
}

namespace {

Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (GetMonitorInfoW(monitor, &mi)) {
    // data is the vector in KeepVisible, which outlives the enumeration because that call returns
    // only when all monitors are visited.
    reinterpret_cast<std::vector<Monitor>*>(data)->push_back(
        Monitor{ToRect(mi.rcMonitor), ToRect(mi.rcWork)});
  }
  // TRUE goes on to the next monitor, even when this one could not be read.
  return TRUE;
}

}  // namespace

// The monitors as the system lists them, through the toolkit's own rule.
Rect KeepVisible(const Rect& window) {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  return KeepOnScreen(window, monitors);
}

void Realise(Form& form) {
  if (form.native != nullptr) return;
  RegisterWindowClass();
  auto* fw = new FormWindow;
  // Set before the window is made, since messages sent during creation already look for it.
  form.native = fw;
  const FormProps& p = form.Props();
  // A negative height asks for the height of the characters without internal leading: a value of
  // 13 is passed as -13.
  fw->font = CreateFontW(-p.font.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(p.font.name));
  const Application& app = Application::Instance();
  DWORD exStyle = WS_EX_CONTROLPARENT;
  if (app.MainForm() == &form && app.MainFormOnTaskBar) exStyle |= WS_EX_APPWINDOW;
  const std::u16string& caption = p.caption.empty() ? app.Title : p.caption;
  const Rect b = form.BoundsRect();
  fw->hwnd = CreateWindowExW(exStyle, kClassName, Wide(caption), FormStyle(p), b.left, b.top,
                             b.Width(), b.Height(), nullptr, nullptr, Instance(),
                             static_cast<Component*>(&form));
  // The FormWindow stays attached with a null hwnd, so the functions below test both, and Destroy
  // still frees the font.
  if (fw->hwnd == nullptr) return;
  SendMessageW(fw->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fw->font), FALSE);
  CreateChildren(*fw, form, fw->hwnd);
}

void Destroy(Form& form) {
  FormWindow* fw = Native(form);
  if (fw == nullptr) return;
  if (fw->hwnd != nullptr && IsWindow(fw->hwnd)) {
    // The link is cut first, so that messages sent to the form's window while it is destroyed no
    // longer reach the form.
    SetWindowLongPtrW(fw->hwnd, GWLP_USERDATA, 0);
    DestroyWindow(fw->hwnd);
  }
  // The brushes and the font go only after the windows that use them.
  for (auto& [color, brush] : fw->brushes) DeleteObject(brush);
  if (fw->font != nullptr) DeleteObject(fw->font);
  delete fw;
  form.native = nullptr;
}

void Unlink(Control& control) {
  HWND hwnd = static_cast<HWND>(control.native);
  // The handle may be null or already destroyed along with the form's window.
  if (IsWindow(hwnd)) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  if (FormWindow* fw = Native(control.OwnerForm())) {
    for (auto it = fw->byId.begin(); it != fw->byId.end(); ++it) {
      if (it->second == &control) {
        fw->byId.erase(it);
        break;
      }
    }
  }
  control.native = nullptr;
}

void ShowForm(Form& form) {
  FormWindow* fw = Native(form);
  if (fw == nullptr || fw->hwnd == nullptr) return;
  ShowWindow(fw->hwnd, SW_SHOWNORMAL);
  UpdateWindow(fw->hwnd);
  SetForegroundWindow(fw->hwnd);
  if (form.ActiveControl() != nullptr && form.ActiveControl()->native != nullptr) {
    SetFocus(static_cast<HWND>(form.ActiveControl()->native));
  }
}

void HideForm(Form& form) {
  FormWindow* fw = Native(form);
  if (fw != nullptr && fw->hwnd != nullptr) ShowWindow(fw->hwnd, SW_HIDE);
}

void MoveForm(Form& form) {
  FormWindow* fw = Native(form);
  if (fw == nullptr || fw->hwnd == nullptr) return;
  const Rect b = form.BoundsRect();
  // Only the position changes: the two zeros for the size are ignored because of SWP_NOSIZE.
  SetWindowPos(fw->hwnd, nullptr, b.left, b.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void UpdateCaption(Control& control) {
  if (control.native != nullptr) {
    SetWindowTextW(static_cast<HWND>(control.native), Wide(control.Caption()));
  }
}

void UpdateChecked(Control& control) {
  if (control.native != nullptr) {
    // BM_SETCHECK sends no click notification, so setting the mark from code does not call
    // Clicked.
    SendMessageW(static_cast<HWND>(control.native), BM_SETCHECK,
                 control.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

int RunLoop(Form& mainForm) {
  FormWindow* fw = Native(mainForm);
  HWND dialog = fw != nullptr ? fw->hwnd : nullptr;
  MSG msg{};
  // The loop ends at WM_QUIT, which returns 0, and also on an error, which returns -1.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // A message the dialog keyboard has handled must not be dispatched a second time. IsWindow is
    // asked each time because the form can be destroyed while the loop runs.
    if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

void ShowMessage(Form* owner, const std::u16string& caption, const std::u16string& text,
                 MessageKind kind) {
  UINT icon = MB_ICONINFORMATION;
  if (kind == MessageKind::Warning) icon = MB_ICONWARNING;
  if (kind == MessageKind::Error) icon = MB_ICONERROR;
  FormWindow* fw = owner != nullptr ? Native(*owner) : nullptr;
  HWND parent = fw != nullptr ? fw->hwnd : nullptr;
  // A message box without an owner would leave the program's other windows usable; MB_TASKMODAL
  // disables those of this thread.
  MessageBoxW(parent, Wide(text), Wide(caption), MB_OK | icon | (parent ? 0 : MB_TASKMODAL));
}

void Quit() { PostQuitMessage(0); }

}  // namespace backend
}  // namespace vexa::ui
