// Large pages on POSIX: madvise(MADV_HUGEPAGE) where the system has it; the
// blocks of growing buffers as mappings that mremap grows on Linux, realloc
// elsewhere.
#include "Memory.h"
#include "MemoryRealloc.h"

#include <sys/mman.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cassert>
#include <cstdint>
#include <cstdlib>

namespace vexa {

namespace {

// The size of a large page, below which advising has nothing to gain.
constexpr size_t kLarge = size_t{2} << 20;

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

void AdviseLargePages(const void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (p == nullptr || bytes < kLarge) return;
  // madvise takes whole pages: every page the range touches. The first is
  // taken even though an allocator's header shares it, as it begins the
  // allocator's mapping, and a mapping whose first large page is advised is
  // faulted in large pages from its start; the hint changes no contents.
  const uintptr_t page = PageSize();
  const uintptr_t begin = reinterpret_cast<uintptr_t>(p) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes + page - 1) / page * page;
  if (end > begin) {
    // Refused or not supported: the memory is used as it is.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
#if defined(__linux__)
  // An allocator writes its header into the first page of a fresh mapping
  // before the caller can advise it, and a large page one small page of which
  // is in use already is faulted in small pages, 512 of them. When the range
  // begins a large page, that large page is made one at once instead. Linux
  // 6.1 and later; refused (an earlier system, or nothing there yet), the
  // large page is faulted in small pages as before.
  constexpr int kCollapse = 25;  // MADV_COLLAPSE, which older headers lack
  if (begin % kLarge == 0 && end - begin >= kLarge) {
    (void)madvise(reinterpret_cast<void*>(begin), kLarge, kCollapse);
  }
#endif
#else
  (void)p;
  (void)bytes;
#endif
}

void DiscardPages(const void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_DONTNEED)
  if (p == nullptr) return;
  // Only the whole pages within the range: the pages it shares with other
  // data at its ends are left as they are.
  const uintptr_t page = PageSize();
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) / page * page;
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
  (void)p;
  (void)bytes;
#endif
}

void TrimFreeMemory() {
#ifdef __GLIBC__
  (void)malloc_trim(0);
#endif
}

#ifdef __linux__

size_t LargeCount(size_t n, size_t size) {
  constexpr size_t kHeader = 64;
  if (size == 0 || n > (SIZE_MAX - kHeader - kLarge) / size) return n;
  const size_t bytes = n * size;
  if (bytes < kLarge) return n;
  // The allocator maps the bytes and its header of a few words (glibc's: 16
  // bytes) rounded up to whole pages: bytes within the last page of whole
  // large pages, less room for the header, are mapped as those large pages.
  const size_t mapped = (bytes + kHeader + kLarge - 1) / kLarge * kLarge;
  const size_t count = (mapped - kHeader) / size;
  assert(count >= n);
  return count;
}

#else

size_t LargeCount(size_t n, size_t) { return n; }

#endif

// The thread sanitizer does not follow pages that mremap moves: a block
// moved away and its old address mapped again for another thread's block
// would read as a race. Its builds take the blocks from realloc.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VEXA_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VEXA_THREAD_SANITIZER 1
#endif

#if defined(__linux__) && defined(MREMAP_MAYMOVE) && !defined(VEXA_THREAD_SANITIZER)

// A block is a private anonymous mapping of whole pages, of whole large pages
// once it reaches one, so that its end leaves no large page half used.
void* ResizeBlock(void* p, size_t& bytes, size_t want) {
  const size_t unit = want >= kLarge ? kLarge : PageSize();
  const size_t size = want == 0 ? unit : (want + unit - 1) / unit * unit;
  if (size < want) return nullptr;  // wrapped around
  void* q = p == nullptr
                ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                : mremap(p, bytes, size, MREMAP_MAYMOVE);
  if (q == MAP_FAILED) return nullptr;
  AdviseLargePages(q, size);
  bytes = size;
  return q;
}

void FreeBlock(void* p, size_t bytes) {
  if (p == nullptr) return;
  [[maybe_unused]] const int failed = munmap(p, bytes);
  assert(failed == 0 && "a block is unmapped with the size ResizeBlock gave it");
}

#else

void* ResizeBlock(void* p, size_t& bytes, size_t want) { return detail::ReallocBlock(p, bytes, want); }

void FreeBlock(void* p, size_t) { std::free(p); }

#endif

}  // namespace vexa
