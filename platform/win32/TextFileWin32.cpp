// Text files on Windows: reading files on disk, the ANSI code page through
// MultiByteToWideChar / WideCharToMultiByte, and the atomic save through a
// temporary file that MoveFileExW puts in place of the target.
//
// Other programs often hold a freshly written file open for a moment (virus
// scanners, search indexers, sync clients, preview handlers), and while they
// do, the move fails. It is then retried with growing pauses for about two
// seconds; if the target is still held, the bytes are written into it in
// place, which a holder that shares writing allows. Files are read with every
// share mode, so that a holder never keeps them from being read.
//
// The ANSI code page is the system's (CP_ACP) unless SetAnsiCodePage names
// another: "cpNNN", "windows-NNN" or plain "NNN" select code page NNN, the
// UTF-8 names select UTF-8, and a code page the system does not have falls
// back to the system's. When the code page is UTF-8 the built-in codec is used.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "TextCodec.h"
#include "TextFile.h"
#include "Win32Path.h"

namespace vexa::textcodec {

namespace {

UINT AnsiCodePageId() {
  const std::string& name = AnsiCodePage();
  if (name.empty()) return GetACP();
  if (IsUtf8CharsetName(name)) return CP_UTF8;
  std::string lower;
  for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  std::string digits = lower;
  if (lower.rfind("cp", 0) == 0) digits = lower.substr(2);
  else if (lower.rfind("windows-", 0) == 0) digits = lower.substr(8);
  if (digits.empty() || digits.size() > 5 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return GetACP();
  }
  const UINT cp = static_cast<UINT>(std::stoul(digits));
  return IsValidCodePage(cp) ? cp : GetACP();
}

// Decodes one line's bytes character by character; a byte that starts no
// valid character becomes U+FFFD and decoding goes on with the next byte.
void DecodeCarefully(UINT cp, const char* p, int n, std::u16string& out) {
  CPINFO info;
  const int maxLen = GetCPInfo(cp, &info) ? static_cast<int>(info.MaxCharSize) : 2;
  int i = 0;
  while (i < n) {
    int first = 1, last = std::min(maxLen, n - i);
    if (maxLen == 2) {
      // Double-byte code pages: the lead byte says how long the character is.
      first = last = IsDBCSLeadByteEx(cp, static_cast<BYTE>(p[i])) ? 2 : 1;
    }
    bool done = false;
    for (int len = first; len <= last && i + len <= n; ++len) {
      wchar_t w[8];
      const int r = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, p + i, len, w, 8);
      if (r > 0) {
        out.append(w, w + r);
        i += len;
        done = true;
        break;
      }
    }
    if (!done) {
      out.push_back(0xFFFD);
      ++i;
    }
  }
}

// Converts bytes with MB_ERR_INVALID_CHARS; false when they hold an invalid
// sequence. Code pages that refuse the flag convert without it.
bool DecodeStrict(UINT cp, const char* p, int n, std::u16string& text) {
  if (n == 0) {
    text.clear();
    return true;
  }
  DWORD flags = MB_ERR_INVALID_CHARS;
  text.resize(static_cast<std::size_t>(n) + 16);
  for (;;) {
    const int r = MultiByteToWideChar(cp, flags, p, n, reinterpret_cast<wchar_t*>(text.data()),
                                      static_cast<int>(text.size()));
    if (r > 0) {
      text.resize(r);
      return true;
    }
    const DWORD err = GetLastError();
    if (err == ERROR_INVALID_FLAGS && flags != 0) {
      flags = 0;
    } else if (err == ERROR_INSUFFICIENT_BUFFER) {
      const int need = MultiByteToWideChar(cp, flags, p, n, nullptr, 0);
      if (need <= 0) return false;
      text.resize(need);
    } else {
      return false;
    }
  }
}

}  // namespace

FileReader::~FileReader() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool FileReader::Open(const std::u16string& path) {
  std::wstring native;
  if (handle_ != -1 || !win32::NativePath(path, native)) return false;
  HANDLE h = CreateFileW(native.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Only files on disk: not consoles, pipes or devices such as NUL.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

bool FileReader::Read(char* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (handle_ == -1) return false;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD n = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), data, want, &n, nullptr)) return false;
  got = n;
  return true;
}

void AnsiLines(LineBlocks& blocks, LineSink& sink) {
  const char* p = nullptr;
  std::size_t n = 0;
  const UINT cp = AnsiCodePageId();
  if (cp == CP_UTF8) {
    while (blocks.Next(p, n)) Utf8Lines(p, n, sink);
    return;
  }
  // Blocks of whole lines go through the system's converter at once. A block
  // with invalid bytes is done again line by line, and a bad line character
  // by character, so that only the bad bytes are lost.
  std::u16string text;
  while (blocks.Next(p, n)) {
    if (n <= INT_MAX && DecodeStrict(cp, p, static_cast<int>(n), text)) {
      SplitLines(text.data(), text.size(), sink);
    } else {
      std::size_t i = 0;
      while (i < n) {
        std::size_t e = i;
        while (e < n && p[e] != '\n' && p[e] != '\r') ++e;
        const int len = static_cast<int>(std::min<std::size_t>(e - i, INT_MAX));
        if (!DecodeStrict(cp, p + i, len, text)) {
          text.clear();
          DecodeCarefully(cp, p + i, len, text);
        }
        sink.Line(text);
        i = e;
        if (i < n && p[i++] == '\r' && i < n && p[i] == '\n') ++i;
      }
    }
  }
}

void AppendAnsi(std::string& out, const char16_t* text, std::size_t size) {
  const UINT cp = AnsiCodePageId();
  if (cp == CP_UTF8) {
    AppendUtf8(out, text, size);
    return;
  }
  if (size == 0) return;
  // Code pages of one or two bytes per character hold nothing outside the
  // basic plane: a surrogate pair, or a lone surrogate, becomes one '?'
  // (the converter would give one per unit).
  std::u16string copy;
  CPINFO info;
  if (GetCPInfo(cp, &info) && info.MaxCharSize <= 2 &&
      std::any_of(text, text + size, [](char16_t u) { return u >= 0xD800 && u <= 0xDFFF; })) {
    copy.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
      const char16_t u = text[i];
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF) {
        ++i;
        copy.push_back(u'?');
      } else if (u >= 0xD800 && u <= 0xDFFF) {
        copy.push_back(u'?');
      } else {
        copy.push_back(u);
      }
    }
    text = copy.data();
    size = copy.size();
  }
  // Converted in pieces that fit the converter's int lengths; the caller
  // passes whole lines, and a piece never ends inside a surrogate pair.
  while (size > 0) {
    std::size_t n = std::min<std::size_t>(size, 1u << 28);
    if (n < size && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    const auto* w = reinterpret_cast<const wchar_t*>(text);
    // No best fit: a character the code page lacks becomes '?', not a look-alike.
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    const char* fallback = "?";
    int need = WideCharToMultiByte(cp, flags, w, static_cast<int>(n), nullptr, 0, fallback, nullptr);
    if (need <= 0 && GetLastError() == ERROR_INVALID_FLAGS) {
      flags = 0;
      need = WideCharToMultiByte(cp, flags, w, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
      fallback = nullptr;
    }
    if (need > 0) {
      const std::size_t start = out.size();
      out.resize(start + need);
      const int r = WideCharToMultiByte(cp, flags, w, static_cast<int>(n), out.data() + start,
                                        need, fallback, nullptr);
      out.resize(start + std::max(r, 0));
    }
    text += n;
    size -= n;
  }
}

namespace {

// How long a held target is waited for, and the first pause between tries.
constexpr DWORD kHeldWaitMs = 2000;
constexpr DWORD kFirstPauseMs = 10;
constexpr DWORD kCopyBlock = 256u << 10;

long long& InPlaceWriteLimit() {
  static long long limit = -1;
  return limit;
}

// The move failed because another program holds the target (or the folder
// entry) open, not for a lasting reason such as a folder or a read-only file
// of that name.
bool TargetHeld(DWORD err, const std::wstring& target) {
  if (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION &&
      err != ERROR_LOCK_VIOLATION) {
    return false;
  }
  const DWORD attrs = GetFileAttributesW(target.c_str());
  return attrs == INVALID_FILE_ATTRIBUTES ||
         (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

// Moves the temporary file over the target, retrying while the target is
// held. held tells whether the last failure was that.
bool MoveIntoPlace(const std::wstring& from, const std::wstring& to, bool& held) {
  DWORD waited = 0;
  DWORD pause = kFirstPauseMs;
  for (;;) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    held = TargetHeld(GetLastError(), to);
    if (!held || waited >= kHeldWaitMs) return false;
    pause = std::min(pause, kHeldWaitMs - waited);
    Sleep(pause);
    waited += pause;
    pause *= 2;
  }
}

// Writes the temporary file's bytes over the existing target, which is opened
// with truncation. A write that fails part-way empties the target again and
// deletes it, so that no reader finds half of the bytes; when the holder does
// not let it be deleted, it is left empty.
bool WriteInPlace(const std::wstring& from, const std::wstring& to) {
  HANDLE src = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (src == INVALID_HANDLE_VALUE) return false;
  HANDLE dst = CreateFileW(to.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only files on disk are written in place, not devices such as NUL.
  if (dst != INVALID_HANDLE_VALUE && GetFileType(dst) != FILE_TYPE_DISK) {
    CloseHandle(dst);
    dst = INVALID_HANDLE_VALUE;
  }
  if (dst == INVALID_HANDLE_VALUE) {
    CloseHandle(src);
    return false;
  }
  long long budget = InPlaceWriteLimit();
  std::unique_ptr<char[]> buf(new (std::nothrow) char[kCopyBlock]);
  bool ok = buf != nullptr;
  while (ok) {
    DWORD got = 0;
    if (!ReadFile(src, buf.get(), kCopyBlock, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    DWORD done = 0;
    while (ok && done < got) {
      DWORD piece = got - done;
      if (budget >= 0 && budget < piece) piece = static_cast<DWORD>(budget);
      DWORD written = 0;
      ok = piece > 0 && WriteFile(dst, buf.get() + done, piece, &written, nullptr) && written > 0;
      done += written;
      if (budget >= 0) budget -= written;
    }
  }
  ok = ok && FlushFileBuffers(dst);
  if (!ok) {
    SetFilePointer(dst, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(dst);
  }
  CloseHandle(dst);
  CloseHandle(src);
  if (!ok) DeleteFileW(to.c_str());
  return ok;
}

}  // namespace

void SetInPlaceWriteLimit(long long bytes) { InPlaceWriteLimit() = bytes; }

AtomicFile::~AtomicFile() { Abandon(); }

void AtomicFile::Abandon() {
  if (handle_ != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
  }
  if (!temp_.empty()) {
    std::wstring native;
    if (win32::NativePath(temp_, native)) DeleteFileW(native.c_str());
    temp_.clear();
  }
}

bool AtomicFile::Open(const std::u16string& target) {
  Abandon();
  std::wstring nativeTarget;
  if (!win32::NativePath(target, nativeTarget)) return false;
  const auto clock = [] { return static_cast<unsigned>(GetTickCount()); };
  return MakeTempFile(GetCurrentProcessId(), clock, [&](const std::string& suffix) {
    const std::wstring native = nativeTarget + std::wstring(suffix.begin(), suffix.end());
    HANDLE h = CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD err = GetLastError();
      return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS ? TempTry::kTaken
                                                                      : TempTry::kFailed;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    target_ = target;
    temp_.assign(native.begin(), native.end());
    return TempTry::kMade;
  });
}

bool AtomicFile::Write(const char* data, std::size_t size) {
  if (handle_ == -1) return false;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  while (size > 0) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, data, piece, &written, nullptr) || written == 0) {
      Abandon();
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool AtomicFile::Commit() {
  if (handle_ == -1) return false;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  bool ok = FlushFileBuffers(h) != 0;
  handle_ = -1;
  ok = CloseHandle(h) != 0 && ok;
  std::wstring from, to;
  ok = ok && win32::NativePath(temp_, from) && win32::NativePath(target_, to);
  bool held = false;
  if (ok && MoveIntoPlace(from, to, held)) {
    temp_.clear();
    return true;
  }
  ok = ok && held && WriteInPlace(from, to);
  Abandon();
  return ok;
}

}  // namespace vexa::textcodec
