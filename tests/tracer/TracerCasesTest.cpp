// Tracer cases from tests/data/tracer/cases.txt: solids in, reply lines out.
//
// A case starts with "== caption"; then optional "options NAME...", naming
// trace options as vexa-cli does without the dashes ("options diagonals",
// "options outline polylines"),
// one solid per line, "--", and the expected reply lines of TraceSolids in
// order. Lines starting with "#" are comments, except "#" alone (the end of a
// polyline block). Solids:
//   tri x1 y1 x2 y2 x3 y3
//   quad x1 y1 x2 y2 x3 y3 x4 y4
//   circle cx cy cr he ka sa da fl
//   ring1 cx cy cr he ka sa da ri
//   ring2 cx cy cr he ka sa da ri
// A number written with a trailing "d" is degrees, converted to radians as
// value / 180 * pi. Expected numbers agree when they differ by at most 1e-12,
// which absorbs the rounding residues of sines and cosines; keywords and the
// number of fields must be exact.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "Tracer.h"
#include "TracerTestUtil.h"

namespace {

using namespace tracer_test;

struct TCase {
  std::string caption;
  int line = 0;  // line of the caption in the case file
  TraceOptions options;
  std::vector<std::vector<std::string>> solids;
  std::vector<std::string> expected;
};

std::vector<std::string> Split(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

std::vector<TCase> LoadCases() {
  std::vector<TCase> cases;
  std::ifstream in(std::string(VEXA_TEST_DATA) + "/tracer/cases.txt");
  std::string line;
  bool inExpected = false;
  for (int no = 1; std::getline(in, line); ++no) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("==", 0) == 0) {
      cases.push_back(TCase{line.substr(line.find_first_not_of("= ")), no, {}, {}, {}});
      inExpected = false;
      continue;
    }
    const std::vector<std::string> t = Split(line);
    // "#" alone is the record that ends a polyline block, not a comment.
    if (t.empty() || (t[0][0] == '#' && line != "#") || cases.empty()) continue;
    TCase& c = cases.back();
    if (inExpected) {
      c.expected.push_back(line.substr(line.find_first_not_of(' ')));
    } else if (t[0] == "--") {
      inExpected = true;
    } else if (t[0] == "options") {
      for (size_t k = 1; k < t.size(); ++k) {
        if (!SetTraceOption(c.options, t[k])) {
          ADD_FAILURE() << "cases.txt:" << no << ": no trace option " << t[k];
        }
      }
    } else {
      c.solids.push_back(t);
    }
  }
  return cases;
}

double Num(const std::string& t) {
  if (!t.empty() && t.back() == 'd') {
    return std::strtod(t.substr(0, t.size() - 1).c_str(), nullptr) / 180.0 * std::numbers::pi;
  }
  return std::strtod(t.c_str(), nullptr);
}

// Fills the store from the case's solid lines; false on a malformed line.
bool Fill(TJGdata& JG, const TCase& c, std::string& why) {
  for (const auto& t : c.solids) {
    std::vector<double> v;
    for (size_t i = 1; i < t.size(); ++i) v.push_back(Num(t[i]));
    const std::string& k = t[0];
    if (k == "tri" && v.size() == 6) {
      AddTri(JG, v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (k == "quad" && v.size() == 8) {
      AddQuad(JG, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    } else if (k == "circle" && v.size() == 8) {
      AddCircle(JG, v[0], v[1], v[2], v[3], v[4], v[5], v[6], static_cast<int32_t>(v[7]));
    } else if ((k == "ring1" || k == "ring2") && v.size() == 8) {
      AddRing(JG, k == "ring2", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    } else {
      why = "malformed solid line starting with " + k;
      return false;
    }
  }
  return true;
}

bool SameLine(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> e = Split(expected);
  const std::vector<std::string> a = Split(actual);
  if (e.size() != a.size() || actual.find("  ") != std::string::npos) return false;
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i] == a[i]) continue;
    char* end1 = nullptr;
    char* end2 = nullptr;
    const double x = std::strtod(e[i].c_str(), &end1);
    const double y = std::strtod(a[i].c_str(), &end2);
    if (*end1 != '\0' || *end2 != '\0' || !(std::fabs(x - y) <= 1e-12)) return false;
  }
  return true;
}

void PrintTo(const TCase& c, std::ostream* os) { *os << c.caption; }

class TracerCase : public testing::TestWithParam<TCase> {};

TEST_P(TracerCase, WritesExpectedReply) {
  const TCase& c = GetParam();
  SCOPED_TRACE("cases.txt:" + std::to_string(c.line) + " " + c.caption);
  TJGdata JG;
  JG.S_Init();
  std::string why;
  ASSERT_TRUE(Fill(JG, c, why)) << why;
  WriteTrace(JG, TraceSolids(JG, c.options));
  const std::vector<std::string> got = ReplyLines(JG);
  std::string all;
  for (const auto& l : got) all += "  " + l + "\n";
  ASSERT_EQ(got.size(), c.expected.size()) << "reply:\n" << all;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(SameLine(c.expected[i], got[i]))
        << "line " << i + 1 << ": expected " << c.expected[i] << "\n got " << got[i]
        << "\nreply:\n" << all;
  }
}

std::string CaseName(const testing::TestParamInfo<TCase>& info) {
  std::string n = "L";
  n += std::to_string(info.param.line);
  n += '_';
  for (char ch : info.param.caption.substr(0, 60)) {
    n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, TracerCase, testing::ValuesIn(LoadCases()), CaseName);

TEST(TracerCaseFile, IsFound) { EXPECT_FALSE(LoadCases().empty()); }

}  // namespace
