// File system services on POSIX.
#include "FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "PosixPath.h"
#include "TextFile.h"

namespace vexa {

bool FileExists(const std::u16string& path) {
  std::string native;
  if (!posix::NativePath(path, native)) return false;
  struct stat st;
  // Only regular files count: a folder is not a file, and devices or pipes
  // would make a later load block or never end.
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

unsigned long long FileSize(const std::u16string& path) {
  std::string native;
  if (!posix::NativePath(path, native)) return 0;
  struct stat st;
  if (::stat(native.c_str(), &st) != 0 || st.st_size < 0) return 0;
  return static_cast<unsigned long long>(st.st_size);
}

bool RemoveFile(const std::u16string& path) {
  std::string native;
  if (!posix::NativePath(path, native)) return false;
  return ::unlink(native.c_str()) == 0;
}

std::u16string ProgramPath() {
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(n);
      return Utf8ToUtf16(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

std::vector<std::u16string> ProgramArguments() {
  // The arguments as the process got them: NUL-terminated, the program's
  // name first.
  std::vector<std::u16string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  for (bool name = true; std::getline(in, arg, '\0'); name = false) {
    if (!name) args.push_back(Utf8ToUtf16(arg));
  }
  return args;
}

}  // namespace vexa
