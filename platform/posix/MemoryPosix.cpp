// Large pages on POSIX: madvise(MADV_HUGEPAGE) where the system has it.
#include "Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace vexa {

void AdviseLargePages(const void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Below a large page's size there is nothing to gain.
  constexpr size_t kLarge = size_t{2} << 20;
  if (p == nullptr || bytes < kLarge) return;
  // madvise takes whole pages: the ones that lie wholly within the range.
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) / page * page;
  if (end > begin) {
    // Refused or not supported: the memory is used as it is.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace vexa
