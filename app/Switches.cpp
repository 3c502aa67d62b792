// The switches of Vexa.exe: their names, the label text and the message box
// for an unknown switch.
#include "Switches.h"

#include <string_view>

#include "ui/Form.h"

namespace {

struct TSwitch {
  std::u16string_view name;     // lower case, without the prefix
  std::u16string_view caption;  // in the label and the message box
  // In the label instead of the caption when the captions of all the switches
  // on do not fit on its one line.
  std::u16string_view shortCaption;
  bool TraceOptions::*option;
};

// In the order the label names them, which is the order the passes run in.
// Every caption is of full-width characters only, as is the separator "・".
constexpr TSwitch kSwitches[] = {
    {u"merge", u"重複線を統合", u"重複統合", &TraceOptions::merge},
    {u"outline", u"外形線のみ", u"外形線", &TraceOptions::outline},
    {u"colours", u"色の境界", u"色境界", &TraceOptions::colours},
    {u"join", u"線の連結", u"連結", &TraceOptions::join},
    {u"polylines", u"連続線", u"連続線", &TraceOptions::polylines},
};

// The captions (or the short ones) of the switches on, joined by "・".
std::u16string JoinCaptions(const TraceOptions& options, bool useShort) {
  std::u16string caption;
  for (const TSwitch& s : kSwitches) {
    if (!(options.*s.option)) continue;
    if (!caption.empty()) caption += u"・";
    caption += useShort ? s.shortCaption : s.caption;
  }
  return caption;
}

// The switch's name in lower case without its prefix ("/" or "--"); empty
// when the argument has neither.
std::u16string SwitchName(std::u16string_view arg) {
  if (arg.starts_with(u"--")) {
    arg.remove_prefix(2);
  } else if (arg.starts_with(u"/")) {
    arg.remove_prefix(1);
  } else {
    return {};
  }
  std::u16string name(arg);
  for (char16_t& c : name) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return name;
}

}  // namespace

TraceOptions ReadSwitches(const std::vector<std::u16string>& args) {
  TraceOptions options;
  std::u16string unknown;
  for (const std::u16string& arg : args) {
    const std::u16string name = SwitchName(arg);
    bool known = false;
    for (const TSwitch& s : kSwitches) {
      if (!name.empty() && name == s.name) {
        options.*s.option = true;
        known = true;
      }
    }
    if (!known) unknown += u"「" + arg + u"」";
  }
  if (!unknown.empty()) {
    std::u16string text = u"スイッチ" + unknown + u"は使えないため無視します。\n\n使えるスイッチ"
                          u"（/ の代わりに -- も可、大文字と小文字は区別しません）：";
    for (const TSwitch& s : kSwitches) {
      text += u"\n/" + std::u16string(s.name) + u"　" + std::u16string(s.caption);
    }
    vexa::ui::Application::Instance().ShowMessage(text, vexa::ui::MessageKind::Warning);
  }
  return options;
}

std::u16string SwitchesCaption(const TraceOptions& options, size_t maxChars) {
  // The colour borders come with the outline (the tracer switches it on), so
  // the label names the outline too: the drafter sees that the lines inside
  // the filled area are left out.
  TraceOptions shown = options;
  if (shown.colours) shown.outline = true;
  std::u16string caption = JoinCaptions(shown, false);
  if (caption.size() > maxChars) caption = JoinCaptions(shown, true);
  return caption;
}
