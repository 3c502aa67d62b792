// The portable form of ResizeBlock and FreeBlock (Memory.h), for systems
// without a way to grow a mapping in place: the block is realloc'd.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace vexa::detail {

inline void* ReallocBlock(void* p, size_t& bytes, size_t want) {
  void* q = std::realloc(p, want == 0 ? 1 : want);
  if (q == nullptr) return nullptr;
  bytes = want;
  return q;
}

}  // namespace vexa::detail
