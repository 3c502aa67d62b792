// The trace options merge, outline and polylines on random tilings: see
// OutlineProperties.h for the tilings and the properties checked.
#include <gtest/gtest.h>

#include "OutlineProperties.h"

namespace {

TEST(OutlineProperties, HoldOnRandomTilings) {
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    const std::string fault = outline_check::CheckTiling(seed);
    ASSERT_TRUE(fault.empty()) << fault;
  }
}

}  // namespace
