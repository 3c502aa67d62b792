// The Esc key and its test double.
#include "Keyboard.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(KeyboardTest, ProbeReplacesTheKeyUntilCleared) {
#ifndef _WIN32
  EXPECT_FALSE(EscKeyDown());
#endif
  int calls = 0;
  bool down = true;
  SetEscKeyProbe([&] {
    ++calls;
    return down;
  });
  EXPECT_TRUE(EscKeyDown());
  down = false;
  EXPECT_FALSE(EscKeyDown());
  EXPECT_EQ(calls, 2);
  SetEscKeyProbe({});
  EscKeyDown();
  EXPECT_EQ(calls, 2);
#ifndef _WIN32
  EXPECT_FALSE(EscKeyDown());
#endif
}

}  // namespace
}  // namespace vexa
