// Files that must never hurt the reader: whatever they hold, reading ends and
// leaves a sound store.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MyFunc.h"
#include "ReaderTestUtil.h"

namespace {

using vexa_test::CheckStoreInvariants;
using vexa_test::kBom;
using vexa_test::ReadBytes;

// Every record code, some with values glued to them.
const char* const kCodes[] = {
    "file=", "hk",   "hs",    "hzs",  "hcw",  "hch",     "hcd",    "hcc", "bz",  "hn",
    "hrgb",  "lgn",  "lyn",   "lg",   "ly",   "lc",      "lt",     "lw",  "cn$", "cn",
    "cc",    "z1",   "z2",    "z3",   "z4",   "z5",      "pn",     "pl",  "msg", "#",
    "hp",    "hhp",  "ci",    "ch",   "cv",   "cs",      "cr",     "co",  "cp",  "ct",
    "ck",    "cz",   "c2",    "pt",   "BL",   "sl",      "sc",     "se",  "so",  "sg",
    "lgF",   "lyZ",  "lc10",  "cn0",  "cn11", "cn-1",    "cc9",    "hp5ln", "hhp7ci",
    "hp$FFFFFFFF", "hp2147483647", "hhp-5", "lc$FFFFFFFF", "pn-1", "1e400", "-0", "\"", "="};

// Values that are hard to read.
const char* const kValues[] = {"1e400", "-0",  "$FFFFFFFF", "0x",  "1",   "-1",
                               "1e-400", "nan", "inf",       "2147483648", "0.5",
                               "\"x y",  "=",   "$",         "1e308", "-1e308", "5e-324"};

std::string EveryCodeWithEveryCount(size_t offset) {
  std::string file;
  size_t v = offset;
  for (const char* code : kCodes) {
    for (int count = 0; count <= 12; ++count) {
      std::string line = count == 0 ? "" : code;
      for (int k = 1; k < count; ++k) {
        line += ' ';
        line += kValues[v++ % std::size(kValues)];
      }
      file += line + "\n";
    }
  }
  return file;
}

// A fixed pseudo-random sequence (xorshift), so that a failure repeats:
// next(n) is the next number below n.
class TSequence {
 public:
  explicit TSequence(uint64_t seed) : state_(seed) {}
  size_t operator()(uint64_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<size_t>(state_ % n);
  }

 private:
  uint64_t state_;
};

void ExpectSound(const TJGdata& jg, const char* what) {
  EXPECT_EQ(CheckStoreInvariants(jg), "") << what;
}

TEST(Robust, EveryCodeWithEveryTokenCount) {
  for (size_t offset = 0; offset < std::size(kValues); offset += 5) {
    TJGdata jg;
    ASSERT_TRUE(ReadBytes(jg, kBom + EveryCodeWithEveryCount(offset)));
    ExpectSound(jg, "every code");
    EXPECT_GT(jg.EntN, 0);
    // The same lines inside an open dimension and curve group.
    std::string mixed;
    for (char c : EveryCodeWithEveryCount(offset)) {
      mixed += c;
      if (c == '\n') mixed += offset % 2 ? "msg\n" : "pl\n";
    }
    ASSERT_TRUE(ReadBytes(jg, mixed));
    ExpectSound(jg, "mixed");
  }
}

TEST(Robust, OddBytesAndLineBreaks) {
  const std::string cases[] = {
      "",
      "ci 0 0 1",                                          // no line break
      std::string("ci 0\0 0 1\nsl\0 0 0 1 1\n\0\0\0", 25),  // NUL bytes
      kBom + "ch 0 0 1 0 \"\xFF\xFE\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\n",  // invalid UTF-8
      kBom + "\xE2\x82",                                    // cut in a sequence
      "ci 0 0 1\rsl 0 0 1 1\r\r\rpl\r0 0 1 1\r",           // CR only
      "\r\n\r\n\n\r",
      "\xFF\xFE\x00\xD8" "a\x00\x00\xDC\n\x00",             // UTF-16: lone surrogates, odd end
      "\xFE\xFF\xD8\x00\x00\x20\xDC\x00",
      "hp1 1e400 -0\nhp99 $FFFFFFFF 0x\nci 1e400 -0 0x\nlc10 $FFFFFFFF\nsl 1e400 1e400 1e400 1e400\n",
  };
  for (const std::string& bytes : cases) {
    TJGdata jg;
    ASSERT_TRUE(ReadBytes(jg, bytes));
    ExpectSound(jg, bytes.c_str());
  }
}

TEST(Robust, HugeLines) {
  TJGdata jg;
  // A 10 MB text, a 10 MB line of blanks, a 10 MB name of one token.
  ASSERT_TRUE(ReadBytes(jg, "ch 0 0 1 0 \"" + std::string(10'000'000, 'x') + "\n" +
                                std::string(10'000'000, ' ') + "\n" + "lgn" +
                                std::string(10'000'000, 'n') + "\n"));
  ASSERT_EQ(jg.EntTextN, 1);
  EXPECT_EQ(jg.EntText[0].st.size(), 10'000'000u);
  EXPECT_EQ(jg.LGrpName[0].size(), 10'000'000u);
  ExpectSound(jg, "huge");
}

TEST(Robust, HundredThousandTokensOnALine) {
  std::string many;
  for (int k = 0; k < 100'000; ++k) (many += ' ') += std::to_string(k % 1000);
  TJGdata jg;
  ASSERT_TRUE(ReadBytes(jg, "hrgb" + many + "\nsl" + many + "\n" + many + "\nlgn" + many +
                                "\nhs" + many + "\n"));
  EXPECT_EQ(jg.RGB[355], 355);
  EXPECT_EQ(jg.EntSld4N, 1);
  EXPECT_EQ(jg.LGrpScale[15], 15.0);
  ExpectSound(jg, "tokens");
}

TEST(Robust, RandomLinesOfRecordCodesAndValues) {
  TSequence next(0x9E3779B97F4A7C15ULL);
  const char* const glue[] = {" ", "  ", "\t", "\"", "=", "", "\x01", "\xEF\xBD\xB1"};
  for (int file = 0; file < 20; ++file) {
    std::string text = kBom;
    for (int line = 0; line < 2000; ++line) {
      const size_t tokens = next(14);
      if (tokens > 0) text += kCodes[next(std::size(kCodes))];
      for (size_t k = 1; k < tokens; ++k) {
        text += glue[next(std::size(glue))];
        text += kValues[next(std::size(kValues))];
      }
      text += next(10) == 0 ? "\r" : "\n";
    }
    TJGdata jg;
    ASSERT_TRUE(ReadBytes(jg, text));
    ExpectSound(jg, "random");
  }
}

// The records of the whole store as the replay writes them, with the header
// values the replay leaves out.
std::vector<std::u16string> Replayed(TJGdata& jg) {
  jg.S_Init();
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  std::vector<std::u16string> r(jg.t_Mem.begin(), jg.t_Mem.end());
  r.push_back(jg.ZumenFile + u"|" + MyFloatToStr(jg.Jikukaku) + u"|" + MyIntToStr(jg.EntN));
  for (const auto& name : jg.LGrpName) r.push_back(name);
  for (int32_t rgb : jg.RGB) r.push_back(MyIntToStr(rgb));
  return r;
}

// A file of many chunks of lines reads into the store exactly as its pieces
// of a few lines, read one after the other into one store (which carries the
// reader's current attributes over): lines are split ahead of their records
// in chunks, and whatever a line leaves for the next must survive a chunk's
// end. With lines far longer than a chunk and lines of many tokens.
TEST(Robust, ABigFileReadsAsItsPiecesInTurn) {
  TSequence next(0x2545F4914F6CDD1DULL);
  std::vector<std::string> lines;
  for (int line = 0; line < 30000; ++line) {
    std::string text;
    const size_t tokens = next(14);
    if (tokens > 0) text += kCodes[next(std::size(kCodes))];
    for (size_t k = 1; k < tokens; ++k) {
      text += k % 3 == 0 ? "  " : " ";
      text += next(2) == 0 ? kValues[next(std::size(kValues))] : std::to_string(static_cast<long>(next(2000)) - 1000);
    }
    if (line % 7919 == 0) text.assign("ch 0 0 1 0 \"").append(300'000, 'x');
    if (line % 6007 == 0) {
      text = "sl";
      for (int k = 0; k < 450; ++k) (text += ' ') += std::to_string(k);
    }
    lines.push_back(text + "\n");
  }
  std::string whole = kBom;
  for (const std::string& l : lines) whole += l;
  TJGdata once;
  ASSERT_TRUE(ReadBytes(once, whole));

  TJGdata inTurn;
  for (size_t first = 0; first < lines.size(); first += 50) {
    std::string piece = kBom;
    for (size_t i = first; i < first + 50 && i < lines.size(); ++i) piece += lines[i];
    ASSERT_TRUE(ReadBytes(inTurn, piece));
  }
  EXPECT_GT(once.EntN, 3000);
  EXPECT_TRUE(once.MojiCode);
  EXPECT_TRUE(Replayed(once) == Replayed(inTurn));
  ExpectSound(once, "chunks");
}

// After the first chunk of a file the store's arrays get room for the whole
// file, guessed from what that chunk held: the store must come out the same
// however far the rest of the file departs from the guess. Files whose kinds
// change after the first chunk (room for a kind that stops, none for the
// kinds that follow, too little for one that swells), and texts and blocks
// throughout (elements holding strings, moved into the new room); each read
// into an empty store and into one that holds entities already, and compared
// with its pieces read in turn.
TEST(Robust, AFileThatChangesAfterItsFirstChunkReadsAsItsPieces) {
  auto solid = [](size_t i) {  // a quadrilateral of a grid, as bench/make-grid.sh writes them
    const std::string x = std::to_string(10000 + i % 700), y = std::to_string(i / 700);
    return "sl " + x + " " + y + " " + x + ".5 " + y + " " + x + ".5 " + y + ".5 " + x + " " + y + ".5";
  };
  auto text = [](size_t i) { return "ch 0 " + std::to_string(i) + " 1 0 \"text " + std::to_string(i); };
  const struct {
    const char* name;
    std::function<std::string(size_t)> line;
  } cases[] = {
      {"solids, then lines and texts",
       [&](size_t i) {
         if (i < 5000) return solid(i);
         return i % 2 ? text(i) : std::to_string(i) + " 0 1 " + std::to_string(i);
       }},
      {"few solids, then solids",
       [&](size_t i) {
         if (i < 5000 && i % 100 != 0) return std::string(i % 2 ? "lc3" : "ly1");
         return solid(i);
       }},
      {"texts and blocks throughout",
       [&](size_t i) { return i % 3 ? text(i) : "BL 1 " + std::to_string(i) + " block" + std::to_string(i); }},
  };
  std::string held = kBom;
  for (size_t i = 0; i < 1500; ++i) held += solid(i) + "\n";
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < 20000; ++i) lines.push_back(c.line(i) + "\n");
    for (const bool holding : {false, true}) {
      TJGdata once, inTurn;
      if (holding) {
        ASSERT_TRUE(ReadBytes(once, held));
        ASSERT_TRUE(ReadBytes(inTurn, held));
      }
      std::string whole = kBom;
      for (const std::string& l : lines) whole += l;
      ASSERT_TRUE(ReadBytes(once, whole)) << c.name;
      for (size_t first = 0; first < lines.size(); first += 50) {
        std::string piece = kBom;
        for (size_t i = first; i < first + 50 && i < lines.size(); ++i) piece += lines[i];
        ASSERT_TRUE(ReadBytes(inTurn, piece)) << c.name;
      }
      EXPECT_GT(once.EntN, 5000) << c.name;
      EXPECT_TRUE(Replayed(once) == Replayed(inTurn)) << c.name << (holding ? ", holding" : "");
      ExpectSound(once, c.name);
    }
  }
}

}  // namespace
