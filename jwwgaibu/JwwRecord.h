// Building reply records: shared by the attribute writers (JwwWriter.cpp) and
// the entity writers (JwwWriterEnt.cpp). Internal to the library.
//
// A reply may hold a million records. Each is assembled in one reused scratch
// string, in the reply buffer's own bytes (generalized UTF-8), and copied to
// the end of the buffer's arena.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "JwwGaibu.h"
#include "MyFunc.h"
#include "TextFile.h"

namespace jwwrecord {

// Appends one record to the reply buffer: write(i) puts it in t_Mem as
// record i, which is t_MemN (counted from 0 when it is below), and the count
// then takes it.
template <class Write>
void EmitWith(TJGdata& d, Write&& write) {
  if (d.t_MemN < 0) d.t_MemN = 0;
  write(static_cast<size_t>(d.t_MemN));
  ++d.t_MemN;
}

// Appends a finished line, in generalized UTF-8, to the reply buffer.
inline void EmitBytes(TJGdata& d, std::string_view bytes) {
  EmitWith(d, [&](size_t i) { d.t_Mem.AppendBytes(i, bytes); });
}

// Appends a finished line to the reply buffer.
inline void Emit(TJGdata& d, std::u16string_view s) {
  EmitWith(d, [&](size_t i) { d.t_Mem.Append(i, s); });
}

// Appends UTF-16 text to bytes in generalized UTF-8.
inline void AppendText(std::string& out, std::u16string_view t) {
  const size_t at = out.size();
  out.resize(at + 3 * t.size());
  char* const end = vexa::EncodeWtf8(t.data(), t.size(), out.data() + at);
  out.resize(static_cast<size_t>(end - out.data()));
}

// The text without the characters below U+0020 (see Record::Text).
inline std::u16string NoControls(const std::u16string& s) {
  std::u16string r;
  r.reserve(s.size());
  for (char16_t c : s)
    if (c >= 0x20) r += c;
  return r;
}

// One record under construction: the keyword, then fields. Only one Record may
// be alive at a time (they share the scratch string), so a writer finishes its
// record with Emit before it calls another writer.
class Record {
 public:
  explicit Record(const char16_t* key) : s_(Scratch()) {
    s_.clear();
    AppendText(s_, key);
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  // A space and the number text of each real, through the store's memory of
  // recent number texts.
  Record& Nums(TMyFloatTexts& texts, std::initializer_list<double> vs) {
    for (double v : vs) {
      const size_t at = s_.size();
      s_.resize(at + 1 + kMyFloatChars);
      s_[at] = ' ';
      char* const end = texts.ToChars(v, s_.data() + at + 1);
      s_.resize(static_cast<size_t>(end - s_.data()));
    }
    return *this;
  }
  // A space and the decimal text of an integer.
  Record& Int(int32_t n) {
    const size_t at = s_.size();
    s_.resize(at + 13);
    s_[at] = ' ';
    char* const end = MyIntToChars(n, s_.data() + at + 1);
    s_.resize(static_cast<size_t>(end - s_.data()));
    return *this;
  }
  // Text appended as it is.
  Record& Raw(const std::u16string& t) {
    AppendText(s_, t);
    return *this;
  }
  // Text without the characters below U+0020: a line break inside a text
  // would end the record and let the rest be read as records of its own. The
  // reader drops these characters anyway.
  Record& Text(const std::u16string& t) {
    AppendText(s_, NoControlsView(t));
    return *this;
  }
  void Emit(TJGdata& d) { EmitBytes(d, s_); }

 private:
  static std::string& Scratch() {
    thread_local std::string s;
    return s;
  }
  // t itself when it has no control characters, else a copy without them.
  static std::u16string_view NoControlsView(const std::u16string& t) {
    for (char16_t c : t)
      if (c < 0x20) {
        thread_local std::u16string kept;
        kept = NoControls(t);
        return kept;
      }
    return t;
  }
  std::string& s_;
};

}  // namespace jwwrecord
