// Loading and saving text files as lines, on real files.
#include "TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TempFolder.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "TextCodec.h"
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#endif

namespace vexa {
namespace {

using Lines = std::vector<std::u16string>;

class TextFileTest : public test::TempFolderTest {
protected:
  void TearDown() override {
    SetAnsiCodePage("");
    TempFolderTest::TearDown();
  }

  // Writes the bytes to a file and loads it.
  Lines Load(const std::string& bytes, bool* utf8Bom = nullptr) {
    WriteBytes(Path("in.txt"), bytes);
    Lines lines{u"stale"};
    bool bom = true;
    EXPECT_TRUE(LoadTextLines(U16("in.txt"), lines, bom));
    if (utf8Bom) *utf8Bom = bom;
    return lines;
  }
};

// The same text in each encoding the loader recognises; ASCII input only.
enum class Form { Ansi, Utf8Bom, Utf16Le, Utf16Be };

std::string InForm(Form form, const std::string& ascii) {
  std::string out;
  switch (form) {
    case Form::Ansi: return ascii;
    case Form::Utf8Bom: return "\xEF\xBB\xBF" + ascii;
    case Form::Utf16Le:
      out = "\xFF\xFE";
      for (char c : ascii) out += std::string{c, '\0'};
      return out;
    case Form::Utf16Be:
      out = "\xFE\xFF";
      for (char c : ascii) out += std::string{'\0', c};
      return out;
  }
  return out;
}

TEST_F(TextFileTest, LineBreaksInEveryEncoding) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {u"a"}},
      {"a\r\n", {u"a"}},
      {"a\n", {u"a"}},
      {"a\r", {u"a"}},
      {"\r\n", {u""}},
      {"\n\r", {u"", u""}},
      {"a\r\nb", {u"a", u"b"}},
      {"a\r\n\r\nb\r\n", {u"a", u"", u"b"}},
      {"a\rb\rc", {u"a", u"b", u"c"}},
      {"a\r\rb", {u"a", u"", u"b"}},
      {"a\r\r\nb", {u"a", u"", u"b"}},
      {"a\n\nb\n\n", {u"a", u"", u"b", u""}},
      {"a\r\nb\nc\rd\r\n", {u"a", u"b", u"c", u"d"}},
      // Breaks at every offset within and across eight-byte words.
      {"0123456\r\n89abcdef0123456789\n0123456789abcdef\r0123456789abcdefX",
       {u"0123456", u"89abcdef0123456789", u"0123456789abcdef", u"0123456789abcdefX"}},
      {"01234567\r\n", {u"01234567"}},
      {"0123456\r\n", {u"0123456"}},
      {"012345670123456\r", {u"012345670123456"}},
  };
  for (Form form : {Form::Ansi, Form::Utf8Bom, Form::Utf16Le, Form::Utf16Be}) {
    for (const Case& c : cases) {
      bool bom = false;
      EXPECT_EQ(Load(InForm(form, c.bytes), &bom), c.lines)
          << "form " << static_cast<int>(form) << ", bytes \"" << c.bytes << "\"";
      EXPECT_EQ(bom, form == Form::Utf8Bom);
    }
  }
}

TEST_F(TextFileTest, DecodesUtf8AfterItsMark) {
  bool bom = false;
  // 三角形, é, U+1F600 (a surrogate pair), and a U+FEFF that is text, not a mark.
  EXPECT_EQ(Load("\xEF\xBB\xBF\xE4\xB8\x89\xE8\xA7\x92\xE5\xBD\xA2\r\n"
                 "caf\xC3\xA9 \xF0\x9F\x98\x80\r\n\xEF\xBB\xBFx",
                 &bom),
            (Lines{u"三角形", u"café \U0001F600", u"\uFEFFx"}));
  EXPECT_TRUE(bom);
}

TEST_F(TextFileTest, DecodesUtf16InBothByteOrders) {
  bool bom = true;
  EXPECT_EQ(Load(std::string("\xFF\xFE\x09\x4E\xD2\x89\r\0\n\0\x3D\xD8\x00\xDE", 14), &bom),
            (Lines{u"三角", u"\U0001F600"}));
  EXPECT_FALSE(bom);
  EXPECT_EQ(Load(std::string("\xFE\xFF\x4E\x09\x89\xD2\0\r\0\n\xD8\x3D\xDE\x00", 14), &bom),
            (Lines{u"三角", u"\U0001F600"}));
  EXPECT_FALSE(bom);
}

TEST_F(TextFileTest, Utf16LoneSurrogatesAndOddByteBecomeReplacement) {
  // Lone low, lone high before a break, lone high at the end, then an odd byte.
  EXPECT_EQ(Load(std::string("\xFF\xFE" "a\0\x00\xDC" "b\0\x00\xD8\r\0\n\0c\0\x00\xD8" "d", 19)),
            (Lines{u"a\uFFFDb\uFFFD", u"c\uFFFD\uFFFD"}));
}

TEST_F(TextFileTest, PlainAsciiWithoutMark) {
  bool bom = true;
  EXPECT_EQ(Load("JWC_TEMP\r\nhq\r\n", &bom), (Lines{u"JWC_TEMP", u"hq"}));
  EXPECT_FALSE(bom);
}

TEST_F(TextFileTest, Utf8BadBytesBecomeReplacementAndKeepTheLines) {
  struct Case {
    std::string bad;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"\x80", u"\uFFFD"},                  // lone continuation byte
      {"\xBF\x80", u"\uFFFD\uFFFD"},        // two of them
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong lead
      {"\xC1\xBF", u"\uFFFD\uFFFD"},        // overlong lead
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},  // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF5\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xE4\xB8", u"\uFFFD"},              // truncated: one per maximal subpart
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xE4\xB8z", u"\uFFFDz"},
      {"\xC3", u"\uFFFD"},                  // cut by the line break
      {"\xE4\xB8\x89\xE4", u"三\uFFFD"},
  };
  for (const Case& c : cases) {
    const Lines lines = Load("\xEF\xBB\xBF" "before\r\nA" + c.bad + "\r\nafter");
    EXPECT_EQ(lines, (Lines{u"before", u"A" + c.text, u"after"})) << "bytes " << ::testing::PrintToString(c.bad);
  }
  // At the very end of the file.
  EXPECT_EQ(Load("\xEF\xBB\xBFx\r\n\xE4\xB8"), (Lines{u"x", u"\uFFFD"}));
}

// The splitter and decoder against a plain reference on random bytes that are
// rich in breaks, multi-byte sequences and bad bytes.
TEST_F(TextFileTest, RandomUtf8MatchesReference) {
  std::mt19937 rng(12345);
  const std::vector<std::string> pieces = {"a", "bcdefgh", "\r", "\n", "\r\n", "\xC3\xA9",
                                           "\xE4\xB8\x89", "\xF0\x9F\x98\x80", "\x80", "\xE4",
                                           "\xFF", "0123456789abcdef"};
  for (int round = 0; round < 300; ++round) {
    std::string body;
    const int count = static_cast<int>(rng() % 60);
    for (int i = 0; i < count; ++i) body += pieces[rng() % pieces.size()];
    // Reference: split bytes first, then convert each line on its own.
    Lines expected;
    std::string line;
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '\r' || body[i] == '\n') {
        expected.push_back(Utf8ToUtf16(line));
        line.clear();
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
      } else {
        line += body[i];
      }
    }
    if (!line.empty()) expected.push_back(Utf8ToUtf16(line));
    ASSERT_EQ(Load("\xEF\xBB\xBF" + body), expected) << ::testing::PrintToString(body);
  }
}

// Text from a Japanese host: 三角形, half-width katakana ｱｲｳ, and 表 and ソ,
// whose second byte is the backslash.
const std::string kCp932 =
    "\x8E\x4F\x8A\x70\x8C\x60\r\n"
    "\xB1\xB2\xB3\r\n"
    "\x95\x5C\x83\x5C\\a\r\n";
const Lines kCp932Lines = {u"三角形", u"ｱｲｳ", u"表ソ\\a"};

TEST_F(TextFileTest, AnsiCodePageCp932) {
  SetAnsiCodePage("cp932");
  EXPECT_EQ(AnsiCodePage(), "cp932");
  bool bom = true;
  EXPECT_EQ(Load(kCp932, &bom), kCp932Lines);
  EXPECT_FALSE(bom);
  // A file with a mark ignores the code page.
  EXPECT_EQ(Load("\xEF\xBB\xBF\xE4\xB8\x89"), Lines{u"三"});
}

TEST_F(TextFileTest, AnsiCodePageCp932BadBytes) {
  SetAnsiCodePage("cp932");
  // A lead byte before a break, a lead byte with an invalid second byte, and a
  // lead byte cut off at the end of the file.
  EXPECT_EQ(Load("\x8E\x4F\r\nx\x81\r\n\x81 y\r\n\x8A\x70\r\n\x8C"),
            (Lines{u"三", u"x\uFFFD", u"\uFFFD y", u"角", u"\uFFFD"}));
}

#ifndef _WIN32
// The C locale names plain ASCII, and its files are taken as UTF-8; the
// character set is read as the locale stands at the call.
TEST_F(TextFileTest, PlainAsciiLocaleMeansUtf8) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  const Lines lines = Load("\xE4\xB8\x89\r\n\xFF");
  ASSERT_TRUE(SaveTextLines(U16("out.txt"), {u"三é"}, TextEncoding::Ansi));
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_EQ(lines, (Lines{u"三", u"\uFFFD"}));
  EXPECT_EQ(ReadBytes(Path("out.txt")), "\xE4\xB8\x89\xC3\xA9\r\n");
}
#endif

TEST_F(TextFileTest, UnknownCodePageFallsBackToTheSystems) {
  SetAnsiCodePage("no-such-code-page");
  EXPECT_EQ(Load("JWC\r\nhq"), (Lines{u"JWC", u"hq"}));
  ASSERT_TRUE(SaveTextLines(U16("out.txt"), {u"hq"}, TextEncoding::Ansi));
  EXPECT_EQ(ReadBytes(Path("out.txt")), "hq\r\n");
}

TEST_F(TextFileTest, AnsiCodePageUtf8) {
  SetAnsiCodePage("utf-8");
  bool bom = true;
  EXPECT_EQ(Load("\xE4\xB8\x89\r\n\xFFz", &bom), (Lines{u"三", u"\uFFFDz"}));
  EXPECT_FALSE(bom);
}

TEST_F(TextFileTest, LoadFailures) {
  Lines lines{u"stale"};
  bool bom = true;
  EXPECT_FALSE(LoadTextLines(U16("missing.txt"), lines, bom));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(bom);
  fs::create_directory(Path("folder"));
  EXPECT_FALSE(LoadTextLines(U16("folder"), lines, bom));
  EXPECT_FALSE(LoadTextLines(u"", lines, bom));
}

TEST_F(TextFileTest, LoadsNonAsciiFileName) {
  WriteBytes(Path("データ.txt"), "x\r\n");
  Lines lines;
  bool bom = true;
  ASSERT_TRUE(LoadTextLines(U16("データ.txt"), lines, bom));
  EXPECT_EQ(lines, Lines{u"x"});
}

TEST_F(TextFileTest, SavesBytesExactly) {
  struct Case {
    Lines lines;
    TextEncoding encoding;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {{}, TextEncoding::Ansi, ""},
      {{}, TextEncoding::Utf8Bom, "\xEF\xBB\xBF"},
      {{u""}, TextEncoding::Ansi, "\r\n"},
      {{u"hq"}, TextEncoding::Ansi, "hq\r\n"},
      {{u"50", u"50", u"0"}, TextEncoding::Utf8Bom, "\xEF\xBB\xBF" "50\r\n50\r\n0\r\n"},
      {{u"a", u"", u"b"}, TextEncoding::Ansi, "a\r\n\r\nb\r\n"},
      {{u"三角形", u"\U0001F600é"},
       TextEncoding::Utf8Bom,
       "\xEF\xBB\xBF\xE4\xB8\x89\xE8\xA7\x92\xE5\xBD\xA2\r\n\xF0\x9F\x98\x80\xC3\xA9\r\n"},
      // Lone surrogates are written as U+FFFD.
      {{std::u16string{u'a', char16_t(0xD800)}, std::u16string{char16_t(0xDC00), u'b'}},
       TextEncoding::Utf8Bom,
       "\xEF\xBB\xBF" "a\xEF\xBF\xBD\r\n\xEF\xBF\xBD" "b\r\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SaveTextLines(U16("out.txt"), c.lines, c.encoding));
    EXPECT_EQ(ReadBytes(Path("out.txt")), c.bytes) << ::testing::PrintToString(c.lines);
    EXPECT_EQ(Entries(), std::set<std::string>{"out.txt"});
  }
}

TEST_F(TextFileTest, SavesCp932WithQuestionMarks) {
  SetAnsiCodePage("cp932");
  ASSERT_TRUE(SaveTextLines(U16("out.txt"), kCp932Lines, TextEncoding::Ansi));
  EXPECT_EQ(ReadBytes(Path("out.txt")), kCp932);
  // é and € are not in the code page; each becomes one '?'.
  ASSERT_TRUE(SaveTextLines(U16("out.txt"), {u"aé€b"}, TextEncoding::Ansi));
  EXPECT_EQ(ReadBytes(Path("out.txt")), "a??b\r\n");
  // So does a character outside the basic plane, and a lone surrogate.
  ASSERT_TRUE(SaveTextLines(U16("out.txt"),
                            {u"a\U0001F600b", std::u16string{u'c', char16_t(0xD800), u'd'}},
                            TextEncoding::Ansi));
  EXPECT_EQ(ReadBytes(Path("out.txt")), "a?b\r\nc?d\r\n");
  // Back in.
  ASSERT_TRUE(SaveTextLines(U16("out.txt"), kCp932Lines, TextEncoding::Ansi));
  Lines lines;
  bool bom = true;
  ASSERT_TRUE(LoadTextLines(U16("out.txt"), lines, bom));
  EXPECT_EQ(lines, kCp932Lines);
}

TEST_F(TextFileTest, SaveReplacesAndRoundTripsLargeFile) {
  WriteBytes(Path("out.txt"), "old contents that are longer than the new ones\r\n");
  Lines lines;
  for (int i = 0; i < 200000; ++i) {
    lines.push_back(i % 7 == 0 ? u"" : u"ln " + std::u16string(i % 50, u'三') + u"x");
  }
  for (TextEncoding enc : {TextEncoding::Utf8Bom, TextEncoding::Ansi}) {
    SetAnsiCodePage(enc == TextEncoding::Ansi ? "cp932" : "");
    ASSERT_TRUE(SaveTextLines(U16("out.txt"), lines, enc));
    Lines back;
    bool bom = false;
    ASSERT_TRUE(LoadTextLines(U16("out.txt"), back, bom));
    EXPECT_EQ(bom, enc == TextEncoding::Utf8Bom);
    EXPECT_EQ(back, lines);
    EXPECT_EQ(Entries(), std::set<std::string>{"out.txt"});
  }
}

// Lines in generalized UTF-8, as the reply buffer holds them, save to the
// bytes their UTF-16 text saves to, over several blocks: blocks of pure ASCII
// (which may skip the converter) beside blocks that need it, and lone
// surrogates.
TEST_F(TextFileTest, Wtf8LinesSaveAsTheirUtf16Text) {
  Lines lines;
  std::vector<std::string> wtf8;
  for (int i = 0; i < 120000; ++i) {
    if (i < 50000 || i >= 100000) {
      lines.push_back(u"sl 1.5 -2 " + std::u16string(i % 30, u'7'));
    } else if (i % 1000 == 0) {
      lines.push_back(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)});
    } else {
      lines.push_back(u"ch \"文字 " + std::u16string(i % 20, u'x'));
    }
    std::string bytes(3 * lines.back().size(), '\0');
    bytes.resize(EncodeWtf8(lines.back().data(), lines.back().size(), bytes.data()) - bytes.data());
    wtf8.push_back(std::move(bytes));
  }
  for (const char* cp : {"cp932", ""}) {
    SetAnsiCodePage(cp);
    for (TextEncoding enc : {TextEncoding::Ansi, TextEncoding::Utf8Bom}) {
      ASSERT_TRUE(SaveTextLines(U16("utf16.txt"), lines, enc));
      ASSERT_TRUE(SaveWtf8Lines(U16("wtf8.txt"), wtf8.size(),
                                [&](std::size_t i) { return std::string_view(wtf8[i]); }, enc));
      // The same bytes handed to a function in pieces, from either form.
      std::string streamed16, streamed8;
      ASSERT_TRUE(WriteTextLines(lines, enc, [&](std::string_view b) {
        streamed16 += b;
        return true;
      }));
      ASSERT_TRUE(WriteWtf8Lines(
          wtf8.size(), [&](std::size_t i) { return std::string_view(wtf8[i]); }, enc,
          [&](std::string_view b) {
            streamed8 += b;
            return true;
          }));
      // Compared for the first difference: a printed diff of megabytes is no use.
      const std::string want = ReadBytes(Path("utf16.txt"));
      const std::pair<const char*, std::string> others[] = {
          {"saved WTF-8", ReadBytes(Path("wtf8.txt"))},
          {"streamed UTF-16", streamed16},
          {"streamed WTF-8", streamed8}};
      for (const auto& [what, got] : others) {
        EXPECT_TRUE(got == want)
            << what << ", code page '" << cp << "', UTF-8: " << (enc == TextEncoding::Utf8Bom)
            << ", sizes " << got.size() << " and " << want.size() << ", first difference at byte "
            << std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
      }
    }
  }
}

// Files of several megabytes in each break style, with one bad line: the
// converter takes large files in pieces, which must not split a line or a
// CR LF, nor lose more than the bad bytes.
TEST_F(TextFileTest, LargeCp932FilesInEachBreakStyle) {
  SetAnsiCodePage("cp932");
  for (const std::string brk : {"\r\n", "\n", "\r"}) {
    std::string bytes;
    Lines expected;
    for (int i = 0; bytes.size() < (9u << 20); ++i) {
      if (i == 77777) {
        bytes += "bad\x81" + brk;
        expected.push_back(u"bad\uFFFD");
      } else {
        const std::string n = std::to_string(i);
        bytes += n + "\x8E\x4F\x8A\x70\x8C\x60" + std::string(i % 61, 'x') + brk;
        expected.push_back(std::u16string(n.begin(), n.end()) + u"三角形" + std::u16string(i % 61, u'x'));
      }
    }
    const Lines lines = Load(bytes);
    ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(brk);
    EXPECT_TRUE(lines == expected) << ::testing::PrintToString(brk);
  }
}

TEST_F(TextFileTest, FailedSavesLeaveNoTrace) {
  const std::string old = "old\r\n";
  WriteBytes(Path("target.txt"), old);
  fs::create_directory(Path("folder"));
  WriteBytes(Path("folder") / "inner.txt", "keep");
  for (TextEncoding enc : {TextEncoding::Ansi, TextEncoding::Utf8Bom}) {
    // Into a folder that does not exist.
    EXPECT_FALSE(SaveTextLines(U16("nowhere/out.txt"), {u"x"}, enc));
    // Onto a name that is a folder.
    EXPECT_FALSE(SaveTextLines(U16("folder"), {u"x"}, enc));
    EXPECT_TRUE(fs::is_directory(Path("folder")));
    EXPECT_EQ(ReadBytes(Path("folder") / "inner.txt"), "keep");
    // No name at all, or one that no file can have.
    EXPECT_FALSE(SaveTextLines(u"", {u"x"}, enc));
    EXPECT_FALSE(SaveTextLines(U16("target.txt") + std::u16string(1, u'\0') + u"x", {u"x"}, enc));
    EXPECT_EQ(ReadBytes(Path("target.txt")), old);
    EXPECT_EQ(Entries(), (std::set<std::string>{"folder", "target.txt"}));
  }
}

#ifndef _WIN32
// The file size limit makes a write fail part of the way through.
TEST_F(TextFileTest, SaveFailingHalfWayKeepsTarget) {
  const std::string old = "old\r\n";
  WriteBytes(Path("target.txt"), old);
  Lines lines(100000, u"a line of some length, repeated");
  for (TextEncoding enc : {TextEncoding::Ansi, TextEncoding::Utf8Bom}) {
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = SaveTextLines(U16("target.txt"), lines, enc);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadBytes(Path("target.txt")), old);
    EXPECT_EQ(Entries(), std::set<std::string>{"target.txt"});
  }
}

TEST_F(TextFileTest, SaveKeepsPermissionsOfReplacedFile) {
  WriteBytes(Path("target.txt"), "old\r\n");
  fs::permissions(Path("target.txt"), fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read);
  ASSERT_TRUE(SaveTextLines(U16("target.txt"), {u"new"}, TextEncoding::Ansi));
  EXPECT_EQ(fs::status(Path("target.txt")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A FIFO or a device named as the target is written in place: it stays what it
// is, gets the bytes a regular file gets, and no temporary file is made beside
// it; a write into it that fails leaves it there.
TEST_F(TextFileTest, FifoAndDeviceTargetsAreWrittenInPlace) {
  const Lines lines = {u"hq", u"三角形", u""};
  ASSERT_TRUE(SaveTextLines(U16("file.txt"), lines, TextEncoding::Utf8Bom));
  const std::string want = ReadBytes(Path("file.txt"));

  // The reading end is open before the save, so that the save never waits for
  // it; the few bytes fit in the pipe.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const int fd = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(SaveTextLines(U16("fifo"), lines, TextEncoding::Utf8Bom));
  std::string got;
  char buf[256];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  ::close(fd);
  EXPECT_EQ(got, want);
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_EQ(Entries(), (std::set<std::string>{"fifo", "file.txt"}));

  // Devices like the system's null and full ones: one takes everything, the
  // other fails every write.
  if (::mknod(Path("null").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0 ||
      ::mknod(Path("full").c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0)
    GTEST_SKIP() << "devices cannot be made here: " << std::strerror(errno);
  const int probe = ::open(Path("null").c_str(), O_WRONLY);
  if (probe < 0) GTEST_SKIP() << "devices cannot be opened here: " << std::strerror(errno);
  ::close(probe);
  for (TextEncoding enc : {TextEncoding::Ansi, TextEncoding::Utf8Bom}) {
    EXPECT_TRUE(SaveTextLines(U16("null"), lines, enc));
    EXPECT_FALSE(SaveTextLines(U16("full"), lines, enc));
    FileOut out;
    EXPECT_TRUE(out.Open(U16("null")) && out.Write("x") && out.Commit());
  }
  EXPECT_TRUE(fs::is_character_file(Path("null")));
  EXPECT_TRUE(fs::is_character_file(Path("full")));
  EXPECT_EQ(Entries(), (std::set<std::string>{"fifo", "file.txt", "full", "null"}));
}
#endif

#ifdef _WIN32
// Another program holds the target open, sharing reading and writing but not
// deletion, so that it can be neither replaced nor deleted. After the wait the
// lines are written into it in place; a write in place that fails part-way
// leaves none of the new bytes (the target is emptied, as it cannot be
// deleted). No temporary file is left either way.
TEST_F(TextFileTest, HeldTargetIsWrittenInPlaceOrEmptied) {
  const std::string old(3000, 'o');
  WriteBytes(Path("target.txt"), old);
  int held = -1;
  ASSERT_EQ(_wsopen_s(&held, Path("target.txt").wstring().c_str(), _O_RDONLY | _O_BINARY,
                      _SH_DENYNO, _S_IREAD),
            0);
  EXPECT_TRUE(SaveTextLines(U16("target.txt"), {u"new", u"三"}, TextEncoding::Utf8Bom));
  EXPECT_EQ(ReadBytes(Path("target.txt")), "\xEF\xBB\xBFnew\r\n\xE4\xB8\x89\r\n");
  EXPECT_EQ(Entries(), std::set<std::string>{"target.txt"});

  const Lines many(100000, u"a line of some length, repeated");
  textcodec::SetInPlaceWriteLimit(300000);
  EXPECT_FALSE(SaveTextLines(U16("target.txt"), many, TextEncoding::Ansi));
  textcodec::SetInPlaceWriteLimit(-1);
  EXPECT_EQ(ReadBytes(Path("target.txt")), "");
  EXPECT_EQ(Entries(), std::set<std::string>{"target.txt"});
  _close(held);
}
#endif

TEST(TextConversionTest, Utf8AndUtf16) {
  EXPECT_EQ(Utf8ToUtf16(""), u"");
  EXPECT_EQ(Utf8ToUtf16("a\xE4\xB8\x89\xF0\x9F\x98\x80"), u"a三\U0001F600");
  EXPECT_EQ(Utf8ToUtf16("\xC0\x80\xE4\xB8"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
  EXPECT_EQ(Utf16ToUtf8(u"a三\U0001F600"), "a\xE4\xB8\x89\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDBFF)}), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00), char16_t(0xD800)}),
            "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(u"\u07FF\u0800\uFFFF\U00010000\U0010FFFF"),
            "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
  EXPECT_EQ(Utf8ToUtf16("\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"),
            u"\u07FF\u0800\uFFFF\U00010000\U0010FFFF");
}

}  // namespace
}  // namespace vexa
