// The file system services the library needs, by UTF-16 name.
#pragma once

#include <string>
#include <vector>

namespace vexa {

// A file (not a folder) of that name exists; symbolic links are followed.
// On POSIX only regular files count, so that pipes and devices, which could
// not be loaded, do not either.
bool FileExists(const std::u16string& path);
// The size in bytes of the file of that name, or 0 when it cannot be told.
unsigned long long FileSize(const std::u16string& path);
// Deletes the file. False when the name is empty or invalid, or the deletion
// fails (missing file, access denied, file in use).
bool RemoveFile(const std::u16string& path);
// The full path of the running program's own file.
std::u16string ProgramPath();
// The arguments the program was started with, after its own name, split by
// the system's rules for command lines.
std::vector<std::u16string> ProgramArguments();

}  // namespace vexa
