// Building reply records: shared by the attribute writers (JwwWriter.cpp) and
// the entity writers (JwwWriterEnt.cpp). Internal to the library.
//
// A record is built once into one string and moved into the reply buffer, so
// that a reply of a million records costs one allocation per record.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "JwwGaibu.h"
#include "MyFunc.h"

namespace jwwrecord {

// The tolerance of every degeneracy test of the writers.
inline constexpr double kTol = 1e-10;

// Starts a record with its keyword; room for a typical record of numbers.
inline std::u16string Begin(const char16_t* key) {
  std::u16string s;
  s.reserve(96);
  s += key;
  return s;
}

// Appends a space and the number text of each real.
inline void PutNums(std::u16string& s, std::initializer_list<double> vs) {
  for (double v : vs) {
    s += u' ';
    s += MyFloatToStr(v);
  }
}

// Appends a space and the decimal text of an integer.
inline void PutInt(std::u16string& s, int32_t n) {
  s += u' ';
  s += MyIntToStr(n);
}

// The text without the characters below U+0020. A line break inside a text
// would end the record and let the rest of the text be read as records of its
// own; the reader drops these characters anyway.
inline std::u16string NoControls(const std::u16string& s) {
  std::u16string r;
  r.reserve(s.size());
  for (char16_t c : s)
    if (c >= 0x20) r += c;
  return r;
}

// Moves a finished record into the reply buffer as its next line.
inline void Emit(TJGdata& d, std::u16string&& s) {
  TJGdata::AppendSlot(d.t_Mem, d.t_MemN) = std::move(s);
}

}  // namespace jwwrecord
