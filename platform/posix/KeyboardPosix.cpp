// The Esc key on POSIX: there is no keyboard state to poll, so it is never
// held down unless a test double says otherwise.
#include "Keyboard.h"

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
  return probe ? probe() : false;
}

void SetEscKeyProbe(std::function<bool()> probe) { Probe() = std::move(probe); }

}  // namespace vexa
