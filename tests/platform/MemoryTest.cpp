// The large-page hint changes nothing that can be seen: memory advised before
// or after it is written keeps its contents, and odd ranges are taken. The
// growing blocks of the platform keep theirs as they grow.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Memory.h"

TEST(Memory, AdvisedMemoryKeepsItsContents) {
  // Odd ranges: none, below a page, not page-aligned, beyond several large pages.
  vexa::AdviseLargePages(nullptr, 0);
  vexa::AdviseLargePages(nullptr, size_t{1} << 30);
  std::vector<uint32_t> written(3'000'001);
  for (size_t i = 0; i < written.size(); ++i) written[i] = static_cast<uint32_t>(i * 2654435761u);
  vexa::AdviseLargePages(written.data() + 1, 5);
  vexa::AdviseLargePages(reinterpret_cast<const char*>(written.data()) + 3, written.size() * 4 - 7);
  for (size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(written[i], static_cast<uint32_t>(i * 2654435761u)) << i;
  }

  std::vector<uint64_t> reserved;
  vexa::ReserveLarge(reserved, 1'000'000);
  EXPECT_GE(reserved.capacity(), 1'000'000u);
  const uint64_t* const at = reserved.data();
  reserved.assign(1'000'000, 7);
  EXPECT_EQ(reserved.data(), at);  // filled where it was reserved
  EXPECT_EQ(reserved.front(), 7u);
  EXPECT_EQ(reserved.back(), 7u);
}

// A growing block keeps what was written in it, whatever it grows from and
// to: small steps, a jump across several large pages, growth in place and
// growth that moves; a block of no size yet, and one given back at once.
TEST(Memory, AGrowingBlockKeepsItsContents) {
  vexa::FreeBlock(nullptr, 0);
  size_t bytes = 0;
  void* p = vexa::ResizeBlock(nullptr, bytes, 0);
  ASSERT_NE(p, nullptr);
  vexa::FreeBlock(p, bytes);

  bytes = 0;
  p = nullptr;
  size_t written = 0;
  auto at = [](size_t i) { return static_cast<unsigned char>(i * 2654435761u >> 13); };
  for (const size_t want : {size_t{1}, size_t{100}, size_t{4096}, size_t{5000}, size_t{3} << 20,
                            (size_t{3} << 20) + 1, size_t{40} << 20, size_t{41} << 20}) {
    void* q = vexa::ResizeBlock(p, bytes, want);
    ASSERT_NE(q, nullptr) << want;
    ASSERT_GE(bytes, want);
    p = q;
    unsigned char* c = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < written; ++i) ASSERT_EQ(c[i], at(i)) << "byte " << i << " at " << want;
    for (size_t i = written; i < want; ++i) c[i] = at(i);
    written = want;
  }
  vexa::FreeBlock(p, bytes);
}

TEST(Memory, LargeCountsTakeWhatWasAskedFor) {
  for (const size_t size : {size_t{1}, size_t{8}, size_t{96}, size_t{4000}, size_t{3} << 20}) {
    for (const size_t n : {size_t{0}, size_t{1}, size_t{1000}, size_t{21845}, size_t{1'000'000}}) {
      const size_t count = vexa::LargeCount(n, size);
      EXPECT_GE(count, n) << n << " of " << size;
      // Rounding up stays below one large page more.
      EXPECT_LE((count - n) * size, size_t{2} << 20) << n << " of " << size;
    }
  }
}
