// Helpers for the replay tests: the reply buffer as UTF-8 lines, stores built
// entry by entry, and a double for the Esc key.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "JwwGaibu.h"
#include "TextFile.h"
#include "Keyboard.h"

namespace replaytest {

inline std::string U8(const std::u16string& s) { return vexa::Utf16ToUtf8(s); }

// The used lines of the reply buffer, as UTF-8.
inline std::vector<std::string> Lines(const TJGdata& d) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < d.t_MemN; ++i) r.push_back(U8(d.t_Mem[static_cast<size_t>(i)]));
  return r;
}

// The font record of the host's default font.
inline const std::string kDefaultFontRecord =
    "cn\"$<\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF>";

using Args = std::array<int32_t, 8>;
inline constexpr Args kOwn = {-1, -1, -1, -1, -1, -1, -1, -1};

inline void EntAll(TJGdata& d, const Args& a) {
  d.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}
inline void EntAllp(TJGdata& d, const Args& a) {
  d.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

inline TJwwEntAttr Att(int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid,
                       int32_t attr = 0) {
  return TJwwEntAttr{0, lgrp, lay, col, ltp, wid, attr};
}

// Appends an entry of the order list and an element of the given array, as
// the reader does; the element is returned for the caller to fill.
template <class T>
T& Append(TJGdata& d, int32_t yn, std::vector<T>& arr, int32_t& count) {
  TJwwEntNo& e = TJGdata::AppendSlot(d.EntNo, d.EntN);
  e.yn = yn;
  e.no = count;
  return TJGdata::AppendSlot(arr, count);
}

// A line stored as given, with no check of its geometry.
inline TJwwEntLine& AddLine(TJGdata& d, const TJwwEntAttr& att, int32_t crv, double x1, double y1,
                            double x2, double y2) {
  TJwwEntLine& e = Append(d, ykLine, d.EntLine, d.EntLineN);
  e.att = att;
  e.CrvNo = crv;
  e.x1 = x1;
  e.y1 = y1;
  e.x2 = x2;
  e.y2 = y2;
  return e;
}

inline TJwwEntCircle& AddCircle(TJGdata& d, const TJwwEntAttr& att, double x, double y,
                                double r) {
  TJwwEntCircle& e = Append(d, ykCirc, d.EntCirc, d.EntCircN);
  e.att = att;
  e.cx = x;
  e.cy = y;
  e.cr = r;
  return e;
}

inline void AddBlock(TJGdata& d, double x, double y, const std::u16string& name) {
  TJwwEntBlk& e = Append(d, ykBlk, d.EntBlk, d.EntBlkN);
  e.att = Att(0, 0, 1, 1, 0);
  e.px = x;
  e.py = y;
  e.nam = name;
}

// Stands in for the Esc key while it lives: pressed(n) answers the n-th test
// (counted from 1).
class EscDouble {
 public:
  explicit EscDouble(std::function<bool(int)> pressed) : pressed_(std::move(pressed)) {
    vexa::SetEscKeyProbe([this] { return pressed_(++calls_); });
  }
  ~EscDouble() { vexa::SetEscKeyProbe({}); }
  EscDouble(const EscDouble&) = delete;
  EscDouble& operator=(const EscDouble&) = delete;
  int calls() const { return calls_; }

 private:
  std::function<bool(int)> pressed_;
  int calls_ = 0;
};

}  // namespace replaytest
