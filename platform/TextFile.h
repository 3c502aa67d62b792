// Text files as lists of lines, with the encodings of the exchange file.
//
// Loading decodes UTF-8 when the file begins with EF BB BF (and reports it),
// UTF-16 LE/BE after their marks, and the ANSI code page otherwise. Lines end
// at CR LF, LF or CR; the break is not part of the line, and a break at the
// very end starts no further line ("a\r\n" is one line, "a\r\n\r\n" two,
// an empty file none). Bytes that are invalid in the encoding decode to
// U+FFFD (in UTF-8 one per maximal invalid sequence; in UTF-16 for each lone
// surrogate and an odd last byte): bad bytes never make loading fail or lose
// lines. Only regular files load: a folder, pipe or device fails at once.
//
// Saving writes every line followed by CR LF, either in the ANSI code page
// without a mark (characters it cannot hold become '?') or in UTF-8 with
// EF BB BF. A save is atomic: the lines go to a temporary file in the same
// folder, which is flushed and renamed over the target; on any failure the
// temporary file is removed, the target is left as it was and false is returned.
// On Windows a target that another program holds open is waited for about two
// seconds and then written in place when the holder allows writing; a write in
// place that fails part-way deletes the target (or empties it when it cannot
// be deleted) before false is returned. On POSIX a target that exists and is
// neither a regular file nor a folder (a device, a FIFO, a terminal) is
// written in place, with no temporary file and no rename, and is never
// removed; a write into it that fails part-way leaves what went in.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

namespace textcodec {
class AtomicFile;
}

enum class TextEncoding { Ansi, Utf8Bom };

// The ANSI code page used for files without a byte order mark. Empty (the
// default) means the system's: on Windows the system code page, elsewhere the
// locale's character set as it stands (UTF-8 where the locale names none or
// plain ASCII). A name such as "cp932" selects another for the whole process
// (on Windows "cpNNN" is code page NNN; elsewhere any name iconv knows); a
// name the system does not know leaves the system's in force.
void SetAnsiCodePage(const std::string& name);
const std::string& AnsiCodePage();

// Loads the whole file, replacing what lines held. False when it cannot be
// opened or read (lines is then empty). utf8Bom is set when the file began
// with the UTF-8 mark.
bool LoadTextLines(const std::u16string& path, std::vector<std::u16string>& lines,
                   bool& utf8Bom);

// Reads the file as LoadTextLines loads it and hands each line to onLine in
// order, without keeping them: the view is valid only during the call. The
// file goes through a buffer of a few hundred kilobytes (more only for a longer
// line; a UTF-16 file is held whole). False when the file cannot be opened or
// read; a read error or lack of memory midway stops the lines there. utf8Bom is
// set before the first line. What onLine throws passes through.
bool ForEachTextLine(const std::u16string& path, bool& utf8Bom,
                     const std::function<void(std::u16string_view)>& onLine);

// Saves atomically; false when any step failed (no temporary file is left, and
// the target is untouched unless a write in place failed part-way, see above).
// A replaced file keeps its permissions on POSIX.
bool SaveTextLines(const std::u16string& path, const std::vector<std::u16string>& lines,
                   TextEncoding encoding);

// A file written in pieces and put in place at once, as SaveTextLines does:
// the bytes go to a temporary file beside the target, and Commit renames it
// over the target. Dropped without Commit, or after a failed Write, the
// temporary file is removed and the target is left as it was.
class FileOut {
 public:
  FileOut();
  ~FileOut();
  FileOut(const FileOut&) = delete;
  FileOut& operator=(const FileOut&) = delete;

  bool Open(const std::u16string& path);
  bool Write(std::string_view bytes);
  bool Commit();

 private:
  std::unique_ptr<textcodec::AtomicFile> file_;
};

// Lines held in generalized UTF-8, as the reply buffer keeps them: UTF-8, except
// that a lone surrogate is the three-byte form of its own value, so that every
// UTF-16 text survives the round trip. EncodeWtf8 writes the form of size units
// to out, which must have room for 3 * size bytes, and returns the end of what
// it wrote; DecodeWtf8 gives the UTF-16 text back (a byte that is not part of
// the form decodes to U+FFFD).
char* EncodeWtf8(const char16_t* text, std::size_t size, char* out);
std::u16string DecodeWtf8(std::string_view bytes);

// Saves count lines, line(i) giving line i in generalized UTF-8, to the same
// bytes as SaveTextLines saves their UTF-16 text. In UTF-8 the bytes go out as
// they are (a lone surrogate becomes U+FFFD); in the ANSI code page, blocks of
// pure ASCII lines go out as they are when the code page keeps ASCII as it is,
// and the rest goes through the converter as before.
bool SaveWtf8Lines(const std::u16string& path, std::size_t count,
                   const std::function<std::string_view(std::size_t)>& line,
                   TextEncoding encoding);

// The bytes that SaveTextLines and SaveWtf8Lines save, handed to write in
// order, in pieces of up to about a megabyte, instead of saved: for a stream
// such as standard output. False as soon as write returns false (or throws a
// std::exception, as running out of memory does).
bool WriteTextLines(const std::vector<std::u16string>& lines, TextEncoding encoding,
                    const std::function<bool(std::string_view)>& write);
bool WriteWtf8Lines(std::size_t count, const std::function<std::string_view(std::size_t)>& line,
                    TextEncoding encoding, const std::function<bool(std::string_view)>& write);

// Conversions at the file boundary, exposed for the tools and the tests.
std::u16string Utf8ToUtf16(const std::string& s);   // invalid bytes -> U+FFFD
std::string Utf16ToUtf8(std::u16string_view s);     // lone surrogates -> U+FFFD

}  // namespace vexa
