// Tracer cases from tests/data/tracer/cases.txt: solids in, reply lines out.
//
// A case starts with "== caption"; then optional "options NAME...", naming
// trace options as vexa-cli does without the dashes ("options diagonals",
// "options outline polylines"),
// optionally "geometry" (see below); one solid per line, "--", and the
// expected reply lines of TraceSolids in order. Lines starting with "#" are
// comments, except "#" alone (the end of a polyline block). Solids:
//   tri x1 y1 x2 y2 x3 y3
//   quad x1 y1 x2 y2 x3 y3 x4 y4
//   circle cx cy cr he ka sa da fl
//   ring1 cx cy cr he ka sa da ri
//   ring2 cx cy cr he ka sa da ri
// each optionally followed by "col N" (the solid's colour number, 0 without),
// "rgb V" (its RGB value, which counts with colour 10), "lg N" and "ly N" (its
// layer group and layer, 0 without).
// A number written with a trailing "d" is degrees, converted to radians as
// value / 180 * pi. Expected numbers agree when they differ by at most 1e-12,
// which absorbs the rounding residues of sines and cosines; keywords and the
// number of fields must be exact.
// A case marked "geometry" compares the reply as a set of pieces: the records
// in any order, a line also when written from its other end, and an arc's
// start and end angles modulo 360 degrees. Such cases pin which pieces the
// trace writes, not the order or direction it writes them in.
// The outline and colour-border cases of triangles and quadrilaterals, and
// the merge and join cases, run again with the option "arrangement" and
// expect the same reply, or the lines after "-- arrangement" where the case
// gives them.

#include <algorithm>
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
  bool geometry = false;
  std::vector<std::vector<std::string>> solids;
  std::vector<std::string> expected;
  // Where the arrangement's reply differs (after "-- arrangement").
  bool hasArranged = false;
  std::vector<std::string> arranged;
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
      cases.push_back(TCase{line.substr(line.find_first_not_of("= ")), no, {}, false, {}, {}, false, {}});
      inExpected = false;
      continue;
    }
    const std::vector<std::string> t = Split(line);
    // "#" alone is the record that ends a polyline block, not a comment.
    if (t.empty() || (t[0][0] == '#' && line != "#") || cases.empty()) continue;
    TCase& c = cases.back();
    if (inExpected && t.size() == 2 && t[0] == "--" && t[1] == "arrangement") {
      c.hasArranged = true;
    } else if (inExpected) {
      (c.hasArranged ? c.arranged : c.expected).push_back(line.substr(line.find_first_not_of(' ')));
    } else if (t[0] == "--") {
      inExpected = true;
    } else if (t[0] == "geometry" && t.size() == 1) {
      c.geometry = true;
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

// The attributes of the solid last added to the array of `kind`.
TJwwEntAttr* LastAttr(TJGdata& JG, const std::string& kind, int32_t** rgb) {
  auto last = [rgb](auto& array, int32_t n) {
    *rgb = &array[static_cast<size_t>(n - 1)].Color;
    return &array[static_cast<size_t>(n - 1)].att;
  };
  if (kind == "tri") return last(JG.EntSld3, JG.EntSld3N);
  if (kind == "quad") return last(JG.EntSld4, JG.EntSld4N);
  if (kind == "circle") return last(JG.EntSldC, JG.EntSldCN);
  if (kind == "ring1") return last(JG.EntSldO, JG.EntSldON);
  return last(JG.EntSldG, JG.EntSldGN);
}

// Fills the store from the case's solid lines; false on a malformed line.
bool Fill(TJGdata& JG, const TCase& c, std::string& why) {
  for (auto t : c.solids) {
    // The trailing "col N", "rgb V", "lg N" and "ly N" pairs, in any order.
    int32_t col = 0, rgb = 0, lg = 0, ly = 0;
    for (bool more = true; more && t.size() >= 3;) {
      const std::string& key = t[t.size() - 2];
      int32_t* field = key == "col" ? &col : key == "rgb" ? &rgb : key == "lg" ? &lg : key == "ly" ? &ly : nullptr;
      more = field != nullptr;
      if (more) {
        *field = static_cast<int32_t>(std::strtol(t.back().c_str(), nullptr, 0));
        t.resize(t.size() - 2);
      }
    }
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
    int32_t* color = nullptr;
    TJwwEntAttr* att = LastAttr(JG, k, &color);
    att->Col = col;
    att->LGrp = lg;
    att->Lay = ly;
    *color = rgb;
  }
  return true;
}

// Fields agree as text, or as numbers within 1e-12; with `turns`, modulo
// 360 (the start and end angles of an arc).
bool SameField(const std::string& e, const std::string& a, bool turns) {
  if (e == a) return true;
  char* end1 = nullptr;
  char* end2 = nullptr;
  const double x = std::strtod(e.c_str(), &end1);
  const double y = std::strtod(a.c_str(), &end2);
  if (*end1 != '\0' || *end2 != '\0') return false;
  const double d = turns ? std::remainder(x - y, 360.0) : x - y;
  return std::fabs(d) <= 1e-12;
}

bool SameLine(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> e = Split(expected);
  const std::vector<std::string> a = Split(actual);
  if (e.size() != a.size() || actual.find("  ") != std::string::npos) return false;
  for (size_t i = 0; i < e.size(); ++i) {
    if (!SameField(e[i], a[i], false)) return false;
  }
  return true;
}

// The same piece: an arc record's angles modulo 360, a line from either end.
bool SamePiece(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> e = Split(expected);
  std::vector<std::string> a = Split(actual);
  if (e.size() != a.size()) return false;
  const bool arc = e.size() == 8 && e[0] == "ci";
  auto same = [&] {
    for (size_t i = 0; i < e.size(); ++i) {
      if (!SameField(e[i], a[i], arc && (i == 4 || i == 5))) return false;
    }
    return true;
  };
  if (same()) return true;
  if (e.size() != 4) return false;
  std::swap(a[0], a[2]);
  std::swap(a[1], a[3]);
  return same();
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
  if (c.geometry) {
    // Each expected piece takes the first written piece not yet taken.
    std::vector<bool> taken(got.size(), false);
    for (const std::string& e : c.expected) {
      size_t i = 0;
      while (i < got.size() && (taken[i] || !SamePiece(e, got[i]))) ++i;
      if (i < got.size()) {
        taken[i] = true;
      } else {
        ADD_FAILURE() << "expected piece not written: " << e << "\nreply:\n" << all;
      }
    }
    return;
  }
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

// The outline and colour-border cases of triangles and quadrilaterals only,
// and the merge and join cases of any solids, traced again from the
// arrangement: the same replies.
std::vector<TCase> ArrangedCases() {
  std::vector<TCase> out;
  for (TCase c : LoadCases()) {
    const bool outline = c.options.outline || c.options.colours;
    if (!outline && !(c.options.merge || c.options.join)) continue;
    c.options.arrangement = true;
    if (c.hasArranged) c.expected = c.arranged;
    out.push_back(c);
  }
  return out;
}
INSTANTIATE_TEST_SUITE_P(Arranged, TracerCase, testing::ValuesIn(ArrangedCases()), CaseName);

TEST(TracerCaseFile, IsFound) { EXPECT_FALSE(LoadCases().empty()); }

}  // namespace
