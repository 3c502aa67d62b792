// Helpers of the tracer tests: filling the store's solid arrays directly and
// reading the reply buffer back as text.
#pragma once

#include <string>
#include <vector>

#include "JwwGaibu.h"
#include "TextFile.h"

namespace tracer_test {

inline void AddTri(TJGdata& JG, double x1, double y1, double x2, double y2, double x3,
                   double y3) {
  TJwwEntSld3& s = TJGdata::AppendSlot(JG.EntSld3, JG.EntSld3N);
  s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2, s.x3 = x3, s.y3 = y3;
}

inline void AddQuad(TJGdata& JG, double x1, double y1, double x2, double y2, double x3,
                    double y3, double x4, double y4) {
  TJwwEntSld4& s = TJGdata::AppendSlot(JG.EntSld4, JG.EntSld4N);
  s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2, s.x3 = x3, s.y3 = y3, s.x4 = x4, s.y4 = y4;
}

inline void AddCircle(TJGdata& JG, double cx, double cy, double cr, double he, double ka,
                      double sa, double da, int32_t fl) {
  TJwwEntSldC& s = TJGdata::AppendSlot(JG.EntSldC, JG.EntSldCN);
  s.cx = cx, s.cy = cy, s.cr = cr, s.he = he, s.ka = ka, s.sa = sa, s.da = da, s.fl = fl;
}

inline void AddRing(TJGdata& JG, bool second, double cx, double cy, double cr, double he,
                    double ka, double sa, double da, double ri) {
  TJwwEntSldD& s = second ? TJGdata::AppendSlot(JG.EntSldG, JG.EntSldGN)
                          : TJGdata::AppendSlot(JG.EntSldO, JG.EntSldON);
  s.cx = cx, s.cy = cy, s.cr = cr, s.he = he, s.ka = ka, s.sa = sa, s.da = da, s.ri = ri;
}

// UTF-16 to UTF-8 (the reply records are ASCII apart from text records).
inline std::string Utf8(const std::u16string& s) { return vexa::Utf16ToUtf8(s); }

inline std::u16string Utf16(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out += static_cast<char16_t>(c);  // ASCII only
  return out;
}

// The reply buffer's used lines.
inline std::vector<std::string> ReplyLines(const TJGdata& JG) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < JG.t_MemN; ++i) out.push_back(Utf8(JG.t_Mem[static_cast<size_t>(i)]));
  return out;
}

}  // namespace tracer_test
