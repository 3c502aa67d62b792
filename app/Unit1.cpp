// TForm1: the form description, the show and close events and the settings
// file.
#include "Unit1.h"

#include <vector>

#include "MyFunc.h"
#include "Switches.h"
#include "TextFile.h"
#include "Tracer.h"

using namespace vexa::ui;

TForm1* Form1 = nullptr;

namespace {

#ifdef _WIN32
constexpr std::u16string_view kPathDelimiters = u"\\/:";
#else
constexpr std::u16string_view kPathDelimiters = u"/";
#endif

// The folder part of a file name, with its trailing delimiter ("" if none).
std::u16string ExtractFilePath(const std::u16string& fn) {
  const size_t at = fn.find_last_of(kPathDelimiters);
  return at == std::u16string::npos ? std::u16string() : fn.substr(0, at + 1);
}

// The file name with its extension (from the last dot of the name part on)
// replaced by ext, or ext appended when it has none.
std::u16string ChangeFileExt(const std::u16string& fn, const std::u16string& ext) {
  const size_t nameStart = ExtractFilePath(fn).size();
  const size_t dot = fn.rfind(u'.');
  if (dot == std::u16string::npos || dot < nameStart) return fn + ext;
  return fn.substr(0, dot) + ext;
}

// Shown when the reply cannot be saved: the outlines could not be written and
// the drawing stays as it was.
constexpr char16_t kReplyNotSaved[] =
    u"ソリッドの外形線を書き込めませんでした。\n図面は元のままです。";

constexpr int kDefaultLeft = 50;
constexpr int kDefaultTop = 50;

}  // namespace

TForm1::TForm1()
    : Form({.name = u"Form1",
            .caption = u"Vexa - Morvane",
            .left = 0,
            .top = 0,
            .clientWidth = 284,
            .clientHeight = 227,
            .color = clMoneyGreen,
            .font = {.name = u"Tahoma", .height = 13},
            .minimizeBox = true,
            .maximizeBox = false}),
      Panel1(*this, {.name = u"Panel1", .left = 0, .top = 0, .width = 284, .height = 186,
                     .align = Align::Client, .color = clMoneyGreen, .tabOrder = 0}),
      Panel2(*this, {.name = u"Panel2", .left = 0, .top = 186, .width = 284, .height = 41,
                     .align = Align::Bottom, .color = clMoneyGreen, .tabOrder = 1}),
      Label1(Panel1, {.name = u"Label1", .left = 8, .top = 8, .width = 93, .height = 16,
                      .caption = u"三角形ソリッド："}),
      Label2(Panel1, {.name = u"Label2", .left = 8, .top = 32, .width = 93, .height = 16,
                      .caption = u"四角形ソリッド："}),
      Label3(Panel1, {.name = u"Label3", .left = 8, .top = 56, .width = 63, .height = 16,
                      .caption = u"円ソリッド："}),
      Label4(Panel1, {.name = u"Label4", .left = 8, .top = 80, .width = 88, .height = 16,
                      .caption = u"円環ソリッド１："}),
      Label5(Panel1, {.name = u"Label5", .left = 8, .top = 104, .width = 88, .height = 16,
                      .caption = u"円環ソリッド２："}),
      LabelA1(Panel1, {.name = u"LabelA1", .left = 136, .top = 8, .width = 45, .height = 16}),
      LabelA2(Panel1, {.name = u"LabelA2", .left = 136, .top = 32, .width = 45, .height = 16}),
      LabelA3(Panel1, {.name = u"LabelA3", .left = 136, .top = 56, .width = 45, .height = 16}),
      LabelA4(Panel1, {.name = u"LabelA4", .left = 136, .top = 80, .width = 45, .height = 16}),
      LabelA5(Panel1, {.name = u"LabelA5", .left = 136, .top = 104, .width = 45, .height = 16}),
      CheckBox1(Panel1, {.name = u"CheckBox1", .left = 8, .top = 128, .width = 257, .height = 17,
                         .caption = u"四角形ソリッドの対角線を作図する", .tabOrder = 0}),
      Label6(Panel1, {.name = u"Label6", .left = 8, .top = 152, .width = 257, .height = 16,
                      .caption = u"※ソリッドの区分線を意図的に残します"}),
      LabelM(Panel1, {.name = u"LabelM", .left = 1, .top = 169, .width = 282, .height = 16,
                      .align = Align::Bottom, .alignment = TextAlign::Center}),
      Button1(Panel2, {.name = u"Button1", .left = 4, .top = 4, .width = 85, .height = 35,
                       .caption = u"ＯＫ (&Y)", .tabOrder = 0, .isDefault = true}),
      Button2(Panel2, {.name = u"Button2", .left = 100, .top = 4, .width = 130, .height = 35,
                       .caption = u"キャンセル (&N)", .tabOrder = 1, .isCancel = true}) {
  OnShow = [this](Component* s) { FormShow(s); };
  OnClose = [this](Component* s, CloseAction& a) { FormClose(s, a); };
  Button1.OnClick = [this](Component* s) { Button1Click(s); };
  Button2.OnClick = [this](Component* s) { Button2Click(s); };
}

TForm1::~TForm1() = default;

void TForm1::FormShow(Component*) {
  const std::u16string exe = Application::Instance().ExeName();
  AppPath = ExtractFilePath(exe);
  DatFile = ChangeFileExt(exe, u".dat");
  OpenDatFile();
  // The label has one line; a full-width character is as wide as the font
  // is high.
  LabelM.SetCaption(
      SwitchesCaption(Switches, static_cast<size_t>(LabelM.BoundsRect().Width() /
                                                    Props().font.height)));
  Label6.SetCaption(SwitchesNote(Switches));
  OKflag = false;
  JG = std::make_unique<TJGdata>();
  JG->OpenTempFile(AppPath + u"JWC_TEMP.TXT");
  JG->S_Init();
  LabelA1.SetCaption(MyIntToStr(JG->EntSld3N) + u" 個");
  LabelA2.SetCaption(MyIntToStr(JG->EntSld4N) + u" 個");
  LabelA3.SetCaption(MyIntToStr(JG->EntSldCN) + u" 個");
  LabelA4.SetCaption(MyIntToStr(JG->EntSldON) + u" 個");
  LabelA5.SetCaption(MyIntToStr(JG->EntSldGN) + u" 個");
}

void TForm1::Button1Click(Component*) {
  OKflag = true;
  Close();
}

void TForm1::Button2Click(Component*) {
  OKflag = false;
  Close();
}

void TForm1::FormClose(Component*, CloseAction&) {
  if (OKflag && JG) {
    TraceOptions options = Switches;
    options.diagonals = CheckBox1.Checked();
    BuildTraceReply(*JG, options);
    // A reply that could not be saved would otherwise look to the drafter like
    // one that was: the host finds no reply, or the selection as it was, and
    // the drawing stays unchanged.
    if (!JG->SaveTempFile(AppPath + u"JWC_TEMP.TXT")) {
      Application::Instance().ShowMessage(kReplyNotSaved, MessageKind::Error);
    }
  }
  JG.reset();
  SaveDatFile();
}

// Three lines: the window's left and top edge and the diagonal option. Missing
// lines keep their defaults; a line that is no number reads as 0. The position
// is applied as saved unless the window would then be out of sight on every
// monitor (a monitor since removed, a changed arrangement): it is then moved
// onto the nearest one.
void TForm1::OpenDatFile() {
  int32_t left = kDefaultLeft;
  int32_t top = kDefaultTop;
  bool checked = false;
  std::vector<std::u16string> lines;
  bool utf8Bom = false;
  if (MyFileExists(DatFile) && vexa::LoadTextLines(DatFile, lines, utf8Bom)) {
    if (lines.size() > 0) left = MyStrToInt(lines[0]);
    if (lines.size() > 1) top = MyStrToInt(lines[1]);
    if (lines.size() > 2) checked = MyStrToBool(lines[2]);
  }
  SetPosition(left, top);
  CheckBox1.SetChecked(checked);
}

// Written in UTF-8 with the byte order mark, every line ending in CR LF. A
// failed save leaves no settings file behind, so the next run starts from the
// defaults.
void TForm1::SaveDatFile() {
  const std::vector<std::u16string> lines{MyIntToStr(Left()), MyIntToStr(Top()),
                                          MyBoolToStr(CheckBox1.Checked())};
  if (!vexa::SaveTextLines(DatFile, lines, vexa::TextEncoding::Utf8Bom) &&
      MyFileExists(DatFile)) {
    MyDeleteFile(DatFile);
  }
}
