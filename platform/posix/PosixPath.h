// File names on POSIX: UTF-16 names become UTF-8 byte strings.
#pragma once

#include <string>

#include "TextFile.h"

namespace vexa::posix {

// The UTF-8 form of a UTF-16 file name; false for the empty name and for names
// holding U+0000, which no POSIX file name can carry.
inline bool NativePath(const std::u16string& path, std::string& native) {
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return false;
  native = Utf16ToUtf8(path);
  return true;
}

}  // namespace vexa::posix
