// Large pages on Windows need a privilege that drafters' accounts do not hold
// (SeLockMemoryPrivilege), so the hint does nothing there.
#include "Memory.h"

namespace vexa {

void AdviseLargePages(const void*, size_t) {}

}  // namespace vexa
