// Text files on POSIX: reading regular files, the ANSI code page through iconv
// and the atomic save through an exclusive temporary file and rename (or, for
// a device or a FIFO, a write in place).
//
// The ANSI code page here is the locale's character set (nl_langinfo(CODESET)
// as it stands; calling setlocale is the program's business) or the name given
// to SetAnsiCodePage. UTF-8, and the plain ASCII of the C locale, take the
// built-in UTF-8 codec instead of iconv. A name iconv does not know falls back
// to the locale's character set.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "PosixPath.h"
#include "TextCodec.h"
#include "TextFile.h"

namespace vexa::textcodec {

namespace {

constexpr const char* kNativeUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// The character set that stands for the ANSI code page, or empty for UTF-8.
std::string AnsiCharset() {
  const std::string& chosen = AnsiCodePage();
  if (!chosen.empty()) {
    if (IsUtf8CharsetName(chosen)) return {};
    iconv_t probe = ::iconv_open(kNativeUtf16, chosen.c_str());
    if (probe != reinterpret_cast<iconv_t>(-1)) {
      ::iconv_close(probe);
      return chosen;
    }
  }
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset == nullptr || IsUtf8CharsetName(codeset)) return {};
  return codeset;
}

class Iconv {
public:
  Iconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) ::iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

private:
  iconv_t cd_;
};

// Writes what returns a stateful encoding to its initial shift state (nothing
// for the others) at out[used], growing out as needed.
bool ResetShiftState(iconv_t cd, std::string& out, std::size_t& used) {
  for (;;) {
    char* o = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t r = ::iconv(cd, nullptr, nullptr, &o, &outLeft);
    const int err = errno;
    used = out.size() - outLeft;
    if (r != static_cast<std::size_t>(-1)) return true;
    if (err != E2BIG) return false;
    out.resize(out.size() * 2 + 16);
  }
}

bool CloseFd(int fd) {
  // After EINTR the descriptor is gone on Linux; retrying could close another.
  return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace

FileReader::~FileReader() {
  if (handle_ >= 0) CloseFd(static_cast<int>(handle_));
}

bool FileReader::Open(const std::u16string& path) {
  std::string native;
  if (handle_ >= 0 || !posix::NativePath(path, native)) return false;
  // Non-blocking so that a pipe cannot hold the open; only regular files are read.
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    CloseFd(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

bool FileReader::Read(char* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (handle_ < 0) return false;
  if (size > (std::size_t{1} << 30)) size = std::size_t{1} << 30;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), data, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

void AnsiLines(LineBlocks& blocks, LineSink& sink) {
  const char* data = nullptr;
  std::size_t size = 0;
  auto utf8 = [&]() {
    while (blocks.Next(data, size)) Utf8Lines(data, size, sink);
  };
  const std::string charset = AnsiCharset();
  if (charset.empty()) return utf8();
  Iconv cv(kNativeUtf16, charset.c_str());
  if (!cv.ok()) return utf8();
  // Blocks of whole lines are converted and then split. The converter puts
  // U+FFFD for a byte it cannot take and goes on with the next byte.
  std::u16string text;
  while (blocks.Next(data, size)) {
    char* in = const_cast<char*>(data);
    std::size_t inLeft = size;
    if (text.size() < inLeft + 16) text.resize(inLeft + 16);
    std::size_t used = 0;  // units written
    while (inLeft > 0) {
      char* out = reinterpret_cast<char*>(text.data() + used);
      std::size_t outLeft = (text.size() - used) * sizeof(char16_t);
      const std::size_t r = ::iconv(cv.get(), &in, &inLeft, &out, &outLeft);
      const int err = errno;
      used = text.size() - outLeft / sizeof(char16_t);
      if (r != static_cast<std::size_t>(-1)) break;
      if (err == E2BIG || used == text.size()) {
        text.resize(text.size() * 2 + 16);
        if (err == E2BIG) continue;
      }
      // EILSEQ (invalid here), EINVAL (cut short at the end) or anything else.
      text[used++] = 0xFFFD;
      ++in;
      --inLeft;
      ::iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
    }
    SplitLines(text.data(), used, sink);
  }
}

void AppendAnsi(std::string& out, const char16_t* text, std::size_t size) {
  const std::string charset = AnsiCharset();
  if (charset.empty()) {
    AppendUtf8(out, text, size);
    return;
  }
  Iconv cv(charset.c_str(), kNativeUtf16);
  if (!cv.ok()) {
    AppendUtf8(out, text, size);
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + size * 2 + 16);
  std::size_t used = start;
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text));
  std::size_t inLeft = size * sizeof(char16_t);
  while (inLeft > 0) {
    char* o = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t r = ::iconv(cv.get(), &in, &inLeft, &o, &outLeft);
    const int err = errno;
    used = out.size() - outLeft;
    if (r != static_cast<std::size_t>(-1)) break;
    if (err == E2BIG) {
      out.resize(out.size() * 2 + 16);
      continue;
    }
    // A character the code page cannot hold (or a lone surrogate): one '?'
    // for the whole character, in the initial shift state.
    ResetShiftState(cv.get(), out, used);
    if (used == out.size()) out.resize(out.size() * 2 + 16);
    out[used++] = '?';
    char16_t unit[2];
    std::memcpy(unit, in, sizeof(char16_t));
    std::size_t skip = 1;
    if (unit[0] >= 0xD800 && unit[0] <= 0xDBFF && inLeft >= 2 * sizeof(char16_t)) {
      std::memcpy(&unit[1], in + sizeof(char16_t), sizeof(char16_t));
      if (unit[1] >= 0xDC00 && unit[1] <= 0xDFFF) skip = 2;
    }
    in += skip * sizeof(char16_t);
    inLeft -= skip * sizeof(char16_t);
  }
  ResetShiftState(cv.get(), out, used);
  out.resize(used);
}

AtomicFile::~AtomicFile() { Abandon(); }

void AtomicFile::Abandon() {
  if (handle_ >= 0) {
    CloseFd(static_cast<int>(handle_));
    handle_ = -1;
  }
  inPlace_ = false;
  if (!temp_.empty()) {
    std::string native;
    if (posix::NativePath(temp_, native)) ::unlink(native.c_str());
    temp_.clear();
  }
}

bool AtomicFile::Open(const std::u16string& target) {
  Abandon();
  std::string nativeTarget;
  if (!posix::NativePath(target, nativeTarget)) return false;
  // A target that is there and is neither a regular file nor a folder (a
  // device, a FIFO, a terminal) is written in place: a file renamed over it
  // would take its place. Opening a FIFO waits for its reader. A name that a
  // regular file took meanwhile is saved as a regular file, untouched until then.
  struct stat st;
  if (::stat(nativeTarget.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    const int fd = ::open(nativeTarget.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) return false;
    if (fd >= 0) {
      if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        handle_ = fd;
        target_ = target;
        inPlace_ = true;
        return true;
      }
      CloseFd(fd);
    }
  }
  const unsigned long pid = static_cast<unsigned long>(::getpid());
  const auto clock = [] { return static_cast<unsigned long>(std::time(nullptr)); };
  return MakeTempFile(pid, clock, [&](const std::string& suffix) {
    const std::string native = nativeTarget + suffix;
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? TempTry::kTaken : TempTry::kFailed;
    handle_ = fd;
    target_ = target;
    temp_ = Utf8ToUtf16(native);
    // A replaced file keeps its permissions.
    if (::stat(nativeTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      ::fchmod(fd, st.st_mode & 07777);
    }
    return TempTry::kMade;
  });
}

bool AtomicFile::Write(const char* data, std::size_t size) {
  if (handle_ < 0) return false;
  const int fd = static_cast<int>(handle_);
  while (size > 0) {
    const std::size_t piece = size < (std::size_t{1} << 30) ? size : (std::size_t{1} << 30);
    const ssize_t n = ::write(fd, data, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      Abandon();
      return false;
    }
    if (n == 0) {
      Abandon();
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool AtomicFile::Commit() {
  if (handle_ < 0) return false;
  const int fd = static_cast<int>(handle_);
  if (inPlace_) {
    // A FIFO or a terminal has nothing to flush and says so with EINVAL.
    assert(temp_.empty());
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    handle_ = -1;
    inPlace_ = false;
    return CloseFd(fd) && ok;
  }
  bool ok = ::fsync(fd) == 0;
  handle_ = -1;
  ok = ::close(fd) == 0 && ok;
  std::string from, to;
  ok = ok && posix::NativePath(temp_, from) && posix::NativePath(target_, to) &&
       ::rename(from.c_str(), to.c_str()) == 0;
  if (!ok) {
    Abandon();
    return false;
  }
  temp_.clear();
  // Make the rename itself durable; the save has succeeded either way.
  const std::size_t slash = to.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : to.substr(0, slash));
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    CloseFd(dir);
  }
  return true;
}

}  // namespace vexa::textcodec
