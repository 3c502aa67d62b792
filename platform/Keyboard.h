// The state of the keys the library watches.
#pragma once

#include <functional>

namespace vexa {

// True while the Esc key is held down (on Windows its asynchronous state;
// elsewhere never, unless a test double is installed).
bool EscKeyDown();

// Installs a test double for EscKeyDown; an empty function restores the real key.
void SetEscKeyProbe(std::function<bool()> probe);

}  // namespace vexa
