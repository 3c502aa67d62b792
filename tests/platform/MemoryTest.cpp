// The large-page hint changes nothing that can be seen: memory advised before
// or after it is written keeps its contents, and odd ranges are taken.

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
