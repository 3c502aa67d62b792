// Small helpers for the MyFunc tests: readable UTF-16 texts in messages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace mytest {

// ASCII text as UTF-16.
inline std::u16string U(const char* s) {
  std::u16string r;
  for (; *s; ++s) r.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
  return r;
}

// UTF-16 text for a message: ASCII as is, everything else as \uXXXX.
inline std::string Show(const std::u16string& s) {
  std::string r;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      r.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      r += buf;
    }
  }
  return r;
}

// The bit pattern of a double in hex, for failure messages.
inline std::string Hex(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%016llX", static_cast<unsigned long long>(bits));
  return buf;
}

}  // namespace mytest
