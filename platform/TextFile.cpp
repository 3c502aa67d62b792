// Text files as lines: the portable half. Byte order marks, the UTF-8 and
// UTF-16 codecs and the line splitter live here; the platform halves supply
// file access and the ANSI code page.
//
// Reading is one pass over the file in blocks of whole lines, through one
// buffer: the splitter looks for CR and LF eight bytes at a time and notes on
// the way whether the line is pure ASCII, which then widens without decoding.
// Each line is decoded into one reused buffer and handed on: LoadTextLines keeps a copy of each,
// ForEachTextLine's callers take what they need without a string per line.
#include "TextFile.h"

#include <cstring>
#include <exception>

#include "TextCodec.h"

namespace vexa {

namespace textcodec {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Nonzero when some byte of w equals b.
inline std::uint64_t HasByte(std::uint64_t w, unsigned char b) {
  const std::uint64_t v = w ^ (kOnes * b);
  return (v - kOnes) & ~v & kHighs;
}

inline bool IsSurrogateHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsSurrogateLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

char16_t* DecodeUtf8(const unsigned char* p, const unsigned char* end, char16_t* out) {
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      *out++ = static_cast<char16_t>(c);
      ++p;
      continue;
    }
    // The first continuation byte has a narrower range after some leads
    // (no overlong forms, no surrogates, nothing above U+10FFFF).
    int need;
    std::uint32_t cp;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      cp = c & 0x0F;
      if (c == 0xE0) lo = 0xA0;
      else if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;
      else if (c == 0xF4) hi = 0x8F;
    } else {
      *out++ = 0xFFFD;
      ++p;
      continue;
    }
    ++p;
    bool ok = true;
    for (int i = 0; i < need; ++i) {
      if (p >= end || *p < lo || *p > hi) {
        ok = false;  // the bytes so far form one maximal invalid subpart
        break;
      }
      cp = (cp << 6) | (*p & 0x3F);
      lo = 0x80;
      hi = 0xBF;
      ++p;
    }
    if (!ok) {
      *out++ = 0xFFFD;
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(cp);
    }
  }
  return out;
}

void Utf8Lines(const char* data, std::size_t size, LineSink& sink) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  const auto* const end = p + size;
  // Every line is widened or decoded into this one buffer, which grows to the
  // longest line.
  std::u16string scratch;
  while (p < end) {
    const unsigned char* const begin = p;
    std::uint64_t seen = 0;  // OR of the line's bytes: high bits mean non-ASCII
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if (HasByte(w, '\n') | HasByte(w, '\r')) break;
      seen |= w;
      p += 8;
    }
    while (p < end && *p != '\n' && *p != '\r') seen |= *p++;
    const std::size_t n = static_cast<std::size_t>(p - begin);
    if (scratch.size() < n) scratch.resize(n);
    char16_t* const out = scratch.data();
    std::size_t len = n;
    if ((seen & kHighs) == 0) {
      for (std::size_t i = 0; i < n; ++i) out[i] = begin[i];
    } else {
      len = static_cast<std::size_t>(DecodeUtf8(begin, p, out) - out);
    }
    sink.Line(std::u16string_view(out, len));
    if (p < end) {
      if (*p++ == '\r' && p < end && *p == '\n') ++p;
    }
  }
}

bool LineBlocks::Fill() {
  if (eof_ || failed_) return false;
  if (begin_ > 0) {
    // What is left moves to the front; it is never more than one line.
    std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    scan_ -= begin_;
    begin_ = 0;
  }
  if (cap_ - end_ < kBlock / 2) {
    // A line longer than half the buffer: twice the room, so that reads stay large.
    const std::size_t cap = cap_ == 0 ? kBlock : cap_ * 2;
    std::unique_ptr<char[]> more(new char[cap]);  // not cleared: it is read into
    if (end_ > 0) std::memcpy(more.get(), buf_.get(), end_);
    buf_ = std::move(more);
    cap_ = cap;
  }
  std::size_t got = 0;
  if (!file_.Read(buf_.get() + end_, cap_ - end_, got)) {
    failed_ = true;
    return false;
  }
  if (got == 0) {
    eof_ = true;
    return false;
  }
  end_ += got;
  return true;
}

bool LineBlocks::Peek(std::size_t n, std::string_view& head) {
  while (end_ - begin_ < n && Fill()) {
  }
  head = std::string_view(buf_.get() + begin_, end_ - begin_);
  return !failed_;
}

void LineBlocks::Skip(std::size_t n) {
  begin_ += n < end_ - begin_ ? n : end_ - begin_;
  if (scan_ < begin_) scan_ = begin_;
}

bool LineBlocks::Next(const char*& data, std::size_t& size) {
  for (;;) {
    // The block ends after the last break of the buffer whose line is
    // complete: a CR as the very last byte read may still get its LF.
    const char* const b = buf_.get();
    std::size_t k = end_;
    std::size_t stop = end_;
    while (k > scan_) {
      const char c = b[k - 1];
      if (c == '\n' || (c == '\r' && (k < end_ || eof_))) break;
      if (c == '\r') stop = k - 1;  // a CR whose LF may follow
      --k;
    }
    if (k > scan_ || (eof_ && end_ > begin_)) {
      if (k <= scan_) k = end_;  // the last line, without a break
      data = b + begin_;
      size = k - begin_;
      begin_ = k;
      scan_ = k;
      return true;
    }
    scan_ = stop;  // no usable break before this
    if (!Fill()) {
      if (failed_ || end_ == begin_) return false;
    }
  }
}

bool LineBlocks::Rest(const char*& data, std::size_t& size) {
  while (Fill()) {
  }
  data = buf_.get() + begin_;
  size = end_ - begin_;
  begin_ = end_;
  scan_ = end_;
  return !failed_;
}

void SplitLines(const char16_t* text, std::size_t size, LineSink& sink) {
  const char16_t* p = text;
  const char16_t* const end = text + size;
  while (p < end) {
    const char16_t* const begin = p;
    while (p < end && *p != u'\n' && *p != u'\r') ++p;
    sink.Line(std::u16string_view(begin, static_cast<std::size_t>(p - begin)));
    if (p < end) {
      if (*p++ == u'\r' && p < end && *p == u'\n') ++p;
    }
  }
}

void Utf16Lines(const char* data, std::size_t size, bool bigEndian, LineSink& sink) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  const std::size_t units = size / 2;
  std::u16string text(units + (size & 1), u'\0');
  for (std::size_t i = 0; i < units; ++i) {
    const unsigned a = p[2 * i], b = p[2 * i + 1];
    text[i] = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  // Only paired surrogates stay; everything else of that range is invalid.
  for (std::size_t i = 0; i < units; ++i) {
    if (IsSurrogateHigh(text[i]) && i + 1 < units && IsSurrogateLow(text[i + 1])) {
      ++i;
    } else if (IsSurrogateHigh(text[i]) || IsSurrogateLow(text[i])) {
      text[i] = 0xFFFD;
    }
  }
  if (size & 1) text[units] = 0xFFFD;
  SplitLines(text.data(), text.size(), sink);
}

void AppendUtf8(std::string& out, const char16_t* text, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    std::uint32_t c = text[i++];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (IsSurrogateHigh(static_cast<char16_t>(c)) && i < size && IsSurrogateLow(text[i])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

bool IsUtf8CharsetName(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == '-' || c == '_' || c == '.') continue;
    key.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return key.empty() || key == "UTF8" || key == "ASCII" || key == "USASCII" ||
         key == "ANSIX341968" || key == "646";
}

}  // namespace textcodec

namespace {

std::string& AnsiName() {
  static std::string name;
  return name;
}

// Lines are gathered into chunks of about this many bytes before each write.
constexpr std::size_t kChunk = 1 << 20;

// Reads the file and hands its lines to sink. False when the file cannot be
// opened or read; a read that fails midway stops the lines there.
bool ReadLines(const std::u16string& path, bool& utf8Bom, textcodec::LineSink& sink) {
  utf8Bom = false;
  textcodec::FileReader file;
  if (!file.Open(path)) return false;
  textcodec::LineBlocks blocks(file);
  std::string_view head;
  if (!blocks.Peek(3, head)) return false;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
  const char* data = nullptr;
  std::size_t size = 0;
  if (head.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    utf8Bom = true;
    blocks.Skip(3);
    while (blocks.Next(data, size)) textcodec::Utf8Lines(data, size, sink);
  } else if (head.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) ||
                                  (byte(0) == 0xFE && byte(1) == 0xFF))) {
    // UTF-16 breaks are two bytes wide: the text is decoded whole.
    const bool bigEndian = byte(0) == 0xFE;
    blocks.Skip(2);
    if (!blocks.Rest(data, size)) return false;
    textcodec::Utf16Lines(data, size, bigEndian, sink);
  } else {
    textcodec::AnsiLines(blocks, sink);
  }
  return !blocks.Failed();
}

// True when the ANSI code page writes ASCII as it is (every code page a system
// uses as its own does; a converter that adds a mark or shifts does not).
bool AnsiKeepsAscii() {
  std::u16string probe = u"\r\n";
  for (char16_t c = 0x20; c < 0x7F; ++c) probe += c;
  std::string out;
  textcodec::AppendAnsi(out, probe.data(), probe.size());
  if (out.size() != probe.size()) return false;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (static_cast<unsigned char>(out[i]) != probe[i]) return false;
  return true;
}

bool IsAscii(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & textcodec::kHighs) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// Appends generalized UTF-8 as UTF-8: each lone surrogate (ED A0-BF xx) becomes
// U+FFFD, as AppendUtf8 writes it.
void AppendWtf8AsUtf8(std::string& out, std::string_view s) {
  if (std::memchr(s.data(), 0xED, s.size()) == nullptr) {
    out.append(s);
    return;
  }
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) == 0xED && i + 2 < s.size() &&
        static_cast<unsigned char>(s[i + 1]) >= 0xA0) {
      out += "\xEF\xBF\xBD";
      i += 3;
    } else {
      out += s[i++];
    }
  }
}

// What SaveLines needs of each form its lines come in, UTF-16 or generalized
// UTF-8: the UTF-8 bytes, whether the line is pure ASCII and its ASCII bytes,
// and its UTF-16 text.
void AppendUtf8Line(std::string& out, std::u16string_view line) {
  textcodec::AppendUtf8(out, line.data(), line.size());
}
void AppendUtf8Line(std::string& out, std::string_view line) { AppendWtf8AsUtf8(out, line); }

bool IsAscii(std::u16string_view s) {
  for (const char16_t c : s)
    if (c >= 0x80) return false;
  return true;
}

void AppendAscii(std::string& out, std::u16string_view line) {
  for (const char16_t c : line) out += static_cast<char>(c);
}
void AppendAscii(std::string& out, std::string_view line) { out += line; }

void AppendUtf16(std::u16string& text, std::u16string_view line) { text += line; }
void AppendUtf16(std::u16string& text, std::string_view line) { text += DecodeWtf8(line); }

// Writes count lines to file, which takes them with Write(data, size) in
// pieces of about kChunk bytes; line(i) gives line i as a std::u16string_view
// or a std::string_view of generalized UTF-8, and each line ends in CR LF. Both
// forms of one text give the same bytes, but for a code page whose converter
// starts each block with a mark: the blocks are measured in each form's own
// units. False as soon as a write fails.
template <class Line, class Out>
bool WriteLines(std::size_t count, const Line& line, TextEncoding encoding, Out& file) {
  std::string out;
  out.reserve(kChunk + kChunk / 4);
  if (encoding == TextEncoding::Utf8Bom) {
    out = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < count; ++i) {
      AppendUtf8Line(out, line(i));
      out += "\r\n";
      if (out.size() >= kChunk) {
        if (!file.Write(out.data(), out.size())) return false;
        out.clear();
      }
    }
  } else {
    // Whole lines with their breaks go to the code page converter together, in
    // blocks of about kChunk / 2 units, so that the converter runs once per
    // block, not once per line, and a stateful code page never has a line cut.
    // A block of nothing but ASCII skips the converter when the code page keeps
    // ASCII as it is.
    const bool keepsAscii = AnsiKeepsAscii();
    std::u16string text;
    std::size_t i = 0;
    while (i < count) {
      std::size_t end = i, units = 0;
      bool ascii = keepsAscii;
      for (; end < count && units < kChunk / 2; ++end) {
        const auto l = line(end);
        units += l.size() + 2;
        if (ascii && !IsAscii(l)) ascii = false;
      }
      if (ascii) {
        for (; i < end; ++i) {
          AppendAscii(out, line(i));
          out += "\r\n";
        }
      } else {
        text.clear();
        for (; i < end; ++i) {
          AppendUtf16(text, line(i));
          text += u"\r\n";
        }
        textcodec::AppendAnsi(out, text.data(), text.size());
      }
      if (!file.Write(out.data(), out.size())) return false;
      out.clear();
    }
  }
  return out.empty() || file.Write(out.data(), out.size());
}

// Saves the lines that WriteLines writes, atomically.
template <class Line>
bool SaveLines(const std::u16string& path, std::size_t count, const Line& line,
               TextEncoding encoding) {
  textcodec::AtomicFile file;
  return file.Open(path) && WriteLines(count, line, encoding, file) && file.Commit();
}

// The bytes of WriteLines handed to a function.
class ToFunction {
public:
  explicit ToFunction(const std::function<bool(std::string_view)>& write) : write_(write) {}
  bool Write(const char* data, std::size_t size) { return write_(std::string_view(data, size)); }

private:
  const std::function<bool(std::string_view)>& write_;
};

}  // namespace

void SetAnsiCodePage(const std::string& name) { AnsiName() = name; }

const std::string& AnsiCodePage() { return AnsiName(); }

bool ForEachTextLine(const std::u16string& path, bool& utf8Bom,
                     const std::function<void(std::u16string_view)>& onLine) {
  class Sink : public textcodec::LineSink {
  public:
    explicit Sink(const std::function<void(std::u16string_view)>& f) : f_(f) {}
    void Line(std::u16string_view line) override {
      inCall = true;
      f_(line);
      inCall = false;
    }
    bool inCall = false;

  private:
    const std::function<void(std::u16string_view)>& f_;
  };
  Sink sink(onLine);
  // Running out of memory while decoding is a failed read, like any other;
  // what the caller's function throws is the caller's.
  try {
    return ReadLines(path, utf8Bom, sink);
  } catch (const std::exception&) {
    if (sink.inCall) throw;
    utf8Bom = false;
    return false;
  }
}

bool LoadTextLines(const std::u16string& path, std::vector<std::u16string>& lines,
                   bool& utf8Bom) {
  class Sink : public textcodec::LineSink {
  public:
    explicit Sink(std::vector<std::u16string>& lines) : lines_(lines) {}
    void Line(std::u16string_view line) override { lines_.emplace_back(line); }

  private:
    std::vector<std::u16string>& lines_;
  };
  lines.clear();
  Sink sink(lines);
  // Running out of memory on a huge file is a failed load, like any other.
  try {
    return ReadLines(path, utf8Bom, sink);
  } catch (const std::exception&) {
    lines.clear();
    lines.shrink_to_fit();
    utf8Bom = false;
    return false;
  }
}

bool SaveTextLines(const std::u16string& path, const std::vector<std::u16string>& lines,
                   TextEncoding encoding) {
  // The temporary file goes with the exception; the target stays as it was.
  try {
    return SaveLines(
        path, lines.size(), [&](std::size_t i) { return std::u16string_view(lines[i]); },
        encoding);
  } catch (const std::exception&) {
    return false;
  }
}

bool WriteTextLines(const std::vector<std::u16string>& lines, TextEncoding encoding,
                    const std::function<bool(std::string_view)>& write) {
  ToFunction out(write);
  try {
    return WriteLines(
        lines.size(), [&](std::size_t i) { return std::u16string_view(lines[i]); }, encoding,
        out);
  } catch (const std::exception&) {
    return false;
  }
}

bool WriteWtf8Lines(std::size_t count, const std::function<std::string_view(std::size_t)>& line,
                    TextEncoding encoding, const std::function<bool(std::string_view)>& write) {
  ToFunction out(write);
  try {
    return WriteLines(count, line, encoding, out);
  } catch (const std::exception&) {
    return false;
  }
}

FileOut::FileOut() = default;
FileOut::~FileOut() = default;

bool FileOut::Open(const std::u16string& path) {
  file_ = std::make_unique<textcodec::AtomicFile>();
  if (file_->Open(path)) return true;
  file_.reset();
  return false;
}

bool FileOut::Write(std::string_view bytes) {
  if (file_ && file_->Write(bytes.data(), bytes.size())) return true;
  file_.reset();
  return false;
}

bool FileOut::Commit() {
  const bool ok = file_ && file_->Commit();
  file_.reset();
  return ok;
}

bool SaveWtf8Lines(const std::u16string& path, std::size_t count,
                   const std::function<std::string_view(std::size_t)>& line,
                   TextEncoding encoding) {
  try {
    return SaveLines(path, count, line, encoding);
  } catch (const std::exception&) {
    return false;
  }
}

char* EncodeWtf8(const char16_t* text, std::size_t size, char* out) {
  std::size_t i = 0;
  while (i < size) {
    std::uint32_t c = text[i++];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      continue;
    }
    if (textcodec::IsSurrogateHigh(static_cast<char16_t>(c)) && i < size &&
        textcodec::IsSurrogateLow(text[i]))
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00u);
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string DecodeWtf8(std::string_view bytes) {
  std::u16string r;
  r.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  auto cont = [&](std::size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
  for (std::size_t i = 0; i < n;) {
    const unsigned b = p[i];
    if (b < 0x80) {
      r += static_cast<char16_t>(b);
      ++i;
    } else if (b >= 0xC0 && b < 0xE0 && cont(i + 1)) {
      r += static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
      i += 2;
    } else if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
      r += static_cast<char16_t>(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
      i += 3;
    } else if (b >= 0xF0 && b < 0xF8 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      const std::uint32_t c = ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) |
                              ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
      r += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      r += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      i += 4;
    } else {
      r += u'\uFFFD';
      ++i;
    }
  }
  return r;
}

std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out(s.size(), u'\0');
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  char16_t* const last = textcodec::DecodeUtf8(p, p + s.size(), out.data());
  out.resize(last - out.data());
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  textcodec::AppendUtf8(out, s.data(), s.size());
  return out;
}

}  // namespace vexa
