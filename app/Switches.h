// The switches of Vexa.exe. The host starts the program through a command
// line that the drafter sets up; switches there turn on trace options for OK.
// The window itself and the settings file stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Tracer.h"

// Reads the program's arguments as switches: /merge (merge), /outline
// (outline), /colours (colours), /join (join), /polylines (polylines) and
// /layers (sourceLayers), each also with "--" in place of "/" and in any
// letter case. Every other argument is an unknown switch: one message box
// names them and lists the switches there are, and the program goes on
// without them.
TraceOptions ReadSwitches(const std::vector<std::u16string>& args);

// The options switched on, as the window shows them at its foot: the
// switches given, in the order above, in Japanese and joined by "・", for
// example "重複線を統合・外形線のみ・連続線"; empty without switches. The
// colour borders name the outline as well, which they imply. When that text
// is longer than maxChars (full-width) characters, each switch is named by a
// shorter word instead, for example "重複統合・外形線・色境界・連結・連続線",
// and when that is still longer, by the shortest, for example
// "統合・外形・色境・連結・連続・元レイヤ".
std::u16string SwitchesCaption(const TraceOptions& options, size_t maxChars);

// The note under the check box: what the trace does with the lines between
// solids. Without /outline and /colours it says that the dividing lines are
// kept on purpose, as the window always has; with them, that only the
// outline (and the colour borders) will be drawn.
std::u16string SwitchesNote(const TraceOptions& options);
