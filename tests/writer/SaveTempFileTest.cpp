// Saving the reply: exact bytes in both encodings, and failures.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "JwwGaibu.h"
#include "TextFile.h"

#ifdef _WIN32
#include <process.h>
#define WRITER_TEST_PID _getpid()
#else
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#define WRITER_TEST_PID getpid()
#endif

namespace {

namespace fs = std::filesystem;

// "<ＭＳ ゴシック>"
const std::u16string kDefaultFont = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";

class SaveTempFile : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("vexa-writer-" + std::to_string(WRITER_TEST_PID) + "-" +
            std::to_string(counter++));
    fs::remove_all(dir_);
    ASSERT_TRUE(fs::create_directories(dir_));
  }
  void TearDown() override {
    vexa::SetAnsiCodePage("");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path Path(const char* name) const { return dir_ / name; }
  static std::u16string U16(const fs::path& p) { return p.u16string(); }

  static std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  static void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
  }
  // The bytes SaveTempFileTo hands on, in the pieces it hands them.
  static std::string Streamed(const TJGdata& d) {
    std::string bytes;
    EXPECT_TRUE(d.SaveTempFileTo([&bytes](std::string_view piece) {
      bytes += piece;
      return true;
    }));
    return bytes;
  }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }

  fs::path dir_;
};

TEST_F(SaveTempFile, EmptyBufferIsHq) {
  TJGdata d;
  const fs::path p = Path("JWC_TEMP.TXT");
  EXPECT_TRUE(d.SaveTempFile(U16(p)));
  EXPECT_EQ(ReadBytes(p), "hq\r\n");
  EXPECT_EQ(Streamed(d), "hq\r\n");
  d.MojiCode = true;
  EXPECT_TRUE(d.SaveTempFile(U16(p)));
  EXPECT_EQ(ReadBytes(p), "\xEF\xBB\xBFhq\r\n");
  EXPECT_EQ(Streamed(d), "\xEF\xBB\xBFhq\r\n");
  EXPECT_EQ(d.t_MemN, 0);
}

TEST_F(SaveTempFile, AnsiAsciiReply) {
  TJGdata d;
  d.S_Init();
  d.S_LGrp(0);
  d.S_Lay(0);
  d.S_Line(0, 0, 10, 5);
  const fs::path p = Path("JWC_TEMP.TXT");
  WriteBytes(p, std::string(5000, 'x'));  // a longer file is replaced whole
  EXPECT_TRUE(d.SaveTempFile(U16(p)));
  EXPECT_EQ(ReadBytes(p), "lg0\r\nly0\r\n0 0 10 5\r\n");
  EXPECT_EQ(Entries(), std::set<std::string>{"JWC_TEMP.TXT"});
}

TEST_F(SaveTempFile, Utf8WithMark) {
  TJGdata d;
  d.MojiCode = true;
  d.S_Init();
  d.S_Font(kDefaultFont);
  d.S_Text(0, 0, 0, 1, 0, u"\u00E9 \U0001F600");
  const fs::path p = Path("JWC_TEMP.TXT");
  EXPECT_TRUE(d.SaveTempFile(U16(p)));
  EXPECT_EQ(ReadBytes(p),
            "\xEF\xBB\xBF"
            "cn\"$<\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF>\r\n"
            "ch 0 0 1 0 \"\xC3\xA9 \xF0\x9F\x98\x80\r\n");
}

TEST_F(SaveTempFile, AnsiCodePage932) {
  vexa::SetAnsiCodePage("cp932");
  TJGdata d;
  d.S_Init();
  d.S_Font(kDefaultFont);
  const fs::path p = Path("JWC_TEMP.TXT");
  EXPECT_TRUE(d.SaveTempFile(U16(p)));
  EXPECT_EQ(ReadBytes(p), "cn\"$<\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E>\r\n");
}

TEST_F(SaveTempFile, BufferUnchangedAndSavedAgain) {
  TJGdata d;
  for (int i = 0; i < 1001; ++i) d.SendMem(u"pl");
  d.t_Mem.Set(1001, u"unused slot");  // beyond the count: neither saved nor lost
  const fs::path p = Path("JWC_TEMP.TXT");
  EXPECT_TRUE(d.SaveTempFile(U16(p)));
  std::string expected;
  for (int i = 0; i < 1001; ++i) expected += "pl\r\n";
  EXPECT_EQ(ReadBytes(p), expected);
  EXPECT_EQ(Streamed(d), expected);
  EXPECT_EQ(d.t_MemN, 1001);
  ASSERT_EQ(d.t_Mem.size(), 2000u);
  EXPECT_EQ(d.t_Mem[1000], u"pl");
  EXPECT_EQ(d.t_Mem[1001], u"unused slot");

  d.SendMem(u"#");
  EXPECT_TRUE(d.SaveTempFile(U16(p)));
  EXPECT_EQ(ReadBytes(p), expected + "#\r\n");

  d.StopJwwGaibu();
  EXPECT_TRUE(d.SaveTempFile(U16(p)));
  EXPECT_EQ(ReadBytes(p), "hq\r\n");
}

// The buffer keeps each record whole, whatever its UTF-16 (lone surrogates
// included), and the save writes the bytes the platform's line saver writes
// for the same lines: in UTF-8, in the ANSI code page of the system, and in
// code page 932, over blocks of pure ASCII lines and blocks with other text.
TEST_F(SaveTempFile, SameBytesAsTheLineSaver) {
  const std::u16string samples[] = {
      u"0 0 1 1",
      u"ch 0 0 1 0 \"\u00E9\u30B4",
      std::u16string{u'h', u'#', char16_t(0xD800), u'x'},
      std::u16string{u'h', u'#', char16_t(0xDC00)},
      u"h#\U0001F600 \uFF2D",
      u"",
  };
  std::vector<std::u16string> lines;
  TJGdata d;
  for (int i = 0; i < 120000; ++i) {
    // Long runs of ASCII records with a few others among them, then a mixed stretch.
    const std::u16string& s = samples[i < 60000 ? (i % 20000 == 7 ? 2 + i % 3 : 0) : i % 6];
    d.SendMem(s);
    lines.push_back(s);
  }
  ASSERT_EQ(d.t_MemN, 120000);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(d.t_Mem[60000 + i], samples[i]);
  EXPECT_EQ(d.t_Mem[7], samples[2 + 7 % 3]);

  const fs::path p = Path("JWC_TEMP.TXT");
  const fs::path q = Path("lines.txt");
  for (const char* page : {"", "cp932"}) {
    vexa::SetAnsiCodePage(page);
    for (bool utf8 : {false, true}) {
      d.MojiCode = utf8;
      ASSERT_TRUE(d.SaveTempFile(U16(p)));
      ASSERT_TRUE(vexa::SaveTextLines(
          U16(q), lines, utf8 ? vexa::TextEncoding::Utf8Bom : vexa::TextEncoding::Ansi));
      const std::string saved = ReadBytes(p);
      EXPECT_TRUE(saved == ReadBytes(q)) << "code page '" << page << "', UTF-8 " << utf8;
      EXPECT_TRUE(Streamed(d) == saved) << "code page '" << page << "', UTF-8 " << utf8;
    }
  }
}

// A stream that stops taking bytes fails the call, at the first piece or a
// later one.
TEST_F(SaveTempFile, StreamThatFailsFailsTheCall) {
  TJGdata d;
  EXPECT_FALSE(d.SaveTempFileTo([](std::string_view) { return false; }));
  for (int i = 0; i < 300000; ++i) d.SendMem(u"0 0 10 5");  // a few megabytes
  int pieces = 0;
  EXPECT_FALSE(d.SaveTempFileTo([&pieces](std::string_view) { return ++pieces < 2; }));
  EXPECT_EQ(pieces, 2);
}

TEST_F(SaveTempFile, MissingFolderFails) {
  TJGdata d;
  d.SendMem(u"lg0");
  EXPECT_FALSE(d.SaveTempFile(U16(Path("missing") / "JWC_TEMP.TXT")));
  EXPECT_FALSE(d.SaveTempFile(u""));
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(d.t_MemN, 1);
}

TEST_F(SaveTempFile, OntoAFolderFails) {
  TJGdata d;
  d.SendMem(u"lg0");
  const fs::path folder = Path("JWC_TEMP.TXT");
  fs::create_directory(folder);
  EXPECT_FALSE(d.SaveTempFile(U16(folder)));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(Entries(), std::set<std::string>{"JWC_TEMP.TXT"});
}

#ifndef _WIN32
// A write that fails half-way (the file size limit stands in for a full disk)
// must not leave the host's own file behind to be read as the reply.
TEST_F(SaveTempFile, FailedWriteDeletesTheTarget) {
  TJGdata d;
  for (int i = 0; i < 2000; ++i) d.S_Line(0, 0, i + 1, 1);
  const fs::path p = Path("JWC_TEMP.TXT");
  WriteBytes(p, "hq\r\n");

  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = d.SaveTempFile(U16(p));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_TRUE(Entries().empty());  // no target, no temporary file
  EXPECT_EQ(d.t_MemN, 2000);
}
#endif

}  // namespace
