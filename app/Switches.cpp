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
  // on do not fit on its one line, and the shortest when the short ones do not
  // fit either.
  std::u16string_view shortCaption;
  std::u16string_view shortestCaption;
  bool TraceOptions::*option;
};

// In the order the label names them, which is the order the passes run in.
// Every caption is of full-width characters only, as is the separator "・".
constexpr TSwitch kSwitches[] = {
    {u"merge", u"重複線を統合", u"重複統合", u"統合", &TraceOptions::merge},
    {u"outline", u"外形線のみ", u"外形線", u"外形", &TraceOptions::outline},
    {u"colours", u"色の境界", u"色境界", u"色境", &TraceOptions::colours},
    {u"join", u"線の連結", u"連結", u"連結", &TraceOptions::join},
    {u"polylines", u"連続線", u"連続線", u"連続", &TraceOptions::polylines},
    {u"layers", u"元のレイヤ", u"元レイヤ", u"元レイヤ", &TraceOptions::sourceLayers},
};

// The captions of the switches on, in full, short or shortest words, joined
// by "・".
enum class TWords { kFull, kShort, kShortest };
std::u16string JoinCaptions(const TraceOptions& options, TWords words) {
  std::u16string caption;
  for (const TSwitch& s : kSwitches) {
    if (!(options.*s.option)) continue;
    if (!caption.empty()) caption += u"・";
    caption += words == TWords::kFull    ? s.caption
               : words == TWords::kShort ? s.shortCaption
                                         : s.shortestCaption;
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
  std::u16string caption = JoinCaptions(shown, TWords::kFull);
  if (caption.size() > maxChars) caption = JoinCaptions(shown, TWords::kShort);
  if (caption.size() > maxChars) caption = JoinCaptions(shown, TWords::kShortest);
  return caption;
}

std::u16string SwitchesNote(const TraceOptions& options) {
  if (options.colours) return u"※外形線と色の境界だけを作図します";
  if (options.outline) return u"※ソリッドの外形線だけを作図します";
  return u"※ソリッドの区分線を意図的に残します";
}
