// Read, replay with every attribute kept, read the reply: the same entities
// come back in the same order with the same attributes, except what the
// writers drop (degenerate geometry, blocks). With the polyline replay the
// polyline lines come back after all other entities, grouped by number.
//
// The attributes compared are those the reply carries for each kind: a text
// has no line type of its own in the reply, for example, so the line type it
// takes on reading back is whatever was current there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "JwwGaibu.h"
#include "MyFunc.h"
#include "ReplayHelpers.h"

using namespace replaytest;

namespace {

// --- Files ----------------------------------------------------------------------

class TempDir {
 public:
  TempDir() {
    // The object's address and the test's name together keep two live directories in one process
    // apart. current_test_info() is null outside a running test, so a TempDir must be created
    // inside a test body, not as a global.
    path_ = std::filesystem::temp_directory_path() /
            ("vexa_replay_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // Passing the error_code selects the overload that reports failure instead of throwing; an
    // exception leaving a destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path File(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::u16string Name(const std::filesystem::path& p) { return p.u16string(); }

// Writes lines as UTF-8 with the byte order mark, each ending in CR LF.
void WriteUtf8(const std::filesystem::path& p, const std::vector<std::u16string>& lines) {
  // Binary mode keeps the CR LF below as written; text mode on Windows would turn it into CR CR
  // LF.
  std::ofstream f(p, std::ios::binary);
  f << "\xEF\xBB\xBF";
  for (const std::u16string& l : lines) f << U8(l) << "\r\n";
}

// --- What the reply carries -----------------------------------------------------

std::string Num(double v) {
  char buf[40];
  // Seventeen significant digits tell any two different doubles apart, so equal strings mean equal
  // values with no tolerance: 0.1 gives 0.10000000000000001. A negative zero prints as -0 and so
  // differs from 0.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Bit 8 is ignored when bit 16 is set, on both sides of the comparison: 24 becomes 16 and 31
// becomes 23, while a plain 8 stays 8.
int32_t Flags(int32_t attr) { return (attr & 16) != 0 ? attr & ~8 : attr; }

std::string Layer(const TJwwEntAttr& a) {
  return " g" + std::to_string(a.LGrp) + " l" + std::to_string(a.Lay) + " z" +
         std::to_string(Flags(a.Attr));
}

std::string LineAttr(const TJwwEntAttr& a) {
  return Layer(a) + " c" + std::to_string(a.Col) + " t" + std::to_string(a.Ltp) + " w" +
         std::to_string(a.Wid);
}

// The brackets around font and string make leading and trailing spaces visible in a failure
// message and keep the two fields from running together.
std::string Text(const TJwwEntText& t) {
  return " no" + std::to_string(t.no) + " kind" + std::to_string(t.cn) + " cc" +
         std::to_string(t.cc) + " col" + std::to_string(t.att.Col) + " " + Num(t.mw) + " " +
         Num(t.mh) + " " + Num(t.md) + " at " + Num(t.x1) + " " + Num(t.y1) + " " + Num(t.x2) +
         " " + Num(t.y2) + " font[" + U8(t.fo) + "] [" + U8(t.st) + "]";
}

// Color counts only with Col 10. For any other Col a difference in Color is left out of the string
// and so does not fail the comparison.
std::string SolidCol(const TJwwEntAttr& a, int32_t color) {
  return " c" + std::to_string(a.Col) + (a.Col == 10 ? " rgb" + std::to_string(color) : "");
}

template <class... T>
std::string Nums(T... v) {
  // The fold runs over the arguments from left to right and puts a space before each, so Nums(1.0,
  // 2.5) gives " 1 2.5" and can be appended directly to the attributes.
  std::string r;
  ((r += " " + Num(v)), ...);
  return r;
}

// One entity as the reply carries it; CrvNo apart.
std::string Carried(const TJGdata& d, const TJwwEntNo& e) {
  // no is a zero-based index into the array of the entity's own kind, not into the order list, so
  // it has a meaning only together with yn.
  const size_t i = static_cast<size_t>(e.no);
  switch (e.yn) {
    case ykLine: {
      const TJwwEntLine& x = d.EntLine[i];
      return "line" + LineAttr(x.att) + Nums(x.x1, x.y1, x.x2, x.y2);
    }
    case ykCirc: {
      const TJwwEntCircle& x = d.EntCirc[i];
      return "circle" + LineAttr(x.att) + Nums(x.cx, x.cy, x.cr);
    }
    case ykArc: {
      const TJwwEntArc& x = d.EntArc[i];
      return "arc" + LineAttr(x.att) + Nums(x.cx, x.cy, x.cr, x.sa, x.ea, x.he, x.ka);
    }
    case ykText: {
      const TJwwEntText& x = d.EntText[i];
      return "text" + Layer(x.att) + Text(x);
    }
    case ykPnt: {
      const TJwwEntPnt& x = d.EntPnt[i];
      return "point" + Layer(x.att) + " c" + std::to_string(x.att.Col) + " w" +
             std::to_string(x.att.Wid) + Nums(x.px, x.py);
    }
    case ykMark: {
      const TJwwEntMark& x = d.EntMark[i];
      // Codes outside -7 to 11 are compared as -3, and a bai of practically zero as 1. Both the
      // stored entity and the one read back pass through here, so a reply that carries the
      // replaced value still matches: -9 and 13 both become -3, 11 stays.
      const int32_t cod = x.cod < -7 || x.cod > 11 ? -3 : x.cod;
      const double bai = std::fabs(x.bai) <= 1e-10 ? 1.0 : x.bai;
      return "mark" + Layer(x.att) + " c" + std::to_string(x.att.Col) + " w" +
             std::to_string(x.att.Wid) + Nums(x.px, x.py, bai, x.ang) + " " +
             std::to_string(cod);
    }
    case ykDim: {
      const TJwwEntDim& x = d.EntDim[i];
      // A dimension holds a line and a text with attributes of their own, so three attribute sets
      // are compared.
      return "dim" + LineAttr(x.att) + " line" + LineAttr(x.lin.att) +
             Nums(x.lin.x1, x.lin.y1, x.lin.x2, x.lin.y2) + " text" + LineAttr(x.txt.att) +
             Text(x.txt);
    }
    case ykSld2: {
      const TJwwEntSld2& x = d.EntSld2[i];
      return "solid2" + Layer(x.att) + SolidCol(x.att, x.Color) + " w" +
             std::to_string(x.att.Wid) + Nums(x.x1, x.y1, x.x2, x.y2);
    }
    case ykSld3: {
      const TJwwEntSld3& x = d.EntSld3[i];
      return "solid3" + Layer(x.att) + SolidCol(x.att, x.Color) +
             Nums(x.x1, x.y1, x.x2, x.y2, x.x3, x.y3);
    }
    case ykSld4: {
      const TJwwEntSld4& x = d.EntSld4[i];
      return "solid4" + Layer(x.att) + SolidCol(x.att, x.Color) +
             Nums(x.x1, x.y1, x.x2, x.y2, x.x3, x.y3, x.x4, x.y4);
    }
    case ykSldC:
    case ykSldE: {
      const TJwwEntSldC& x = e.yn == ykSldC ? d.EntSldC[i] : d.EntSldE[i];
      // Both kinds share one struct and one format; the width is compared for solidE only.
      return (e.yn == ykSldC ? "solidC" : "solidE") + Layer(x.att) + SolidCol(x.att, x.Color) +
             (e.yn == ykSldE ? " w" + std::to_string(x.att.Wid) : "") +
             Nums(x.cx, x.cy, x.cr, x.he, x.ka, x.sa, x.da) + " " + std::to_string(x.fl);
    }
    case ykSldO:
    case ykSldG: {
      const TJwwEntSldD& x = e.yn == ykSldO ? d.EntSldO[i] : d.EntSldG[i];
      return (e.yn == ykSldO ? "solidO" : "solidG") + Layer(x.att) + SolidCol(x.att, x.Color) +
             Nums(x.cx, x.cy, x.cr, x.he, x.ka, x.sa, x.da, x.ri);
    }
    default:
      // Expected never contains this word, because Dropped is true for such entities. A block that
      // did come back in the reply would therefore show up as a mismatch.
      return "block";
  }
}

bool Same(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) < 1e-10 && std::fabs(ay - by) < 1e-10;
}
bool Zero(double v) { return std::fabs(v) <= 1e-10; }
// What counts as a space is left to MyRemoveSpaces; the generator feeds it both ASCII blanks and
// the ideographic space U+3000.
bool Blank(const std::u16string& s) { return MyRemoveSpaces(s).empty(); }

// What the writers leave out of the reply.
bool Dropped(const TJGdata& d, const TJwwEntNo& e) {
  const size_t i = static_cast<size_t>(e.no);
  switch (e.yn) {
    case ykLine: {
      const TJwwEntLine& x = d.EntLine[i];
      return Same(x.x1, x.y1, x.x2, x.y2);
    }
    // There is no fabs here, so negative radii are dropped as well as zero ones.
    case ykCirc: return d.EntCirc[i].cr <= 1e-10;
    // he is tested by magnitude, so a negative he does not drop the arc.
    case ykArc: return d.EntArc[i].cr <= 1e-10 || Zero(d.EntArc[i].he);
    case ykText: {
      const TJwwEntText& x = d.EntText[i];
      // Both x2 and y2 must be zero to drop the text; one of them alone may be zero.
      return (Zero(x.x2) && Zero(x.y2)) || Blank(x.st);
    }
    case ykPnt:
    case ykMark: return false;
    case ykDim: {
      const TJwwEntDim& x = d.EntDim[i];
      // Only the geometry decides here: unlike a plain text, a dimension with a blank string is
      // still expected back.
      return Same(x.lin.x1, x.lin.y1, x.lin.x2, x.lin.y2) || (Zero(x.txt.x2) && Zero(x.txt.y2));
    }
    case ykSld2: {
      const TJwwEntSld2& x = d.EntSld2[i];
      return Same(x.x1, x.y1, x.x2, x.y2);
    }
    case ykSld3: {
      const TJwwEntSld3& x = d.EntSld3[i];
      // A triangle goes when any two corners coincide. Three distinct corners on one line, such as
      // 0 0, 1 1, 2 2, are kept.
      return Same(x.x1, x.y1, x.x2, x.y2) || Same(x.x2, x.y2, x.x3, x.y3) ||
             Same(x.x3, x.y3, x.x1, x.y1);
    }
    case ykSld4: return false;  // the reader already reduced every quadrilateral
    case ykSldC:
    case ykSldE: {
      const TJwwEntSldC& x = e.yn == ykSldC ? d.EntSldC[i] : d.EntSldE[i];
      // The two kinds accept different codes: 5 and -1 are good for solidC but drop a solidE, and
      // the generator's 3 drops either.
      const bool code = e.yn == ykSldC ? (x.fl == 100 || x.fl == 5 || x.fl == 0 || x.fl == -1)
                                       : (x.fl == 100 || x.fl == 0);
      return x.cr <= 1e-10 || Zero(x.he) || !code;
    }
    case ykSldO:
    case ykSldG: {
      const TJwwEntSldD& x = e.yn == ykSldO ? d.EntSldO[i] : d.EntSldG[i];
      // ri has to lie strictly between zero and cr, with a margin of 1e-10 at both ends. With cr
      // 5, an ri of 2 is kept while 0, 5 and 6 are dropped.
      return x.cr <= 1e-10 || x.ri <= 1e-10 || x.ri >= x.cr - 1e-10 || Zero(x.he);
    }
    default: return true;  // blocks
  }
}

// Only lines carry a polyline number. The 0 for other kinds makes Expected leave them in their
// place in the order.
int32_t CrvNo(const TJGdata& d, const TJwwEntNo& e) {
  return e.yn == ykLine ? d.EntLine[static_cast<size_t>(e.no)].CrvNo : 0;
}

std::vector<std::string> Entities(const TJGdata& d) {
  std::vector<std::string> r;
  // The bound is EntN and not the size of EntNo, because the array grows in steps of 1000 and has
  // unused slots at its end.
  for (int32_t i = 0; i < d.EntN; ++i) {
    const TJwwEntNo& e = d.EntNo[i];
    r.push_back(Carried(d, e) + " crv" + std::to_string(CrvNo(d, e)));
  }
  return r;
}

// The entities the replay of a should bring back, in the order it writes them.
std::vector<std::string> Expected(const TJGdata& a, bool polylines) {
  std::vector<std::string> r;
  // The map iterates in ascending key order, which gives the order in which the blocks are
  // expected, whatever order their lines had in the file.
  std::map<int32_t, std::vector<std::string>> blocks;  // by polyline number
  for (int32_t i = 0; i < a.EntN; ++i) {
    const TJwwEntNo& e = a.EntNo[i];
    const int32_t crv = CrvNo(a, e);
    if (polylines && crv > 0) {
      // The lookup creates the block before Dropped is asked, so a polyline whose lines all vanish
      // still takes a number. With polylines 1, 2, 3 and nothing left of 2, the lines of 3 are
      // expected as crv3, not crv2.
      std::vector<std::string>& b = blocks[crv];
      if (!Dropped(a, e)) b.push_back(Carried(a, e));
      continue;
    }
    // The plain replay sends polyline lines through here too; they come back as single lines,
    // hence the fixed crv0.
    if (!Dropped(a, e)) r.push_back(Carried(a, e) + " crv0");
  }
  // Each block is read back under the next "pl" number, empty blocks too.
  int32_t rank = 0;
  for (const auto& [crv, lines] : blocks) {
    ++rank;
    for (const std::string& s : lines) r.push_back(s + " crv" + std::to_string(rank));
  }
  return r;
}

// Reads file, replays it and reads the reply back; checks the entities.
void CheckRoundTrip(const TempDir& dir, const std::filesystem::path& file) {
  for (bool polylines : {false, true}) {
    SCOPED_TRACE(polylines ? "S_EntAllp" : "S_EntAll");
    TJGdata a;
    a.OpenTempFile(Name(file));
    a.S_Init();
    EntAll(a, kOwn);
    if (polylines) {
      // The same store is replayed a second time. StopJwwGaibu drops the first reply but keeps the
      // entities; without it the saved reply would still hold the records of the plain replay.
      a.StopJwwGaibu();
      a.S_Init();
      EntAllp(a, kOwn);
    }
    const std::filesystem::path reply = dir.File("reply.txt");
    // A failed ASSERT returns from this helper only, not from the test, so callers that loop have
    // to look at HasFailure themselves.
    ASSERT_TRUE(a.SaveTempFile(Name(reply)));
    TJGdata b;
    b.OpenTempFile(Name(reply));
    // Zusun belongs to the store and not to an entity, so the entity lists would not reveal a
    // difference in it.
    EXPECT_EQ(b.Zusun, a.Zusun);
    EXPECT_EQ(Entities(b), Expected(a, polylines));
  }
}

// --- Generated exchange files -----------------------------------------------------

class Rng {
 public:
  // The state must not be zero, since the shifts and xors in In would then yield zero forever. The
  // added 7 keeps seed 0 usable, and the seeds 1 to 40 used below also give nonzero states.
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 7) {}
  int32_t In(int32_t lo, int32_t hi) {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    // Both bounds are included, and lo must not exceed hi: In(0, 3) takes the remainder by 4 and
    // returns 0 to 3.
    return lo + static_cast<int32_t>((s_ >> 11) % static_cast<uint64_t>(hi - lo + 1));
  }
  // Each call uses up one draw, so adding or removing a Chance changes everything generated after
  // it for the same seed.
  bool Chance(int percent) { return In(0, 99) < percent; }

 private:
  uint64_t s_;
};

// Suits ASCII only, as each byte becomes one UTF-16 unit; other text is written as u"" literals
// and joined on.
std::u16string A(const std::string& s) {
  std::u16string r;
  for (char c : s) r.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return r;
}

// A number with a short decimal text: a multiple of 0.25.
std::string Q(Rng& g, int32_t lo = -40, int32_t hi = 40) {
  char buf[32];
  // Quarters are exact in binary, and %g keeps six significant digits, enough for the largest
  // values used here, such as 359.75. The text therefore reads back as exactly the number drawn.
  std::snprintf(buf, sizeof buf, "%g", g.In(lo * 4, hi * 4) / 4.0);
  return buf;
}

// The last two entries are blank and make Dropped true; the others cover outer spaces, inner
// quotes and a surrogate pair. TextTail indexes this table with a fixed 0 to 8, so a new entry
// needs that bound changed too.
const char16_t* const kTexts[] = {
    u"A",          u"Hello world", u"  leading", u"trailing  ", u"x=1 \"q\"",
    u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8", u"\U00020BB7 pair", u"   ", u"\u3000"};
const char16_t* const kFonts[] = {u"Gothic", u"\uFF2D\uFF33 \u660E\u671D", u"Font With Spaces"};
const char* const kTextCodes[] = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};

std::u16string TextTail(Rng& g) {
  // In about one text of twenty x2 and y2 are both zero, which Dropped must catch; otherwise the
  // first of the pair is at least 1.
  const bool zero = g.Chance(5);
  return A(" " + Q(g) + " " + Q(g) + " " + (zero ? "0 0" : Q(g, 1, 9) + " " + Q(g, -9, 9))) +
         u" \"" + kTexts[g.In(0, 8)];
}

void AttributeRecord(Rng& g, std::vector<std::u16string>& out) {
  char buf[64];
  switch (g.In(0, 10)) {
    case 0: std::snprintf(buf, sizeof buf, "lg%X", g.In(0, 15)); break;
    case 1: std::snprintf(buf, sizeof buf, "ly%X", g.In(0, 15)); break;
    case 2: std::snprintf(buf, sizeof buf, "lc%d", g.In(1, 9)); break;
    case 3: std::snprintf(buf, sizeof buf, "lc10 %d", g.In(0, 3) * 4210752); break;
    case 4: std::snprintf(buf, sizeof buf, "lt%d", g.In(1, 9)); break;
    case 5: std::snprintf(buf, sizeof buf, "lw%d", g.In(0, 100)); break;
    case 6: std::snprintf(buf, sizeof buf, "cn%d", g.In(1, 10)); break;
    case 7:
      std::snprintf(buf, sizeof buf, "cn0 %s %s %s %d", Q(g, 1, 9).c_str(), Q(g, 1, 9).c_str(),
                    Q(g, 0, 2).c_str(), g.In(1, 9));
      break;
    case 8: std::snprintf(buf, sizeof buf, "cc%d", g.In(0, 8)); break;
    // Font names may hold non-ASCII characters, so this case bypasses buf and A and returns early.
    case 9: out.push_back(u"cn\"$" + std::u16string(kFonts[g.In(0, 2)])); return;
    default: std::snprintf(buf, sizeof buf, "pn%d", g.In(1, 9)); break;
  }
  out.push_back(A(buf));
}

void ZFlags(Rng& g, std::vector<std::u16string>& out) {
  // Each flag is drawn on its own, so several can precede one entity; about 59 percent of calls
  // (0.9 to the fifth power) add none.
  for (const char16_t* z : {u"z1", u"z2", u"z3", u"z4", u"z5"}) {
    if (g.Chance(10)) out.push_back(z);
  }
}

std::u16string Line(Rng& g) {
  if (g.Chance(8)) {  // zero length
    // The two coordinates are drawn once and written twice, so the ends coincide exactly and the
    // line must be dropped.
    const std::string x = Q(g), y = Q(g);
    return A(x + " " + y + " " + x + " " + y);
  }
  return A(Q(g) + " " + Q(g) + " " + Q(g) + " " + Q(g));
}

// Solid corners on a coarse grid, so that corners either coincide exactly or
// lie far apart.
std::string Corner(Rng& g) { return std::to_string(g.In(0, 2)) + " " + std::to_string(g.In(0, 2)); }

void Entity(Rng& g, std::vector<std::u16string>& out) {
  const int kind = g.In(0, 15);
  if (kind != 7) ZFlags(g, out);  // a dimension's flags would sit on its line
  switch (kind) {
    case 0: out.push_back(Line(g)); break;
    case 1:
      out.push_back(A("ci " + Q(g) + " " + Q(g) + " " + Q(g, g.Chance(10) ? -1 : 1, 9)));
      break;
    case 2:
      out.push_back(A("ci " + Q(g) + " " + Q(g) + " " + Q(g, 0, 9) + " " + Q(g, 0, 360) + " " +
                      Q(g, 0, 360) + " " + Q(g, 0, 2) + " " + Q(g, -90, 90)));
      break;
    case 3: out.push_back(A(kTextCodes[g.In(0, 9)]) + TextTail(g)); break;
    case 4: out.push_back(A("pt " + Q(g) + " " + Q(g))); break;
    case 5:
      // The code range goes two past each end of the -7 to 11 that Carried leaves alone, so the
      // replacement by -3 is exercised.
      out.push_back(A("pt " + Q(g) + " " + Q(g) + " " + Q(g, 0, 3) + " " + Q(g, 0, 360) + " " +
                      std::to_string(g.In(-9, 13))));
      break;
    case 6: {  // a polyline
      out.push_back(u"pl");
      const int n = g.In(1, 4);
      for (int i = 0; i < n; ++i) {
        ZFlags(g, out);
        out.push_back(Line(g));
      }
      // Some polylines stay without their closing mark. Expected takes the numbers from the store
      // that was read, so the generator need not know where such a polyline ends.
      if (g.Chance(70)) out.push_back(u"#");
      break;
    }
    case 7:
      out.push_back(u"msg");
      out.push_back(Line(g));
      // The third number is at least 1, so the text never causes the dimension to be dropped; a
      // zero-length line from Line still can.
      out.push_back(A("cs " + Q(g) + " " + Q(g) + " " + Q(g, 1, 9) + " 0") + u" \"" +
                    (g.Chance(50) ? u"12.5" : u"dim text"));
      break;
    case 8:
      out.push_back(A("BL " + Q(g) + " " + Q(g) + " Block" + std::to_string(g.In(1, 9))));
      break;
    // Two corners on the three by three grid coincide in one case of nine, so dropped solids turn
    // up regularly.
    case 9: out.push_back(A("sl " + Corner(g) + " " + Corner(g))); break;
    case 10: out.push_back(A("sl " + Corner(g) + " " + Corner(g) + " " + Corner(g))); break;
    case 11:
      out.push_back(A("sl " + Corner(g) + " " + Corner(g) + " " + Corner(g) + " " + Corner(g)));
      break;
    default: {
      static const char* const kCodes[] = {"sc", "se", "so", "sg"};
      const char* code = kCodes[kind - 12];
      static const int kShapes[] = {100, 5, 0, -1, 3};
      // The last field depends on the code: sc and se take a shape code, so and sg a number from 0
      // to 6 that can fall on either side of the third number, drawn from 0 to 5.
      const std::string last = kind < 14 ? std::to_string(kShapes[g.In(0, 4)]) : Q(g, 0, 6);
      out.push_back(A(std::string(code) + " " + Q(g) + " " + Q(g) + " " + Q(g, 0, 5) + " " +
                      Q(g, -1, 2) + " " + Q(g, -3, 3) + " " + Q(g, -3, 3) + " " + Q(g, -6, 6) +
                      " " + last));
      break;
    }
  }
}

std::vector<std::u16string> GenerateFile(uint64_t seed) {
  Rng g(seed);
  std::vector<std::u16string> out;
  if (g.Chance(30)) out.push_back(u"bz");
  out.push_back(u"hzs 420 297");
  // n counts records, not lines: a polyline or dimension adds several lines at once.
  const int n = g.In(20, 150);
  for (int i = 0; i < n; ++i) {
    if (g.Chance(40)) {
      AttributeRecord(g, out);
    } else {
      Entity(g, out);
    }
  }
  return out;
}

TEST(ReplayRoundTrip, GeneratedFilesOfEveryRecordKind) {
  TempDir dir;
  const std::filesystem::path file = dir.File("JWC_TEMP.TXT");
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    WriteUtf8(file, GenerateFile(seed));
    CheckRoundTrip(dir, file);
    // Stopping at the first bad seed keeps the report to one file; the trace above names the seed
    // to run again.
    if (HasFailure()) break;
  }
}

// --- A literal file of every record kind -----------------------------------------------

const std::string kData = VEXA_TEST_DATA;

TEST(ReplayRoundTrip, EveryKindFileReplaysToTheseRecords) {
  // Both replays begin with these records. An attribute record appears where the value changes and
  // is not repeated: lc10 255 stands once before seven solids.
  const std::vector<std::string> common = {
      "bz", "lg1", "ly2", "lc3", "lt4", "lw5", "z1", "0 0 10 0", "ci 5 5 2",
      "ci 5 5 2 0 90 0.5 30", "cn3", "cc1", "cn\"$Gothic Font", "ch 1 2 3 0 \"Hello world",
      "cs 1 2 0 1 \"vertical", "pn6", "pt 1.5 -2", "pt 1 1 2 45 3", "msg", "0 0 30 40",
      "cs 15 20 1 0 \"50", "lc10 255", "sl 0 0 1 1", "sl 0 0 1 0 0 1", "sl 0 0 1 0 1 1 0 1",
      "sc 0 0 5 1 0 0 6.28318530717958 100", "se 0 0 5 0.5 0 0 3.14 0", "so 0 0 5 1 0 0 3 2",
      "sg 0 0 5 1 0 0 3 2"};
  const std::filesystem::path file = kData + "/replay/every_kind.txt";
  {
    TJGdata d;
    d.OpenTempFile(Name(file));
    d.S_Init();
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
    std::vector<std::string> want = common;
    // The polyline's lines come last in both replies, so the two lists differ only in the pl and #
    // around them.
    want.insert(want.end(), {"lc7", "0 0 1 0", "1 0 1 1"});
    EXPECT_EQ(Lines(d), want);
  }
  {
    // A new store is read here, so S_EntAllp is also checked without a plain replay before it,
    // unlike in CheckRoundTrip.
    TJGdata d;
    d.OpenTempFile(Name(file));
    d.S_Init();
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    std::vector<std::string> want = common;
    want.insert(want.end(), {"lc7", "pl", "0 0 1 0", "1 0 1 1", "#"});
    EXPECT_EQ(Lines(d), want);
  }
  TempDir dir;
  // The data file is only read; the reply is what goes into the temporary directory.
  CheckRoundTrip(dir, file);
}

}  // namespace
