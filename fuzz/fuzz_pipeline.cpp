// Fuzzer of the whole pipeline: the input is an exchange file, read through
// OpenTempFile, then
//   1. traced as OK does (S_Init, BuildTraceReply), the reply saved and read back;
//   2. on a store of its own, replayed with S_EntAll, every attribute kept,
//      saved and read back;
//   3. on that store, replayed with S_EntAllp likewise (2 and 3 in either order);
//   4. on that store, replayed once more with attributes replaced.
// Every reply must be made of whole records (no line empty, no code unit
// below U+0020, which would break a record into several), and every reply
// must read back as exactly the entities it was written from, in their order,
// with the attributes, numbers and texts the reply carries for each kind. The
// edge list of the tracer is also checked against its plain scan. The trace
// options (diagonals, merge, outline, colour borders, join, polylines, source
// layers, the arrangement) are drawn from the input, and the properties of merge, outline and polylines
// are checked on a random tiling drawn from it too
// (tests/tracer/OutlineProperties.h). A violated property aborts with its
// description.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../tests/reader/StoreInvariants.h"
#include "../tests/tracer/OutlineProperties.h"
#include "JwwGaibu.h"
#include "MyFunc.h"
#include "TextFile.h"
#include "Tracer.h"

namespace {

// Larger inputs add run time without adding kinds of records.
constexpr size_t kMaxInput = 64 * 1024;
// The plain scan of the edge list is quadratic: it is checked up to this many edges.
constexpr size_t kMaxLinearEdges = 1500;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "pipeline property violated: %s\n", what.c_str());
  std::abort();
}

void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

// --- Files ----------------------------------------------------------------------

// The files of one process (input and replies), so that parallel fuzzing
// jobs never share one; on a memory file system where there is one.
struct Files {
  std::filesystem::path input, reply, text;
  Files() {
    std::error_code ec;
    std::filesystem::path dir = "/dev/shm";
    if (!std::filesystem::is_directory(dir, ec)) dir = std::filesystem::temp_directory_path();
    const std::string stem = "vexa_fuzz_pipeline_" + std::to_string(std::random_device{}());
    input = dir / (stem + "_in.txt");
    reply = dir / (stem + "_reply.txt");
    text = dir / (stem + "_text.txt");
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove(input, ec);
    std::filesystem::remove(reply, ec);
    std::filesystem::remove(text, ec);
  }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

void Read(TJGdata& jg, const std::filesystem::path& path, const char* what) {
  if (!jg.OpenTempFile(path.u16string())) Fail(std::string(what) + ": the file was not read");
  const std::string fault = vexa_test::CheckStoreInvariants(jg);
  if (!fault.empty()) Fail(std::string(what) + ": store invariant: " + fault);
}

// --- The reply buffer -------------------------------------------------------------

// Every used line holds a whole record: not empty, and no code unit below
// U+0020 (a line break inside would end the record early and let the rest be
// read as records of its own).
void CheckReplyLines(const TJGdata& jg, const char* what) {
  Check(jg.t_MemN >= 0 && static_cast<size_t>(jg.t_MemN) <= jg.t_Mem.size(),
        std::string(what) + ": reply count " + std::to_string(jg.t_MemN) + " beyond its array");
  for (int32_t i = 0; i < jg.t_MemN; ++i) {
    const std::u16string& line = jg.t_Mem[static_cast<size_t>(i)];
    Check(!line.empty(), std::string(what) + ": reply line " + std::to_string(i) + " is empty");
    for (char16_t c : line) {
      Check(c >= 0x20, std::string(what) + ": reply line " + std::to_string(i) +
                           " holds the control character " + std::to_string(c));
    }
  }
}

void Save(TJGdata& jg, const char* what) {
  CheckReplyLines(jg, what);
  Check(jg.SaveTempFile(TheFiles().reply.u16string()),
        std::string(what) + ": the reply could not be saved");
}

// --- The tracer ---------------------------------------------------------------------

// The edge list against its plain scan, on the straight edges the input
// offers: the polygon solids' sides (and diagonals) as the tracer adds them,
// and the stored lines, whose coordinates are arbitrary.
void CheckEdgeList(const TJGdata& jg, const TraceOptions& options, size_t initialCapacity) {
  std::vector<std::array<double, 4>> edges;
  auto add = [&edges](double x1, double y1, double x2, double y2) {
    if (edges.size() < kMaxLinearEdges) edges.push_back({x1, y1, x2, y2});
  };
  for (int32_t i = 0; i < jg.EntSld3N; ++i) {
    const TJwwEntSld3& s = jg.EntSld3[static_cast<size_t>(i)];
    add(s.x1, s.y1, s.x2, s.y2);
    add(s.x2, s.y2, s.x3, s.y3);
    add(s.x3, s.y3, s.x1, s.y1);
  }
  for (int32_t i = 0; i < jg.EntSld4N; ++i) {
    const TJwwEntSld4& s = jg.EntSld4[static_cast<size_t>(i)];
    add(s.x1, s.y1, s.x2, s.y2);
    add(s.x2, s.y2, s.x3, s.y3);
    add(s.x3, s.y3, s.x4, s.y4);
    add(s.x4, s.y4, s.x1, s.y1);
    if (options.diagonals) add(s.x1, s.y1, s.x3, s.y3);
  }
  for (int32_t i = 0; i < jg.EntLineN; ++i) {
    const TJwwEntLine& l = jg.EntLine[static_cast<size_t>(i)];
    add(l.x1, l.y1, l.x2, l.y2);
  }
  if (edges.empty()) return;

  TSenList indexed, linear;
  indexed.SetCapacity(initialCapacity);  // small, so that the index is rebuilt as it grows
  for (const auto& e : edges) {
    indexed.AddSen(e[0], e[1], e[2], e[3]);
    linear.AddSenLinear(e[0], e[1], e[2], e[3]);
  }
  Check(indexed.SenN == linear.SenN, "edge list: " + std::to_string(indexed.SenN) +
                                         " entries through the index, " +
                                         std::to_string(linear.SenN) + " by the scan");
  for (int32_t i = 0; i < indexed.SenN; ++i) {
    const TSenField a = indexed.Sen(static_cast<size_t>(i));
    const TSenField b = linear.Sen(static_cast<size_t>(i));
    const double av[4] = {a.x1, a.y1, a.x2, a.y2};
    const double bv[4] = {b.x1, b.y1, b.x2, b.y2};
    Check(std::memcmp(av, bv, sizeof av) == 0 && a.num == b.num,
          "edge list: entry " + std::to_string(i) + " differs from the scan's");
  }
}

void CheckTrace(const Files& files, const TraceOptions& options, size_t initialCapacity) {
  TJGdata jg;
  Read(jg, files.input, "trace");
  jg.S_Init();
  BuildTraceReply(jg, options);
  Save(jg, "trace");
  const std::vector<std::u16string> whole(jg.t_Mem.begin(), jg.t_Mem.begin() + jg.t_MemN);

  // The records after the attribute records are those of TraceSolids alone;
  // on the solids' layers, those after its first layer group and layer, which
  // the reply's attribute records carry.
  jg.StopJwwGaibu();
  jg.S_Init();
  WriteTrace(jg, TraceSolids(jg, options));
  CheckReplyLines(jg, "trace solids");
  const size_t skip = options.sourceLayers ? 2 : 0;
  Check(static_cast<size_t>(jg.t_MemN) >= skip, "trace: no layer records on the solids' layers");
  const size_t n = static_cast<size_t>(jg.t_MemN) - skip;
  const size_t head = 4 + (jg.WidF ? 1 : 0) + (jg.Zusun ? 1 : 0);
  Check(whole.size() == head + n, "trace: " + std::to_string(whole.size()) +
                                      " reply lines, expected " + std::to_string(head) +
                                      " attribute records and " + std::to_string(n) +
                                      " outline records");
  Check(std::equal(jg.t_Mem.begin() + skip, jg.t_Mem.begin() + jg.t_MemN, whole.begin() + head),
        "trace: the outline records differ between BuildTraceReply and TraceSolids");
  if (options.sourceLayers && !options.join && !options.polylines) {
    // Only where pieces are joined or chained do layers change the geometry.
    TraceOptions current = options;
    current.sourceLayers = false;
    TJGdata plain;
    Read(plain, files.input, "trace on the current layer");
    plain.S_Init();
    WriteTrace(plain, TraceSolids(plain, current));
    auto geometry = [](const TJGdata& d) {
      std::vector<std::u16string> records;
      for (int32_t i = 0; i < d.t_MemN; ++i) {
        const std::u16string& r = d.t_Mem[static_cast<size_t>(i)];
        if (!r.starts_with(u"lg") && !r.starts_with(u"ly")) records.push_back(r);
      }
      return records;
    };
    Check(geometry(plain) == geometry(jg), "trace: the solids' layers changed the geometry");
  }

  // Read back: only lines, circles and arcs, one per outline record (the
  // polyline blocks' markers and, on the solids' layers, their layer records
  // aside), all in the host's current attributes but for the layers.
  size_t markers = 0, layerRecords = 0;
  for (size_t i = skip; i < static_cast<size_t>(jg.t_MemN); ++i) {
    const std::u16string& rec = jg.t_Mem[i];
    if (rec == u"pl" || rec == u"#") ++markers;
    if (rec.starts_with(u"lg") || rec.starts_with(u"ly")) ++layerRecords;
  }
  Check(options.polylines || markers == 0, "trace: polyline blocks without the option");
  Check(options.sourceLayers || layerRecords == 0, "trace: layer records without the option");
  markers += layerRecords;
  TJGdata back;
  Read(back, files.reply, "trace read back");
  Check(back.Zusun == jg.Zusun, "trace read back: bz");
  Check(static_cast<size_t>(back.EntN) == n - markers,
        "trace read back: " + std::to_string(back.EntN) + " entities from " +
            std::to_string(n - markers) + " outline records");
  Check(back.EntLineN + back.EntCircN + back.EntArcN == back.EntN,
        "trace read back: entities other than lines, circles and arcs");
  Check((options.sourceLayers || (back.CurLGrp == jg.CurLGrp && back.CurLay == jg.CurLay)) &&
            back.CurCol == jg.CurCol && back.CurLtp == jg.CurLtp,
        "trace read back: the current attributes changed");
  // On the solids' layers, every piece is on the layer of some solid.
  std::set<std::pair<int32_t, int32_t>> layers;
  auto addLayers = [&layers](const auto& arr, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      layers.emplace(arr[static_cast<size_t>(i)].att.LGrp, arr[static_cast<size_t>(i)].att.Lay);
    }
  };
  addLayers(jg.EntSld3, jg.EntSld3N);
  addLayers(jg.EntSld4, jg.EntSld4N);
  addLayers(jg.EntSldC, jg.EntSldCN);
  addLayers(jg.EntSldO, jg.EntSldON);
  addLayers(jg.EntSldG, jg.EntSldGN);
  auto sameAttr = [&](const TJwwEntAttr& a) {
    const bool layer =
        options.sourceLayers
            ? layers.count(std::make_pair(a.LGrp, a.Lay)) != 0
            : a.LGrp == jg.CurLGrp && a.Lay == jg.CurLay;
    return layer && a.Col == jg.CurCol && a.Ltp == jg.CurLtp && a.Attr == 0;
  };
  for (int32_t i = 0; i < back.EntLineN; ++i) {
    const TJwwEntLine& l = back.EntLine[static_cast<size_t>(i)];
    Check(sameAttr(l.att) && (l.CrvNo == 0 || options.polylines),
          "trace read back: attributes of line " + std::to_string(i));
  }
  for (int32_t i = 0; i < back.EntCircN; ++i)
    Check(sameAttr(back.EntCirc[static_cast<size_t>(i)].att),
          "trace read back: attributes of circle " + std::to_string(i));
  for (int32_t i = 0; i < back.EntArcN; ++i)
    Check(sameAttr(back.EntArc[static_cast<size_t>(i)].att),
          "trace read back: attributes of arc " + std::to_string(i));

  CheckEdgeList(jg, options, initialCapacity);
}

// --- The replay -----------------------------------------------------------------------

using Args = std::array<int32_t, 8>;
constexpr Args kOwn = {-1, -1, -1, -1, -1, -1, -1, -1};

// The kind an entity is read back as: a polygon solid may come back as one of
// fewer corners (corners that the reply's 15 digits make equal), so the three
// count as one.
int32_t KindClass(int32_t yn) { return yn == ykSld3 || yn == ykSld4 ? ykSld2 : yn; }

// What the reply carries of one entity: attribute numbers, and the shape as
// text (its numbers as they read back, texts, font, text kind and sizes).
// Fields the reply does not carry for the entity's kind hold kFree; a shape
// that is not compared is empty.
constexpr int64_t kFree = INT64_MIN;
enum Field { fKind, fLGrp, fLay, fAttr, fCrv, fCol, fLtp, fWid, fRgb, kFields };
struct Entity {
  std::array<int64_t, kFields> f;
  std::string shape;
  bool operator==(const Entity&) const = default;
};

std::string Describe(const Entity& e) {
  static const char* const kNames[kFields] = {"kind", "g", "l", "z", "crv", "c", "t", "w", "rgb"};
  std::string r;
  for (size_t k = 0; k < kFields; ++k) {
    if (e.f[k] == kFree) continue;
    r += std::string(r.empty() ? "" : " ") + kNames[k] + std::to_string(e.f[k]);
  }
  return r + " shape" + e.shape;
}

// A shape under construction.
class Shape {
 public:
  Shape& Num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, " %.17g", v);
    s_ += buf;
    return *this;
  }
  Shape& Int(int64_t v) {
    s_ += " " + std::to_string(v);
    return *this;
  }
  Shape& Text(const std::u16string& t) {
    s_ += " [";
    for (char16_t c : t) {
      if (c >= 0x20 && c < 0x7F) {
        s_ += static_cast<char>(c);
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
        s_ += buf;
      }
    }
    s_ += "]";
    return *this;
  }
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

// A number as the host reads it back from its text in the reply.
double Back(double v) { return MyStrToFloat(MyFloatToStr(v)); }

const TJwwEntAttr* AttrOf(const TJGdata& d, const TJwwEntNo& e) {
  const TJwwEntAttr* att = nullptr;
  VisitEntNo(d, e, [&att](auto, const auto& x) { att = &x.att; });
  return att;
}

// The record writer of each kind.
void Record(TJGdata& s, TJwwKindTag<ykLine>, const TJwwEntLine& x) {
  s.S_Line(x.x1, x.y1, x.x2, x.y2);
}
void Record(TJGdata& s, TJwwKindTag<ykCirc>, const TJwwEntCircle& x) {
  s.S_Circle(x.cx, x.cy, x.cr);
}
void Record(TJGdata& s, TJwwKindTag<ykArc>, const TJwwEntArc& x) {
  s.S_Arc(x.cx, x.cy, x.cr, x.sa, x.ea, x.he, x.ka);
}
void Record(TJGdata& s, TJwwKindTag<ykText>, const TJwwEntText& x) {
  s.S_Text(x.no, x.x1, x.y1, x.x2, x.y2, x.st);
}
void Record(TJGdata& s, TJwwKindTag<ykPnt>, const TJwwEntPnt& x) { s.S_Ten(x.px, x.py); }
void Record(TJGdata& s, TJwwKindTag<ykMark>, const TJwwEntMark& x) {
  s.S_Mark(x.px, x.py, x.bai, x.ang, x.cod);
}
void Record(TJGdata& s, TJwwKindTag<ykDim>, const TJwwEntDim& x) {
  s.S_Dim(x.lin.x1, x.lin.y1, x.lin.x2, x.lin.y2, x.txt.x1, x.txt.y1, x.txt.x2, x.txt.y2,
          x.txt.st);
}
void Record(TJGdata&, TJwwKindTag<ykBlk>, const TJwwEntBlk&) {}  // blocks are not replayed
void Record(TJGdata& s, TJwwKindTag<ykSld2>, const TJwwEntSld2& x) {
  s.S_Solid2(x.x1, x.y1, x.x2, x.y2);
}
void Record(TJGdata& s, TJwwKindTag<ykSld3>, const TJwwEntSld3& x) {
  s.S_Solid3(x.x1, x.y1, x.x2, x.y2, x.x3, x.y3);
}
void Record(TJGdata& s, TJwwKindTag<ykSld4>, const TJwwEntSld4& x) {
  s.S_Solid4(x.x1, x.y1, x.x2, x.y2, x.x3, x.y3, x.x4, x.y4);
}
void Record(TJGdata& s, TJwwKindTag<ykSldC>, const TJwwEntSldC& x) {
  s.S_SolidC(x.cx, x.cy, x.cr, x.he, x.ka, x.sa, x.da, x.fl);
}
void Record(TJGdata& s, TJwwKindTag<ykSldE>, const TJwwEntSldC& x) {
  s.S_SolidD(x.cx, x.cy, x.cr, x.he, x.ka, x.sa, x.da, x.fl);
}
void Record(TJGdata& s, TJwwKindTag<ykSldO>, const TJwwEntSldD& x) {
  s.S_SolidO(x.cx, x.cy, x.cr, x.he, x.ka, x.sa, x.da, x.ri);
}
void Record(TJGdata& s, TJwwKindTag<ykSldG>, const TJwwEntSldD& x) {
  s.S_SolidG(x.cx, x.cy, x.cr, x.he, x.ka, x.sa, x.da, x.ri);
}

// Whether the writer of the entity's kind writes a record for its geometry,
// asked of the writer itself on a scratch store.
bool Written(const TJGdata& d, const TJwwEntNo& e) {
  static TJGdata scratch;
  if (scratch.t_MemN > 900) scratch.StopJwwGaibu();
  const int32_t before = scratch.t_MemN;
  VisitEntNo(d, e, [](auto kind, const auto& x) { Record(scratch, kind, x); });
  return scratch.t_MemN != before;
}

// A text as the host reads it back from the reply: through the reply's
// encoding, the ANSI code page unless the exchange file began with the UTF-8
// mark, so that characters the code page lacks are lost as they are in the
// reply. Texts with control characters are left to the writer's own rules.
// The text goes through after a letter, as it stands in a record after the
// record's own words: at the start of a file, a text that begins with U+FEFF
// would be read as the file's encoding mark.
std::u16string BackText(const TJGdata& d, const std::u16string& t) {
  if (d.MojiCode || t.empty()) return t;
  for (char16_t c : t)
    if (c < 0x20) return t;
  const std::u16string path = TheFiles().text.u16string();
  std::vector<std::u16string> lines;
  bool utf8Bom = false;
  if (!vexa::SaveTextLines(path, {u"x" + t}, vexa::TextEncoding::Ansi) ||
      !vexa::LoadTextLines(path, lines, utf8Bom) || lines.size() != 1 || lines[0].empty() ||
      lines[0][0] != u'x')
    Fail("a text could not be passed through the reply's encoding");
  return lines[0].substr(1);
}

// The text attributes a text or dimension text is written with: base code,
// font, and text kind with its sizes and colour where the kind is a free size.
// False when the font cannot be compared: a font holding "file=" makes its
// record read back as the drawing's file name.
bool ExpectedTextAttr(const TJGdata& d, const TJwwEntText& t, const Args& a, Shape& sh) {
  int64_t cc = a[6] != -1 ? a[6] : t.cc;
  if (cc < 0 || cc > 8) cc = 0;
  std::u16string font = t.fo;
  if (font.empty() || font == u"<>") font = d.CurFont;
  if (font.find(u"file=") != std::u16string::npos) return false;
  font = BackText(d, font);
  int32_t kind = t.cn;
  double mw = t.mw, mh = t.mh, md = t.md;
  int32_t col = t.att.Col;
  if (a[5] != -1) {
    kind = 0;
    col = a[5];
  } else if (kind < 0 || kind > 10) {
    kind = d.CurMjs;
    if (kind == 0) mw = d.CurMjsW, mh = d.CurMjsH, md = d.CurMjsD, col = d.CurMjsC;
  }
  sh.Int(cc).Text(font).Int(kind);
  if (kind == 0) sh.Num(Back(mw)).Num(Back(mh)).Num(Back(md)).Int(col);
  return true;
}

void ReadTextAttr(const TJwwEntText& t, Shape& sh) {
  sh.Int(t.cc).Text(t.fo).Int(t.cn);
  if (t.cn == 0) sh.Num(t.mw).Num(t.mh).Num(t.md).Int(t.att.Col);
}

// The geometry of an entity as a shape, its numbers through num: as they
// read back (Same) or as the reply should carry them (Back). Kinds without
// one (polygon solids of three or four corners, whose corners the reply's
// digits may reduce, and blocks) are not compared.
double Same(double v) { return v; }
using NumOf = double (*)(double);

void Geometry(Shape& sh, const TJwwEntLine& x, NumOf num) {
  sh.Num(num(x.x1)).Num(num(x.y1)).Num(num(x.x2)).Num(num(x.y2));
}
void Geometry(Shape& sh, const TJwwEntCircle& x, NumOf num) {
  sh.Num(num(x.cx)).Num(num(x.cy)).Num(num(x.cr));
}
void Geometry(Shape& sh, const TJwwEntArc& x, NumOf num) {
  sh.Num(num(x.cx)).Num(num(x.cy)).Num(num(x.cr)).Num(num(x.sa)).Num(num(x.ea));
  sh.Num(num(x.he)).Num(num(x.ka));
}
void Geometry(Shape& sh, const TJwwEntPnt& x, NumOf num) { sh.Num(num(x.px)).Num(num(x.py)); }
void Geometry(Shape& sh, const TJwwEntMark& x, NumOf num) {
  sh.Num(num(x.px)).Num(num(x.py)).Num(num(x.bai)).Num(num(x.ang)).Int(x.cod);
}
void Geometry(Shape& sh, const TJwwEntText& x, NumOf num) {
  sh.Int(x.no).Num(num(x.x1)).Num(num(x.y1)).Num(num(x.x2)).Num(num(x.y2)).Text(x.st);
}
void Geometry(Shape& sh, const TJwwEntDim& x, NumOf num) {
  Geometry(sh, x.lin, num);
  sh.Num(num(x.txt.x1)).Num(num(x.txt.y1)).Num(num(x.txt.x2)).Num(num(x.txt.y2));
  sh.Text(x.txt.st);
}
void Geometry(Shape& sh, const TJwwEntSld2& x, NumOf num) {
  sh.Num(num(x.x1)).Num(num(x.y1)).Num(num(x.x2)).Num(num(x.y2));
}
void Geometry(Shape& sh, const TJwwEntSldC& x, NumOf num) {
  sh.Num(num(x.cx)).Num(num(x.cy)).Num(num(x.cr)).Num(num(x.he)).Num(num(x.ka));
  sh.Num(num(x.sa)).Num(num(x.da)).Int(x.fl);
}
void Geometry(Shape& sh, const TJwwEntSldD& x, NumOf num) {
  sh.Num(num(x.cx)).Num(num(x.cy)).Num(num(x.cr)).Num(num(x.he)).Num(num(x.ka));
  sh.Num(num(x.sa)).Num(num(x.da)).Num(num(x.ri));
}

template <class T>
constexpr bool kCompared = requires(Shape& sh, const T& x) { Geometry(sh, x, Same); };

// The shape an entity should read back with, or "" where it is not compared:
// kinds without a geometry, dimensions with a blank text (they get the line's
// length) and texts whose font cannot be compared.
template <class T>
std::string ExpectedShapeOf(const TJGdata&, const T& x, const Args&) {
  Shape sh;
  if constexpr (kCompared<T>) Geometry(sh, x, Back);
  return sh.str();
}
std::string ExpectedShapeOf(const TJGdata&, const TJwwEntMark& x, const Args&) {
  // Mark codes outside -7..11 become -3; a factor of 0 becomes 1.
  TJwwEntMark m = x;
  if (std::fabs(m.bai) <= 1e-10) m.bai = 1.0;
  if (m.cod < -7 || m.cod > 11) m.cod = -3;
  Shape sh;
  Geometry(sh, m, Back);
  return sh.str();
}
std::string ExpectedShapeOf(const TJGdata& d, const TJwwEntText& x, const Args& a) {
  TJwwEntText t = x;
  if (t.no < 1 || t.no > 9) t.no = 0;
  t.st = BackText(d, t.st);
  Shape sh;
  Geometry(sh, t, Back);
  return ExpectedTextAttr(d, x, a, sh) ? sh.str() : "";
}
std::string ExpectedShapeOf(const TJGdata& d, const TJwwEntDim& x, const Args& a) {
  if (MyRemoveSpaces(x.txt.st).empty()) return "";
  TJwwEntDim dim = x;
  dim.txt.st = BackText(d, dim.txt.st);
  Shape sh;
  Geometry(sh, dim, Back);
  return ExpectedTextAttr(d, x.txt, a, sh) ? sh.str() : "";
}

// The shape of an entity read back, in the form of ExpectedShapeOf.
template <class T>
std::string ReadShapeOf(const T& x) {
  Shape sh;
  if constexpr (kCompared<T>) Geometry(sh, x, Same);
  if constexpr (std::is_same_v<T, TJwwEntText>) ReadTextAttr(x, sh);
  if constexpr (std::is_same_v<T, TJwwEntDim>) ReadTextAttr(x.txt, sh);
  return sh.str();
}

// The RGB colour of a solid, kFree for other kinds.
template <class T>
int64_t ColorOf(const T& x) {
  if constexpr (requires { x.Color; }) {
    return x.Color;
  } else {
    return kFree;
  }
}

// The entities the replay of d with args should read back as, in the order
// it writes them. With polylines the lines of each polyline number come after
// all others, each number read back as the next "pl" block: its rank among
// the numbers that occur, whether or not any of its lines was written.
std::vector<Entity> Expected(const TJGdata& d, bool polylines, const Args& a) {
  auto pick = [](int32_t arg, int32_t own) -> int64_t { return arg != -1 ? arg : own; };
  // A width record is written only when the exchange file had widths; -1
  // stands for the host's current width, a value outside 0..30000 for 0.
  auto width = [&d](int64_t w) -> int64_t {
    if (!d.WidF) return kFree;
    if (w == -1) w = d.CurWid;
    return w < 0 || w > 30000 ? 0 : w;
  };
  auto rgb = [](int64_t c) -> int64_t { return c < 0 || c > 0xFFFFFF ? 0 : c; };

  std::vector<Entity> r;
  std::map<int32_t, std::vector<Entity>> blocks;
  for (int32_t i = 0; i < d.EntN; ++i) {
    const TJwwEntNo& e = d.EntNo[static_cast<size_t>(i)];
    const int32_t crv = e.yn == ykLine ? d.EntLine[static_cast<size_t>(e.no)].CrvNo : 0;
    if (polylines && crv > 0) blocks[crv];  // the block is written, empty or not
    if (!Written(d, e)) continue;
    const TJwwEntAttr& att = *AttrOf(d, e);
    int64_t color = kFree;
    std::string shape;
    VisitEntNo(d, e, [&](auto, const auto& el) {
      color = ColorOf(el);
      shape = ExpectedShapeOf(d, el, a);
    });
    Entity x;
    x.f.fill(kFree);
    x.f[fKind] = KindClass(e.yn);
    x.f[fLGrp] = a[0] >= 0 && a[0] <= 15 ? a[0] : att.LGrp;
    x.f[fLay] = a[1] >= 0 && a[1] <= 15 ? a[1] : att.Lay;
    x.f[fCrv] = 0;
    // The flags go before a dimension's "msg" and are used up by its line;
    // "z4" is not written beside "z5".
    if (e.yn != ykDim) x.f[fAttr] = (att.Attr & 16) != 0 ? att.Attr & ~8 : att.Attr;
    switch (e.yn) {
      case ykLine:
      case ykCirc:
      case ykArc:
        x.f[fCol] = pick(a[2], att.Col);
        x.f[fLtp] = pick(a[3], att.Ltp);
        x.f[fWid] = width(pick(a[4], att.Wid));
        break;
      case ykPnt:
      case ykMark:
        x.f[fCol] = pick(a[2], att.Col);  // the point colour
        x.f[fWid] = width(pick(a[4], att.Wid));
        break;
      default: {
        // Texts and dimensions: their colours are part of the shape.
        if (color == kFree) break;
        // Solids, the kinds with an RGB colour.
        // Colour 10 is the RGB colour of the solid colour record.
        if (a[2] == -1) {
          x.f[fCol] = att.Col;
          if (att.Col == 10) x.f[fRgb] = rgb(color);
        } else {
          x.f[fCol] = a[2];
          if (a[2] == 10) x.f[fRgb] = rgb(a[7]);
        }
        if (e.yn == ykSld2 || e.yn == ykSldE) x.f[fWid] = width(pick(a[4], att.Wid));
        break;
      }
    }
    x.shape = shape;
    if (polylines && crv > 0) {
      blocks[crv].push_back(x);
    } else {
      r.push_back(x);
    }
  }
  int32_t rank = 0;
  for (auto& [crv, lines] : blocks) {
    ++rank;
    for (Entity& x : lines) {
      x.f[fCrv] = rank;
      r.push_back(x);
    }
  }
  return r;
}

// The entities of b, with the fields left free that are free in the entity
// expected at the same place.
std::vector<Entity> ReadBack(const TJGdata& b, const std::vector<Entity>& expected) {
  std::vector<Entity> r;
  for (int32_t i = 0; i < b.EntN; ++i) {
    const TJwwEntNo& e = b.EntNo[static_cast<size_t>(i)];
    const TJwwEntAttr& att = *AttrOf(b, e);
    Entity x;
    x.f[fKind] = KindClass(e.yn);
    x.f[fLGrp] = att.LGrp;
    x.f[fLay] = att.Lay;
    x.f[fAttr] = att.Attr;
    x.f[fCrv] = e.yn == ykLine ? b.EntLine[static_cast<size_t>(e.no)].CrvNo : 0;
    x.f[fCol] = att.Col;
    x.f[fLtp] = att.Ltp;
    x.f[fWid] = att.Wid;
    VisitEntNo(b, e, [&x](auto, const auto& el) {
      x.f[fRgb] = ColorOf(el);
      x.shape = ReadShapeOf(el);
    });
    if (static_cast<size_t>(i) < expected.size()) {
      const Entity& want = expected[static_cast<size_t>(i)];
      for (size_t k = 0; k < kFields; ++k) {
        if (want.f[k] == kFree) x.f[k] = kFree;
      }
      if (want.shape.empty()) x.shape.clear();
    }
    r.push_back(x);
  }
  return r;
}

// Whether the solid colour of the host is taken to be unknown when it reads a
// reply (see PrependHostSolidColour), so that a solid colour record the
// writer leaves out wrongly shows as a solid of the wrong colour.
constexpr bool kUnknownHostSolidColour = true;

// The host's solid colour before it reads a reply is its own, not what the
// reader of a fresh store assumes (0): a line "lc10 <colour>" put in front of
// the reply stands for it, so that a solid whose colour record was left out
// reads back in that colour and not by chance in the right one. The colour
// number it also sets is written again by the reply's first colour record.
void PrependHostSolidColour(const std::filesystem::path& path) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  bytes.insert(at, "lc10 1193046\r\n");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out), "the reply could not be rewritten");
}

void CheckReplayed(const TJGdata& d, bool polylines, const Args& a, const char* what) {
  if (kUnknownHostSolidColour) PrependHostSolidColour(TheFiles().reply);
  TJGdata back;
  Read(back, TheFiles().reply, what);
  Check(back.Zusun == d.Zusun, std::string(what) + ": bz");
  const std::vector<Entity> want = Expected(d, polylines, a);
  const std::vector<Entity> got = ReadBack(back, want);
  if (got == want) return;
  size_t k = 0;
  while (k < got.size() && k < want.size() && got[k] == want[k]) ++k;
  Fail(std::string(what) + ": " + std::to_string(got.size()) + " entities read back, " +
       std::to_string(want.size()) + " expected; first difference at " + std::to_string(k) +
       ": " + (k < got.size() ? Describe(got[k]) : "none") + " read, " +
       (k < want.size() ? Describe(want[k]) : "none") + " expected");
}

void Replay(TJGdata& d, bool polylines, const Args& a) {
  d.S_Init();
  if (polylines) {
    d.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  } else {
    d.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  }
}

// --- Choices drawn from the input ----------------------------------------------------

uint64_t Fnv1a(const uint8_t* data, size_t size) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Replacement attributes: each kept (-1) or replaced by an ordinary or an
// out-of-range value.
Args DrawArgs(uint64_t h) {
  static constexpr int32_t kValues[16] = {-1, -1, -1, -1, 0, 1, 2, 5, 9, 10, 11, 15, 16, -2,
                                          INT32_MAX, INT32_MIN};
  Args a{};
  for (size_t k = 0; k < 7; ++k) {
    a[k] = kValues[h & 15];
    h >>= 4;
  }
  static constexpr int32_t kColours[4] = {0x123456, 0xFFFFFF, 0x1000000, -1};
  a[7] = kColours[h & 3];
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const Files& files = TheFiles();
  {
    std::ofstream out(files.input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return 0;
  }
  const uint64_t h = Fnv1a(data, size);

  // 1. The trace, with options drawn from the input.
  const TraceOptions options{.diagonals = (h & 1) != 0,
                             .merge = ((h >> 40) & 1) != 0,
                             .outline = ((h >> 41) & 3) == 3,
                             .colours = ((h >> 36) & 3) == 3,
                             .join = ((h >> 38) & 1) != 0,
                             .polylines = ((h >> 43) & 1) != 0,
                             .sourceLayers = ((h >> 39) & 1) != 0,
                             .arrangement = ((h >> 46) & 1) != 0};
  CheckTrace(files, options, static_cast<size_t>((h >> 1) & 7));
  // The options' properties on a random tiling drawn from the input, one set
  // of options per input (all of them would slow the fuzzer several times).
  const std::string tiling = outline_check::CheckTiling(h, static_cast<int>((h >> 44) % outline_check::kTilingOptionSets));
  if (!tiling.empty()) Fail("tiling: " + tiling);

  // 2-4. The replays on a store of their own: S_EntAll and S_EntAllp, in an
  // order drawn from the input, each with every attribute kept, then one of
  // them again with
  // attributes replaced. The store's entities are the same for each: a replay
  // changes only the reply buffer and the writer's state, which S_Init resets.
  TJGdata d;
  Read(d, files.input, "replay");
  const bool againPolylines = ((h >> 4) & 1) != 0;
  const Args replaced = DrawArgs(h >> 5);
  struct Run {
    bool polylines;
    const Args* args;
    const char* what;
  };
  const bool polylinesFirst = ((h >> 3) & 1) != 0;
  const Run runs[3] = {
      {polylinesFirst, &kOwn, polylinesFirst ? "S_EntAllp" : "S_EntAll"},
      {!polylinesFirst, &kOwn, polylinesFirst ? "S_EntAll" : "S_EntAllp"},
      {againPolylines, &replaced,
       againPolylines ? "S_EntAllp, attributes replaced" : "S_EntAll, attributes replaced"}};
  for (const Run& r : runs) {
    d.StopJwwGaibu();
    Replay(d, r.polylines, *r.args);
    Save(d, r.what);
    CheckReplayed(d, r.polylines, *r.args, r.what);
  }
  return 0;
}

// Undefined behaviour is a fault like any other: stop at the first report
// instead of printing it and running on.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}
