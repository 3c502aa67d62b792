// holdfile: holds a file open for a while, as a virus scanner, a search
// indexer or a sync client does with a freshly written file, so that the tests
// can save over a file that another program holds.
//
//   holdfile [--after-temp] PATH SHARE MS READY
//
// Opens the existing PATH for reading and writing with the share mode SHARE
// (any of the letters r, w and d for read, write and delete; "-" for none),
// creates the empty file READY once the file is held, keeps it open for MS
// milliseconds, or until READY is deleted, and closes it. With --after-temp the
// time counts from the moment a save's temporary file (PATH.tmp...) first
// appears beside PATH, so that a save that starts late still meets the file
// held. Exit status: 0 held and released, 1 PATH could not be opened or READY
// not created, 2 usage error.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int Usage() {
  std::fputs("usage: holdfile [--after-temp] PATH SHARE MS READY\n", stderr);
  return 2;
}

bool ParseShare(const std::wstring& s, DWORD& share) {
  share = 0;
  if (s == L"-") return true;
  if (s.empty()) return false;
  for (wchar_t c : s) {
    if (c == L'r') share |= FILE_SHARE_READ;
    else if (c == L'w') share |= FILE_SHARE_WRITE;
    else if (c == L'd') share |= FILE_SHARE_DELETE;
    else return false;
  }
  return true;
}

bool TempFileExists(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((path + L".tmp*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int at = 1;
  bool afterTemp = false;
  if (at < argc && std::wstring(argv[at]) == L"--after-temp") {
    afterTemp = true;
    ++at;
  }
  if (argc - at != 4) return Usage();
  const std::wstring path = argv[at];
  DWORD share = 0;
  if (!ParseShare(argv[at + 1], share)) return Usage();
  wchar_t* end = nullptr;
  const unsigned long ms = std::wcstoul(argv[at + 2], &end, 10);
  if (end == argv[at + 2] || *end != L'\0') return Usage();
  const std::wstring ready = argv[at + 3];

  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "holdfile: cannot open the file (error %lu)\n", GetLastError());
    return 1;
  }
  HANDLE r = CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (r == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "holdfile: cannot create the ready file (error %lu)\n", GetLastError());
    CloseHandle(h);
    return 1;
  }
  CloseHandle(r);
  // Waiting for a temporary file takes at most a minute, so that a save that
  // never comes cannot hang the test.
  const ULONGLONG begin = GetTickCount64();
  ULONGLONG start = afterTemp ? 0 : begin;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (start == 0 && (TempFileExists(path) || now - begin >= 60000)) start = now;
    if (start != 0 && now - start >= ms) break;
    if (GetFileAttributesW(ready.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    Sleep(1);
  }
  CloseHandle(h);
  return 0;
}
