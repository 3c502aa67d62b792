// Internal to the platform layer: the portable text codecs and line splitter
// shared by TextFile.cpp and the two platform halves, and the few services each
// half supplies (file reading, the ANSI code page, the atomic file).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vexa::textcodec {

// Receives the lines of a text one at a time, in order. The text of a line is
// valid only during the call.
class LineSink {
public:
  virtual ~LineSink() = default;
  virtual void Line(std::u16string_view line) = 0;
};

class FileReader;

// The bytes of a file in blocks of whole lines, read through one buffer: every
// block but the last ends just after a line break, and a CR LF is never split,
// so that no line and no character of an ASCII-compatible encoding spans two
// blocks. The buffer holds about kBlock bytes and grows only for a longer line.
class LineBlocks {
public:
  static constexpr std::size_t kBlock = 256u << 10;

  explicit LineBlocks(FileReader& file) : file_(file) {}
  LineBlocks(const LineBlocks&) = delete;
  LineBlocks& operator=(const LineBlocks&) = delete;

  // The first bytes of the file, at least n unless the file is shorter;
  // false on a read error.
  bool Peek(std::size_t n, std::string_view& head);
  // Drops the first n bytes not yet handed out (a byte order mark).
  void Skip(std::size_t n);
  // The next block; false at the end of the file or on a read error.
  bool Next(const char*& data, std::size_t& size);
  // Everything not yet handed out as one block; false on a read error.
  bool Rest(const char*& data, std::size_t& size);
  // True after a read error.
  bool Failed() const { return failed_; }

private:
  bool Fill();  // reads once more; false at the end of the file or on an error

  FileReader& file_;
  std::unique_ptr<char[]> buf_;
  std::size_t cap_ = 0;
  std::size_t begin_ = 0;  // first byte not handed out
  std::size_t end_ = 0;    // end of the bytes read
  std::size_t scan_ = 0;   // bytes before this hold no usable break
  bool eof_ = false;
  bool failed_ = false;
};

// Decodes UTF-8 bytes and hands on their lines. Lines end at CR LF, LF or CR;
// a break at the very end starts no further line. Each maximal invalid
// subsequence becomes one U+FFFD.
void Utf8Lines(const char* data, std::size_t size, LineSink& sink);

// Decodes UTF-16 bytes (after the byte order mark) and hands on their lines.
// Lone surrogates and an odd last byte become U+FFFD.
void Utf16Lines(const char* data, std::size_t size, bool bigEndian, LineSink& sink);

// Hands on the lines of text that is already UTF-16.
void SplitLines(const char16_t* text, std::size_t size, LineSink& sink);

// Decodes UTF-8 into out, which must hold at least size units; returns the
// end of what was written.
char16_t* DecodeUtf8(const unsigned char* p, const unsigned char* end, char16_t* out);

// Appends the UTF-8 form of UTF-16 text; lone surrogates become U+FFFD.
void AppendUtf8(std::string& out, const char16_t* text, std::size_t size);

// True for the names of character sets that are treated as UTF-8: UTF-8 itself
// and the empty or plain ASCII names of the C locale.
bool IsUtf8CharsetName(std::string_view name);

// --- Supplied by the platform half -----------------------------------------

// A regular file opened for reading from start to end.
class FileReader {
public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  // False when the file cannot be opened or is not a regular file (a folder,
  // pipe or device).
  bool Open(const std::u16string& path);
  // Reads up to size bytes; got is 0 at the end of the file. False on an error.
  bool Read(char* data, std::size_t size, std::size_t& got);

private:
  std::intptr_t handle_ = -1;
};

// Decodes the blocks in the ANSI code page (AnsiCodePage(), else the system's)
// and hands on their lines; invalid bytes become U+FFFD. One conversion runs
// through all blocks, so that a stateful code page keeps its state from line
// to line.
void AnsiLines(LineBlocks& blocks, LineSink& sink);

// Appends text encoded in the ANSI code page; characters it cannot hold become '?'.
void AppendAnsi(std::string& out, const char16_t* text, std::size_t size);

// A file written under a temporary name beside its target and renamed over the
// target by Commit. Unless committed, the temporary file is removed when the
// object goes away, and the target is never touched. On POSIX a target that
// exists and is neither a regular file nor a folder (a device, a FIFO, a
// terminal) is opened and written in place instead, with no temporary file
// and no rename; it is never removed. On Windows, Commit writes
// the bytes into the target in place when another program holds the target
// open for longer than a short wait (see TextFileWin32.cpp); if that write
// fails part-way the target is deleted (or, when it cannot be, left empty).
class AtomicFile {
public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  bool Open(const std::u16string& target);
  bool Write(const char* data, std::size_t size);
  bool Commit();

private:
  void Abandon();

  std::intptr_t handle_ = -1;
  std::u16string target_;
  std::u16string temp_;
  bool inPlace_ = false;  // POSIX: handle_ is the target itself, temp_ is empty
};

// What one try at a temporary file's name came to: the file is made, the
// name is taken (the next name is tried), or the file cannot be made.
enum class TempTry { kMade, kTaken, kFailed };

// Finds the name of AtomicFile's temporary file: tries the suffixes
// ".tmp<pid>-<n>" to the target's name, up to 100 of them, with make(suffix),
// which creates the file only when no file of that name exists. n mixes a
// reading of clock() with a counter, in the unsigned type clock() returns, so
// that two processes, or two files of one process, seldom try one name. True
// once make has made the file.
template <class Clock, class Make>
bool MakeTempFile(unsigned long pid, Clock clock, Make make) {
  using Unsigned = decltype(clock());
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const Unsigned salt = clock() * Unsigned{2654435761u} + counter++;
    const std::string suffix =
        ".tmp" + std::to_string(pid) + "-" + std::to_string(salt % Unsigned{1000000007u});
    const TempTry result = make(suffix);
    if (result != TempTry::kTaken) return result == TempTry::kMade;
  }
  return false;
}

#ifdef _WIN32
// Fault simulation for the tests: with a limit of n >= 0 bytes, a write into
// the target in place fails once n bytes have gone in; a negative n (the
// default) turns it off.
void SetInPlaceWriteLimit(long long bytes);
#endif

}  // namespace vexa::textcodec
