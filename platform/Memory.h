// Hints about the large tables of a big selection.
#pragma once

#include <cstddef>
#include <vector>

namespace vexa {

// Asks for the memory from p to p + bytes to be mapped in large pages where
// the system grants them without privileges (transparent huge pages on Linux;
// elsewhere nothing happens). A table of many megabytes looked up at random
// otherwise misses the processor's address cache on nearly every look-up, and
// every 4 KiB of it costs a page fault when first written. Call it before the
// memory is first written. Only a hint: the contents are not touched.
void AdviseLargePages(const void* p, size_t bytes);

// Empties v and gives its memory back.
template <class T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// v.reserve(n), with the reserved memory advised as above.
template <class T>
void ReserveLarge(std::vector<T>& v, size_t n) {
  v.reserve(n);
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
