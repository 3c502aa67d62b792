// The whole reply of OK: BuildTraceReply after the exchange file has been
// read, saved with SaveTempFile, compared byte for byte with the expected
// reply of the bundled sample selections.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "TextFile.h"
#include "Tracer.h"
#include "TracerTestUtil.h"

namespace {

namespace fs = std::filesystem;
using namespace tracer_test;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("vexa-tracer-" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Selects the ANSI code page for the files without a mark while it lives.
class CodePage {
 public:
  explicit CodePage(const std::string& name) : old_(vexa::AnsiCodePage()) {
    vexa::SetAnsiCodePage(name);
  }
  ~CodePage() { vexa::SetAnsiCodePage(old_); }

 private:
  std::string old_;
};

struct TSample {
  const char* file;       // in examples/
  const char* codePage;   // for files without a mark
  const char* reply;      // expected reply in tests/data/tracer/
  int32_t counts[5];      // triangle, quadrilateral, circle, ring-1, ring-2 solids
};

class SampleReply : public testing::TestWithParam<TSample> {};

TEST_P(SampleReply, IsTheExpectedFile) {
  const TSample& s = GetParam();
  const fs::path data(VEXA_TEST_DATA);
  const fs::path sample = data / ".." / ".." / "examples" / s.file;
  TempDir dir;
  const fs::path temp = dir.path() / "JWC_TEMP.TXT";
  fs::copy_file(sample, temp);
  CodePage cp(s.codePage);

  TJGdata JG;
  JG.OpenTempFile(temp.u16string());
  JG.S_Init();
  EXPECT_EQ(JG.EntSld3N, s.counts[0]);
  EXPECT_EQ(JG.EntSld4N, s.counts[1]);
  EXPECT_EQ(JG.EntSldCN, s.counts[2]);
  EXPECT_EQ(JG.EntSldON, s.counts[3]);
  EXPECT_EQ(JG.EntSldGN, s.counts[4]);
  BuildTraceReply(JG, TraceOptions{});
  JG.SaveTempFile(temp.u16string());

  const std::string want = ReadBytes(data / "tracer" / s.reply);
  const std::string got = ReadBytes(temp);
  EXPECT_FALSE(want.empty()) << "missing " << s.reply;
  EXPECT_EQ(got, want) << "reply of " << s.file << ":\n" << got;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SampleReply,
    testing::Values(TSample{"JWC_TEMP.TXT", "", "sample_reply.txt", {4, 2, 9, 4, 6}},
                    TSample{"JWC_TEMP_cp932.TXT", "cp932", "sample_cp932_reply.txt",
                            {4, 2, 7, 3, 4}}),
    [](const testing::TestParamInfo<TSample>& info) {
      return info.index == 0 ? std::string("Utf8") : std::string("Cp932");
    });

// The CP932 sample holds Japanese names and texts, some with the byte 5C as
// the second byte of a character; they must arrive whole.
TEST(SampleReply, Cp932SampleDecodes) {
  TempDir dir;
  const fs::path temp = dir.path() / "JWC_TEMP.TXT";
  fs::copy_file(fs::path(VEXA_TEST_DATA) / ".." / ".." / "examples" / "JWC_TEMP_cp932.TXT", temp);
  CodePage cp("cp932");
  TJGdata JG;
  JG.OpenTempFile(temp.u16string());
  EXPECT_FALSE(JG.MojiCode);
  EXPECT_EQ(JG.LGrpName[10], u"基本図");
  EXPECT_EQ(JG.LayName[10 * 16 + 15], u"塗りつぶし");
  ASSERT_GE(JG.EntTextN, 1);
  EXPECT_EQ(JG.EntText[0].st, u"ソリッドの見本（シフトJIS）");
}

TEST(TraceReply, StartsWithBzAndTheCurrentAttributes) {
  TJGdata JG;
  JG.Zusun = true;
  JG.WidF = true;
  JG.CurLGrp = 10;
  JG.CurLay = 15;
  JG.CurCol = 5;
  JG.CurLtp = 2;
  JG.CurWid = 3;
  JG.S_Init();
  AddTri(JG, 0, 0, 10, 0, 0, 10);
  AddCircle(JG, 0, 0, 5, 1, 0, 0, 0, 100);
  BuildTraceReply(JG, TraceOptions{});
  const std::vector<std::string> want = {"bz",       "lgA",      "lyF",     "lc5",
                                         "lt2",      "lw3",      "ci 0 0 5", "0 0 10 0",
                                         "10 0 0 10", "0 10 0 0"};
  EXPECT_EQ(ReplyLines(JG), want);
}

TEST(TraceReply, OfAnEmptyStoreHoldsTheAttributesOnly) {
  TJGdata JG;
  JG.S_Init();
  BuildTraceReply(JG, TraceOptions{.diagonals = true});
  // No "bz", and no width record: the exchange file had none.
  const std::vector<std::string> want = {"lg0", "ly0", "lc1", "lt1"};
  EXPECT_EQ(ReplyLines(JG), want);
}

}  // namespace
