// Writer tests as tables: each case makes calls on a fresh store right after
// S_Init and names the exact lines they append to the reply buffer.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JwwGaibu.h"

namespace writertest {

struct Case {
  const char* caption;
  std::function<void(TJGdata&)> calls;
  std::vector<std::u16string> lines;
};

// The used lines of the reply buffer.
inline std::vector<std::u16string> Lines(const TJGdata& d) {
  return std::vector<std::u16string>(d.t_Mem.begin(), d.t_Mem.begin() + d.t_MemN);
}

inline void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TJGdata d;
    d.S_Init();
    c.calls(d);
    EXPECT_EQ(Lines(d), c.lines);
  }
}

}  // namespace writertest
