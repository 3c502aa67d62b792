// vexa-cli --dump: a small JSON writer over a byte buffer that goes out in
// chunks, and the layout of the store.
#include "Dump.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "TextFile.h"

namespace vexa_cli {

namespace {

// Commas and nesting are worked out here, so callers only name keys and values, but they must
// balance each open with its close. Open, Key a, Int 1, Key b, Int 2, Close gives {"a":1,"b":2}.
// Text gathers in buf_ and goes out at line ends once it reaches kChunk, the rest in Finish.
class JsonLines {
 public:
  // The stream is borrowed: it must outlive this object, and Finish flushes it without closing it.
  explicit JsonLines(std::FILE* out) : out_(out) {}

  // Must be the last call, since no destructor writes the rest of buf_. The fflush result counts
  // too, because stdio may accept bytes in fwrite and fail only when it passes them on.
  bool Finish() {
    Flush();
    return ok_ && std::fflush(out_) == 0;
  }

  // Objects and arrays. Separators are placed from the nesting state.
  void Open() { Value('{', true); }
  void Close() { CloseWith('}'); }
  void OpenArray() { Value('[', true); }
  void CloseArray() { CloseWith(']'); }
  // Ends a top-level value, so no separator is written. The size is tested only here, so one long
  // line can carry the buffer well past kChunk.
  void EndLine() {
    buf_ += '\n';
    if (buf_.size() >= kChunk) Flush();
  }

  // The name is copied unescaped, so it must hold no quote, backslash or control character. One
  // value call has to follow; afterKey_ makes that value skip its comma.
  JsonLines& Key(std::string_view name) {
    Separate();
    buf_ += '"';
    buf_ += name;
    buf_ += "\":";
    afterKey_ = true;
    return *this;
  }

  void Int(int64_t v) {
    Separate();
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char tmp[24];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, r.ptr);
  }
  void Bool(bool v) {
    Separate();
    buf_ += v ? "true" : "false";
  }
  void Num(double v) {
    // JSON has no literal for these values. They are handed to Str before Separate runs here: a
    // second Separate would find afterKey_ already cleared and put a comma between the key and its
    // value.
    if (std::isnan(v)) return Str(u"NAN");
    if (std::isinf(v)) return Str(v > 0 ? u"INF" : u"-INF");
    Separate();
    char tmp[40];
    // Without a format argument to_chars gives the shortest text that reads back exactly, whatever
    // the locale: 3.0 becomes 3 and 0.1 stays 0.1. The longest such text for a double has 24
    // characters.
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, r.ptr);
  }
  void Str(std::u16string_view s) {
    Separate();
    buf_ += '"';
    // Runs of code units that need no escape go through the UTF-8 encoder
    // whole; a surrogate pair stays inside its run.
    size_t run = 0;
    // Writes the pending units from run up to end, and nothing when two escapes are adjacent. The
    // caller moves run on afterwards.
    auto flush = [&](size_t end) {
      if (end > run) buf_ += vexa::Utf16ToUtf8(s.substr(run, end - run));
    };
    size_t i = 0;
    while (i < s.size()) {
      const uint32_t c = s[i];
      const bool high = c >= 0xD800 && c <= 0xDBFF;
      if (high && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        i += 2;
        continue;
      }
      if (c == u'"' || c == u'\\') {
        flush(i);
        buf_ += '\\';
        buf_ += static_cast<char>(c);
      } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF)) {
        flush(i);
        static const char kHex[] = "0123456789abcdef";
        buf_ += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) buf_ += kHex[(c >> shift) & 0xF];
      } else {
        ++i;
        continue;
      }
      // The next run starts after the escaped unit; leaving run behind would write that unit a
      // second time, raw.
      run = ++i;
    }
    flush(s.size());
    buf_ += '"';
  }

 private:
  static constexpr size_t kChunk = 1 << 20;

  // The separator belongs to the parent container, so it is placed before the new container's flag
  // is pushed.
  void Value(char open, bool opens) {
    Separate();
    buf_ += open;
    if (opens) first_.push_back(true);
  }
  // No comma goes before a closing bracket. The pop uncovers the parent's flag, already cleared
  // when this container was opened, so the next sibling gets its comma. Without a matching open
  // the pop would be undefined behaviour.
  void CloseWith(char close) {
    buf_ += close;
    first_.pop_back();
  }
  // A comma before every value or key but the first of its container; none
  // right after a key.
  void Separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    // At the top level nothing separates values but the newline of EndLine, which keeps each line
    // a JSON text of its own.
    if (first_.empty()) return;
    if (!first_.back()) buf_ += ',';
    first_.back() = false;
  }
  // A short write clears ok_ for good, and Finish reports it. The buffer is emptied even then, so
  // memory does not grow after a failure.
  void Flush() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), out_) != buf_.size())
      ok_ = false;
    buf_.clear();
  }

  std::FILE* out_;
  std::string buf_;
  std::vector<char> first_;  // per open container: no value written yet
  bool afterKey_ = false;
  bool ok_ = true;
};

// Field writers, named after the record types.

void Attr(JsonLines& j, const TJwwEntAttr& a) {
  j.Key("att").Open();
  j.Key("IPNo").Int(a.IPNo);
  j.Key("LGrp").Int(a.LGrp);
  j.Key("Lay").Int(a.Lay);
  j.Key("Col").Int(a.Col);
  j.Key("Ltp").Int(a.Ltp);
  j.Key("Wid").Int(a.Wid);
  j.Key("Attr").Int(a.Attr);
  j.Close();
}

// Points as "x1", "y1", "x2", "y2", ...: the coordinates in that order.
void Points(JsonLines& j, std::initializer_list<double> xy) {
  // Room for four points; a longer list would index past the names.
  static const char* const kNames[8] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"};
  size_t k = 0;
  for (double v : xy) j.Key(kNames[k++]).Num(v);
}

// Adds to the object the caller has open. Plain lines, the line of a dimension and the header's
// EntSunLine share it, so their keys and order stay alike.
void LineFields(JsonLines& j, const TJwwEntLine& e) {
  Attr(j, e.att);
  j.Key("CrvNo").Int(e.CrvNo);
  Points(j, {e.x1, e.y1, e.x2, e.y2});
}

void TextFields(JsonLines& j, const TJwwEntText& e) {
  Attr(j, e.att);
  j.Key("no").Int(e.no);
  j.Key("cc").Int(e.cc);
  j.Key("cn").Int(e.cn);
  j.Key("mw").Num(e.mw);
  j.Key("mh").Num(e.mh);
  j.Key("md").Num(e.md);
  Points(j, {e.x1, e.y1, e.x2, e.y2});
  j.Key("fo").Str(e.fo);
  j.Key("st").Str(e.st);
}

// Seven doubles in a row: the compiler cannot catch two swapped arguments. The callers append the
// one field in which their records differ, fl or ri.
void RoundSolidFields(JsonLines& j, const TJwwEntAttr& att, int32_t color, double cx,
                      double cy, double cr, double he, double ka, double sa, double da) {
  Attr(j, att);
  j.Key("Color").Int(color);
  j.Key("cx").Num(cx);
  j.Key("cy").Num(cy);
  j.Key("cr").Num(cr);
  j.Key("he").Num(he);
  j.Key("ka").Num(ka);
  j.Key("sa").Num(sa);
  j.Key("da").Num(da);
}

// Writes the whole container, so it suits fixed-size arrays; buffers with a separate count are
// looped over in Header. The key must be written first.
template <class T>
void IntArray(JsonLines& j, const T& values) {
  j.OpenArray();
  for (const auto v : values) j.Int(v);
  j.CloseArray();
}

template <class T>
void NumArray(JsonLines& j, const T& values) {
  j.OpenArray();
  for (const double v : values) j.Num(v);
  j.CloseArray();
}

template <class T>
void StrArray(JsonLines& j, const T& values) {
  j.OpenArray();
  for (const std::u16string& v : values) j.Str(v);
  j.CloseArray();
}

void Header(JsonLines& j, const TJGdata& g) {
  j.Open();
  j.Key("w_FlgLGrp").Bool(g.w_FlgLGrp);
  j.Key("w_FlgLay").Bool(g.w_FlgLay);
  j.Key("w_FlgCol").Bool(g.w_FlgCol);
  j.Key("w_FlgLtp").Bool(g.w_FlgLtp);
  j.Key("w_FlgWid").Bool(g.w_FlgWid);
  j.Key("w_FlgMjs").Bool(g.w_FlgMjs);
  j.Key("w_FlgMbs").Bool(g.w_FlgMbs);
  j.Key("w_FlgFont").Bool(g.w_FlgFont);
  j.Key("w_FlgPCol").Bool(g.w_FlgPCol);
  j.Key("w_FlgSCol").Bool(g.w_FlgSCol);
  j.Key("w_IPNo").Int(g.w_IPNo);
  j.Key("w_LGrp").Int(g.w_LGrp);
  j.Key("w_Lay").Int(g.w_Lay);
  j.Key("w_Col").Int(g.w_Col);
  j.Key("w_Ltp").Int(g.w_Ltp);
  j.Key("w_Wid").Int(g.w_Wid);
  j.Key("w_Mjs").Int(g.w_Mjs);
  j.Key("w_MjsW").Num(g.w_MjsW);
  j.Key("w_MjsH").Num(g.w_MjsH);
  j.Key("w_MjsD").Num(g.w_MjsD);
  j.Key("w_MjsC").Int(g.w_MjsC);
  j.Key("w_Mbs").Int(g.w_Mbs);
  j.Key("w_Font").Str(g.w_Font);
  j.Key("w_Attr").Int(g.w_Attr);
  j.Key("w_CrvNo").Int(g.w_CrvNo);
  j.Key("w_CrvFl").Bool(g.w_CrvFl);
  j.Key("w_DimFl").Bool(g.w_DimFl);
  j.Key("w_PtCol").Int(g.w_PtCol);
  j.Key("w_SlCol").Int(g.w_SlCol);

  j.Key("MojiCode").Bool(g.MojiCode);
  j.Key("Jikukaku").Num(g.Jikukaku);
  j.Key("ZumenFile").Str(g.ZumenFile);
  j.Key("LGrpScale");
  NumArray(j, g.LGrpScale);
  j.Key("ZumenXsize").Num(g.ZumenXsize);
  j.Key("ZumenYsize").Num(g.ZumenYsize);
  j.Key("Mojisyu").OpenArray();
  // Element 0 is skipped, so position 0 of the JSON array holds kind 1.
  for (int k = 1; k <= 10; ++k) {
    j.Open();
    j.Key("mw").Num(g.Mojisyu[k].mw);
    j.Key("mh").Num(g.Mojisyu[k].mh);
    j.Key("md").Num(g.Mojisyu[k].md);
    j.Key("mc").Int(g.Mojisyu[k].mc);
    j.Close();
  }
  j.CloseArray();
  j.Key("RGB");
  IntArray(j, g.RGB);
  j.Key("Zusun").Bool(g.Zusun);
  j.Key("AreaX1").Num(g.AreaX1);
  j.Key("AreaY1").Num(g.AreaY1);
  j.Key("AreaX2").Num(g.AreaX2);
  j.Key("AreaY2").Num(g.AreaY2);
  j.Key("CurLGrp").Int(g.CurLGrp);
  j.Key("CurLay").Int(g.CurLay);
  j.Key("CurCol").Int(g.CurCol);
  j.Key("CurLtp").Int(g.CurLtp);
  j.Key("CurWid").Int(g.CurWid);
  j.Key("CurMjs").Int(g.CurMjs);
  j.Key("CurMjsW").Num(g.CurMjsW);
  j.Key("CurMjsH").Num(g.CurMjsH);
  j.Key("CurMjsD").Num(g.CurMjsD);
  j.Key("CurMjsC").Int(g.CurMjsC);
  j.Key("CurFont").Str(g.CurFont);
  j.Key("IPoints").OpenArray();
  for (const TJwwIndPoint& p : g.IPoints) {
    j.Open();
    j.Key("flg").Bool(p.flg);
    j.Key("x").Num(p.x);
    j.Key("y").Num(p.y);
    j.Key("sta").Int(p.sta);
    j.Close();
  }
  j.CloseArray();
  j.Key("IPointN").Int(g.IPointN);
  j.Key("WidF").Bool(g.WidF);
  j.Key("LGrpStat");
  IntArray(j, g.LGrpStat);
  j.Key("LGrpName");
  StrArray(j, g.LGrpName);
  j.Key("LayStat");
  IntArray(j, g.LayStat);
  j.Key("LayName");
  StrArray(j, g.LayName);

  j.Key("EntN").Int(g.EntN);
  // The counts in the order of the kind codes; the dimension line held
  // between "msg" and its text follows the count of lines.
  ForEachKind(g, [&](auto kind, auto row) {
    j.Key(std::string("Ent") + row.name + "N").Int(row.count);
    // The kind is carried in the argument's type, so this is decided at compile time for each
    // instantiation of the lambda.
    if constexpr (decltype(kind)::value == ykLine) {
      j.Key("EntSunLine").Open();
      LineFields(j, g.EntSunLine);
      j.Close();
    }
  });

  j.Key("t_MemN").Int(g.t_MemN);
  j.Key("t_Mem").OpenArray();
  // The count is checked against the vector too: with t_MemN 5 and three strings held, three are
  // written while the key t_MemN still says 5. A negative count fails the first test before any
  // cast.
  for (int32_t i = 0; i < g.t_MemN && static_cast<size_t>(i) < g.t_Mem.size(); ++i)
    j.Str(g.t_Mem[i]);
  j.CloseArray();
  j.Key("t_PLineN").Int(g.t_PLineN);
  j.Key("t_PLine").OpenArray();
  for (int32_t i = 0; i < g.t_PLineN && static_cast<size_t>(i) < g.t_PLine.size(); ++i) {
    const TJwwPLine& p = g.t_PLine[i];
    j.Open();
    j.Key("x1").Num(p.x1);
    j.Key("y1").Num(p.y1);
    j.Key("x2").Num(p.x2);
    j.Key("y2").Num(p.y2);
    j.Close();
  }
  j.CloseArray();
  j.Key("aCol").Int(g.aCol);
  j.Key("aSCol").Int(g.aSCol);
  j.Close();
  j.EndLine();
}

// The fields of one entity, by its struct.
void Fields(JsonLines& j, const TJwwEntLine& e) { LineFields(j, e); }

void Fields(JsonLines& j, const TJwwEntCircle& e) {
  Attr(j, e.att);
  j.Key("cx").Num(e.cx);
  j.Key("cy").Num(e.cy);
  j.Key("cr").Num(e.cr);
}

void Fields(JsonLines& j, const TJwwEntArc& e) {
  Attr(j, e.att);
  j.Key("cx").Num(e.cx);
  j.Key("cy").Num(e.cy);
  j.Key("cr").Num(e.cr);
  j.Key("sa").Num(e.sa);
  j.Key("ea").Num(e.ea);
  j.Key("he").Num(e.he);
  j.Key("ka").Num(e.ka);
}

void Fields(JsonLines& j, const TJwwEntText& e) {
  j.Key("txt").Open();
  TextFields(j, e);
  j.Close();
}

void Fields(JsonLines& j, const TJwwEntPnt& e) {
  Attr(j, e.att);
  j.Key("px").Num(e.px);
  j.Key("py").Num(e.py);
}

void Fields(JsonLines& j, const TJwwEntMark& e) {
  Attr(j, e.att);
  j.Key("px").Num(e.px);
  j.Key("py").Num(e.py);
  j.Key("bai").Num(e.bai);
  j.Key("ang").Num(e.ang);
  j.Key("cod").Int(e.cod);
}

void Fields(JsonLines& j, const TJwwEntDim& e) {
  Attr(j, e.att);
  // The line and the text each repeat names such as att and x1, so each needs an object of its own
  // to keep keys unique.
  j.Key("lin").Open();
  LineFields(j, e.lin);
  j.Close();
  j.Key("txt").Open();
  TextFields(j, e.txt);
  j.Close();
}

void Fields(JsonLines& j, const TJwwEntBlk& e) {
  Attr(j, e.att);
  j.Key("px").Num(e.px);
  j.Key("py").Num(e.py);
  j.Key("nam").Str(e.nam);
}

void Fields(JsonLines& j, const TJwwEntSld2& e) {
  Attr(j, e.att);
  j.Key("Color").Int(e.Color);
  Points(j, {e.x1, e.y1, e.x2, e.y2});
}

void Fields(JsonLines& j, const TJwwEntSld3& e) {
  Attr(j, e.att);
  j.Key("Color").Int(e.Color);
  Points(j, {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3});
}

void Fields(JsonLines& j, const TJwwEntSld4& e) {
  Attr(j, e.att);
  j.Key("Color").Int(e.Color);
  Points(j, {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4});
}

// Serves both kinds stored in this struct, ykSldC and ykSldE; only yn on the same line tells them
// apart.
void Fields(JsonLines& j, const TJwwEntSldC& e) {
  RoundSolidFields(j, e.att, e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da);
  j.Key("fl").Int(e.fl);
}

// Likewise for the rings, ykSldO and ykSldG.
void Fields(JsonLines& j, const TJwwEntSldD& e) {
  RoundSolidFields(j, e.att, e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da);
  j.Key("ri").Num(e.ri);
}

// One entry of the order list with the fields of the element it names; only
// its kind and number where that element does not exist.
void Entity(JsonLines& j, const TJGdata& g, const TJwwEntNo& en) {
  j.Open();
  j.Key("yn").Int(en.yn);
  j.Key("no").Int(en.no);
  // The struct type of the element selects the Fields overload, so a visited record type without
  // one does not compile.
  VisitEntNo(g, en, [&j](auto, const auto& e) { Fields(j, e); });
  j.Close();
  j.EndLine();
}

}  // namespace

// The header has to come first, then the entries in list order. A write error does not stop the
// loop; it shows only in the result of Finish.
bool DumpStore(const TJGdata& jg, std::FILE* out) {
  JsonLines j(out);
  Header(j, jg);
  const size_t n = UsedCount(jg.EntNo, jg.EntN);
  for (size_t i = 0; i < n; ++i) Entity(j, jg, jg.EntNo[i]);
  return j.Finish();
}

}  // namespace vexa_cli
