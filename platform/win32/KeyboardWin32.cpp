// The Esc key on Windows: its asynchronous state, so that a key held down is
// seen at once, without going through the message queue.
#include "Keyboard.h"

#include <windows.h>

#include <utility>

namespace vexa {

namespace {

std::function<bool()>& Probe() {
  static std::function<bool()> probe;
  return probe;
}

}  // namespace

bool EscKeyDown() {
  const auto& probe = Probe();
  if (probe) return probe();
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

void SetEscKeyProbe(std::function<bool()> probe) { Probe() = std::move(probe); }

}  // namespace vexa
