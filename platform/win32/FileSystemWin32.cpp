// File system services on Windows, by wide name.
#include "FileSystem.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

#include "Win32Path.h"

namespace vexa {

// Answers simple questions about files and about the running program. Each path goes through
// win32::NativePath first, and a path it refuses gives the same result as a failed system call:
// false, or a size of 0. Nothing here keeps state or reports why a call failed.
bool FileExists(const std::u16string& path) {
  std::wstring native;
  if (!win32::NativePath(path, native)) return false;
  const DWORD attrs = GetFileAttributesW(native.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return false;
  if ((attrs & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  // A symbolic link or junction: what counts is what it leads to, which
  // opening the name reaches.
  HANDLE h = CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A link whose target is gone ends here. FILE_FLAG_BACKUP_SEMANTICS lets the open succeed on
  // directories, so that they can be told from files below.
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return ok && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

unsigned long long FileSize(const std::u16string& path) {
  std::wstring native;
  if (!win32::NativePath(path, native)) return 0;
  WIN32_FILE_ATTRIBUTE_DATA data;
  // The result 0 stands for an empty file as well as for one that cannot be queried.
  if (!GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) return 0;
  // The high half is widened before the shift, as a DWORD has only 32 bits: high 1 and low 5 give
  // 4294967301.
  return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool RemoveFile(const std::u16string& path) {
  std::wstring native;
  if (!win32::NativePath(path, native)) return false;
  return DeleteFileW(native.c_str()) != 0;
}

std::u16string ProgramPath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A full buffer means the name may have been cut short.
    if (n < buf.size()) return std::u16string(buf.begin(), buf.begin() + n);
    // The buffer doubles from 260 characters; the last try has 66560, and if that is full too, the
    // result is empty.
    if (buf.size() >= 32768 * 2) return {};
    buf.resize(buf.size() * 2);
  }
}

std::vector<std::u16string> ProgramArguments() {
  std::vector<std::u16string> args;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return args;
  // Argument 0 is the program's name and is left out.
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view a(argv[i]);
    args.emplace_back(a.begin(), a.end());
  }
  // The array and its strings are one block, freed once after the copies are made.
  LocalFree(argv);
  return args;
}

}  // namespace vexa
