// Internal to the platform layer: the portable text codecs and line splitter
// shared by TextFile.cpp and the two platform halves, and the few services each
// half supplies (whole-file reading, the ANSI code page, the atomic file).
#pragma once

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
  // Called once before the first line with the number of line breaks in the
  // text (a line list reserves its room from it).
  virtual void Expect(std::size_t breaks) { (void)breaks; }
  virtual void Line(std::u16string_view line) = 0;
};

// Decodes UTF-8 bytes and hands on their lines. Lines end at CR LF, LF or CR;
// a break at the very end starts no further line. Each maximal invalid
// subsequence becomes one U+FFFD.
void Utf8Lines(const char* data, std::size_t size, LineSink& sink);

// Decodes UTF-16 bytes (after the byte order mark) and hands on their lines.
// Lone surrogates and an odd last byte become U+FFFD.
void Utf16Lines(const char* data, std::size_t size, bool bigEndian, LineSink& sink);

// The number of line breaks: LFs, or CRs when the text has no LF.
std::size_t CountBreaks(const char* data, std::size_t size);
std::size_t CountBreaks(const char16_t* text, std::size_t size);

// Large files go through the code page converters in pieces of about this
// size, so that the converted text never has to be held whole.
constexpr std::size_t kDecodePiece = 4u << 20;

// The end of the piece that starts at from: at most limit bytes ending just
// after an LF if the window holds one, else just after the first break beyond
// it; a CR LF is never split. The last piece ends with the data.
std::size_t PieceEnd(const char* data, std::size_t from, std::size_t size, std::size_t limit);

// Hands on the lines of text that is already UTF-16 (without Expect).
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

// A whole file's bytes, in a buffer that is not cleared before it is filled.
struct FileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};

// Reads the whole regular file; false when it cannot be opened or read.
bool ReadWholeFile(const std::u16string& path, FileBytes& bytes);

// Decodes bytes of the ANSI code page (AnsiCodePage(), else the system's) and
// hands on their lines; invalid bytes become U+FFFD.
void AnsiLines(const char* data, std::size_t size, LineSink& sink);

// Appends text encoded in the ANSI code page; characters it cannot hold become '?'.
void AppendAnsi(std::string& out, const char16_t* text, std::size_t size);

// A file written under a temporary name beside its target and renamed over the
// target by Commit. Unless committed, the temporary file is removed when the
// object goes away, and the target is never touched.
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
};

}  // namespace vexa::textcodec
