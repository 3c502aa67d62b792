// Hints about the large tables of a big selection.
#pragma once

#include <cstddef>
#include <vector>

namespace vexa {

// Asks for the memory from p to p + bytes (with the rest of the small pages it
// begins and ends in) to be mapped in large pages where
// the system grants them without privileges (transparent huge pages on Linux;
// elsewhere nothing happens). A table of many megabytes looked up at random
// otherwise misses the processor's address cache on nearly every look-up, and
// every 4 KiB of it costs a page fault when first written. Call it before the
// memory is first written. Only a hint: the contents are not touched.
void AdviseLargePages(const void* p, size_t bytes);

// Gives back the memory of the whole pages from p to p + bytes, whose
// contents are not read again (on Linux they read as zeros afterwards, and
// the memory is still the owner's to write and to free); elsewhere nothing
// happens. For a large buffer read once from its start, such as the pieces
// of a trace while they are written out.
void DiscardPages(const void* p, size_t bytes);

// Gives the memory the allocator holds free back to the system, where the
// allocator can (glibc's malloc_trim); elsewhere nothing happens. After a
// pass whose large scratch the allocator kept, so that what follows does
// not add to it.
void TrimFreeMemory();

// The number of elements of the given size, at least n, to ask an allocator
// for so that a large allocation fills its large pages: on Linux, where the
// system puts a mapping of whole large pages on a large page's boundary, the
// count whose bytes together with the allocator's header (a few words) come
// to whole large pages; elsewhere, and below a large page, n itself.
size_t LargeCount(size_t n, size_t size);

// Memory for one large buffer that grows at its end, such as the reply's
// arena. ResizeBlock makes the block p of `bytes` bytes (nullptr and 0 for
// none) at least want bytes long, keeping its contents up to the smaller of
// the two sizes, and sets bytes to the size it got. It returns the block, or
// nullptr when memory runs out; p and bytes are then as they were. FreeBlock
// gives a block back (nullptr is taken). On Linux a block is mapped memory
// advised as above, and it grows by moving its pages rather than copying
// them, so that what was written is neither copied nor faulted in again;
// elsewhere it is realloc'd.
void* ResizeBlock(void* p, size_t& bytes, size_t want);
void FreeBlock(void* p, size_t bytes);

// Empties v and gives its memory back.
template <class T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// v.reserve(n), rounded up by LargeCount, with the reserved memory advised as
// above.
template <class T>
void ReserveLarge(std::vector<T>& v, size_t n) {
  v.reserve(LargeCount(n, sizeof(T)));
  AdviseLargePages(v.data(), v.capacity() * sizeof(T));
}

// v becomes n copies of value, in memory reserved as ReserveLarge does; its
// old memory is given back first.
template <class T>
void AssignLarge(std::vector<T>& v, size_t n, const T& value) {
  Release(v);
  ReserveLarge(v, n);
  v.assign(n, value);
}

}  // namespace vexa
