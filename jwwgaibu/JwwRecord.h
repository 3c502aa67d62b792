// Building reply records: shared by the attribute writers (JwwWriter.cpp) and
// the entity writers (JwwWriterEnt.cpp). Internal to the library.
//
// A reply may hold a million records. Each is assembled in one reused scratch
// string and lands in the reply buffer as a single allocation of exactly its
// length; the buffer never holds spare room per line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "JwwGaibu.h"
#include "MyFunc.h"

namespace jwwrecord {

// Moves a finished line into the reply buffer as its next line.
inline void Emit(TJGdata& d, std::u16string&& s) {
  TJGdata::AppendSlot(d.t_Mem, d.t_MemN) = std::move(s);
}

// One record under construction: the keyword, then fields. Only one Record may
// be alive at a time (they share the scratch string), so a writer finishes its
// record with Emit before it calls another writer.
class Record {
 public:
  explicit Record(const char16_t* key) : s_(Scratch()) {
    s_.clear();
    s_ += key;
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  // A space and the number text of each real.
  Record& Nums(std::initializer_list<double> vs) {
    for (double v : vs) {
      s_ += u' ';
      s_ += MyFloatToStr(v);
    }
    return *this;
  }
  // A space and the decimal text of an integer.
  Record& Int(int32_t n) {
    s_ += u' ';
    s_ += MyIntToStr(n);
    return *this;
  }
  // Text appended as it is.
  Record& Raw(const std::u16string& t) {
    s_ += t;
    return *this;
  }
  // Text without the characters below U+0020: a line break inside a text
  // would end the record and let the rest be read as records of its own. The
  // reader drops these characters anyway.
  Record& Text(const std::u16string& t) {
    for (char16_t c : t)
      if (c >= 0x20) s_ += c;
    return *this;
  }
  void Emit(TJGdata& d) { jwwrecord::Emit(d, std::u16string(s_)); }

 private:
  static std::u16string& Scratch() {
    thread_local std::u16string s;
    return s;
  }
  std::u16string& s_;
};

// The text without the characters below U+0020 (see Record::Text).
inline std::u16string NoControls(const std::u16string& s) {
  std::u16string r;
  r.reserve(s.size());
  for (char16_t c : s)
    if (c >= 0x20) r += c;
  return r;
}

}  // namespace jwwrecord
