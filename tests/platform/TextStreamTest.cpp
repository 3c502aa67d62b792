// Reading text files line by line (ForEachTextLine), through a buffer that
// takes the file in blocks: lines and CR LF pairs that straddle the blocks,
// lines longer than the buffer, and the same lines as LoadTextLines.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "TextCodec.h"
#include "TextFile.h"

namespace vexa {
namespace {

using Lines = std::vector<std::u16string>;

class TextStreamTest : public test::TempFolderTest {
protected:
  void TearDown() override {
    SetAnsiCodePage("");
    TempFolderTest::TearDown();
  }

  // Writes the bytes to a file and reads it both ways; both must agree.
  Lines Read(const std::string& bytes, bool* utf8Bom = nullptr) {
    WriteBytes(Path("in.txt"), bytes);
    Lines streamed;
    bool bom = true;
    EXPECT_TRUE(ForEachTextLine(U16("in.txt"), bom, [&](std::u16string_view line) {
      streamed.emplace_back(line);
    }));
    Lines loaded;
    bool loadedBom = !bom;
    EXPECT_TRUE(LoadTextLines(U16("in.txt"), loaded, loadedBom));
    EXPECT_EQ(loadedBom, bom);
    EXPECT_TRUE(loaded == streamed);
    if (utf8Bom) *utf8Bom = bom;
    return streamed;
  }
};

constexpr std::size_t kBlock = textcodec::LineBlocks::kBlock;

// Breaks of every style put just before, on and just after the end of the
// first block (and of the first block after a mark), so that a CR and its LF
// fall into different reads; the next lines are short and long.
TEST_F(TextStreamTest, BreaksAtTheEdgeOfABlock) {
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    for (const std::string brk : {"\r\n", "\n", "\r", "\r\r", "\n\n", "\r\n\r\n"}) {
      for (std::size_t at = kBlock - 3; at <= kBlock + 2; ++at) {
        // The first line ends with its break at byte at of the file.
        const std::size_t len = at - mark.size();
        std::string bytes = mark + std::string(len, 'a') + brk + "b\r\n" +
                            std::string(kBlock / 3, 'c') + "\r\nd";
        Lines expected{std::u16string(len, u'a')};
        if (brk == "\r\r" || brk == "\n\n" || brk == "\r\n\r\n") expected.emplace_back();
        expected.insert(expected.end(), {u"b", std::u16string(kBlock / 3, u'c'), u"d"});
        bool bom = false;
        EXPECT_TRUE(Read(bytes, &bom) == expected)
            << "mark " << mark.size() << ", break " << ::testing::PrintToString(brk)
            << ", at " << at;
        EXPECT_EQ(bom, !mark.empty());
      }
    }
  }
}

// Lines several times longer than the buffer, in UTF-8 with characters of
// two, three and four bytes that would straddle any block edge, and a last
// line without a break.
TEST_F(TextStreamTest, LinesLongerThanTheBuffer) {
  std::string bytes = "\xEF\xBB\xBF";
  Lines expected;
  for (int i = 0; i < 3; ++i) {
    std::string line;
    std::u16string text;
    while (line.size() < 2 * kBlock + 12345 * static_cast<std::size_t>(i)) {
      line += "x\xC3\xA9\xE4\xB8\x89\xF0\x9F\x98\x80";
      text += u"x\u00E9\u4E09\U0001F600";
    }
    bytes += line + (i == 2 ? "" : "\r\n");
    expected.push_back(text);
  }
  EXPECT_TRUE(Read(bytes) == expected);
}

// Many blocks of short lines in each break style, with a bad UTF-8 byte in
// one line: nothing is lost or doubled between the blocks.
TEST_F(TextStreamTest, ManyBlocksInEachBreakStyle) {
  SetAnsiCodePage("UTF-8");
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    for (const std::string brk : {"\r\n", "\n", "\r"}) {
      std::string bytes = mark;
      Lines expected;
      for (int i = 0; bytes.size() < 5 * kBlock; ++i) {
        const std::string n = std::to_string(i) + std::string(i % 37, 'y');
        if (i == 5000) {
          bytes += n + "\xFF" + brk;
          expected.push_back(std::u16string(n.begin(), n.end()) + u"\uFFFD");
        } else {
          bytes += n + brk;
          expected.emplace_back(n.begin(), n.end());
        }
      }
      const Lines lines = Read(bytes);
      ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(brk);
      EXPECT_TRUE(lines == expected) << ::testing::PrintToString(brk);
    }
  }
}

TEST_F(TextStreamTest, FailuresHandNoLine) {
  fs::create_directory(Path("folder"));
  int calls = 0;
  bool bom = true;
  for (const char* name : {"missing.txt", "folder"}) {
    EXPECT_FALSE(ForEachTextLine(U16(name), bom, [&](std::u16string_view) { ++calls; }));
    EXPECT_FALSE(bom);
  }
  EXPECT_FALSE(ForEachTextLine(u"", bom, [&](std::u16string_view) { ++calls; }));
  EXPECT_EQ(calls, 0);
}

// An exception of the caller's function is the caller's: it is not turned
// into a failed read.
TEST_F(TextStreamTest, CallersExceptionPassesThrough) {
  WriteBytes(Path("in.txt"), "a\r\nb\r\n");
  bool bom = false;
  int calls = 0;
  EXPECT_THROW(ForEachTextLine(U16("in.txt"), bom,
                               [&](std::u16string_view) {
                                 ++calls;
                                 throw std::runtime_error("stop");
                               }),
               std::runtime_error);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vexa
