// Round trip: random entities with random attributes go through the writers
// and SaveTempFile, and OpenTempFile must read back exactly the same entities.
//
// A model follows the writer calls: the attribute state that the records set
// (the change rule leaves a record out only when the reader already holds its
// value) and, for each entity, the record the reader must make of it. Numbers
// are drawn as values that the 15-digit number text represents exactly.
#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "JwwGaibu.h"
#include "MyFunc.h"

#ifdef _WIN32
#include <process.h>
// The process id becomes part of the temporary folder's name, so test processes running at the
// same time do not share a folder.
#define WRITER_TEST_PID _getpid()
#else
#include <unistd.h>
#define WRITER_TEST_PID getpid()
#endif

namespace {

namespace fs = std::filesystem;

// --- Records as text, for exact comparison and readable failures --------------

std::string Num(double v) {
  // Seventeen significant digits tell any two different doubles apart, so equal texts mean equal
  // values. Even 0 and -0 print differently.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string Str(const std::u16string& s) {
  std::string r = "\"";
  // The loop goes by UTF-16 unit, so a character outside the basic plane shows as its two
  // surrogates. Escaping makes an ideographic space visible in a failure message.
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      r.push_back(static_cast<char>(c));
    } else {
      // An escape is six characters, which with the terminating zero fits into eight bytes.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      r += buf;
    }
  }
  return r + "\"";
}

// Collects one entity's fields into a line of text. Values bring their own leading space, while
// plain tags are added as they are.
class Out {
 public:
  Out& operator<<(const char* s) {
    s_ += s;
    return *this;
  }
  Out& operator<<(double v) {
    s_ += ' ' + Num(v);
    return *this;
  }
  Out& operator<<(int32_t v) {
    s_ += ' ' + std::to_string(v);
    return *this;
  }
  Out& operator<<(const std::u16string& v) {
    s_ += ' ' + Str(v);
    return *this;
  }
  Out& operator<<(const TJwwEntAttr& a) {
    return *this << " att(" << a.IPNo << a.LGrp << a.Lay << a.Col << a.Ltp << a.Wid << a.Attr
                 << ")";
  }
  std::string str() const { return s_; }

 private:
  std::string s_;
};

// The Show overloads serve both the expected and the read-back entities, so their layout is free,
// but only the fields printed here are compared. A new entity field must be added to its overload
// to be tested.
std::string Show(const TJwwEntLine& e) {
  return (Out() << "line" << e.att << e.CrvNo << e.x1 << e.y1 << e.x2 << e.y2).str();
}
std::string Show(const TJwwEntCircle& e) {
  return (Out() << "circle" << e.att << e.cx << e.cy << e.cr).str();
}
std::string Show(const TJwwEntArc& e) {
  return (Out() << "arc" << e.att << e.cx << e.cy << e.cr << e.sa << e.ea << e.he << e.ka).str();
}
std::string Show(const TJwwEntText& e) {
  return (Out() << "text" << e.att << e.no << e.cc << e.cn << e.mw << e.mh << e.md << e.x1
                << e.y1 << e.x2 << e.y2 << e.fo << e.st)
      .str();
}
std::string Show(const TJwwEntPnt& e) { return (Out() << "point" << e.att << e.px << e.py).str(); }
std::string Show(const TJwwEntMark& e) {
  return (Out() << "mark" << e.att << e.px << e.py << e.bai << e.ang << e.cod).str();
}
std::string Show(const TJwwEntDim& e) {
  // The dimension, its line and its text each carry their own attributes, and all three sets are
  // printed because the flags belong to the line alone.
  return (Out() << "dim" << e.att).str() + " / " + Show(e.lin) + " / " + Show(e.txt);
}
std::string Show(const TJwwEntSld2& e) {
  return (Out() << "sld2" << e.att << e.Color << e.x1 << e.y1 << e.x2 << e.y2).str();
}
std::string Show(const TJwwEntSld3& e) {
  return (Out() << "sld3" << e.att << e.Color << e.x1 << e.y1 << e.x2 << e.y2 << e.x3 << e.y3)
      .str();
}
std::string Show(const TJwwEntSld4& e) {
  return (Out() << "sld4" << e.att << e.Color << e.x1 << e.y1 << e.x2 << e.y2 << e.x3 << e.y3
                << e.x4 << e.y4)
      .str();
}
// This overload also serves kind ykSldE, and the next one both ykSldO and ykSldG. The tag cannot
// tell such kinds apart; the kind number put in front of the record does.
std::string Show(const TJwwEntSldC& e) {
  return (Out() << "sldC" << e.att << e.Color << e.cx << e.cy << e.cr << e.he << e.ka << e.sa
                << e.da << e.fl)
      .str();
}
std::string Show(const TJwwEntSldD& e) {
  return (Out() << "sldD" << e.att << e.Color << e.cx << e.cy << e.cr << e.he << e.ka << e.sa
                << e.da << e.ri)
      .str();
}

// The store's entities in the order of EntNo, one text per entity.
std::vector<std::string> Entities(const TJGdata& d) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < d.EntN; ++i) {
    // An EntNo item gives the kind and the index within that kind's own array.
    const TJwwEntNo& e = d.EntNo[i];
    const auto n = static_cast<size_t>(e.no);
    // With kind and index in the text, an entity stored in the wrong place fails even when its
    // fields are right.
    std::string s = std::to_string(e.yn) + ":" + std::to_string(e.no) + " ";
    switch (e.yn) {
      case ykLine: s += Show(d.EntLine[n]); break;
      case ykCirc: s += Show(d.EntCirc[n]); break;
      case ykArc: s += Show(d.EntArc[n]); break;
      case ykText: s += Show(d.EntText[n]); break;
      case ykPnt: s += Show(d.EntPnt[n]); break;
      case ykMark: s += Show(d.EntMark[n]); break;
      case ykDim: s += Show(d.EntDim[n]); break;
      case ykSld2: s += Show(d.EntSld2[n]); break;
      case ykSld3: s += Show(d.EntSld3[n]); break;
      case ykSld4: s += Show(d.EntSld4[n]); break;
      case ykSldC: s += Show(d.EntSldC[n]); break;
      case ykSldE: s += Show(d.EntSldE[n]); break;
      case ykSldO: s += Show(d.EntSldO[n]); break;
      case ykSldG: s += Show(d.EntSldG[n]); break;
      default: s += "unexpected kind"; break;
    }
    r.push_back(s);
  }
  return r;
}

// --- The model ---------------------------------------------------------------------

// What the reader holds after the attribute records written so far.
struct ReadState {
  // These must be the values the reader starts with, since an entity may come before any record
  // for one of them. The first solid drawn in a line colour, for example, still expects slCol 0.
  int32_t lgrp = 0, lay = 0, col = 1, ltp = 1, wid = 0, ptCol = 1, slCol = 0;
  int32_t mjs = 1, mjsC = 1, mbs = 0;
  double mjsW = 2, mjsH = 2, mjsD = 0;
  std::u16string font = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";
  int32_t crvNo = 0;
};

class Trial {
 public:
  Trial(uint64_t seed, bool utf8) : rng_(seed), utf8_(utf8) {
    w_.MojiCode = utf8;
    // With WidF off the model expects no width to reach the reader, so st_.wid keeps its starting
    // value for the whole trial.
    w_.WidF = Chance(0.8);
    w_.CurWid = Int(0, 50);
    w_.CurFont = std::u16string(u"Cur Font");
  }

  TJGdata& Writer() { return w_; }
  const std::vector<std::string>& Expected() const { return expected_; }

  // One entity of a random kind with random attributes.
  void Entity() {
    // The attributes must come first, because each entity builds its expected record from the
    // state they leave in st_.
    Attributes();
    // Values 15 and 16 reach the default branch, so a line has three chances in 17 and every other
    // kind one.
    const int32_t kind = Int(0, 16);
    switch (kind) {
      case 0: Line(); break;
      case 1: Polyline(); break;
      case 2: Point(); break;
      case 3: Mark(); break;
      case 4: Circle(); break;
      case 5: Arc(); break;
      case 6: Text(); break;
      case 7: Dim(); break;
      case 8: Solid2(); break;
      case 9: Solid3(); break;
      case 10: Solid4(); break;
      case 11: SolidC(ykSldC); break;
      case 12: SolidC(ykSldE); break;
      case 13: SolidD(ykSldO); break;
      case 14: SolidD(ykSldG); break;
      default: Line(); break;
    }
  }

 private:
  // --- random values ---
  int32_t Int(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // A real as the reply writes it and the reader reads it back.
  static double Exact(double v) { return MyStrToFloat(MyFloatToStr(v)); }
  // Half of the draws, cases 3 to 5, take the middle range. The others give whole numbers,
  // including exact zeros, and very small or very large values.
  double Real() {
    switch (Int(0, 5)) {
      case 0: return Int(-1000, 1000);
      case 1: return Exact(std::uniform_real_distribution<double>(-1e-3, 1e-3)(rng_));
      case 2: return Exact(std::uniform_real_distribution<double>(-1e18, 1e18)(rng_));
      default: return Exact(std::uniform_real_distribution<double>(-1e4, 1e4)(rng_));
    }
  }
  double Positive() {
    // Redraws until the value is above 1e-9, ten times the writer's tolerance, so the entity using
    // it is not dropped as degenerate.
    for (;;) {
      const double v = std::abs(Real());
      if (v > 1e-9) return v;
    }
  }
  std::u16string Text16(bool allowBlankEdges) {
    static const std::u16string ascii =
        u"abcXYZ019 .,-+=\"'#$%&()<>[]{}/\\|!?;:_~`^@*";
    static const std::u16string wide = u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8\u3000\u00E9\u03A9";
    std::u16string s;
    if (allowBlankEdges && Chance(0.3)) s += u"  ";
    const int32_t n = Int(1, 20);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t pick = Int(0, 9);
      // Characters beyond ASCII are drawn only for UTF-8, because the ANSI code page may be unable
      // to hold them. For ANSI, picks 0 and 1 fall through to the ASCII set.
      if (utf8_ && pick == 0) {
        s += wide[static_cast<size_t>(Int(0, static_cast<int32_t>(wide.size()) - 1))];
      } else if (utf8_ && pick == 1) {
        s += u"\U0001F600";
      } else if (pick == 2) {
        s += u' ';
      } else if (pick == 3) {
        s += u"\r\n\t";  // dropped by the writer
      } else {
        s += ascii[static_cast<size_t>(Int(0, static_cast<int32_t>(ascii.size()) - 1))];
      }
    }
    if (allowBlankEdges && Chance(0.3)) s += u" ";
    // The picks can all be spaces or control characters. Such a text would write no record, or
    // turn into the length in a dimension, so one visible letter is added.
    if (MyRemoveSpaces(s).empty()) s += u"x";
    return s;
  }
  static std::u16string NoControls(const std::u16string& s) {
    std::u16string r;
    for (char16_t c : s)
      if (c >= 0x20) r += c;
    return r;
  }

  // --- attributes ---
  void Attributes() {
    // Seven times in ten the value is repeated, which exercises the path where the writer has
    // nothing new to send. The model's state is the same either way.
    const int32_t lg = Chance(0.7) ? st_.lgrp : Int(0, 15);
    w_.S_LGrp(lg);
    st_.lgrp = lg;
    const int32_t ly = Chance(0.7) ? st_.lay : Int(0, 15);
    w_.S_Lay(ly);
    st_.lay = ly;
    // Line colours in the host's numbering; 10 (the solid colour) is left to the solids.
    lineCol_ = Chance(0.5) ? Int(1, 9) : Int(101, 110);
    ltp_ = Chance(0.5) ? Int(1, 9) : Int(11, 40);
    const int32_t wid = Chance(0.1) ? -1 : Int(0, 3) * 10;
    w_.S_Ltp(ltp_, 0);
    st_.ltp = ltp_;
    w_.S_Wid(wid);
    // A width of -1 stands for the writer's CurWid, so the reader must end up with that number.
    if (w_.WidF) st_.wid = wid == -1 ? w_.CurWid : wid;
    // Any combination of five flag bits. Each entity sends them itself, just before its own
    // record.
    attr_ = Chance(0.7) ? 0 : Int(0, 31);
  }
  // The bits the "z" records carry: "z4" is left out beside "z5".
  int32_t ReadAttr() const { return (attr_ & 16) ? (attr_ & ~8) : attr_; }
  // Copies the state as it is now, so the entity's colour must already have been set.
  TJwwEntAttr Att(int32_t attr) const {
    return TJwwEntAttr{0, st_.lgrp, st_.lay, st_.col, st_.ltp, st_.wid, attr};
  }
  void LineColour() {
    w_.S_Col(lineCol_, 0);
    st_.col = lineCol_;
  }
  void SolidColour() {
    // A solid takes either a line colour or an RGB value. The first leaves slCol untouched, and
    // the expected solid still carries that older value; the second sets the colour number to 10.
    if (Chance(0.5)) {
      LineColour();
    } else {
      const int32_t rgb = Chance(0.2) ? st_.slCol : Int(0, 0xFFFFFF);
      w_.S_SCol(rgb);
      st_.slCol = rgb;
      st_.col = 10;
    }
  }
  void TextAttributes() {
    const int32_t mjs = Int(0, 10);
    // Each declarator is evaluated completely before the next, so the order of the draws is fixed.
    // Drawn inside a call's argument list, the order would be unspecified and a seed might not
    // repeat its trial.
    const double mw = Positive(), mh = Positive(), md = Real();
    const int32_t col = Int(-5, 300);
    w_.S_Mjs(mjs, mw, mh, md, col, 0);
    st_.mjs = mjs;
    // Only kind 0 carries its own sizes and colour. For kinds 1 to 10 the drawn values are passed
    // but must have no effect on the reader.
    if (mjs == 0) {
      st_.mjsW = mw;
      st_.mjsH = mh;
      st_.mjsD = md;
      st_.mjsC = col;
    }
    const int32_t mbs = Int(0, 8);
    w_.S_Mbs(mbs);
    st_.mbs = mbs;
    static const std::u16string fonts[] = {u"", u"<>", u"MS Mincho", u"  spaced  font ",
                                           u"<\uFF2D\uFF33 \u660E\u671D>", u"a\r\nb"};
    // ANSI trials draw from the first four names only; the last two are kept for UTF-8.
    std::u16string font = fonts[Int(0, utf8_ ? 5 : 3)];
    // An empty name and "<>" are replaced by CurFont before the call, so the writer and the model
    // work from the same name.
    if (font.empty() || font == u"<>") font = w_.CurFont;
    w_.S_Font(font);
    // Control characters do not reach the reader: "a\r\nb" comes back as "ab".
    st_.font = NoControls(font);
  }
  // The text fields that the reader takes from the text attributes.
  void TextFields(TJwwEntText& t) const {
    // Call this after the attributes of t are set, because it replaces the colour taken from the
    // line state with the text's own.
    t.cc = st_.mbs;
    t.cn = st_.mjs;
    if (st_.mjs >= 1 && st_.mjs <= 10) {
      t.mw = 3;  // the reading store's default text kinds
      t.mh = 3;
      t.md = 0;
      t.att.Col = 2;
    } else {
      t.mw = st_.mjsW;
      t.mh = st_.mjsH;
      t.md = st_.mjsD;
      t.att.Col = st_.mjsC;
    }
    t.fo = st_.font;
  }

  void Expect(int32_t yn, const std::string& record) {
    // Each kind is numbered from 0 in its own sequence, matching the index in the reader's array
    // for that kind. The calls must follow the order of writing, because the final comparison goes
    // position by position.
    const int32_t no = counts_[static_cast<size_t>(yn)]++;
    expected_.push_back(std::to_string(yn) + ":" + std::to_string(no) + " " + record);
  }

  // --- entities ---
  void Line() {
    LineColour();
    w_.S_Attr(attr_);
    double x1, y1, x2, y2;
    // Repeats the writer's own drop rule, so each line drawn here is certain to give a record.
    do {
      x1 = Real(), y1 = Real(), x2 = Real(), y2 = Real();
    } while (std::abs(x2 - x1) < 1e-10 && std::abs(y2 - y1) < 1e-10);
    w_.S_Line(x1, y1, x2, y2);
    Expect(ykLine, Show(TJwwEntLine{Att(ReadAttr()), 0, x1, y1, x2, y2}));
  }
  void Polyline() {
    LineColour();
    w_.S_Attr(attr_);
    const int32_t n = Int(1, 4);
    double x = Real(), y = Real();
    std::vector<TJwwEntLine> segs;
    for (int32_t i = 0; i < n; ++i) {
      double nx, ny;
      // A zero-length segment would be dropped on writing and leave the model one line ahead of
      // the reader.
      do {
        nx = Real(), ny = Real();
      } while (std::abs(nx - x) < 1e-10 && std::abs(ny - y) < 1e-10);
      w_.S_PLineSet(x, y, nx, ny);
      // Each segment starts where the last one ended. The flags are left at 0 for now and filled
      // in for the first segment below.
      segs.push_back(TJwwEntLine{Att(0), 0, x, y, nx, ny});
      x = nx, y = ny;
    }
    w_.S_PLine();
    // S_PLine leaves the segments in the buffer, so without this reset the next polyline would
    // write them again.
    w_.S_PLineReset();
    // A single segment is written without markers, so it neither uses up a curve number nor
    // carries one: its CrvNo stays 0.
    if (n > 1) ++st_.crvNo;
    segs[0].att.Attr = ReadAttr();  // the flags hold for the first line only
    for (TJwwEntLine& s : segs) {
      s.CrvNo = n > 1 ? st_.crvNo : 0;
      Expect(ykLine, Show(s));
    }
  }
  void Point() {
    const int32_t c = Int(0, 120);
    w_.S_PCol(c, 0);
    st_.ptCol = c;
    w_.S_Attr(attr_);
    const double x = Real(), y = Real();
    w_.S_Ten(x, y);
    TJwwEntAttr a = Att(ReadAttr());
    // Points and marks have a colour state of their own, which replaces the line colour that Att
    // filled in.
    a.Col = st_.ptCol;
    Expect(ykPnt, Show(TJwwEntPnt{a, x, y}));
  }
  void Mark() {
    const int32_t c = Int(0, 120);
    w_.S_PCol(c, 0);
    st_.ptCol = c;
    w_.S_Attr(attr_);
    // The factor must not be near zero, since the writer would put 1 in its place.
    const double x = Real(), y = Real(), bai = Positive(), ang = Real();
    // Exactly the range that is written unchanged; a code of 12 would come back as -3.
    const int32_t cod = Int(-7, 11);
    w_.S_Mark(x, y, bai, ang, cod);
    TJwwEntAttr a = Att(ReadAttr());
    a.Col = st_.ptCol;
    Expect(ykMark, Show(TJwwEntMark{a, x, y, bai, ang, cod}));
  }
  void Circle() {
    LineColour();
    w_.S_Attr(attr_);
    const double x = Real(), y = Real(), r = Positive();
    w_.S_Circle(x, y, r);
    Expect(ykCirc, Show(TJwwEntCircle{Att(ReadAttr()), x, y, r}));
  }
  void Arc() {
    LineColour();
    w_.S_Attr(attr_);
    // The seventh value is 1 in half of the trials and otherwise a positive number of either sign,
    // so mirrored arcs are covered. It never comes near zero, which would drop the arc.
    const double x = Real(), y = Real(), r = Positive(), sa = Real(), ea = Real(),
                 h = Chance(0.5) ? 1.0 : (Chance(0.5) ? -1 : 1) * Positive(), ka = Real();
    w_.S_Arc(x, y, r, sa, ea, h, ka);
    Expect(ykArc, Show(TJwwEntArc{Att(ReadAttr()), x, y, r, sa, ea, h, ka}));
  }
  void Text() {
    TextAttributes();
    w_.S_Attr(attr_);
    const int32_t no = Int(-1, 11);
    // One component clearly above zero is enough for a valid text vector, so y2 may be anything,
    // zero included.
    const double x1 = Real(), y1 = Real(), x2 = Positive(), y2 = Real();
    const std::u16string m = Text16(true);
    w_.S_Text(no, x1, y1, x2, y2, m);
    TJwwEntText t;
    t.att = Att(ReadAttr());
    // Numbers outside 1 to 9, here -1, 0, 10 and 11, are written with the common keyword and read
    // back as 0.
    t.no = (no >= 1 && no <= 9) ? no : 0;
    TextFields(t);
    t.x1 = x1, t.y1 = y1, t.x2 = x2, t.y2 = y2;
    t.st = NoControls(m);
    Expect(ykText, Show(t));
  }
  void Dim() {
    LineColour();
    TextAttributes();
    w_.S_Attr(attr_);
    double lx1, ly1, lx2, ly2;
    do {
      lx1 = Real(), ly1 = Real(), lx2 = Real(), ly2 = Real();
    } while (std::abs(lx2 - lx1) < 1e-10 && std::abs(ly2 - ly1) < 1e-10);
    const double tx1 = Real(), ty1 = Real(), tx2 = Real(), ty2 = Positive();
    // Nearly a third of the texts are blank, to exercise the replacement by the length. The
    // ideographic space is harmless in an ANSI trial because it is not written.
    const std::u16string m = Chance(0.3) ? std::u16string(u" \u3000") : Text16(true);
    w_.S_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m);
    TJwwEntDim dim;
    // The flags go with the dimension line, the first record after them.
    dim.att = Att(0);
    dim.lin = TJwwEntLine{Att(ReadAttr()), 0, lx1, ly1, lx2, ly2};
    dim.txt.att = Att(0);
    // The text of a dimension is written with "cs", the keyword of text number 2.
    dim.txt.no = 2;
    TextFields(dim.txt);
    dim.txt.x1 = tx1, dim.txt.y1 = ty1, dim.txt.x2 = tx2, dim.txt.y2 = ty2;
    if (MyRemoveSpaces(m).empty()) {
      // The length, rounded to 1e-10, as a number text.
      const double d = MyDistance(lx1, ly1, lx2, ly2);
      const double q = d / 1e-10 + 0.5;
      // Adding 0.5 before cutting off the fraction rounds to the nearest step: for a length of 5,
      // q is about 50000000000.5 and the result is 5. If the division overflows, the length is
      // used unrounded.
      dim.txt.st = MyFloatToStr(std::isfinite(q) ? std::trunc(q) * 1e-10 : d);
    } else {
      dim.txt.st = NoControls(m);
    }
    Expect(ykDim, Show(dim));
  }
  // Corners apart from each other by far more than the tolerance.
  void Corners(double* c, int n) {
    // Redraws the whole set when any two corners are close in both coordinates. Such a pair would
    // turn a quadrilateral into a triangle or drop the solid, and the expected kind would no
    // longer match. The caller's array must hold 2 * n values.
    for (;;) {
      for (int i = 0; i < 2 * n; ++i) c[i] = Real();
      bool apart = true;
      for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
          if (std::abs(c[2 * i] - c[2 * j]) < 1e-9 && std::abs(c[2 * i + 1] - c[2 * j + 1]) < 1e-9)
            apart = false;
      if (apart) return;
    }
  }
  void Solid2() {
    SolidColour();
    w_.S_Attr(attr_);
    double c[4];
    Corners(c, 2);
    w_.S_Solid2(c[0], c[1], c[2], c[3]);
    Expect(ykSld2, Show(TJwwEntSld2{Att(ReadAttr()), st_.slCol, c[0], c[1], c[2], c[3]}));
  }
  void Solid3() {
    SolidColour();
    w_.S_Attr(attr_);
    double c[6];
    Corners(c, 3);
    w_.S_Solid3(c[0], c[1], c[2], c[3], c[4], c[5]);
    Expect(ykSld3,
           Show(TJwwEntSld3{Att(ReadAttr()), st_.slCol, c[0], c[1], c[2], c[3], c[4], c[5]}));
  }
  void Solid4() {
    SolidColour();
    w_.S_Attr(attr_);
    double c[8];
    Corners(c, 4);
    w_.S_Solid4(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    Expect(ykSld4, Show(TJwwEntSld4{Att(ReadAttr()), st_.slCol, c[0], c[1], c[2], c[3], c[4],
                                    c[5], c[6], c[7]}));
  }
  void SolidC(int32_t yn) {
    SolidColour();
    w_.S_Attr(attr_);
    const double x = Real(), y = Real(), r = Positive(), h = Positive(), ka = Real(),
                 sa = Real(), da = Real();
    static const int32_t codesC[] = {100, 5, 0, -1};
    // The accepted codes differ by writer: S_SolidD, which produces kind ykSldE, takes only 100
    // and 0, so 5 or -1 would leave the model one entity ahead.
    const int32_t cod = yn == ykSldC ? codesC[Int(0, 3)] : (Chance(0.5) ? 100 : 0);
    if (yn == ykSldC) {
      w_.S_SolidC(x, y, r, h, ka, sa, da, cod);
    } else {
      w_.S_SolidD(x, y, r, h, ka, sa, da, cod);
    }
    Expect(yn, Show(TJwwEntSldC{Att(ReadAttr()), st_.slCol, x, y, r, h, ka, sa, da, cod}));
  }
  void SolidD(int32_t yn) {
    SolidColour();
    w_.S_Attr(attr_);
    // The sum is passed through the number text again because adding 1 can need more digits than
    // the reply carries. A radius above 1 also keeps the inner radius far from the tolerance.
    const double x = Real(), y = Real(), r = Exact(1 + Positive()), h = Positive(), ka = Real(),
                 sa = Real(), da = Real();
    // Between 1 and 99 percent of the outer radius, so a ring of radius 2 gets an inner one from
    // about 0.02 to 1.98 and stays valid at both limits.
    const double ri = Exact(r * std::uniform_real_distribution<double>(0.01, 0.99)(rng_));
    if (yn == ykSldO) {
      w_.S_SolidO(x, y, r, h, ka, sa, da, ri);
    } else {
      w_.S_SolidG(x, y, r, h, ka, sa, da, ri);
    }
    Expect(yn, Show(TJwwEntSldD{Att(ReadAttr()), st_.slCol, x, y, r, h, ka, sa, da, ri}));
  }

  // The seed fixes the whole sequence, so a failing trial can be repeated from the number in the
  // trace.
  std::mt19937_64 rng_;
  bool utf8_;
  TJGdata w_;
  ReadState st_;
  int32_t lineCol_ = 1, ltp_ = 1, attr_ = 0;
  // Indexed by the kind number, which must therefore stay below 16.
  int32_t counts_[16] = {};
  std::vector<std::string> expected_;
};

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() / ("vexa-writer-rt-" + std::to_string(WRITER_TEST_PID) +
                                        "-" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would make create_directories return
    // false and fail the set-up.
    fs::remove_all(dir_);
    ASSERT_TRUE(fs::create_directories(dir_));
  }
  void TearDown() override {
    // The overload with an error code keeps a failed clean-up from throwing out of the tear-down.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(RoundTrip, RandomEntitiesReadBackUnchanged) {
  const std::u16string fn = (dir_ / "JWC_TEMP.TXT").u16string();
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    // Even seeds use UTF-8 and every third seed sends "bz", so six seeds in a row cover all four
    // combinations.
    const bool utf8 = seed % 2 == 0;
    SCOPED_TRACE("seed " + std::to_string(seed) + (utf8 ? " (UTF-8)" : " (ANSI)"));
    Trial trial(seed, utf8);
    TJGdata& w = trial.Writer();
    // The start and area records go ahead of the first entity, and the model expects no entity
    // from them.
    w.S_Init();
    w.AreaX1 = -1.5;
    w.AreaY2 = 297;
    if (seed % 3 == 0) w.SendMem(u"bz");
    w.S_Area();
    // A polyline adds up to four lines, so a trial can expect more than 250 entities.
    for (int i = 0; i < 250; ++i) trial.Entity();
    ASSERT_TRUE(w.SaveTempFile(fn));

    // A fresh store does the reading, so nothing can be carried over from the writer except
    // through the file.
    TJGdata r;
    ASSERT_TRUE(r.OpenTempFile(fn));
    EXPECT_EQ(r.MojiCode, utf8);
    EXPECT_EQ(r.Zusun, seed % 3 == 0);
    EXPECT_EQ(r.AreaX1, -1.5);
    EXPECT_EQ(r.AreaY2, 297);
    const std::vector<std::string> got = Entities(r);
    const std::vector<std::string>& want = trial.Expected();
    // Stops here when the counts differ, because the loop below indexes both lists with the same
    // position.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      // Ends at the first difference, since one lost or extra attribute record usually upsets the
      // entities after it too.
      ASSERT_EQ(got[i], want[i]) << "entity " << i;
    }
  }
}

}  // namespace
