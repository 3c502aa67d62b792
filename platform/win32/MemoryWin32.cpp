// Large pages on Windows need a privilege that drafters' accounts do not hold
// (SeLockMemoryPrivilege), so the hint does nothing there, and a growing
// block is realloc'd.
#include "Memory.h"
#include "MemoryRealloc.h"

#include <cstdlib>

namespace vexa {

void AdviseLargePages(const void*, size_t) {}

void DiscardPages(const void*, size_t) {}

void TrimFreeMemory() {}

size_t LargeCount(size_t n, size_t) { return n; }

void* ResizeBlock(void* p, size_t& bytes, size_t want) { return detail::ReallocBlock(p, bytes, want); }

void FreeBlock(void* p, size_t) { std::free(p); }

}  // namespace vexa
