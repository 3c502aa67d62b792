// File names on Windows: UTF-16 names are used as they are, as wide names.
#pragma once

#include <string>

namespace vexa::win32 {

// The wide form of a file name; false for the empty name and for names holding
// U+0000, which would silently cut the name short.
inline bool NativePath(const std::u16string& path, std::wstring& native) {
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return false;
  native.assign(path.begin(), path.end());
  return true;
}

}  // namespace vexa::win32
